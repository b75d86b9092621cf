/*
 * Checks the single online flag that combines what the platform says about links with what callers
 * report about reachability. The controller starts as online, takes the monitor's first answer,
 * and from then on the latest change or report wins. Link changes pass through
 * PlatformConnectivity, which drops repeats, so only a real switch between online and offline can
 * override a report. The last test reads the same flag through a scope and its listeners.
 */
#include "core/platform/online_state.h"
#include "support/platform/fake_connectivity_monitor.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <vector>

namespace ovra::test {
namespace {

using CT = ConnectionType;

// A controller over a fake monitor whose first answer waits until the test releases it.
struct OnlineFixture {
    OnlineFixture() {
        // The hold must come before the controller is made, so that its first question cannot be
        // answered before the test has checked the starting state. The monitor already exists
        // here, since member initialisers run before the constructor body.
        monitor->hold();
        controller = std::make_shared<OnlineController>(std::make_shared<PlatformConnectivity>(monitor));
    }
    std::shared_ptr<FakeConnectivityMonitor> monitor = std::make_shared<FakeConnectivityMonitor>();
    std::shared_ptr<OnlineController> controller;
};

TEST(OnlineController, TrueUntilTheMonitorAnswersThenFollowsTheLinkAndTheReports) {
    OnlineFixture f;
    f.monitor->setTypes({CT::none});
    EXPECT_TRUE(f.controller->state());
    // The question has been put once, but its answer is still held back, so the state remains the
    // starting value.
    EXPECT_EQ(f.monitor->questions(), 1);
    f.monitor->release();
    EXPECT_FALSE(f.controller->state());

    // A report while the monitor says there is no link holds until the next change or report.
    f.controller->reportReachable();
    EXPECT_TRUE(f.controller->state());
    f.monitor->change({CT::wifi});
    f.controller->reportUnreachable();
    EXPECT_FALSE(f.controller->state());
    f.monitor->change({CT::wifi, CT::none});  // the same link state: no change reaches the controller
    EXPECT_FALSE(f.controller->state());
    // Going offline first is needed: the watcher last saw an online link, so ethernet alone would
    // be a repeat and the unreachable report would stand.
    f.monitor->change({CT::none});
    f.monitor->change({CT::ethernet});
    EXPECT_TRUE(f.controller->state());
    f.monitor->failStream("bus gone");
    EXPECT_TRUE(f.controller->state());
}

TEST(OnlineController, FailingQuestionCountsAsOnline) {
    OnlineFixture f;
    // The flag starts as true, so it is set to false first; otherwise the last check would pass
    // even if the failed question had no effect.
    f.controller->reportUnreachable();
    f.monitor->setFailing(true);
    f.monitor->release();
    EXPECT_TRUE(f.controller->state());
}

TEST(OnlineController, AfterDisposeNothingChangesIt) {
    OnlineFixture f;
    // Disposed while its question is still open. The late answer, a link change and a report would
    // each turn the flag false, so the final true shows that none of them got through.
    f.controller->dispose();
    f.monitor->setTypes({CT::none});
    f.monitor->release();
    f.monitor->change({CT::none});
    f.controller->reportUnreachable();
    EXPECT_TRUE(f.controller->state());
}

TEST(OnlineController, AnAnswerAfterTheControllerIsGoneIsDropped) {
    OnlineFixture f;
    f.monitor->setTypes({CT::none});
    f.controller.reset();
    f.monitor->release();  // must not touch the destroyed controller
    // There is no value to compare: the test passes if the held answer resumes without crashing.
    SUCCEED();
}

TEST(OnlineCells, ListenersHearEachChangeOnce) {
    auto monitor = std::make_shared<FakeConnectivityMonitor>();
    Scope scope({overrideWithValue(
        connectivityProvider, std::shared_ptr<ConnectivityWatcher>(std::make_shared<PlatformConnectivity>(monitor)))});
    EXPECT_TRUE(scope.read(onlineProvider));
    std::vector<bool> heard;
    auto subscription = scope.listen(onlineProvider, [&](const auto &, bool next) { heard.push_back(next); });
    auto controller = scope.read(onlineProvider.notifier());
    controller->reportUnreachable();
    // Flushing after each step lets the listener hear it separately; the second report leaves the
    // value at false and so adds nothing to the list.
    scope.flush();
    controller->reportUnreachable();
    scope.flush();
    monitor->change({CT::wifi});
    scope.flush();
    EXPECT_EQ(heard, (std::vector<bool>{false, true}));
}

}  // namespace
}  // namespace ovra::test

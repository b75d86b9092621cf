/*
 * Checks how a list of network links becomes a single online or offline answer, both when asked
 * and when changes arrive. PlatformConnectivity is driven through a fake monitor that can be given
 * links, made to fail or made to send changes. The last test puts the question to the real system
 * monitor instead.
 */
#include "core/platform/connectivity_watcher.h"
#include "support/platform/fake_connectivity_monitor.h"

#include <QSignalSpy>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <string>

namespace ovra::test {
namespace {

using CT = ConnectionType;

// One row of the table below. The name becomes part of the test's name, so it must be unique and
// use only letters, digits and underscores.
struct AnswerCase {
    const char *name;
    QList<ConnectionType> types;
    bool failing;
    bool online;
};

class PlatformAnswer : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(PlatformAnswer, MapsTheMonitorsLinks) {
    auto monitor = std::make_shared<FakeConnectivityMonitor>();
    monitor->setTypes(GetParam().types);
    monitor->setFailing(GetParam().failing);
    PlatformConnectivity watcher(monitor);
    // The answer is a coroutine task; waitFor runs an event loop until it finishes.
    EXPECT_EQ(QCoro::waitFor(watcher.isOnline()), GetParam().online);
}

// One real link is enough, even beside a none entry, while an empty list counts as offline. A
// question that fails counts as online, although the links set in that row say none.
INSTANTIATE_TEST_SUITE_P(Connectivity, PlatformAnswer,
                         ::testing::Values(AnswerCase{"wifi", {CT::wifi}, false, true},
                                           AnswerCase{"only_none", {CT::none}, false, false},
                                           AnswerCase{"wifi_and_none", {CT::wifi, CT::none}, false, true},
                                           AnswerCase{"no_links", {}, false, false},
                                           AnswerCase{"asking_fails", {CT::none}, true, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(PlatformChanges, RepeatsAndStreamErrorsAreDropped) {
    auto monitor = std::make_shared<FakeConnectivityMonitor>();
    PlatformConnectivity watcher(monitor);
    QSignalSpy changes(&watcher, &ConnectivityWatcher::onChanged);
    monitor->change({CT::wifi});
    monitor->change({CT::ethernet, CT::wifi});
    monitor->failStream("bus gone");
    monitor->change({CT::none});
    monitor->change({});
    monitor->change({CT::mobile});
    // Six events give three signals: wifi reports true, ethernet with wifi is still online, the
    // stream error is swallowed, none reports false, the empty list is still offline, and mobile
    // reports true.
    ASSERT_EQ(changes.count(), 3);
    EXPECT_EQ(changes.at(0).at(0).toBool(), true);
    EXPECT_EQ(changes.at(1).at(0).toBool(), false);
    EXPECT_EQ(changes.at(2).at(0).toBool(), true);
}

TEST(SystemMonitor, AlwaysAnswersWithAtLeastOneLink) {
    // With or without a network backend on this machine, the monitor answers and never throws.
    SystemConnectivityMonitor monitor;
    const auto types = QCoro::waitFor(monitor.checkConnectivity());
    EXPECT_FALSE(types.isEmpty());
    if (!monitor.hasBackend()) {
        // Without a backend the state is unknown, and it is answered as other instead of none.
        EXPECT_EQ(types, QList<ConnectionType>{CT::other});
    }
}

}  // namespace
}  // namespace ovra::test

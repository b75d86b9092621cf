/*
 * Checks the gate that puts work off until the first paint. While a hold is in force, callbacks
 * given to after() and coroutines awaiting done() queue up together, and release() or the hold's
 * own time limit lets them run. The network monitor and the keychain store are then checked as
 * users of the gate: asked during a hold, they answer only once it has ended. The hold is shared
 * by the whole process, so tests must not leave one behind.
 */
#include "core/data/secret_store.h"
#include "core/platform/connectivity.h"
#include "core/platform/first_paint.h"
#include "support/spin.h"

#include <QCoreApplication>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace ovra::test {
namespace {

// Nothing is held outside a test body: each test releases what it held.
class FirstPaint : public ::testing::Test {
protected:
    // Runs even when an assertion ends a test early, so a hold cannot leak into the next test.
    void TearDown() override { first_paint::release(); }
};

// Starts running at the call and stops at done() while a hold is in force. The log is taken by
// reference and must outlive the wait; the text is taken by value, so it lives in the coroutine
// itself.
QCoro::Task<> noteWhenDone(std::vector<QString> &log, QString what) {
    co_await first_paint::done();
    log.push_back(std::move(what));
}

TEST_F(FirstPaint, WithoutAHoldNothingWaits) {
    ASSERT_FALSE(first_paint::held());
    std::vector<QString> log;
    QObject context;
    first_paint::after(&context, [&log] { log.push_back(QStringLiteral("work")); });
    auto task = noteWhenDone(log, QStringLiteral("task"));
    // Both entries are present without any turn of the event loop: with no hold, after() calls its
    // function at once and the await does not suspend.
    EXPECT_EQ(log, (std::vector<QString>{QStringLiteral("work"), QStringLiteral("task")}));
}

TEST_F(FirstPaint, HeldWorkRunsOnceReleasedInItsOrderUnlessItsContextIsGone) {
    first_paint::hold();
    ASSERT_TRUE(first_paint::held());
    std::vector<QString> log;
    QObject context;
    auto gone = std::make_unique<QObject>();
    first_paint::after(&context, [&log] { log.push_back(QStringLiteral("first")); });
    first_paint::after(gone.get(), [&log] { log.push_back(QStringLiteral("gone")); });
    auto task = noteWhenDone(log, QStringLiteral("task"));
    first_paint::after(&context, [&log] { log.push_back(QStringLiteral("last")); });
    // The context dies while its work is still queued, so that work must be skipped at release,
    // not run.
    gone.reset();
    // Turning the event loop must not end the hold by itself.
    QCoreApplication::processEvents();
    EXPECT_TRUE(log.empty());

    first_paint::release();
    EXPECT_FALSE(first_paint::held());
    // The coroutine keeps its place between the callbacks, so both kinds of waiting share one
    // order.
    EXPECT_EQ(log, (std::vector<QString>{QStringLiteral("first"), QStringLiteral("task"), QStringLiteral("last")}));
    first_paint::release();  // once only
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(FirstPaint, AHoldEndsByItselfWhenNoPaintComes) {
    first_paint::hold(std::chrono::milliseconds(0));
    bool ran = false;
    QObject context;
    first_paint::after(&context, [&ran] { ran = true; });
    // Even a limit of zero needs a turn of the event loop, so nothing has run yet; spinUntil below
    // provides those turns.
    EXPECT_FALSE(ran);
    EXPECT_TRUE(spinUntil([&ran] { return ran; }));
    EXPECT_FALSE(first_paint::held());
}

TEST_F(FirstPaint, TheSystemNetworkMonitorIsAskedOnlyAfterThePaint) {
    first_paint::hold();
    SystemConnectivityMonitor monitor;
    // A hold also keeps the backend from being loaded, not just from being asked.
    EXPECT_FALSE(monitor.hasBackend());
    std::optional<QList<ConnectionType>> answer;
    // The monitor and the result are parameters, not captures: the lambda object is gone after
    // this statement, and a resumed coroutine would read captures from a destroyed object.
    auto task = [](SystemConnectivityMonitor &m, std::optional<QList<ConnectionType>> &out) -> QCoro::Task<> {
        out = co_await m.checkConnectivity();
    }(monitor, answer);
    QCoreApplication::processEvents();
    EXPECT_FALSE(answer.has_value());
    first_paint::release();
    // No events are processed in between, so the answer must arrive within release() itself.
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(answer->isEmpty());
}

TEST_F(FirstPaint, TheKeychainIsAskedOnlyAfterThePaint) {
    first_paint::hold();
    SecureSecretStore store(QStringLiteral("Ovra POS test"), std::chrono::seconds(20));
    // This machine's keychain may hold nothing, refuse or be missing: any of those is an answer.
    bool answered = false;
    // An error from the store is caught here because otherwise it would end the coroutine before
    // the flag is set, and a refusal would look like no answer.
    auto task = [](SecureSecretStore &s, bool &out) -> QCoro::Task<> {
        try {
            (void)co_await s.read(QStringLiteral("first-paint-probe"));
        } catch (const SecretStoreError &) {
        }
        out = true;
    }(store, answered);
    QCoreApplication::processEvents();
    EXPECT_FALSE(answered);
    first_paint::release();
    // Unlike the network answer above, this one may need the event loop after the release, so the
    // test keeps it turning.
    EXPECT_TRUE(spinUntil([&answered] { return answered; }, 30000));
}

}  // namespace
}  // namespace ovra::test

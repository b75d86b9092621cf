/*
 * Checks the clock that timers and sleeping coroutines run on, mostly through a fake whose time
 * moves only when a test calls advance(). Callbacks log the clock's time as they run, so the
 * expected strings show both the order and the moment of each one. Timers live as long as their
 * handle, which is why the tests keep handles in locals. The last test runs the system clock on a
 * real event loop.
 */
#include "core/async/clock.h"
#include "support/clock/fake_clock.h"
#include "support/test_text.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace ovra {
namespace {

using test::joined;

// The clock and the log are references and must outlive the sleep; the name is taken by value, so
// it lives in the coroutine's own frame.
QCoro::Task<> sleeper(Clock &clock, std::chrono::milliseconds delay, QString name, QStringList &log) {
    co_await clock.sleep(delay);
    log << QStringLiteral("%1@%2").arg(name).arg(clock.monotonicMs());
}

TEST(FakeClock, FiresTimersAndSleepsInDueOrder) {
    test::FakeClock clock;
    QStringList log;
    auto late = clock.singleShot(300ms, nullptr, [&] { log << QStringLiteral("late@%1").arg(clock.monotonicMs()); });
    auto tick = clock.repeating(100ms, nullptr, [&] { log << QStringLiteral("tick@%1").arg(clock.monotonicMs()); });
    auto early = clock.singleShot(50ms, nullptr, [&] { log << QStringLiteral("early@%1").arg(clock.monotonicMs()); });
    // The returned task is dropped at once, and the coroutine still runs on to its log line.
    sleeper(clock, 150ms, QStringLiteral("sleep"), log);
    // Ties fall in the order the timers were started; a repeating timer counts as started again at each tick.
    auto tie = clock.singleShot(200ms, nullptr, [&] { log << QStringLiteral("tie@%1").arg(clock.monotonicMs()); });

    EXPECT_TRUE(log.isEmpty());
    clock.advance(250ms);
    // At 200 ms two timers are due: the tie was started at 0, the tick counts as started at 100,
    // so the tie goes first.
    EXPECT_EQ(joined(log), "early@50, tick@100, sleep@150, tie@200, tick@200");
    EXPECT_EQ(clock.monotonicMs(), 250);
    EXPECT_TRUE(late.active());
    EXPECT_FALSE(early.active());

    log.clear();
    tick.cancel();
    clock.advance(1000ms);
    // One jump to 1250 still shows the callback its own due time, 300.
    EXPECT_EQ(joined(log), "late@300");
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST(FakeClock, CallbacksMayStartAndCancelTimersWhileAdvancing) {
    test::FakeClock clock;
    QStringList log;
    // Declared out here because a handle local to the callback would end with it and stop the new
    // timer before its 5 ms are over.
    TimerHandle chained;
    TimerHandle victim = clock.singleShot(40ms, nullptr, [&] { log << "victim"; });
    TimerHandle first = clock.singleShot(10ms, nullptr, [&] {
        log << "first";
        victim.cancel();
        chained = clock.singleShot(5ms, nullptr, [&] { log << QStringLiteral("chained@%1").arg(clock.monotonicMs()); });
    });
    TimerHandle self;
    // Assigned after its declaration so that the callback can capture the handle and cancel its
    // own timer.
    self = clock.repeating(20ms, nullptr, [&] {
        log << "self";
        self.cancel();
    });
    clock.advance(100ms);
    EXPECT_EQ(joined(log), "first, chained@15, self");
}

TEST(FakeClock, TimersStopWithTheirHandleOrContext) {
    test::FakeClock clock;
    int fired = 0;
    {
        auto dropped = clock.singleShot(10ms, nullptr, [&] { ++fired; });
    }
    auto context = std::make_unique<QObject>();
    auto guarded = clock.repeating(10ms, context.get(), [&] { ++fired; });
    clock.advance(10ms);
    // Both timers were due at 10 ms; the one count comes from the guarded timer, as the other's
    // handle is gone.
    EXPECT_EQ(fired, 1);
    // The handle is still held here, so it is the end of the context that stops the timer.
    context.reset();
    clock.advance(100ms);
    EXPECT_EQ(fired, 1);
}

TEST(FakeClock, WallClockFollowsAdvanceAndCanBeSet) {
    const QDateTime start(QDate(2024, 5, 1), QTime(23, 59, 30), Qt::UTC);
    test::FakeClock clock(start);
    clock.advance(45s);
    // 23:59:30 plus 45 s passes midnight and gives 00:00:15 on the next day.
    EXPECT_EQ(clock.nowUtc(), QDateTime(QDate(2024, 5, 2), QTime(0, 0, 15), Qt::UTC));
    EXPECT_EQ(clock.now(), clock.nowUtc().toLocalTime());

    int fired = 0;
    auto timer = clock.singleShot(1s, nullptr, [&] { ++fired; });
    clock.setNow(start.addDays(30));  // the user moved the system time: timers do not care
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(clock.monotonicMs(), 45000);
    clock.advance(1s);
    // Due at 46000 on the monotonic count, which the jump of 30 days left at 45000.
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(clock.nowUtc(), start.addDays(30).addSecs(1));
}

TEST(FakeClock, ZeroDelaySleepCompletesAtOnce) {
    test::FakeClock clock;
    QStringList log;
    sleeper(clock, 0ms, QStringLiteral("now"), log);
    EXPECT_EQ(joined(log), "now@0");
}

TEST(SystemClock, SingleShotRunsOnTheEventLoop) {
    Clock &clock = systemClock();
    EXPECT_LE(clock.monotonicMs(), clock.monotonicMs());
    EXPECT_EQ(clock.nowUtc().timeSpec(), Qt::UTC);

    QEventLoop loop;
    bool cancelledFired = false;
    auto cancelled = clock.singleShot(0ms, &loop, [&] { cancelledFired = true; });
    cancelled.cancel();
    bool fired = false;
    auto timer = clock.singleShot(0ms, &loop, [&] {
        fired = true;
        loop.quit();
    });
    QTimer::singleShot(10s, &loop, &QEventLoop::quit);  // a safety net only; the 0 ms timer quits first
    loop.exec();
    EXPECT_TRUE(fired);
    EXPECT_FALSE(cancelledFired);
    EXPECT_FALSE(timer.active());
}

}  // namespace
}  // namespace ovra

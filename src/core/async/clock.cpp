/*
 * Builds single shots, repeating timers and coroutine sleeps on one virtual start(), which the
 * system clock implements with a QTimer. A callback given with a context is first wrapped so that
 * it checks the context is still there. start() returns a handle that owns the timer's shared
 * state, while the timer's slot holds only a weak reference to it; dropping the handle therefore
 * ends the timer, and callers must keep it for as long as they want the callback.
 */
#include "core/async/clock.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <coroutine>

namespace ovra {

TimerHandle &TimerHandle::operator=(TimerHandle &&other) noexcept {
    // Without this check, assigning a handle to itself would cancel its own timer.
    if (this != &other) {
        cancel();
        state_ = std::move(other.state_);
    }
    return *this;
}

void TimerHandle::cancel() {
    if (!state_) return;
    // State and stop function are both moved out before the call, so a second cancel() finds
    // nothing to stop.
    auto state = std::move(state_);
    state->active = false;
    if (auto stop = std::move(state->stop)) stop();
}

namespace {

std::function<void()> guarded(QObject *context, std::function<void()> fn) {
    if (!context) return fn;
    return [guard = QPointer<QObject>(context), fn = std::move(fn)] {
        if (guard) fn();
    };
}

// Suspends a coroutine until a single shot of the clock fires. The handle lives in the awaiter, so a
// coroutine frame destroyed while waiting takes its timer with it.
struct SleepAwaiter {
    Clock &clock;
    std::chrono::milliseconds delay;
    std::function<TimerHandle(std::function<void()>)> arm;
    TimerHandle handle;

    bool await_ready() const noexcept { return delay.count() <= 0; }
    void await_suspend(std::coroutine_handle<> waiting) {
        handle = arm([waiting] { waiting.resume(); });
    }
    void await_resume() const noexcept {}
};

}  // namespace

TimerHandle Clock::singleShot(std::chrono::milliseconds delay, QObject *context, std::function<void()> fn) {
    return start(delay, std::chrono::milliseconds{0}, context, guarded(context, std::move(fn)));
}

TimerHandle Clock::repeating(std::chrono::milliseconds interval, QObject *context, std::function<void()> fn) {
    // start() reads an interval of 0 as a single shot, so 0 becomes 1 ms here to keep repeating.
    if (interval.count() < 1) interval = std::chrono::milliseconds{1};
    return start(interval, interval, context, guarded(context, std::move(fn)));
}

QCoro::Task<> Clock::sleep(std::chrono::milliseconds delay) {
    auto arm = [this, delay](std::function<void()> wake) {
        return start(delay, std::chrono::milliseconds{0}, nullptr, std::move(wake));
    };
    SleepAwaiter sleeping{*this, delay, std::move(arm), TimerHandle{}};
    co_await sleeping;
}

QDateTime SystemClock::now() const {
    return QDateTime::currentDateTime();
}

QDateTime SystemClock::nowUtc() const {
    return QDateTime::currentDateTimeUtc();
}

qint64 SystemClock::monotonicMs() const {
    // Starts at the first call, so readings count from there and only their differences mean
    // anything.
    static const QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return started.elapsed();
}

TimerHandle SystemClock::start(std::chrono::milliseconds delay, std::chrono::milliseconds interval, QObject *context,
                               std::function<void()> fn) {
    auto state = std::make_shared<detail::TimerState>();
    auto *timer = new QTimer;
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(interval.count() == 0);
    const bool repeat = interval.count() > 0;
    QObject::connect(timer, &QTimer::timeout, context ? context : timer,
                     [timer, repeat, weak = std::weak_ptr<detail::TimerState>(state), fn = std::move(fn)] {
                         auto alive = weak.lock();
                         if (!alive || !alive->active) return;
                         if (!repeat) {
                             // Marked as done before fn() runs, so the callback already sees an
                             // inactive handle. deleteLater() keeps the timer, and with it this
                             // closure, alive until fn() has returned.
                             alive->active = false;
                             alive->stop = nullptr;
                             timer->deleteLater();
                         }
                         fn();
                     });
    // QPointer: a fired single shot deletes its own timer.
    state->stop = [guard = QPointer<QTimer>(timer)] {
        if (!guard) return;
        guard->stop();
        guard->deleteLater();
    };
    // A negative delay counts as 0; even then the callback runs from the event loop, not inside
    // start().
    timer->setInterval(std::max<qint64>(0, delay.count()));
    timer->start();
    return TimerHandle(std::move(state));
}

Clock &systemClock() {
    static SystemClock clock;
    return clock;
}

}  // namespace ovra

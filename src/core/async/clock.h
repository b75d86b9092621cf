#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

namespace ovra {

namespace detail {
// Shared between a running timer and its handle: the clock clears `active` when a single shot fires,
// the handle calls `stop` to cancel.
struct TimerState {
    bool active = true;
    std::function<void()> stop;
};
}  // namespace detail

// Owns one timer started on a Clock. Move-only; the timer is cancelled when the handle is destroyed,
// so a callback can never outlive the object that keeps the handle.
class TimerHandle final {
public:
    TimerHandle() = default;
    explicit TimerHandle(std::shared_ptr<detail::TimerState> state) : state_(std::move(state)) {}
    TimerHandle(TimerHandle &&other) noexcept : state_(std::move(other.state_)) {}
    TimerHandle &operator=(TimerHandle &&other) noexcept;
    TimerHandle(const TimerHandle &) = delete;
    TimerHandle &operator=(const TimerHandle &) = delete;
    ~TimerHandle() { cancel(); }

    // Stops the timer; its callback will not run again. Safe to call from inside the callback.
    void cancel();
    // True while the timer may still fire (a single shot that fired is no longer active).
    [[nodiscard]] bool active() const { return state_ && state_->active; }

private:
    std::shared_ptr<detail::TimerState> state_;
};

// Where time comes from. Code that reads the time or waits takes a Clock& so tests can hand it a fake one.
class Clock {
public:
    virtual ~Clock() = default;

    // Wall-clock time in the local time zone.
    [[nodiscard]] virtual QDateTime now() const = 0;
    // Wall-clock time in UTC.
    [[nodiscard]] virtual QDateTime nowUtc() const = 0;
    // Milliseconds on a clock that never jumps (not related to the wall clock).
    [[nodiscard]] virtual qint64 monotonicMs() const = 0;

    // Runs `fn` once after `delay`. With a context, `fn` never runs after the context was destroyed;
    // without one (nullptr) the returned handle alone bounds the callback.
    [[nodiscard]] TimerHandle singleShot(std::chrono::milliseconds delay, QObject *context, std::function<void()> fn);
    // Runs `fn` every `interval` until the handle is cancelled or destroyed (or the context dies).
    [[nodiscard]] TimerHandle repeating(std::chrono::milliseconds interval, QObject *context, std::function<void()> fn);
    // Resumes the awaiting coroutine after `delay`; zero or negative delays complete at once.
    QCoro::Task<> sleep(std::chrono::milliseconds delay);

protected:
    // Starts a timer. `interval` zero means a single shot. `fn` is already guarded against a dead context.
    virtual TimerHandle start(std::chrono::milliseconds delay, std::chrono::milliseconds interval, QObject *context,
                              std::function<void()> fn) = 0;
};

// The real clock: QDateTime for the wall clock, QElapsedTimer for monotonic time, QTimer for timers.
class SystemClock final : public Clock {
public:
    [[nodiscard]] QDateTime now() const override;
    [[nodiscard]] QDateTime nowUtc() const override;
    [[nodiscard]] qint64 monotonicMs() const override;

protected:
    TimerHandle start(std::chrono::milliseconds delay, std::chrono::milliseconds interval, QObject *context,
                      std::function<void()> fn) override;
};

// The process-wide real clock, for the app's wiring. Code under test should receive its Clock instead.
Clock &systemClock();

}  // namespace ovra

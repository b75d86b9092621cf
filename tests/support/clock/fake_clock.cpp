/*
 * Keeps timers in a table and runs them only inside advance(), which repeatedly picks the earliest
 * one due, moves both clocks to its time and calls it. A callback therefore sees the time it was
 * due, and timers it starts can still fire in the same advance().
 */
#include "support/clock/fake_clock.h"

namespace ovra::test {

FakeClock::FakeClock(QDateTime start) : wall_(std::move(start)) {}

TimerHandle FakeClock::start(std::chrono::milliseconds delay, std::chrono::milliseconds interval, QObject *,
                             std::function<void()> fn) {
    auto state = std::make_shared<detail::TimerState>();
    const auto id = nextId_++;
    // The handle holds the table weakly, so stopping a timer after the clock is gone does nothing.
    state->stop = [weak = std::weak_ptr<Timers>(timers_), id] {
        if (auto timers = weak.lock()) timers->erase(id);
    };
    timers_->emplace(id, Entry{.dueMs = monotonicMs_ + std::max<qint64>(0, delay.count()),
                               .order = nextOrder_++,
                               .intervalMs = interval.count() > 0 ? interval.count() : 0,
                               .fn = std::move(fn),
                               .state = state});
    return TimerHandle(std::move(state));
}

void FakeClock::advance(std::chrono::milliseconds by) {
    const qint64 target = monotonicMs_ + std::max<qint64>(0, by.count());
    for (;;) {
        auto next = timers_->end();
        for (auto it = timers_->begin(); it != timers_->end(); ++it) {
            if (it->second.dueMs > target) continue;
            if (next == timers_->end() || it->second.dueMs < next->second.dueMs ||
                (it->second.dueMs == next->second.dueMs && it->second.order < next->second.order)) {
                next = it;
            }
        }
        if (next == timers_->end()) break;

        Entry &entry = next->second;
        if (entry.dueMs > monotonicMs_) {
            wall_ = wall_.addMSecs(entry.dueMs - monotonicMs_);
            monotonicMs_ = entry.dueMs;
        }
        // Copy first: the callback may cancel or start timers, which changes the table.
        auto fn = entry.fn;
        if (entry.intervalMs > 0) {
            // Re-armed from the due time, not the target: every 100 ms, advance(250) fires at 100
            // and 200 and leaves 300 waiting.
            entry.dueMs += entry.intervalMs;
            entry.order = nextOrder_++;
        } else {
            // Erasing destroys the entry, so its state is kept first.
            auto state = entry.state;
            timers_->erase(next);
            state->active = false;
            state->stop = nullptr;
        }
        fn();
    }
    // A callback may itself advance past this target; time must not go back.
    if (target > monotonicMs_) {
        wall_ = wall_.addMSecs(target - monotonicMs_);
        monotonicMs_ = target;
    }
}

}  // namespace ovra::test

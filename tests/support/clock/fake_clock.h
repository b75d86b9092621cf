#pragma once

#include "core/async/clock.h"

#include <QDateTime>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace ovra::test {

// A Clock for tests: time stands still until advance() moves it. Timers and sleeps fire inside advance(),
// in the order they fall due (ties in the order they were started); repeating timers are re-armed.
// Nothing ever happens on real time.
class FakeClock final : public Clock {
public:
    // Starts at 2024-03-15 10:00 local time unless told otherwise.
    explicit FakeClock(QDateTime start = QDateTime(QDate(2024, 3, 15), QTime(10, 0)));

    [[nodiscard]] QDateTime now() const override { return wall_.toLocalTime(); }
    [[nodiscard]] QDateTime nowUtc() const override { return wall_.toUTC(); }
    [[nodiscard]] qint64 monotonicMs() const override { return monotonicMs_; }

    // Moves the wall clock only (as when the user changes the system time); timers are not touched.
    void setNow(const QDateTime &wall) { wall_ = wall; }
    // Moves both clocks forward and runs every timer and sleep that falls due on the way.
    void advance(std::chrono::milliseconds by);
    // Timers and sleeps still waiting.
    [[nodiscard]] std::size_t pendingTimers() const { return timers_->size(); }

protected:
    TimerHandle start(std::chrono::milliseconds delay, std::chrono::milliseconds interval, QObject *context,
                      std::function<void()> fn) override;

private:
    struct Entry {
        qint64 dueMs = 0;
        std::uint64_t order = 0;
        qint64 intervalMs = 0;
        std::function<void()> fn;
        std::shared_ptr<ovra::detail::TimerState> state;
    };
    using Timers = std::map<std::uint64_t, Entry>;

    QDateTime wall_;
    qint64 monotonicMs_ = 0;
    std::uint64_t nextId_ = 1;
    std::uint64_t nextOrder_ = 1;
    std::shared_ptr<Timers> timers_ = std::make_shared<Timers>();
};

}  // namespace ovra::test

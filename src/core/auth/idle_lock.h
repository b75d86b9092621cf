#pragma once

// The idle lock: signs the staff member out when nobody has used the register for longer than the device's
// idle limit, so an unattended register falls back to the roster and the next person must enter a PIN.
// The window layer reports activity (presses, drags, and key presses from the keyboard and the scanner);
// this controller keeps the time of the last one and checks it every 20 seconds and on return to the
// foreground. Idleness is measured on the monotonic clock, so setting the wall clock back cannot keep the register
// unlocked; time the wall clock moved on while the monotonic one stood still (the computer slept) counts too.

#include "core/async/clock.h"
#include "core/auth/auth_controller.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <cstdint>
#include <optional>

namespace ovra {

// True when `now - last` is at least the limit: `minutes` when above 0, else 15 minutes.
[[nodiscard]] bool shouldLockForIdle(std::int64_t minutes, const QDateTime &last, const QDateTime &now);
// True when `idleMs` milliseconds are at least that limit.
[[nodiscard]] bool shouldLockForIdle(std::int64_t minutes, std::int64_t idleMs);
// How long nobody has used the register since the last touch: the time the monotonic clock saw pass, or, when more,
// the time the wall clock saw (it alone moves on while the computer sleeps; set back, it counts for nothing).
[[nodiscard]] std::int64_t idleMsSince(const QDateTime &lastWall, qint64 lastMonotonicMs, const QDateTime &nowWall,
                                       qint64 nowMonotonicMs);

class IdleLockController final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kCheckInterval{20};

    // Starts the 20-second check at once; the clock and the controller must outlive this object.
    IdleLockController(AuthController &auth, Clock &clock, QObject *parent = nullptr);

    // Someone used the register now.
    void noteActivity();
    // The app came back to the foreground: checks at once.
    void appResumed() { check(); }
    // Ends the shift with the idle notice when the phase is shift and the limit has passed.
    void check();

    [[nodiscard]] const std::optional<QDateTime> &lastActivity() const { return last_; }

private:
    QPointer<AuthController> auth_;
    Clock &clock_;
    std::optional<QDateTime> last_;
    qint64 lastMonotonicMs_ = 0;  // the monotonic time of last_
    TimerHandle timer_;
};

}  // namespace ovra

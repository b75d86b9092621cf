#pragma once

// The idle lock: signs the staff member out when nobody has used the register for longer than the device's
// idle limit, so an unattended register falls back to the roster and the next person must enter a PIN.
// The window layer reports activity (presses, drags, and key presses from the keyboard and the scanner);
// this controller keeps the time of the last one and checks it every 20 seconds and on return to the
// foreground.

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
    TimerHandle timer_;
};

}  // namespace ovra

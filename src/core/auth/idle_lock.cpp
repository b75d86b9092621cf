#include "core/auth/idle_lock.h"

#include "core/async/detach.h"

#include <algorithm>

namespace ovra {

bool shouldLockForIdle(std::int64_t minutes, std::int64_t idleMs) {
    // No limit the server may send overflows: anything beyond a year is a year.
    const std::int64_t limitMinutes = minutes > 0 ? std::min<std::int64_t>(minutes, 366 * 24 * 60) : 15;
    return idleMs >= limitMinutes * 60 * 1000;
}

std::int64_t idleMsSince(const QDateTime &lastWall, qint64 lastMonotonicMs, const QDateTime &nowWall,
                         qint64 nowMonotonicMs) {
    return std::max<std::int64_t>(nowMonotonicMs - lastMonotonicMs, lastWall.msecsTo(nowWall));
}

bool shouldLockForIdle(std::int64_t minutes, const QDateTime &last, const QDateTime &now) {
    return shouldLockForIdle(minutes, last.msecsTo(now));
}

IdleLockController::IdleLockController(AuthController &auth, Clock &clock, QObject *parent)
    : QObject(parent), auth_(&auth), clock_(clock) {
    // A sign-in is activity: whoever just typed a PIN on the keyboard must not be signed out at the next
    // check because the screen was last touched long ago.
    connect(&auth, &AuthController::phaseChanged, this, [this](AuthPhase, AuthPhase next) {
        if (next == AuthPhase::shift) noteActivity();
    });
    timer_ = clock_.repeating(kCheckInterval, this, [this] { check(); });
}

void IdleLockController::noteActivity() {
    last_ = clock_.now();
    lastMonotonicMs_ = clock_.monotonicMs();
}

void IdleLockController::check() {
    if (!auth_) return;
    const AuthState &state = auth_->state();
    if (state.phase != AuthPhase::shift || !state.session) return;
    if (!last_) noteActivity();
    const std::int64_t idleMs = idleMsSince(*last_, lastMonotonicMs_, clock_.now(), clock_.monotonicMs());
    if (shouldLockForIdle(state.session->me.device.idleTimeoutMin, idleMs)) {
        detach(auth_->endShift(AuthNotice::idleTimeout), QStringLiteral("Idle sign-out"));
    }
}

}  // namespace ovra

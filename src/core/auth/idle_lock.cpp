#include "core/auth/idle_lock.h"

#include "core/async/detach.h"

namespace ovra {

bool shouldLockForIdle(std::int64_t minutes, const QDateTime &last, const QDateTime &now) {
    const std::int64_t limitMinutes = minutes > 0 ? minutes : 15;
    return last.msecsTo(now) >= limitMinutes * 60 * 1000;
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
}

void IdleLockController::check() {
    if (!auth_) return;
    const AuthState &state = auth_->state();
    if (state.phase != AuthPhase::shift || !state.session) return;
    const QDateTime now = clock_.now();
    if (!last_) last_ = now;
    if (shouldLockForIdle(state.session->me.device.idleTimeoutMin, *last_, now)) {
        detach(auth_->endShift(AuthNotice::idleTimeout), QStringLiteral("Idle sign-out"));
    }
}

}  // namespace ovra

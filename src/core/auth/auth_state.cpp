/*
 * Copies the sign-in state with small changes; a missing name means keeping the old one.
 */
#include "core/auth/auth_state.h"

#include <utility>

namespace ovra {

AuthState AuthState::copyWith(std::optional<QString> newRegisterName, bool clear) const {
    AuthState next = *this;
    if (newRegisterName) next.registerName = std::move(newRegisterName);
    if (clear) next.notice.reset();
    return next;
}

}  // namespace ovra

#pragma once

// The sign-in state that the sign-in cell holds and screens watch.

#include "core/auth/auth_phase.h"
#include "core/models/staff.h"

#include <QString>

#include <optional>

namespace ovra {

struct AuthState {
    AuthPhase phase = AuthPhase::loading;
    std::optional<StaffSession> session;  // present in phase shift only
    std::optional<QString> businessName;
    std::optional<QString> registerName;
    QString currencyCode = QStringLiteral("DOP");
    std::optional<AuthNotice> notice;

    // A copy with the register name replaced when one is given, and the notice removed when asked.
    [[nodiscard]] AuthState copyWith(std::optional<QString> registerName = std::nullopt,
                                     bool clearNotice = false) const;
    bool operator==(const AuthState &) const = default;
};

}  // namespace ovra

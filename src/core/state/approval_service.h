#pragma once

// Supervisor approvals given on this device: the request that checks a supervisor's PIN and rights on the
// server, and the device's memory of who approved last (the preference "last_approver_id").

#include "core/models/json_fwd.h"
#include "core/models/sale.h"
#include "core/state/cells/cells.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace ovra {

struct ApprovalPost {
    QString employeeId;
    QString pin;
    QString action;                // the first action's wire name
    std::vector<QString> actions;  // every action's wire name; sent only when there is more than one
    std::optional<Json> context{};
};

// POST "/pos/approvals". The server's refusals (PIN_INVALID, PIN_LOCKED, FORBIDDEN...) reach the caller.
QCoro::Task<Approval> postApproval(Scope &scope, ApprovalPost post);

inline constexpr const char *kLastApproverKey = "last_approver_id";
// The supervisor who approved last on this device; none when unknown or when the preferences are not there.
[[nodiscard]] std::optional<QString> lastApproverId(Scope &scope);
// Remembers the supervisor; a failed write is only logged (the approval stands).
void rememberApprover(Scope &scope, const QString &employeeId);

}  // namespace ovra

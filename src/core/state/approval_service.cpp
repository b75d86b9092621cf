/*
 * Sends an approval request to the server and, on a separate path, reads and writes the device's
 * last approver; postApproval records nobody, so a caller that wants the approver remembered calls
 * rememberApprover itself.
 */
#include "core/state/approval_service.h"

#include "core/async/detach.h"
#include "core/data/pos_repository.h"
#include "core/models/json.h"
#include "core/prefs/shared_preferences.h"
#include "core/state/preferences.h"
#include "core/state/providers.h"

namespace ovra {

QCoro::Task<Approval> postApproval(Scope &scope, ApprovalPost post) {
    // The local pointer keeps the client alive while the request is suspended, and the scope is
    // not touched after that point.
    const std::shared_ptr<PosApi> api = scope.read(posApiProvider);
    co_return co_await api->createApproval(std::move(post.action), std::move(post.actions), std::move(post.context),
                                           std::move(post.employeeId), std::move(post.pin));
}

namespace {
std::shared_ptr<SharedPreferences> preferencesOf(Scope &scope) {
    // Any std::exception from the read ends as null, not only absent preferences, so both callers
    // test the pointer before using it.
    try {
        return scope.read(sharedPreferencesProvider);
    } catch (const std::exception &) {
        return nullptr;  // a scope without device preferences (a bare test scope) remembers nobody
    }
}
}  // namespace

std::optional<QString> lastApproverId(Scope &scope) {
    const auto preferences = preferencesOf(scope);
    if (!preferences) return std::nullopt;
    return preferences->getString(kLastApproverKey);
}

void rememberApprover(Scope &scope, const QString &employeeId) {
    const auto preferences = preferencesOf(scope);
    if (!preferences) return;
    // Not awaited: the caller goes on before the outcome of the write is known.
    detach(preferences->setString(kLastApproverKey, employeeId), QStringLiteral("Remember the last approver"));
}

}  // namespace ovra

/*
 * Reads the POS settings through the API, with the session context as the stand-by copy, and sends
 * changes back. A read that fails for a passing reason is answered by settingsFromContext, whose
 * offline mark makes settingsEditable refuse the form. A save runs the other way: the server's
 * reply comes first and is then applied to the context.
 */
#include "core/state/settings/pos_settings.h"

#include "core/api/api_error.h"
#include "core/state/providers.h"

#include <exception>

namespace ovra {

PosSettingsSnapshot settingsFromContext(const PosContext &context) {
    const Bootstrap &b = context.bootstrap;
    PosSettingsSnapshot snapshot;
    snapshot.settings = b.settings;
    snapshot.itbisRate = b.business.itbisRate;
    snapshot.rnc = b.business.rnc;
    snapshot.hasB02 = b.ncfTypes.count(NcfType::b02) > 0;
    // This mark alone keeps a form locked, even for a person who holds the permission.
    snapshot.offline = true;
    return snapshot;
}

bool settingsEditable(const std::optional<PosContext> &context, const PosSettingsSnapshot &snapshot) {
    return context && context->can(QStringLiteral("pos.settings")) && !snapshot.offline;
}

const AsyncCell<PosSettingsSnapshot> posSettingsProvider{QStringLiteral("posSettingsProvider"),
                                                         [](Ref &ref) -> QCoro::Task<PosSettingsSnapshot> {
                                                             // Read, not watched, and taken before the request: a
                                                             // later context change does not fetch again, and the
                                                             // fallback uses the context as it stood when the
                                                             // fetch began.
                                                             const std::optional<PosContext> context =
                                                                 ref.read(posContextProvider.notifier())->current();
                                                             const auto api = ref.read(posApiProvider);
                                                             std::exception_ptr failure;
                                                             bool transient = false;
                                                             try {
                                                                 // An exception other than ApiException passes
                                                                 // straight through, without a fallback.
                                                                 co_return co_await api->settings();
                                                             } catch (const ApiException &e) {
                                                                 transient = e.isTransient();
                                                                 failure = std::current_exception();
                                                             }
                                                             // With a context, a 503 goes on to the fallback; a
                                                             // 403, or a 503 without a context, is rethrown as it
                                                             // was caught.
                                                             if (!transient || !context)
                                                                 std::rethrow_exception(failure);
                                                             co_return settingsFromContext(*context);
                                                         },
                                                         Life::AutoDispose};

QCoro::Task<PosSettingsSnapshot> savePosSettings(Scope &scope, PosSettingsChanges changes) {
    const auto api = scope.read(posApiProvider);
    const auto context = scope.read(posContextProvider.notifier());
    PosSettingsSnapshot snapshot = co_await api->updateSettings(std::move(changes));
    // Awaited before returning, so the caller resumes with the context already updated.
    co_await context->applySettings(snapshot);
    co_return snapshot;
}

}  // namespace ovra

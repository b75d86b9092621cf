#include "core/state/services_state.h"

#include "core/state/providers.h"
#include "core/state/session_context.h"
#include "core/state/sync_links.h"

namespace ovra {

QCoro::Task<bool> syncServices(Ref &ref, bool force) {
    const auto context = ref.read(posContextProvider.notifier())->current();
    if (!context || !context->bootstrap.servicesEnabled) co_return false;
    const auto db = ref.read(databaseProvider);
    const auto api = ref.read(posApiProvider);
    const std::optional<QString> announced = context->bootstrap.servicesVersion;
    const std::optional<QString> local = co_await db->servicesVersion();
    const bool needed = force || !local || !announced || *local != *announced;
    if (!needed) co_return false;
    ServicesCatalog catalog = co_await api->services();
    co_await db->applyServices(std::move(catalog));
    co_return true;
}

const AsyncCell<ServicesCatalog> servicesCatalogProvider{QStringLiteral("servicesCatalogProvider"),
                                                         [](Ref &ref) -> QCoro::Task<ServicesCatalog> {
                                                             (void)ref.watch(catalogRevisionProvider);
                                                             const auto db = ref.watch(databaseProvider);
                                                             co_return co_await db->servicesCatalog();
                                                         }};

const Cell<bool> servicesOnProvider{QStringLiteral("servicesOnProvider"), [](Ref &ref) {
                                        const bool enabled =
                                            ref.watch(posContextProvider, [](const PosContextValue &v) {
                                                const auto &context = v.value();
                                                return context && *context && (*context)->bootstrap.servicesEnabled;
                                            });
                                        const auto catalog = ref.watch(servicesCatalogProvider);
                                        if (enabled) return true;
                                        return catalog.hasValue() && !catalog.value()->isEmpty();
                                    }};

}  // namespace ovra

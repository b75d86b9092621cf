#include "core/state/device_unpair.h"

#include "core/state/providers.h"

namespace ovra {

QCoro::Task<UnsentWork> countUnsentWork(Scope &scope) {
    const auto database = scope.read(databaseProvider);
    UnsentWork work;
    work.pending = co_await database->pendingCount();
    const QString saleKind = toWire(OutboxKind::saleCreate);
    for (const OutboxItem &item : co_await database->failed())
        if (item.kind == saleKind) ++work.refusedSales;
    co_return work;
}

QCoro::Task<> unpairThisDevice(Scope &scope, QString employeeId, QString pin) {
    // Everything is taken before the first wait: the cells live for the process, the scope may not be touched
    // again once the pairing is gone.
    const auto repository = scope.read(repositoryProvider);
    const auto database = scope.read(databaseProvider);
    const auto auth = scope.read(authProvider.notifier());
    co_await repository->unpairDevice(std::move(employeeId), std::move(pin));
    co_await database->wipe();
    co_await auth->controller().forgetDevice();
}

}  // namespace ovra

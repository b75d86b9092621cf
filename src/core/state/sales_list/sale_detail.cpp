/*
 * Loads one sale by id, from the local store first and the network second. The provider gathers
 * the database, API and connection state before the coroutine starts, and the coroutine owns them
 * by value across its awaits. A change in the watched connection state runs the load again.
 */
#include "core/state/sales_list/sale_detail.h"

#include "core/api/api_error.h"
#include "core/data/pos_repository.h"
#include "core/db/pos_database.h"
#include "core/models/json.h"
#include "core/platform/online_state.h"
#include "core/state/providers.h"
#include "core/state/sales_list/sales_list.h"

namespace ovra {

namespace {

// A non-object copy, a missing key or a non-boolean such as 1 or "true" all count as false.
bool flagOf(const Json &copy, const char *key) {
    const auto it = copy.is_object() ? copy.find(key) : copy.end();
    return copy.is_object() && it != copy.end() && it->is_boolean() && it->get<bool>();
}

QCoro::Task<SaleDetail> loadSaleDetail_(std::shared_ptr<PosDatabase> db, std::shared_ptr<PosApi> api, QString id,
                                        bool online) {
    const std::optional<Json> copy = co_await db->localSale(id);
    std::optional<SaleDetail> local;
    if (copy) local = saleDetailFromCopy(*copy);
    if (local && (local->pendingSync || local->discarded())) co_return *local;
    if (!online) {
        if (local) co_return *local;
        throw ApiException(QStringLiteral("OFFLINE"), QString(), 0);
    }
    try {
        QCoro::Task<Sale> request = api->getSale(id);
        Sale sale = co_await std::move(request);
        co_return SaleDetail{.sale = std::move(sale)};
    } catch (const ApiException &) {
        // With no copy the API error goes on to the caller, so the final dereference has a value.
        // Exceptions of other types skip the fallback.
        if (!local) throw;
    }
    co_return *local;
}

}  // namespace

SaleDetail saleDetailFromCopy(const Json &copy) {
    SaleDetail detail{.sale = Sale::fromLocalCopy(copy), .fromLocalCopy = true};
    // The discarded mark wins over pending_sync. A missing or non-text reason becomes an empty
    // string, because discarded() tests only for presence.
    if (isDiscardedCopy(copy)) {
        const Json reason = copy.value("discard_reason", Json());
        detail.discardReason = reason.is_string() ? toQString(reason) : QString();
    } else {
        detail.pendingSync = flagOf(copy, "pending_sync");
    }
    return detail;
}

const Family<QString, AsyncCell<SaleDetail>> saleDetailProvider{
    QStringLiteral("saleDetailProvider"),
    [](Ref &ref, const QString &id) -> QCoro::Task<SaleDetail> {
        auto db = ref.watch(databaseProvider);
        const bool online = ref.watch(onlineProvider);
        return loadSaleDetail_(std::move(db), ref.read(posApiProvider), id, online);
    },
    Life::AutoDispose};

}  // namespace ovra

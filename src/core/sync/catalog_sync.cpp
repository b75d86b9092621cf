/*
 * Both refreshes ask the server for what changed since a known point and store the answer. The
 * catalog's point is the version in the database, the stock's a time kept in the object.
 */
#include "core/sync/catalog_sync.h"

#include <utility>

namespace ovra {

CatalogSync::CatalogSync(PosApi &api, PosDatabase &db, SettingsHandler onSettings)
    : api_(api), db_(db), onSettings_(std::move(onSettings)) {}

QCoro::Task<std::int64_t> CatalogSync::sync(bool force) {
    std::optional<std::int64_t> since;
    if (!force) since = co_await db_.catalogVersion();
    CatalogDelta delta = co_await api_.catalog(since);
    // When the handler throws, nothing is stored and the old version stays, so the next sync gets
    // the same changes.
    if (delta.settings && onSettings_) co_await onSettings_(*delta.settings);
    const bool nothingNew = !delta.full && delta.categories.empty() && delta.products.empty() &&
                            delta.removedProductIds.empty() && since && delta.version == *since;
    if (nothingNew) co_return delta.version;
    const std::int64_t version = delta.version;
    co_await db_.applyCatalog(std::move(delta));
    co_return version;
}

StockSync::StockSync(PosApi &api, PosDatabase &db, Clock &clock) : api_(api), db_(db), clock_(clock) {}

QCoro::Task<std::int64_t> StockSync::sync() {
    // Taken before the request, so a change made while the answer travels is asked for next time.
    const QDateTime asked = clock_.nowUtc();
    std::vector<StockItem> items = co_await api_.stock(since_);
    std::int64_t changed = 0;
    if (!items.empty()) changed = co_await db_.applyStock(std::move(items));
    since_ = asked;
    co_return changed;
}

}  // namespace ovra

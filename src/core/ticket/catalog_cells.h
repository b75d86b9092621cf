#pragma once

// The sell side's read cells over the local catalog: the whole catalog, the products matching the search box
// and the chosen category, the favourite products and the number of parked tickets. They read the local store
// only, never the network, and build again whenever the catalog change counter moves.
//
// Product lists are ProductLists: packed products shared with the store's decoded catalog, so the cells hold no copy
// of their own, and a new list is told from the old one by identity, never by comparing products. A rebuild after a
// catalog change asks the store again, which answers from memory.

#include "core/models/catalog.h"
#include "core/models/json.h"
#include "core/models/product_list.h"
#include "core/state/cells/cells.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ovra {

class PosDatabase;

// The local catalog: active products by folded name, categories by position.
struct CatalogData {
    ProductList products{};
    std::vector<CatalogCategory> categories{};

    [[nodiscard]] std::optional<CatalogProduct> byId(const QString &productId) const;
    // The first product with that id, without copying it; null when there is none.
    [[nodiscard]] const ProductRecord *find(const QString &productId) const;

    bool operator==(const CatalogData &) const = default;
};

// What the read cells need of the local store. The store of the app is adapted by catalogStoreFor; tests hand
// the cells a store of their own.
class CatalogStore {
public:
    virtual ~CatalogStore() = default;
    // The active products by folded name.
    virtual QCoro::Task<ProductList> allProducts() = 0;
    virtual QCoro::Task<std::vector<CatalogCategory>> categories() = 0;
    // Every active product for a blank query.
    virtual QCoro::Task<ProductList> searchProducts(const QString &query) = 0;
    // Every stored local sale object, newest first.
    virtual QCoro::Task<std::vector<Json>> localSales() = 0;
    // The store's idea of the current local time.
    [[nodiscard]] virtual QDateTime now() const = 0;
    // Calls onCount with the number of parked tickets now and after every change while `context` lives.
    virtual void watchParkedCount(QObject *context, std::function<void(std::int64_t)> onCount) = 0;
};

// The app's store seen as a CatalogStore. The database must outlive the adapter (it lives for the process).
[[nodiscard]] std::shared_ptr<CatalogStore> catalogStoreFor(PosDatabase &database);
// The same, keeping the database alive for as long as the adapter lives.
[[nodiscard]] std::shared_ptr<CatalogStore> catalogStoreFor(std::shared_ptr<PosDatabase> database);

// The store the read cells use; the app wiring provides it from the one database, e.g.
//   overrideWith(catalogStoreProvider, [](Ref &ref) { return catalogStoreFor(ref.watch(databaseProvider)); })
inline const Cell<std::shared_ptr<CatalogStore>> catalogStoreProvider =
    Cell<std::shared_ptr<CatalogStore>>::mustOverride(QStringLiteral("catalogStoreProvider"));

// Moves whenever catalog, stock or services data changed locally; the read cells watch it. The app wiring
// feeds it from the catalog revision counter.
inline const StateCell<std::int64_t> catalogChangesProvider{QStringLiteral("catalogChangesProvider"), std::int64_t{0}};

// The sell screen's search text and chosen category (none: all categories).
inline const StateCell<QString> searchQueryProvider{QStringLiteral("searchQueryProvider"), QString()};
inline const StateCell<std::optional<QString>> selectedCategoryProvider{QStringLiteral("selectedCategoryProvider"),
                                                                        std::optional<QString>{}};

// The ids of the products sold most over the 30 days before `now` (ties by first appearance), highest count
// first. Voided and cancelled sales do not count; a sale whose "sold_at" does not parse does. Throws
// JsonTypeError for a "lines" that is not a list or a "product_id" that is neither a text nor null.
[[nodiscard]] std::vector<QString> bestSellingProductIds(const std::vector<Json> &sales, const QDateTime &now);
// Up to 12 of the best sellers that are still in the catalog; one that left is not replaced.
[[nodiscard]] ProductList favoritesFrom(const std::vector<Json> &sales, const CatalogData &catalog,
                                        const QDateTime &now);

namespace detail {
QCoro::Task<CatalogData> loadCatalog(std::shared_ptr<CatalogStore> store);
QCoro::Task<ProductList> loadVisible(std::shared_ptr<CatalogStore> store, QString query,
                                     std::optional<QString> categoryId);
QCoro::Task<ProductList> loadFavorites(std::shared_ptr<CatalogStore> store, QCoro::Task<CatalogData> catalog);
}  // namespace detail

inline const AsyncCell<CatalogData> catalogProvider{QStringLiteral("catalogProvider"), [](Ref &ref) {
                                                        (void)ref.watch(catalogChangesProvider);
                                                        return detail::loadCatalog(ref.watch(catalogStoreProvider));
                                                    }};

inline const AsyncCell<ProductList> visibleProductsProvider{
    QStringLiteral("visibleProductsProvider"), [](Ref &ref) {
        (void)ref.watch(catalogChangesProvider);
        auto query = ref.watch(searchQueryProvider);
        auto category = ref.watch(selectedCategoryProvider);
        return detail::loadVisible(ref.watch(catalogStoreProvider), std::move(query), std::move(category));
    }};

inline const AsyncCell<ProductList> favoritesProvider{QStringLiteral("favoritesProvider"), [](Ref &ref) {
                                                          (void)ref.watch(catalogChangesProvider);
                                                          auto store = ref.watch(catalogStoreProvider);
                                                          return detail::loadFavorites(std::move(store),
                                                                                       ref.future(catalogProvider));
                                                      }};

// The number of parked tickets as the store reports it: loading until the first count, then each new count.
class ParkedCountNotifier final : public Notifier<AsyncValue<std::int64_t>> {
public:
    explicit ParkedCountNotifier(const std::shared_ptr<CatalogStore> &store);

private:
    std::unique_ptr<QObject> context_ = std::make_unique<QObject>();
};

inline const NotifierCell<ParkedCountNotifier> parkedCountProvider{
    QStringLiteral("parkedCountProvider"),
    [](Ref &ref) { return std::make_shared<ParkedCountNotifier>(ref.watch(catalogStoreProvider)); }};

}  // namespace ovra

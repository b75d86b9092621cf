/*
 * Adapts the database to the interface the read cells use, and ranks recent sales to find
 * favourites. The loaders in detail are coroutines that await the store and hand back product
 * lists; loadFavorites joins the loaded catalog with the local sales through favoritesFrom, which
 * leaves the ranking to bestSellingProductIds. Parked tickets take another path: the store pushes
 * each count into ParkedCountNotifier.
 */
#include "core/ticket/catalog_cells.h"

#include "core/db/pos_database.h"
#include "core/models/json.h"
#include "core/money/pos_totals.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>

namespace ovra {

namespace {

constexpr qint64 kFavoriteWindowSeconds = 2592000;  // 30 days
constexpr std::size_t kFavoriteCount = 12;

class DatabaseCatalogStore final : public CatalogStore {
public:
    explicit DatabaseCatalogStore(PosDatabase &db, std::shared_ptr<PosDatabase> owner = nullptr)
        : owner_(std::move(owner)), db_(db) {}

    QCoro::Task<ProductList> allProducts() override { return db_.productList(); }
    QCoro::Task<std::vector<CatalogCategory>> categories() override { return db_.categories(); }
    QCoro::Task<ProductList> searchProducts(const QString &query) override { return db_.searchProductList(query); }
    QCoro::Task<std::vector<Json>> localSales() override { return db_.localSales(std::nullopt); }
    [[nodiscard]] QDateTime now() const override { return db_.now(); }
    void watchParkedCount(QObject *context, std::function<void(std::int64_t)> onCount) override {
        db_.watchParkedCount(context, std::move(onCount));
    }

private:
    // Null when the adapter was made from a plain reference; the caller then answers for the
    // database's lifetime.
    std::shared_ptr<PosDatabase> owner_;
    PosDatabase &db_;
};

// False for a value that is not a string, so a sale with such a status is still counted.
bool textIs(const Json &v, const char *text) {
    return v.is_string() && v.get_ref<const std::string &>() == text;
}

}  // namespace

std::optional<CatalogProduct> CatalogData::byId(const QString &productId) const {
    if (const auto *p = find(productId)) return p->toProduct();
    return std::nullopt;
}

const ProductRecord *CatalogData::find(const QString &productId) const {
    return products.find(productId);
}

std::shared_ptr<CatalogStore> catalogStoreFor(PosDatabase &database) {
    return std::make_shared<DatabaseCatalogStore>(database);
}

std::shared_ptr<CatalogStore> catalogStoreFor(std::shared_ptr<PosDatabase> database) {
    if (!database) throw std::invalid_argument("catalogStoreFor needs a database");
    // The reference stays valid after the pointer is moved, since the database object itself stays
    // where it is.
    PosDatabase &db = *database;
    return std::make_shared<DatabaseCatalogStore>(db, std::move(database));
}

std::vector<QString> bestSellingProductIds(const std::vector<Json> &sales, const QDateTime &now) {
    const QDateTime cutoff = now.addSecs(-kFavoriteWindowSeconds);
    std::vector<QString> order;                                                    // first appearance
    std::unordered_map<std::string, std::pair<std::size_t, std::int64_t>> counts;  // id -> (order index, count)
    for (const Json &sale : sales) {
        if (!sale.is_object()) continue;
        const Json &soldAt = rules::field(sale, "sold_at");
        // A sale exactly at the cutoff counts, and there is no upper bound, so one dated after
        // `now` counts too.
        if (const auto when = readDate(soldAt); when && *when < cutoff) continue;
        const Json &status = rules::field(sale, "status");
        if (textIs(status, "voided") || textIs(status, "cancelled")) continue;
        const Json &lines = rules::field(sale, "lines");
        if (lines.is_null()) continue;
        if (!lines.is_array()) rules::refuseKind("lines", "list", lines);
        for (const Json &line : lines) {
            if (!line.is_object()) continue;
            const Json &productId = rules::field(line, "product_id");
            if (productId.is_null()) continue;
            if (!productId.is_string()) rules::refuseKind("product_id", "text", productId);
            const Json &q = rules::field(line, "quantity");
            // A line for which readIntOrNull yields nothing counts as one unit.
            const std::int64_t quantity = readIntOrNull(q).value_or(1);
            const auto &id = productId.get_ref<const std::string &>();
            // order.size() is the index a new id is about to get, so the push_back must follow
            // directly to keep order[index] matching the id. For a known id try_emplace changes
            // nothing and the quantity is added to its count.
            auto [it, added] = counts.try_emplace(id, order.size(), 0);
            if (added) order.push_back(QString::fromStdString(id));
            it->second.second = checkedAdd(it->second.second, quantity, "INVALID_QUANTITY");
        }
    }
    std::vector<std::pair<std::int64_t, std::size_t>> ranked;  // (count, order index)
    ranked.reserve(counts.size());
    for (const auto &[id, entry] : counts) ranked.emplace_back(entry.second, entry.first);
    // The map's iteration order is unspecified, so the index of first appearance settles ties and
    // makes the result repeatable. With lines A 2, B 5, C 2 the ranking is B, A, C.
    std::sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    std::vector<QString> ids;
    ids.reserve(ranked.size());
    for (const auto &[count, index] : ranked) ids.push_back(order[index]);
    return ids;
}

ProductList favoritesFrom(const std::vector<Json> &sales, const CatalogData &catalog, const QDateTime &now) {
    auto ids = bestSellingProductIds(sales, now);
    // Cut before the catalog lookup: if three of the top twelve have left the catalog, nine remain
    // and the thirteenth does not move up.
    if (ids.size() > kFavoriteCount) ids.resize(kFavoriteCount);
    std::vector<const ProductRecord *> out;
    for (const auto &id : ids) {
        if (const auto *p = catalog.find(id)) out.push_back(p);
    }
    return catalog.products.sharing(std::move(out));
}

namespace detail {

// The store is taken by value so that the coroutine frame keeps it alive across the awaits; a
// reference could dangle once the caller returns. The other loaders do the same.
QCoro::Task<CatalogData> loadCatalog(std::shared_ptr<CatalogStore> store) {
    CatalogData data;
    data.products = co_await store->allProducts();
    data.categories = co_await store->categories();
    co_return data;
}

QCoro::Task<ProductList> loadVisible(std::shared_ptr<CatalogStore> store, QString query,
                                     std::optional<QString> categoryId) {
    ProductList products = co_await store->searchProducts(query);
    // The category narrows the search result, so both conditions hold for what is shown; without a
    // category the result passes through unchanged.
    if (categoryId) products = products.filtered([&](const ProductRecord &p) { return p.inCategory(*categoryId); });
    co_return products;
}

QCoro::Task<ProductList> loadFavorites(std::shared_ptr<CatalogStore> store, QCoro::Task<CatalogData> catalog) {
    const CatalogData data = co_await catalog;
    const auto sales = co_await store->localSales();
    // The clock is read after both awaits, so the 30-day window ends when the ranking is made and
    // not when loading began.
    co_return favoritesFrom(sales, data, store->now());
}

}  // namespace detail

// context_ has a default member initialiser, so it already exists when this body passes it on. The
// callback captures `this`, so context_ must never be handed to an owner that outlives the
// notifier.
ParkedCountNotifier::ParkedCountNotifier(const std::shared_ptr<CatalogStore> &store) {
    // The watch ends with context_, which this controller owns, so the callback never sees a dead controller.
    store->watchParkedCount(context_.get(),
                            [this](std::int64_t count) { setState(AsyncValue<std::int64_t>::data(count)); });
}

}  // namespace ovra

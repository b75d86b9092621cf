// The catalog cache: products (with their variants inside their JSON), the variants' codes, categories, services
// and professionals. Lists and searches are answered from the decoded catalog the worker keeps (catalog_memo.h),
// which every write here brings up to date in its own transaction; they are answered on a reader thread of their own,
// so that a keystroke never waits behind the worker's queue (a stock slice committing, say). Lookups by code go
// through the code indexes. Every apply is one transaction, so a reader never sees half of it; stock levels alone are
// written in slices of products, each its own transaction (a level stands alone), and reach the decoded catalog once
// committed.

#include "core/db/catalog_memo.h"
#include "core/db/pos_database.h"
#include "core/db/store_ops.h"
#include "core/text/normalize_text.h"

#include <QDebug>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <unordered_map>

namespace ovra {

namespace {

using detail::ProductMemo;

void deleteVariantsOf(SqlConnection &c, const QString &productId) {
    c.exec(R"(DELETE FROM "catalog_variants" WHERE "product_id" = ?1)", productId);
}

// A write of products as one job: the memo held from its first statement to its commit, so that a reader sees the
// catalog before the write or after it, never a part of it, nor products that a failed write then took back.
template <typename F>
auto heldTransaction(std::shared_ptr<ProductMemo> memo, F body) {
    return [memo = std::move(memo), body = std::move(body)](SqlConnection &c) mutable {
        const auto held = memo->hold();
        memo->sync(c);
        try {
            return c.transaction([&] { return body(c, *memo); });
        } catch (...) {
            memo->sync(c);  // rolled back: it starts over, before anyone reads it
            throw;
        }
    };
}

// Every write of a product first drops its variant rows, then stores the product and its current variants. Each
// product is released once it is stored (the memo keeps its own packed copy), so a whole catalog is never held twice.
void upsertProducts(SqlConnection &c, ProductMemo &memo, std::vector<CatalogProduct> &products) {
    for (const auto &product : products) deleteVariantsOf(c, product.id);
    for (auto &product : products) {
        const QString nameNorm = normalizeText(product.name);
        c.exec(R"(INSERT INTO "catalog_products" ("id", "name", "name_norm", "category_id", "barcode", "sku", "json") )"
               R"(VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT ("id") DO UPDATE SET "name" = excluded."name", )"
               R"("name_norm" = excluded."name_norm", "category_id" = excluded."category_id", )"
               R"("barcode" = excluded."barcode", "sku" = excluded."sku", "json" = excluded."json")",
               product.id, product.name, nameNorm, product.categoryId, product.barcode, product.sku,
               product.toJson().dump());
        for (const auto &variant : product.variants) {
            c.exec(R"(INSERT INTO "catalog_variants" ("id", "product_id", "barcode", "sku") VALUES (?1, ?2, ?3, ?4) )"
                   R"(ON CONFLICT ("id") DO UPDATE SET "product_id" = excluded."product_id", )"
                   R"("barcode" = excluded."barcode", "sku" = excluded."sku")",
                   variant.id, product.id, variant.barcode, variant.sku);
        }
        memo.put(product, nameNorm);
        product = CatalogProduct{};
    }
    products.clear();
    products.shrink_to_fit();
}

// From this many products on, a catalog write is large enough to give back what it used.
constexpr std::size_t kLargeCatalogWrite = 1000;

// A large write goes through a small page cache: the pages it would cache are scattered among what the catalog keeps
// in memory, and once freed the allocator could give little of them back.
void narrowCacheForLargeWrite(SqlConnection &c) {
    c.execScript("PRAGMA cache_size=-2048");
}

// After a whole catalog was written: the usual page cache again, the pages SQLite cached or mapped for the write, and
// the heap the decoded answer took, which the allocator would otherwise keep for the life of the process.
void releaseConnectionAfterLargeWrite(SqlConnection &c) {
    c.execScript("PRAGMA cache_size=-32768");
    c.releaseReadMemory();
}

void giveBackFreedHeap() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void releaseAfterLargeWrite(SqlConnection &c) {
    releaseConnectionAfterLargeWrite(c);
    giveBackFreedHeap();
}

void upsertCategory(SqlConnection &c, const CatalogCategory &category) {
    const Json json = {{"id", toJson(category.id)},
                       {"name", toJson(category.name)},
                       {"position", category.position},
                       {"color", toJson(category.color)}};
    c.exec(R"(INSERT INTO "catalog_categories" ("id", "position", "json") VALUES (?1, ?2, ?3) )"
           R"(ON CONFLICT ("id") DO UPDATE SET "position" = excluded."position", "json" = excluded."json")",
           category.id, category.position, json.dump());
}

void upsertService(SqlConnection &c, const PosService &service) {
    c.exec(R"(INSERT INTO "catalog_services" ("id", "name", "name_norm", "category_id", "json") )"
           R"(VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT ("id") DO UPDATE SET "name" = excluded."name", )"
           R"("name_norm" = excluded."name_norm", "category_id" = excluded."category_id", "json" = excluded."json")",
           service.id, service.name, normalizeText(service.name), service.categoryId, service.toJson().dump());
}

void upsertProfessional(SqlConnection &c, const Professional &professional) {
    c.exec(R"(INSERT INTO "catalog_staff" ("id", "position", "json") VALUES (?1, ?2, ?3) )"
           R"(ON CONFLICT ("id") DO UPDATE SET "position" = excluded."position", "json" = excluded."json")",
           professional.id, professional.position, professional.toJson().dump());
}

// The stored product of a row whose columns are "id", "json": the memo's when it holds every product, otherwise
// decoded from the row; nothing when its JSON no longer reads.
std::optional<CatalogProduct> productOfRow(const ProductMemo &memo, const SqlStatement &row) {
    const QString id = row.text(0);
    if (memo.complete()) {
        const ProductRecord *record = memo.find(id);
        if (!record) return std::nullopt;
        return record->toProduct();
    }
    const auto json = store::readObject(row.bytes(1), "catalog_products", id);
    if (!json) return std::nullopt;
    try {
        return CatalogProduct::fromJson(*json);
    } catch (const std::exception &error) {
        qWarning().noquote() << "Skipped the stored product" << id << "because it no longer reads:" << error.what();
        return std::nullopt;
    }
}

// The product of a variant row, with the variant its JSON holds under that id; nothing when the product is gone.
std::optional<ProductMatch> matchThroughVariant(SqlConnection &c, const ProductMemo &memo, const QString &productId,
                                                const QString &variantId) {
    auto st = c.query(R"(SELECT "id", "json" FROM "catalog_products" WHERE "id" = ?1)", productId);
    if (!st.step()) return std::nullopt;
    auto product = productOfRow(memo, st);
    if (!product) return std::nullopt;
    ProductMatch match{std::move(*product), std::nullopt};
    for (const auto &variant : match.product.variants) {
        if (variant.id == variantId) {
            match.variant = variant;
            break;
        }
    }
    return match;
}

std::optional<ProductMatch> productWhere(SqlConnection &c, const ProductMemo &memo, const char *column,
                                         const QString &code) {
    auto st = c.query(
        std::string(R"(SELECT "id", "json" FROM "catalog_products" WHERE ")") + column + R"(" = ?1 LIMIT 1)", code);
    if (!st.step()) return std::nullopt;
    auto product = productOfRow(memo, st);
    if (!product) return std::nullopt;
    return ProductMatch{std::move(*product), std::nullopt};
}

std::optional<std::pair<QString, QString>> variantWhere(SqlConnection &c, const char *sql, const QString &code) {
    auto st = c.query(sql, code);
    if (!st.step()) return std::nullopt;
    return std::make_pair(st.text(0), st.text(1));
}

// Whether the product already holds the level of `item` (its own, or each variant's of that id it has; a level for a
// variant it lacks changes nothing), as its stored JSON would say.
bool holdsLevel(const ProductRecord &record, const StockItem &item) {
    if (!item.variantId) return record.stock() == item.stock;
    for (const VariantRecord &variant : record.variants()) {
        if (variant.id() == *item.variantId && variant.stock() != item.stock) return false;
    }
    return true;
}

// New levels of one product, as the memo is told them: its own when `stock` is given, and its variants' by id.
struct Restock {
    QString productId;
    std::optional<std::int64_t> stock;
    std::vector<std::pair<QString, std::int64_t>> variantStock;
};

// Writes the levels of one product's items (`group`, indices into `items`) into its stored JSON and gives them, for
// the memo once they are committed; nothing when the product is not stored or already held every one of them.
std::optional<Restock> writeLevels(SqlConnection &c, const std::vector<StockItem> &items,
                                   const std::vector<std::uint32_t> &group) {
    const QString &productId = items[group.front()].productId;
    std::optional<Json> json;
    {
        auto st = c.query(R"(SELECT "json" FROM "catalog_products" WHERE "id" = ?1)", productId);
        if (!st.step()) return std::nullopt;
        json = store::readObject(st.bytes(0), "catalog_products", productId);
    }
    if (!json) return std::nullopt;
    std::optional<std::int64_t> stock;
    std::vector<std::pair<QString, std::int64_t>> variantStock;
    bool changed = false;
    // Sets `field` to the level; notes whether it held another value.
    auto level = [&changed](Json &field, std::int64_t value) {
        if (!field.is_number_integer() || field.get<std::int64_t>() != value) changed = true;
        field = value;
    };
    for (const std::uint32_t index : group) {
        const StockItem &item = items[index];
        if (!item.variantId) {
            level((*json)["stock"], item.stock);
            stock = item.stock;
            continue;
        }
        variantStock.emplace_back(*item.variantId, item.stock);
        auto variants = json->find("variants");
        if (variants == json->end() || !variants->is_array()) continue;
        for (auto &variant : *variants) {
            if (!variant.is_object()) continue;
            const auto id = variant.find("id");
            if (id != variant.end() && id->is_string() && toQString(*id) == *item.variantId) {
                level(variant["stock"], item.stock);
            }
        }
    }
    // A level the store already holds writes nothing.
    if (!changed) return std::nullopt;
    c.exec(R"(UPDATE "catalog_products" SET "json" = ?2 WHERE "id" = ?1)", productId, json->dump());
    return Restock{productId, stock, std::move(variantStock)};
}

// A stock answer is compared and written in slices, each a job of its own on the worker, so that a search typed
// meanwhile waits for one slice at most, never for the whole answer (a full one holds every tracked product).
constexpr std::size_t kStockCompareSlice = 1024;
constexpr std::size_t kStockWriteSlice = 32;

}  // namespace

// ---- Applying server data ----

QCoro::Task<> PosDatabase::applyCatalog(CatalogDelta delta) {
    const bool large = delta.full || delta.products.size() >= kLargeCatalogWrite;
    QCoro::Task<> writing = worker_->run(
        heldTransaction(memo_, [delta = std::move(delta), large](SqlConnection &c, ProductMemo &memo) mutable {
            if (large) narrowCacheForLargeWrite(c);
            if (delta.full) {
                c.exec(R"(DELETE FROM "catalog_products")");
                c.exec(R"(DELETE FROM "catalog_variants")");
                c.exec(R"(DELETE FROM "catalog_categories")");
                memo.clear();
            }
            for (const auto &category : delta.categories) upsertCategory(c, category);
            for (const auto &id : delta.removedProductIds) {
                c.exec(R"(DELETE FROM "catalog_products" WHERE "id" = ?1)", id);
                deleteVariantsOf(c, id);
                memo.remove(id);
            }
            upsertProducts(c, memo, delta.products);
            store::setKv(c, QStringLiteral("catalog_version"), QString::number(delta.version));
            memo.written(c);
        }));
    // Queued right behind the write, so it runs once the write has committed (the cache holds no dirty page then).
    if (large) {
        worker_->post([](SqlConnection *c, const std::exception_ptr &) -> std::function<void()> {
            if (c) releaseAfterLargeWrite(*c);
            return {};
        });
    }
    return writing;
}

QCoro::Task<std::int64_t> PosDatabase::applyStock(std::vector<StockItem> items) {
    const bool large = items.size() >= kLargeCatalogWrite;
    auto answer = std::make_shared<const std::vector<StockItem>>(std::move(items));
    // Which items hold another level than the store: a refresh mostly sends the levels the store already holds, and
    // the memo, when it holds every product, tells so without reading back the product's stored JSON.
    std::vector<std::uint32_t> differing;
    for (std::size_t begin = 0; begin < answer->size(); begin += kStockCompareSlice) {
        const std::size_t end = std::min(answer->size(), begin + kStockCompareSlice);
        QCoro::Task<std::vector<std::uint32_t>> comparing =
            worker_->run([memo = memo_, answer, begin, end](SqlConnection &c) {
                const auto held = memo->hold();
                memo->sync(c);
                std::vector<std::uint32_t> out;
                for (std::size_t i = begin; i < end; ++i) {
                    const StockItem &item = (*answer)[i];
                    if (memo->complete()) {
                        const ProductRecord *record = memo->find(item.productId);
                        if (!record || holdsLevel(*record, item)) continue;
                    }
                    out.push_back(static_cast<std::uint32_t>(i));
                }
                return out;
            });
        const std::vector<std::uint32_t> slice = co_await std::move(comparing);
        differing.insert(differing.end(), slice.begin(), slice.end());
    }
    // Those items by product, in the order product ids first appear.
    std::shared_ptr<const std::vector<std::vector<std::uint32_t>>> groups;
    if (!differing.empty()) {
        auto grouping = worker_->run([answer, differing = std::move(differing)](SqlConnection &) {
            auto out = std::make_shared<std::vector<std::vector<std::uint32_t>>>();
            std::unordered_map<QString, std::size_t> groupOf;
            for (const std::uint32_t i : differing) {
                const auto [it, added] = groupOf.try_emplace((*answer)[i].productId, out->size());
                if (added) out->emplace_back();
                (*out)[it->second].push_back(i);
            }
            return std::shared_ptr<const std::vector<std::vector<std::uint32_t>>>(std::move(out));
        });
        groups = co_await std::move(grouping);
    }
    std::int64_t changedProducts = 0;
    const std::size_t groupCount = groups ? groups->size() : 0;
    for (std::size_t begin = 0; begin < groupCount; begin += kStockWriteSlice) {
        const std::size_t end = std::min(groupCount, begin + kStockWriteSlice);
        QCoro::Task<std::int64_t> writing =
            worker_->run([memo = memo_, answer, groups, begin, end](SqlConnection &c) -> std::int64_t {
                {
                    const auto held = memo->hold();
                    memo->sync(c);
                }
                // The memo is not held while the levels are written and committed: a search meanwhile answers with
                // the levels committed before, and the new ones reach it once they are committed too.
                const std::vector<Restock> written = c.transaction([&] {
                    std::vector<Restock> out;
                    for (std::size_t g = begin; g < end; ++g) {
                        if (auto levels = writeLevels(c, *answer, (*groups)[g])) out.push_back(std::move(*levels));
                    }
                    return out;
                });
                const auto held = memo->hold();
                for (const Restock &levels : written)
                    memo->restock(levels.productId, levels.stock, levels.variantStock);
                memo->written(c);
                return static_cast<std::int64_t>(written.size());
            });
        changedProducts += co_await std::move(writing);
    }
    // A whole answer (every tracked product) gives back what reading and applying it took once it is done, as a large
    // catalog write does: otherwise the allocator keeps it for the life of the process. Its many small texts are freed,
    // and the heap given back, on a thread of their own: that takes tens of milliseconds, which neither this thread nor
    // the worker (a search typed meanwhile) should wait for.
    if (large) {
        worker_->post([](SqlConnection *c, const std::exception_ptr &) -> std::function<void()> {
            if (c) releaseConnectionAfterLargeWrite(*c);
            return {};
        });
        QThreadPool::globalInstance()->start([answer = std::move(answer), groups = std::move(groups)]() mutable {
            answer.reset();
            groups.reset();
            giveBackFreedHeap();
        });
    }
    co_return changedProducts;
}

QCoro::Task<> PosDatabase::applyServices(ServicesCatalog catalog) {
    return worker_->transaction([catalog = std::move(catalog)](SqlConnection &c) {
        c.exec(R"(DELETE FROM "catalog_services")");
        c.exec(R"(DELETE FROM "catalog_staff")");
        for (const auto &service : catalog.services) upsertService(c, service);
        for (const auto &professional : catalog.staff) upsertProfessional(c, professional);
        Json categories = Json::array();
        for (const auto &category : catalog.categories) {
            categories.push_back(
                {{"id", toJson(category.id)}, {"name", toJson(category.name)}, {"position", category.position}});
        }
        const Json meta = {{"version", toJson(catalog.version)}, {"categories", std::move(categories)}};
        store::setKv(c, QStringLiteral("services_meta"), QString::fromStdString(meta.dump()));
    });
}

QCoro::Task<> PosDatabase::replaceCategories(std::vector<CatalogCategory> categories) {
    return worker_->transaction([categories = std::move(categories)](SqlConnection &c) {
        c.exec(R"(DELETE FROM "catalog_categories")");
        for (const auto &category : categories) upsertCategory(c, category);
    });
}

// ---- Mirroring edits made on the register ----

QCoro::Task<> PosDatabase::saveProduct(CatalogProduct product) {
    return worker_->run(heldTransaction(memo_, [products = std::vector<CatalogProduct>{std::move(product)}](
                                                   SqlConnection &c, ProductMemo &memo) mutable {
        upsertProducts(c, memo, products);
        memo.written(c);
    }));
}

QCoro::Task<> PosDatabase::deleteProduct(const QString &productId) {
    return worker_->run(heldTransaction(memo_, [productId](SqlConnection &c, ProductMemo &memo) {
        c.exec(R"(DELETE FROM "catalog_products" WHERE "id" = ?1)", productId);
        deleteVariantsOf(c, productId);
        memo.remove(productId);
        memo.written(c);
    }));
}

QCoro::Task<> PosDatabase::saveCategory(const CatalogCategory &category) {
    return worker_->run([category](SqlConnection &c) { upsertCategory(c, category); });
}

QCoro::Task<> PosDatabase::removeCategory(const QString &categoryId) {
    return worker_->run(heldTransaction(memo_, [categoryId](SqlConnection &c, ProductMemo &memo) {
        c.exec(R"(DELETE FROM "catalog_categories" WHERE "id" = ?1)", categoryId);
        std::vector<std::pair<std::int64_t, std::string>> rewritten;
        std::vector<QString> ids;
        {
            auto st =
                c.query(R"(SELECT rowid, "id", "json" FROM "catalog_products" WHERE "category_id" = ?1)", categoryId);
            while (st.step()) {
                auto json = store::readObject(st.bytes(2), "catalog_products", st.text(1));
                if (!json) continue;
                (*json)["category_id"] = nullptr;  // the key stays, with no category
                rewritten.emplace_back(st.integer(0), json->dump());
                ids.push_back(st.text(1));
            }
        }
        for (const auto &[rowid, json] : rewritten) {
            c.exec(R"(UPDATE "catalog_products" SET "json" = ?2 WHERE rowid = ?1)", rowid, json);
        }
        c.exec(R"(UPDATE "catalog_products" SET "category_id" = NULL WHERE "category_id" = ?1)", categoryId);
        for (const QString &id : ids) {
            const ProductRecord *record = memo.find(id);
            if (!record) continue;
            CatalogProduct product = record->toProduct();
            product.categoryId.reset();
            memo.put(product, normalizeText(product.name));
        }
        memo.written(c);
    }));
}

QCoro::Task<> PosDatabase::saveService(const PosService &service) {
    return worker_->run([service](SqlConnection &c) { upsertService(c, service); });
}

QCoro::Task<> PosDatabase::saveProfessional(const Professional &professional) {
    return worker_->run([professional](SqlConnection &c) { upsertProfessional(c, professional); });
}

// ---- Reading ----

QCoro::Task<std::optional<std::int64_t>> PosDatabase::catalogVersion() {
    return worker_->run([](SqlConnection &c) -> std::optional<std::int64_t> {
        const auto text = store::getKv(c, QStringLiteral("catalog_version"));
        if (!text) return std::nullopt;
        bool ok = false;
        const qlonglong version = text->trimmed().toLongLong(&ok);
        if (!ok) return std::nullopt;
        return version;
    });
}

QCoro::Task<std::optional<QString>> PosDatabase::servicesVersion() {
    return worker_->run([](SqlConnection &c) -> std::optional<QString> {
        const auto text = store::getKv(c, QStringLiteral("services_meta"));
        if (!text) return std::nullopt;
        const auto meta = store::readObject(text->toStdString(), "kv_entries", QStringLiteral("services_meta"));
        if (!meta) return std::nullopt;
        const auto version = meta->find("version");
        if (version == meta->end() || !version->is_string()) return std::nullopt;
        return toQString(*version);
    });
}

QCoro::Task<bool> PosDatabase::hasCatalog() {
    return worker_->run([](SqlConnection &c) {
        const auto text = store::getKv(c, QStringLiteral("catalog_version"));
        bool ok = false;
        if (!text || (text->trimmed().toLongLong(&ok), !ok)) return false;
        auto st = c.query(R"(SELECT 1 FROM "catalog_products" LIMIT 1)");
        return st.step();
    });
}

QCoro::Task<ProductList> PosDatabase::readProducts_(std::function<ProductList(ProductMemo &)> read) {
    const QPointer<PosDatabase> self(this);
    const auto fromMemo = [memo = memo_, read]() -> std::optional<ProductList> {
        const auto held = memo->hold();
        if (!memo->current()) return std::nullopt;
        return read(*memo);
    };
    QFuture<std::optional<ProductList>> reading = QtConcurrent::run(readers_.get(), fromMemo);
    std::optional<ProductList> answer = co_await reading;
    if (answer) co_return std::move(*answer);
    if (!self) throw DbError(0, "The store was closed before it could read the catalog");
    QCoro::Task<ProductList> loading = worker_->run([memo = memo_, read = std::move(read)](SqlConnection &c) {
        const auto held = memo->hold();
        memo->sync(c);
        memo->load(c);
        return read(*memo);
    });
    co_return co_await std::move(loading);
}

QCoro::Task<std::vector<CatalogProduct>> PosDatabase::allProducts() {
    return worker_->run([memo = memo_](SqlConnection &c) {
        ProductList all;
        {
            const auto held = memo->hold();
            memo->sync(c);
            memo->load(c);
            all = memo->all();
        }
        return all.toProducts();
    });
}

QCoro::Task<ProductList> PosDatabase::productList() {
    return readProducts_([](ProductMemo &memo) { return memo.all(); });
}

QCoro::Task<std::vector<CatalogCategory>> PosDatabase::categories() {
    return worker_->run([](SqlConnection &c) {
        std::vector<CatalogCategory> out;
        auto st = c.query(R"(SELECT "id", "json" FROM "catalog_categories" ORDER BY "position")");
        while (st.step()) {
            const QString id = st.text(0);
            auto json = store::readObject(st.bytes(1), "catalog_categories", id);
            if (!json) continue;
            try {
                out.push_back(CatalogCategory::fromJson(*json));
            } catch (const std::exception &error) {
                qWarning().noquote() << "Skipped the stored category" << id
                                     << "because it no longer reads:" << error.what();
            }
        }
        return out;
    });
}

QCoro::Task<ProductList> PosDatabase::searchProductList(const QString &query) {
    return readProducts_([folded = normalizeText(query)](ProductMemo &memo) { return memo.search(folded); });
}

QCoro::Task<std::optional<ProductMatch>> PosDatabase::productByCode(const QString &code) {
    return worker_->run([memo = memo_, code = code.trimmed()](SqlConnection &c) -> std::optional<ProductMatch> {
        if (code.isEmpty()) return std::nullopt;
        const auto held = memo->hold();
        memo->sync(c);
        if (auto match = productWhere(c, *memo, "barcode", code)) {
            return match;
        }
        if (auto variant = variantWhere(
                c, R"(SELECT "product_id", "id" FROM "catalog_variants" WHERE "barcode" = ?1 LIMIT 1)", code)) {
            if (auto match = matchThroughVariant(c, *memo, variant->first, variant->second)) return match;
        }
        if (auto match = productWhere(c, *memo, "sku", code)) {
            return match;
        }
        if (auto variant = variantWhere(
                c, R"(SELECT "product_id", "id" FROM "catalog_variants" WHERE "sku" = ?1 LIMIT 1)", code)) {
            return matchThroughVariant(c, *memo, variant->first, variant->second);
        }
        return std::nullopt;
    });
}

QCoro::Task<ServicesCatalog> PosDatabase::servicesCatalog() {
    return worker_->run([](SqlConnection &c) {
        ServicesCatalog catalog;
        {
            auto st = c.query(R"(SELECT "id", "json" FROM "catalog_services" ORDER BY "name_norm")");
            while (st.step()) {
                const QString id = st.text(0);
                auto json = store::readObject(st.bytes(1), "catalog_services", id);
                if (!json) continue;
                try {
                    catalog.services.push_back(PosService::fromJson(*json));
                } catch (const std::exception &error) {
                    qWarning().noquote() << "Skipped the stored service" << id
                                         << "because it no longer reads:" << error.what();
                }
            }
        }
        {
            auto st = c.query(R"(SELECT "id", "json" FROM "catalog_staff" ORDER BY "position")");
            while (st.step()) {
                const QString id = st.text(0);
                auto json = store::readObject(st.bytes(1), "catalog_staff", id);
                if (!json) continue;
                try {
                    catalog.staff.push_back(Professional::fromJson(*json));
                } catch (const std::exception &error) {
                    qWarning().noquote() << "Skipped the stored professional" << id
                                         << "because it no longer reads:" << error.what();
                }
            }
        }
        const auto metaText = store::getKv(c, QStringLiteral("services_meta"));
        const auto meta =
            metaText ? store::readObject(metaText->toStdString(), "kv_entries", QStringLiteral("services_meta"))
                     : std::nullopt;
        if (meta) {
            const Json &version = rules::field(*meta, "version");
            if (version.is_string()) catalog.version = toQString(version);
            const Json &list = rules::field(*meta, "categories");
            if (list.is_array()) {
                for (const auto &item : list) {
                    if (!item.is_object()) continue;
                    const Json &name = rules::field(item, "name");
                    catalog.categories.push_back(ServiceCategory{
                        .id = jsonTextForm(rules::field(item, "id")),
                        .name = name.is_string() ? toQString(name) : QString(),
                        .position = readInt(rules::field(item, "position")),
                    });
                }
            }
        }
        return catalog;
    });
}

}  // namespace ovra

// The catalog cache: products (with their variants inside their JSON), the variants' codes, categories, services
// and professionals. Lists and searches compare the plain columns and decode JSON only for the rows they return;
// every apply is one transaction, so a reader never sees half of it.

#include "core/db/catalog_memo.h"
#include "core/db/pos_database.h"
#include "core/db/store_ops.h"
#include "core/text/normalize_text.h"

#include <QDebug>

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace ovra {

namespace detail {

namespace {

// LIKE folds ASCII letters only; every other character is compared as it is.
QString asciiLower(const std::optional<QString> &text) {
    if (!text) return {};
    QString out = *text;
    for (QChar &ch : out) {
        if (ch.unicode() >= 'A' && ch.unicode() <= 'Z') ch = QChar(ch.unicode() + ('a' - 'A'));
    }
    return out;
}

// Whether `haystack` holds `needle` unit for unit (what QString::contains does, without its set-up per call). The
// texts are short, so a plain scan wins; from two units on, each place is first checked by its first two units at once.
bool holds(QStringView haystack, QStringView needle) {
    const qsizetype n = needle.size();
    if (n == 0) return true;
    if (n > haystack.size()) return false;
    const char16_t *at = haystack.utf16();
    const char16_t *const last = at + (haystack.size() - n);
    const char16_t *const want = needle.utf16();
    if (n == 1) {
        for (; at <= last; ++at) {
            if (*at == want[0]) return true;
        }
        return false;
    }
    std::uint32_t head;
    std::memcpy(&head, want, sizeof head);
    for (; at <= last; ++at) {
        std::uint32_t here;
        std::memcpy(&here, at, sizeof here);
        if (here != head) continue;
        qsizetype i = 2;
        while (i < n && at[i] == want[i]) ++i;
        if (i == n) return true;
    }
    return false;
}

// How many decoded products one shared block holds.
constexpr std::size_t kBlockSize = 1024;

}  // namespace

void ProductMemo::sync(SqlConnection &c) {
    const std::uint64_t epoch = c.writeEpoch(PosTables::catalogProducts | PosTables::catalogVariants);
    if (epoch == epoch_) return;
    slotOf_.clear();
    entries_.clear();
    text_.clear();
    block_.reset();  // products handed out keep their block alive
    lastQuery.reset();
    lastRows.clear();
    complete = false;
    searchable.reset();
    epoch_ = epoch;
}

ProductRef ProductMemo::keep_(CatalogProduct product) {
    if (!block_ || block_->size() == block_->capacity()) {
        block_ = std::make_shared<std::vector<CatalogProduct>>();
        block_->reserve(kBlockSize);
    }
    block_->push_back(std::move(product));
    return ProductRef(block_, &block_->back());
}

ProductMemo::Slot ProductMemo::fill_(std::int64_t rowid, const SqlStatement &row) {
    Entry entry;
    std::optional<CatalogProduct> product;
    if (auto json = store::readObject(row.bytes(5), "catalog_products", row.text(1))) {
        try {
            product = CatalogProduct::fromJson(*json);
        } catch (const std::exception &error) {
            qWarning().noquote() << "Skipped the stored product" << row.text(1)
                                 << "because it no longer reads:" << error.what();
        }
    }
    entry.textBegin = static_cast<std::uint32_t>(text_.size());
    const auto append = [this](const QString &field) {
        text_.insert(text_.end(), field.utf16(), field.utf16() + field.size());
        text_.push_back(u'\0');
    };
    append(row.text(2));
    append(asciiLower(row.optionalText(3)));
    append(asciiLower(row.optionalText(4)));
    if (product) {
        // The variant rows of a product are exactly the variants of its stored JSON.
        for (const auto &variant : product->variants) {
            if (variant.barcode) append(asciiLower(variant.barcode));
            if (variant.sku) append(asciiLower(variant.sku));
        }
        entry.active = product->isActive;
        entry.product = keep_(std::move(*product));
    }
    entry.textLength = static_cast<std::uint32_t>(text_.size() - entry.textBegin);
    const auto slot = static_cast<Slot>(entries_.size());
    entries_.push_back(std::move(entry));
    slotOf_.insert_or_assign(rowid, slot);
    return slot;
}

std::optional<ProductMemo::Slot> ProductMemo::slot(SqlConnection &c, std::int64_t rowid, const SqlStatement *row) {
    if (auto it = slotOf_.find(rowid); it != slotOf_.end()) return it->second;
    if (row) return fill_(rowid, *row);
    auto st = c.query(R"(SELECT rowid, "id", "name_norm", "barcode", "sku", "json" FROM "catalog_products" )"
                      R"(WHERE rowid = ?1)",
                      rowid);
    if (!st.step()) return std::nullopt;
    return fill_(rowid, st);
}

bool ProductMemo::matches(Slot slot, QStringView folded) const {
    const QStringView haystack = text(slot);
    if (!folded.contains(QChar::Null)) return holds(haystack, folded);
    // A query holding the separator itself is compared field by field.
    const auto fields = haystack.split(QChar::Null);
    return std::any_of(fields.begin(), fields.end(), [&](QStringView field) { return field.contains(folded); });
}

}  // namespace detail

namespace {

using detail::ProductMemo;

// The query as a LIKE pattern that finds it anywhere: its own % and _ (and the escape character) match themselves.
QString containsPattern(const QString &folded) {
    QString escaped;
    escaped.reserve(folded.size() + 2);
    escaped += QLatin1Char('%');
    for (const QChar ch : folded) {
        if (ch == QLatin1Char('%') || ch == QLatin1Char('_') || ch == QLatin1Char('\\')) escaped += QLatin1Char('\\');
        escaped += ch;
    }
    escaped += QLatin1Char('%');
    return escaped;
}

void deleteVariantsOf(SqlConnection &c, const QString &productId) {
    c.exec(R"(DELETE FROM "catalog_variants" WHERE "product_id" = ?1)", productId);
}

// Every write of a product first drops its variant rows, then stores the product and its current variants.
void upsertProducts(SqlConnection &c, const std::vector<CatalogProduct> &products) {
    for (const auto &product : products) deleteVariantsOf(c, product.id);
    for (const auto &product : products) {
        c.exec(R"(INSERT INTO "catalog_products" ("id", "name", "name_norm", "category_id", "barcode", "sku", "json") )"
               R"(VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT ("id") DO UPDATE SET "name" = excluded."name", )"
               R"("name_norm" = excluded."name_norm", "category_id" = excluded."category_id", )"
               R"("barcode" = excluded."barcode", "sku" = excluded."sku", "json" = excluded."json")",
               product.id, product.name, normalizeText(product.name), product.categoryId, product.barcode, product.sku,
               product.toJson().dump());
    }
    for (const auto &product : products) {
        for (const auto &variant : product.variants) {
            c.exec(R"(INSERT INTO "catalog_variants" ("id", "product_id", "barcode", "sku") VALUES (?1, ?2, ?3, ?4) )"
                   R"(ON CONFLICT ("id") DO UPDATE SET "product_id" = excluded."product_id", )"
                   R"("barcode" = excluded."barcode", "sku" = excluded."sku")",
                   variant.id, product.id, variant.barcode, variant.sku);
        }
    }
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

constexpr const char *kProductColumns = R"(rowid, "id", "name_norm", "barcode", "sku", "json")";

std::vector<ProductRef> activeOf(const ProductMemo &memo, const std::vector<ProductMemo::Slot> &rows) {
    std::vector<ProductRef> out;
    out.reserve(rows.size());
    for (const auto slot : rows) {
        const auto &entry = memo.at(slot);
        if (entry.active) out.push_back(entry.product);
    }
    return out;
}

std::vector<ProductRef> allActive(SqlConnection &c, ProductMemo &memo) {
    memo.sync(c);
    std::vector<ProductMemo::Slot> rows;
    auto st = c.query(std::string("SELECT ") + kProductColumns + R"( FROM "catalog_products" ORDER BY "name_norm")");
    while (st.step()) {
        if (const auto slot = memo.slot(c, st.integer(0), &st)) rows.push_back(*slot);
    }
    memo.complete = true;
    return activeOf(memo, rows);
}

// The rows whose name or one of whose codes holds `folded` (every row with any searched text for an empty one), in
// name order, as the store's LIKE finds them.
std::vector<ProductMemo::Slot> rowsHolding(SqlConnection &c, ProductMemo &memo, const QString &folded) {
    // Reads the search index alone (it holds every compared column); the variant codes are matched once.
    auto st =
        c.query(R"(SELECT rowid FROM "catalog_products" )"
                R"(WHERE "name_norm" LIKE ?1 ESCAPE '\' OR "sku" LIKE ?1 ESCAPE '\' OR "barcode" LIKE ?1 ESCAPE '\' )"
                R"(OR "id" IN (SELECT "product_id" FROM "catalog_variants" )"
                R"(WHERE "barcode" LIKE ?1 ESCAPE '\' OR "sku" LIKE ?1 ESCAPE '\') )"
                R"(ORDER BY "name_norm")",
                containsPattern(folded));
    std::vector<ProductMemo::Slot> rows;
    while (st.step()) {
        if (const auto slot = memo.slot(c, st.integer(0))) rows.push_back(*slot);
    }
    return rows;
}

// The rows among `candidates` that hold `folded`, in the same order.
std::vector<ProductMemo::Slot> narrowed(const ProductMemo &memo, const std::vector<ProductMemo::Slot> &candidates,
                                        const QString &folded) {
    std::vector<ProductMemo::Slot> rows;
    rows.reserve(candidates.size());
    for (const auto slot : candidates) {
        if (memo.matches(slot, folded)) rows.push_back(slot);
    }
    return rows;
}

std::vector<ProductRef> searchRefs(SqlConnection &c, ProductMemo &memo, const QString &folded) {
    if (folded.isEmpty()) return allActive(c, memo);
    memo.sync(c);
    std::vector<ProductMemo::Slot> rows;
    if (memo.lastQuery && folded.contains(*memo.lastQuery)) {
        // One more keystroke: whatever matches now matched the last query too, so only its rows are checked.
        rows = narrowed(memo, memo.lastRows, folded);
    } else if (memo.complete && !folded.contains(QChar::Null)) {
        // Every row is decoded: a new query is checked against the searchable rows, read in order once.
        if (!memo.searchable) memo.searchable = rowsHolding(c, memo, QString());
        rows = narrowed(memo, *memo.searchable, folded);
    } else {
        rows = rowsHolding(c, memo, folded);
    }
    auto out = activeOf(memo, rows);
    memo.lastQuery = folded;
    memo.lastRows = std::move(rows);
    return out;
}

std::vector<CatalogProduct> copies(const std::vector<ProductRef> &refs) {
    std::vector<CatalogProduct> out;
    out.reserve(refs.size());
    for (const auto &ref : refs) out.push_back(*ref);
    return out;
}

// The product of a variant row, with the variant its JSON holds under that id; nothing when the product is gone.
std::optional<ProductMatch> matchThroughVariant(SqlConnection &c, ProductMemo &memo, const QString &productId,
                                                const QString &variantId) {
    auto st =
        c.query(std::string("SELECT ") + kProductColumns + R"( FROM "catalog_products" WHERE "id" = ?1)", productId);
    if (!st.step()) return std::nullopt;
    const auto slot = memo.slot(c, st.integer(0), &st);
    if (!slot || !memo.at(*slot).product) return std::nullopt;
    const CatalogProduct &product = *memo.at(*slot).product;
    ProductMatch match{product, std::nullopt};
    for (const auto &variant : product.variants) {
        if (variant.id == variantId) {
            match.variant = variant;
            break;
        }
    }
    return match;
}

std::optional<ProductMatch> productWhere(SqlConnection &c, ProductMemo &memo, const char *column, const QString &code) {
    auto st = c.query(
        std::string("SELECT ") + kProductColumns + R"( FROM "catalog_products" WHERE ")" + column + R"(" = ?1 LIMIT 1)",
        code);
    if (!st.step()) return std::nullopt;
    const auto slot = memo.slot(c, st.integer(0), &st);
    if (!slot || !memo.at(*slot).product) return std::nullopt;
    return ProductMatch{*memo.at(*slot).product, std::nullopt};
}

std::optional<std::pair<QString, QString>> variantWhere(SqlConnection &c, const char *sql, const QString &code) {
    auto st = c.query(sql, code);
    if (!st.step()) return std::nullopt;
    return std::make_pair(st.text(0), st.text(1));
}

}  // namespace

// ---- Applying server data ----

QCoro::Task<> PosDatabase::applyCatalog(CatalogDelta delta) {
    return worker_->transaction([delta = std::move(delta)](SqlConnection &c) {
        if (delta.full) {
            c.exec(R"(DELETE FROM "catalog_products")");
            c.exec(R"(DELETE FROM "catalog_variants")");
            c.exec(R"(DELETE FROM "catalog_categories")");
        }
        for (const auto &category : delta.categories) upsertCategory(c, category);
        for (const auto &id : delta.removedProductIds) {
            c.exec(R"(DELETE FROM "catalog_products" WHERE "id" = ?1)", id);
            deleteVariantsOf(c, id);
        }
        upsertProducts(c, delta.products);
        store::setKv(c, QStringLiteral("catalog_version"), QString::number(delta.version));
    });
}

QCoro::Task<> PosDatabase::applyStock(std::vector<StockItem> items) {
    return worker_->transaction([items = std::move(items)](SqlConnection &c) {
        // Grouped by product, in the order product ids first appear.
        std::vector<QString> order;
        std::unordered_map<QString, std::vector<const StockItem *>> groups;
        for (const auto &item : items) {
            auto [it, added] = groups.try_emplace(item.productId);
            if (added) order.push_back(item.productId);
            it->second.push_back(&item);
        }
        for (const auto &productId : order) {
            std::optional<Json> json;
            {
                auto st = c.query(R"(SELECT "json" FROM "catalog_products" WHERE "id" = ?1)", productId);
                if (!st.step()) continue;
                json = store::readObject(st.bytes(0), "catalog_products", productId);
            }
            if (!json) continue;
            for (const StockItem *item : groups[productId]) {
                if (!item->variantId) {
                    (*json)["stock"] = item->stock;
                    continue;
                }
                auto variants = json->find("variants");
                if (variants == json->end() || !variants->is_array()) continue;
                for (auto &variant : *variants) {
                    if (!variant.is_object()) continue;
                    const auto id = variant.find("id");
                    if (id != variant.end() && id->is_string() && toQString(*id) == *item->variantId) {
                        variant["stock"] = item->stock;
                    }
                }
            }
            c.exec(R"(UPDATE "catalog_products" SET "json" = ?2 WHERE "id" = ?1)", productId, json->dump());
        }
    });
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
    return worker_->transaction([products = std::vector<CatalogProduct>{std::move(product)}](SqlConnection &c) {
        upsertProducts(c, products);
    });
}

QCoro::Task<> PosDatabase::deleteProduct(const QString &productId) {
    return worker_->transaction([productId](SqlConnection &c) {
        c.exec(R"(DELETE FROM "catalog_products" WHERE "id" = ?1)", productId);
        deleteVariantsOf(c, productId);
    });
}

QCoro::Task<> PosDatabase::saveCategory(const CatalogCategory &category) {
    return worker_->run([category](SqlConnection &c) { upsertCategory(c, category); });
}

QCoro::Task<> PosDatabase::removeCategory(const QString &categoryId) {
    return worker_->transaction([categoryId](SqlConnection &c) {
        c.exec(R"(DELETE FROM "catalog_categories" WHERE "id" = ?1)", categoryId);
        std::vector<std::pair<std::int64_t, std::string>> rewritten;
        {
            auto st =
                c.query(R"(SELECT rowid, "id", "json" FROM "catalog_products" WHERE "category_id" = ?1)", categoryId);
            while (st.step()) {
                auto json = store::readObject(st.bytes(2), "catalog_products", st.text(1));
                if (!json) continue;
                (*json)["category_id"] = nullptr;  // the key stays, with no category
                rewritten.emplace_back(st.integer(0), json->dump());
            }
        }
        for (const auto &[rowid, json] : rewritten) {
            c.exec(R"(UPDATE "catalog_products" SET "json" = ?2 WHERE rowid = ?1)", rowid, json);
        }
        c.exec(R"(UPDATE "catalog_products" SET "category_id" = NULL WHERE "category_id" = ?1)", categoryId);
    });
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

QCoro::Task<std::vector<CatalogProduct>> PosDatabase::allProducts() {
    return worker_->run([memo = memo_](SqlConnection &c) { return copies(allActive(c, *memo)); });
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

QCoro::Task<std::vector<CatalogProduct>> PosDatabase::searchProducts(const QString &query) {
    return worker_->run([memo = memo_, folded = normalizeText(query)](SqlConnection &c) {
        return copies(searchRefs(c, *memo, folded));
    });
}

QCoro::Task<std::vector<ProductRef>> PosDatabase::searchProductRefs(const QString &query) {
    return worker_->run(
        [memo = memo_, folded = normalizeText(query)](SqlConnection &c) { return searchRefs(c, *memo, folded); });
}

QCoro::Task<std::optional<ProductMatch>> PosDatabase::productByCode(const QString &code) {
    return worker_->run([memo = memo_, code = code.trimmed()](SqlConnection &c) -> std::optional<ProductMatch> {
        if (code.isEmpty()) return std::nullopt;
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

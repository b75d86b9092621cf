#pragma once

// The decoded catalog, kept by the database worker: every stored product, packed (see ProductList), with the text a
// search compares, in the order lists and searches give them. It reads the whole product table once; from then on
// each write of the store tells it, inside the write's own transaction, which products it changed, so lists,
// searches and the first search after a write never read or decode the table again. A write it was not told about
// (one made on the connection directly, or one rolled back) makes it start over at its next use.
//
// A search may hand back most of a large catalog on every keystroke, so the memo keeps what a search reads flat: each
// product has a small slot, the searched texts sit in one buffer, and a result is a list of the packed records.
//
// Lists and searches are answered off the worker too (see PosDatabase), so that a keystroke never waits behind a
// write's statements or its commit: every use of the memo holds it (`hold`). A write of products holds it from its
// first statement to its commit, so a reader sees the catalog before or after it, never a part of it; new stock levels
// reach it once committed.

#include "core/db/pos_schema.h"
#include "core/db/sql_connection.h"
#include "core/models/catalog.h"
#include "core/models/product_list.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace ovra::detail {

class ProductMemo final {
public:
    // Held by every use of the memo, on the worker or off it.
    [[nodiscard]] std::unique_lock<std::mutex> hold() { return std::unique_lock(mutex_); }

    // Call at the start of every job that uses the memo: it drops everything when the product tables were written
    // since it was last told.
    void sync(SqlConnection &c);
    // Reads every stored product, unless the memo already holds them all.
    void load(SqlConnection &c);
    [[nodiscard]] bool complete() const { return complete_; }
    // Whether a reader off the worker may answer from it: it holds every product, and no write it was not told about
    // has happened since (the worker's next use of it starts over then).
    [[nodiscard]] bool current() const { return complete_ && !stale_; }
    // Called by the worker after each of its jobs, holding nothing: notes a write of the product tables the memo was
    // not told about (one made on the connection directly, or one rolled back), so that readers leave it alone.
    void afterJob(SqlConnection &c);

    // The active products by folded name (equal names by barcode, SKU and id, as the store's name index orders
    // them); the same list until something changes.
    ProductList all();
    // The active products whose folded name, barcode, SKU or one of whose variants' codes holds `folded` the way the
    // store's LIKE finds it (ASCII letters in any case), in the same order; every active product for an empty query.
    ProductList search(const QString &folded);
    // The stored product with that id, active or not; null when there is none or the memo does not hold them all.
    [[nodiscard]] const ProductRecord *find(QStringView id) const;

    // ---- What the store's writes report, after their statements and inside their transaction ----
    // Each counts only on a memo that holds every product; `written` then records that it is up to date.
    // The product as just stored (its folded name as written beside it).
    void put(const CatalogProduct &product, const QString &nameNorm);
    void remove(const QString &id);
    // Every product was deleted: the memo holds them all again (none).
    void clear();
    // New stock levels of a product: its own when `stock` is given, and its variants' by variant id (a later level
    // for the same variant wins).
    void restock(const QString &productId, std::optional<std::int64_t> stock,
                 const std::vector<std::pair<QString, std::int64_t>> &variantStock);
    void written(SqlConnection &c);

private:
    using Slot = std::uint32_t;
    struct Entry {
        const ProductRecord *record = nullptr;  // null once the product was replaced or removed
        // The searched text in the shared buffer: the folded name, then the barcode, SKU and the variants' codes as
        // LIKE compares them (ASCII letters in lower case), each field followed by a NUL.
        std::uint32_t textBegin = 0;
        std::uint32_t textLength = 0;
        std::uint32_t nameLength = 0;  // of the folded name, the first field
        bool active = false;           // the record's, kept here so that a list reads no record to leave it out
    };
    struct ViewHash {
        std::size_t operator()(QStringView text) const noexcept;
    };

    void reset_();
    void add_(const ProductRecord &record, QStringView nameNorm, const std::optional<QString> &barcode,
              const std::optional<QString> &sku);
    void drop_(Slot slot);
    void changed_();
    // Brings `order_` up to date with the slots added and dropped since.
    void settle_();
    // Starts a new pool with the live products only, once replaced ones take more room than live ones.
    void compactIfWasteful_();
    [[nodiscard]] bool before_(Slot a, Slot b) const;
    [[nodiscard]] QStringView text_(Slot slot) const;
    [[nodiscard]] bool matches_(Slot slot, QStringView folded) const;
    // One mark per slot: whether its searched text holds `needle` (which holds no NUL).
    [[nodiscard]] std::vector<std::uint8_t> holding_(QStringView needle) const;
    [[nodiscard]] ProductList listOf_(const std::vector<Slot> &rows) const;

    std::mutex mutex_;
    // Written by the worker only, holding the memo; read by readers holding it, and by the worker.
    std::uint64_t epoch_ = ~std::uint64_t{0};
    bool complete_ = false;
    bool stale_ = false;
    std::shared_ptr<ProductPool> pool_ = std::make_shared<ProductPool>();
    std::vector<Entry> entries_;
    std::vector<char16_t> texts_;
    std::unordered_map<QStringView, Slot, ViewHash> slotOf_;  // keys are the records' own id texts
    std::vector<Slot> order_;    // live slots in list order (plus dead ones until the next settle)
    std::vector<Slot> pending_;  // slots added since, not yet in order_
    bool unsettled_ = false;     // slots were added or dropped since `order_` was last brought up to date
    std::size_t waste_ = 0;      // records of the pool no live slot points to
    std::optional<ProductList> all_;
    std::optional<QString> lastQuery_;
    std::vector<Slot> lastRows_;           // every row the last query matched, in order
    std::optional<ProductList> lastList_;  // its active products
};

}  // namespace ovra::detail

#pragma once

// Products decoded from their stored JSON, kept by the database worker so that lists and a search typed letter by
// letter do not decode the same rows again. It also remembers the rows of the last search: a query that holds the
// last one can only match among those. Any write to the product or variant table makes the memo start over.
//
// A search may hand back most of a large catalog on every keystroke, so the memo keeps what a search reads flat: each
// product row has a small slot in one array, its searched text sits in one shared buffer, and the decoded products
// live in blocks that share one reference count each, so handing out a product touches no memory of its own.

#include "core/db/pos_database.h"
#include "core/db/pos_schema.h"
#include "core/db/sql_connection.h"
#include "core/models/catalog.h"

#include <QStringView>

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace ovra::detail {

struct ProductMemo {
    using Slot = std::uint32_t;

    struct Entry {
        ProductRef product;  // null when the stored JSON no longer reads
        bool active = false;
        // Where the row's searched text starts in the shared buffer and how long it is: the searched columns as the
        // store's LIKE compares them (ASCII letters in lower case): the folded name, barcode, SKU and the variants'
        // codes, each followed by a NUL.
        std::uint32_t textBegin = 0;
        std::uint32_t textLength = 0;
    };

    // Forgets everything when the catalog tables were written since the memo was last used. Call once at the start
    // of each operation that uses the memo.
    void sync(SqlConnection &c);
    // The slot of a product row. `row`, when given, is the current row of a query whose columns are
    // rowid, id, name_norm, barcode, sku, json; otherwise the row is read by its rowid (nothing when it is gone).
    // Slots stay valid until the memo starts over.
    std::optional<Slot> slot(SqlConnection &c, std::int64_t rowid, const SqlStatement *row = nullptr);
    [[nodiscard]] const Entry &at(Slot slot) const { return entries_[slot]; }
    [[nodiscard]] QStringView text(Slot slot) const {
        const Entry &entry = entries_[slot];
        return QStringView(text_.data() + entry.textBegin, entry.textLength);
    }

    // Whether the slot's name or one of its codes holds `folded` the way the store's LIKE would find it.
    [[nodiscard]] bool matches(Slot slot, QStringView folded) const;

    std::optional<QString> lastQuery;
    std::vector<Slot> lastRows;  // every row the last query matched, in name order
    // Every product row has a slot (a full list read them all), so any query can only match among the rows that
    // hold a searched text at all: `searchable`, in the order the search reads them, filled at the next fresh query.
    bool complete = false;
    std::optional<std::vector<Slot>> searchable;

private:
    Slot fill_(std::int64_t rowid, const SqlStatement &row);
    ProductRef keep_(CatalogProduct product);

    std::uint64_t epoch_ = ~std::uint64_t{0};
    std::unordered_map<std::int64_t, Slot> slotOf_;
    std::vector<Entry> entries_;
    std::vector<char16_t> text_;
    // Decoded products are appended to the current block, which never grows past the room it was made with, so the
    // products already handed out never move.
    std::shared_ptr<std::vector<CatalogProduct>> block_;
};

}  // namespace ovra::detail

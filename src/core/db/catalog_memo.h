#pragma once

// Products decoded from their stored JSON, kept by the database worker so that lists and a search typed letter by
// letter do not decode the same rows again. It also remembers the rows of the last search: a query that holds the
// last one can only match among those. Any write to the product or variant table makes the memo start over.

#include "core/db/pos_schema.h"
#include "core/db/sql_connection.h"
#include "core/models/catalog.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace ovra::detail {

struct ProductMemo {
    struct Entry {
        std::shared_ptr<const CatalogProduct> product;  // null when the stored JSON no longer reads
        // The searched columns as the store's LIKE compares them (ASCII letters in lower case): the folded name,
        // barcode, SKU and the variants' codes, each followed by a NUL, in one string so a check reads one block.
        QString haystack;
    };

    // Forgets everything when the catalog tables were written since the memo was last used. Call once at the start
    // of each operation that uses the memo.
    void sync(SqlConnection &c);
    // The entry of a product row. `row`, when given, is the current row of a query whose columns are
    // rowid, id, name_norm, barcode, sku, json; otherwise the row is read by its rowid. Entries stay where they are
    // until the memo starts over.
    const Entry *entry(SqlConnection &c, std::int64_t rowid, const SqlStatement *row = nullptr);

    // Whether the entry's name or one of its codes holds `folded` the way the store's LIKE would find it.
    [[nodiscard]] static bool matches(const Entry &entry, const QString &folded);

    std::optional<QString> lastQuery;
    std::vector<const Entry *> lastRows;  // every row the last query matched, in name order

private:
    Entry &fill_(std::int64_t rowid, const SqlStatement &row);

    std::uint64_t epoch_ = ~std::uint64_t{0};
    std::unordered_map<std::int64_t, Entry> byRow_;
};

}  // namespace ovra::detail

#pragma once

// The stock screen's lines: every stock-tracked product and active variant with its units on hand, sold out and
// low first, then by name; and the filters ("Only low", the search text). Plain functions over the local catalog,
// fast enough for 100,000 products on every keystroke.

#include "core/models/product_list.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace ovra {

inline constexpr std::int64_t kLowStockUnits = 5;

enum class StockRank { soldOut = 0, low = 1, rest = 2 };
[[nodiscard]] StockRank stockRank(std::int64_t stock);

struct StockRow {
    const ProductRecord *product = nullptr;  // kept alive by the StockRows that holds the row
    const VariantRecord *variant = nullptr;  // none on a product row
    QString name;                            // "<product>" or "<product> · <variant label>"
    QString folded;                          // the name lower-cased, accents folded: sorted and searched
    std::int64_t stock = 0;
    StockRank rank = StockRank::rest;

    // "stock-row-<product id>-<variant id or null>".
    [[nodiscard]] QString key() const;
};

struct StockRows {
    ProductList products;  // keeps the records the rows point to
    std::vector<StockRow> rows;
};

// The rows of the catalog's products, sorted by rank then by folded name.
[[nodiscard]] std::shared_ptr<const StockRows> stockRows(const ProductList &products);
// The indices of the rows that pass "Only low" (rank sold out or low) and contain the folded search text.
[[nodiscard]] std::vector<int> filterStockRows(const StockRows &rows, const QString &search, bool onlyLow);

}  // namespace ovra

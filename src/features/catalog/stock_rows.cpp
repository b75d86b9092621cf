/*
 * Turns the catalog's products into stock lines and filters them. stockRows() does the costly work
 * once: it collects the lines, folds their names, ranks them and sorts them. filterStockRows()
 * then only compares stored values and returns positions in that same StockRows, so its result
 * must be used with the object it was made from.
 */
#include "features/catalog/stock_rows.h"

#include "core/text/normalize_text.h"

#include <algorithm>

namespace ovra {

// With kLowStockUnits at 5, a stock of 0 or -2 is soldOut, 5 is low and 6 is rest.
StockRank stockRank(std::int64_t stock) {
    if (stock <= 0) return StockRank::soldOut;
    if (stock <= kLowStockUnits) return StockRank::low;
    return StockRank::rest;
}

QString StockRow::key() const {
    return QStringLiteral("stock-row-") + product->id().toString() + QLatin1Char('-') +
           (variant ? variant->id().toString() : QStringLiteral("null"));
}

std::shared_ptr<const StockRows> stockRows(const ProductList &products) {
    auto out = std::make_shared<StockRows>();
    out->products = products;
    for (const ProductRecord &product : products) {
        bool anyActive = false;
        for (const VariantRecord &variant : product.variants()) {
            if (!variant.isActive()) continue;
            // Set before the stock check: an active variant without a stock still keeps the
            // product from getting a line of its own.
            anyActive = true;
            const auto stock = variant.stock();
            if (!stock) continue;
            StockRow row{.product = &product, .variant = &variant};
            row.name = product.name().toString() + QStringLiteral(" · ") + variant.label().toString();
            row.stock = *stock;
            out->rows.push_back(std::move(row));
        }
        if (anyActive || !product.trackStock()) continue;
        StockRow row{.product = &product};
        row.name = product.name().toString();
        row.stock = product.stock().value_or(0);
        out->rows.push_back(std::move(row));
    }
    for (StockRow &row : out->rows) {
        row.folded = normalizeText(row.name);
        row.rank = stockRank(row.stock);
    }
    std::sort(out->rows.begin(), out->rows.end(), [](const StockRow &a, const StockRow &b) {
        if (a.rank != b.rank) return a.rank < b.rank;
        return a.folded < b.folded;
    });
    return out;
}

std::vector<int> filterStockRows(const StockRows &rows, const QString &search, bool onlyLow) {
    const QString wanted = normalizeText(search);
    std::vector<int> out;
    out.reserve(rows.rows.size());
    for (int i = 0; i < static_cast<int>(rows.rows.size()); ++i) {
        const StockRow &row = rows.rows[static_cast<std::size_t>(i)];
        if (onlyLow && row.rank == StockRank::rest) continue;
        if (!wanted.isEmpty() && !row.folded.contains(wanted)) continue;
        // Indices go out in ascending order, so the result keeps the sorting of the rows.
        out.push_back(i);
    }
    return out;
}

}  // namespace ovra

#pragma once

// What a product tile shows without drawing it: its price, its unit, its category's colour, its stock mark, and
// how many tiles a row holds. The sell grid and the product form's preview read them.

#include "core/models/catalog.h"
#include "core/models/product_list.h"

#include <QColor>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace ovra {

class AppLocalizations;

// The product grid's columns at `width` (tiles at most 190 wide, 12 apart, 16 of margin each side).
[[nodiscard]] int gridColumnsFor(double width);

// The short unit after a price: "" for unit, "lb", "kg", "L", "gal", "doz"/"doc" ...
[[nodiscard]] QString unitLabel(const AppLocalizations &l10n, SaleUnit unit);

// The category's stored colour when it reads as six hex digits, else its palette tone by position.
[[nodiscard]] QColor categoryColor(const std::optional<QString> &categoryId,
                                   const std::vector<CatalogCategory> &categories);

// The price a tile shows: the lowest active variant's, else the offer, else the list price.
[[nodiscard]] std::int64_t tilePriceMinor(const ProductRecord &product);
[[nodiscard]] std::int64_t tilePriceMinor(const CatalogProduct &product);

// The mark a tile carries for its stock.
struct TileStock {
    enum class Mark { none, over, soldOut, low };
    Mark mark = Mark::none;
    std::int64_t count = 0;  // units over (over) or units left (low)
    bool operator==(const TileStock &) const = default;
};
[[nodiscard]] TileStock tileStock(const ProductRecord &product, std::int64_t inTicket);

}  // namespace ovra

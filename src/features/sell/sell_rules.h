#pragma once

// The sell screen's rules that need no widget: the entry grammar ("3*coca", "1,5*queso"), the highlight's moves
// over the grid, what a typed character may do, the weighed price, the product sheet's default variant and price
// override, and what Enter in the search does. What a product tile shows (its price, unit, colour and stock mark,
// the grid's column count) is the rules layer's (core/ui_rules/product_tile_rules.h), read here too.

#include "core/models/catalog.h"
#include "core/models/product_list.h"
#include "core/ui_rules/product_tile_rules.h"

#include <QColor>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace ovra {

class AppLocalizations;

// What the search text says: an optional quantity before "*", and the code or search text after it.
struct QuantityEntry {
    std::optional<double> quantity{};  // present only for a valid prefix, always above 0
    QString text{};                    // after the prefix, trimmed; without one, the whole input trimmed
    bool operator==(const QuantityEntry &) const = default;
};

[[nodiscard]] QuantityEntry parseQuantityEntry(const QString &text);
// The quantity as the search pill shows it: "3" for 3.0, "1.5".
[[nodiscard]] QString quantityLabel(double quantity);

enum class ArrowKey { left, right, up, down };
// The highlighted tile after an arrow; none when there are no tiles.
[[nodiscard]] std::optional<int> moveHighlight(int columns, int count, std::optional<int> current, ArrowKey key);

// Whether a key's character may be typed into the search: not empty, not a control character, not a
// function-key code of the private use area.
[[nodiscard]] bool isTypableCharacter(const QString &character);

// Pound, kilo, liter and gallon.
[[nodiscard]] bool isWeighedUnit(SaleUnit unit);

// The product needs the sold-out question before it is sold (marked 86, or tracked with nothing on hand).
[[nodiscard]] bool showsNoStock(const CatalogProduct &product);

// Offer price when set, else list price.
[[nodiscard]] std::int64_t unitPriceMinor(const CatalogProduct &product);
// price x amount, half up on thousandths of a minor unit, as the ticket prices a weighed line; none when the
// total leaves the range of minor amounts.
[[nodiscard]] std::optional<std::int64_t> weighedTotalMinor(std::int64_t unitPriceMinor, double amount);
// The amount typed on the weight keypad ("" and unreadable texts are 0).
[[nodiscard]] double typedAmount(const QString &text);

// The first active variant with stock unknown or above 0, else the first active one, else none.
[[nodiscard]] std::optional<CatalogVariant> defaultVariant(const CatalogProduct &product);
// The typed price as an override: none when blank, unreadable or equal to the normal price.
[[nodiscard]] std::optional<std::int64_t> priceOverrideOf(const QString &typed, std::int64_t unitPriceMinor);

// What adding a product with a typed quantity does.
enum class QuantityRoad {
    weighed,          // one weighed line of the quantity
    weighedTooLarge,  // a weighed product with more than the weight keypad takes (kMaxWeighedAmount)
    refused,          // the quantity is not whole, or above 999, for a product sold by units
    productSheet,     // the product has variants and no variant was named: the sheet asks
    repeated,         // that many units, one by one
    plain,            // the ordinary road (weight sheet, product sheet as needed), without the sold-out question
};
[[nodiscard]] QuantityRoad quantityRoad(std::optional<double> quantity, SaleUnit unit, bool variantGiven,
                                        bool hasVariants);

// What Enter in the search field does, once the code lookup (when there was one) answered.
enum class SubmitStep { clearOnly, nothing, codeHit, highlighted, singleResult, notFound };
struct SubmitFacts {
    bool recentScan = false;
    QuantityEntry entry{};
    bool codeHit = false;
    std::optional<int> highlight{};
    int shown = 0;  // products the grid shows
};
[[nodiscard]] SubmitStep submitStep(const SubmitFacts &facts);

}  // namespace ovra

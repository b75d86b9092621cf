/*
 * Turns typed text, the highlighted tile and product data into plain decisions that the caller
 * then carries out. A search entry passes through parseQuantityEntry first; submitStep reads the
 * result inside SubmitFacts to settle what Enter does, and quantityRoad sorts the typed quantity
 * once a product is known. The functions change none of their arguments and keep no state between
 * calls beyond one compiled pattern. Unusable input comes back as an empty optional, a zero or a
 * named enum value, so callers have to check for those.
 */
#include "features/sell/sell_rules.h"

#include "core/money/money.h"
#include "core/ticket/ticket_controller.h"
#include "features/sell/sell_texts.h"
#include "l10n/app_localizations.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace ovra {
namespace texts = sell_texts;

QuantityEntry parseQuantityEntry(const QString &text) {
    // Digits are required on both sides of a decimal mark: "1,5*queso" matches with "1,5" and
    // "queso", while ".5*queso" does not match and stays plain search text.
    static const QRegularExpression prefix(QStringLiteral("^\\s*([0-9]+(?:[.,][0-9]+)?)\\s*\\*(.*)$"));
    const QRegularExpressionMatch match = prefix.match(text);
    // The end check is needed because $ also matches just before a final newline; the prefix
    // counts only when the match covers the whole text.
    if (match.hasMatch() && match.capturedEnd(0) == text.size()) {
        QString number = match.captured(1);
        number.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double quantity = number.toDouble(&ok);
        if (ok && quantity > 0 && std::isfinite(quantity)) return {quantity, match.captured(2).trimmed()};
    }
    // A zero quantity ends here too: "0*coca" is returned whole as text, with no quantity.
    return {std::nullopt, text.trimmed()};
}

QString quantityLabel(double quantity) {
    // The size limit keeps the cast within long long; larger whole numbers take the general format
    // below.
    if (quantity == std::floor(quantity) && std::abs(quantity) < 1e15)
        return QString::number(static_cast<long long>(quantity));
    return QString::number(quantity, 'g', 15);
}

std::optional<int> moveHighlight(int columns, int count, std::optional<int> current, ArrowKey key) {
    if (count < 1) return std::nullopt;
    // With no highlight, or one left over from a longer list, the first arrow lands on tile 0
    // whichever key it was.
    if (!current || *current < 0 || *current >= count) return 0;
    const int c = std::max(1, columns);
    const int at = *current;
    int next = at;
    switch (key) {
        case ArrowKey::left:
            next = at - 1;
            break;
        case ArrowKey::right:
            next = at + 1;
            break;
        case ArrowKey::up:
            next = at - c;
            break;
        case ArrowKey::down:
            next = at + c;
            // Down into a shorter last row goes to its last tile. With 4 columns and 10 tiles, 7 +
            // 4 = 11 is past the end, but row 1 is above row 2, so the highlight moves to 9; from
            // 8, already in the last row, it stays.
            if (next >= count && at / c < (count - 1) / c) next = count - 1;
            break;
    }
    if (next < 0 || next >= count) return at;
    return next;
}

bool isTypableCharacter(const QString &character) {
    if (character.isEmpty()) return false;
    const char16_t unit = character.at(0).unicode();
    if (unit <= 0x1F || unit == 0x7F) return false;
    if (unit >= 0xF700 && unit <= 0xF8FF) return false;
    return true;
}

bool isWeighedUnit(SaleUnit unit) {
    return unit == SaleUnit::pound || unit == SaleUnit::kilo || unit == SaleUnit::liter || unit == SaleUnit::gallon;
}

namespace {

bool noStockLeft(const CatalogProduct &product) {
    if (!product.trackStock) return false;
    if (!product.hasVariants()) return product.stock.value_or(0) <= 0;
    // Unknown stock on an active variant counts as available, whereas line-level stock of a
    // tracked product without variants counts as 0 when unknown. Inactive variants are ignored, so
    // a product with no active one has nothing left.
    return std::none_of(product.variants.begin(), product.variants.end(),
                        [](const CatalogVariant &v) { return v.isActive && (!v.stock || *v.stock > 0); });
}

}  // namespace

bool showsNoStock(const CatalogProduct &product) {
    return product.is86 || noStockLeft(product);
}

std::int64_t unitPriceMinor(const CatalogProduct &product) {
    return product.offerPriceMinor.value_or(product.priceMinor);
}

std::optional<std::int64_t> weighedTotalMinor(std::int64_t unitPriceMinor, double amount) {
    return weighedPriceMinor(unitPriceMinor, amount);
}

double typedAmount(const QString &text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

std::optional<CatalogVariant> defaultVariant(const CatalogProduct &product) {
    const CatalogVariant *firstActive = nullptr;
    for (const CatalogVariant &v : product.variants) {
        if (!v.isActive) continue;
        if (!v.stock || *v.stock > 0) return v;
        // Remembered in case no active variant has stock; the list order decides between equals.
        if (!firstActive) firstActive = &v;
    }
    if (firstActive) return *firstActive;
    return std::nullopt;
}

std::optional<std::int64_t> priceOverrideOf(const QString &typed, std::int64_t unitPriceMinor) {
    if (typed.trimmed().isEmpty()) return std::nullopt;
    const std::optional<std::int64_t> minor = parseMinor(typed);
    if (!minor || *minor == unitPriceMinor) return std::nullopt;
    return minor;
}

// The order of the tests matters. Weighed units leave before the whole-number test, so 1.5 pounds
// is weighed while 1.5 units is refused, and a quantity of 1 is plain for units but weighed for
// pounds. Refusal comes before the variant question, so 1000 of a product with variants never
// reaches its sheet.
QuantityRoad quantityRoad(std::optional<double> quantity, SaleUnit unit, bool variantGiven, bool hasVariants) {
    const bool weighed = isWeighedUnit(unit);
    if (!quantity || (*quantity == 1 && !weighed)) return QuantityRoad::plain;
    if (weighed) return *quantity <= kMaxWeighedAmount ? QuantityRoad::weighed : QuantityRoad::weighedTooLarge;
    if (*quantity != std::floor(*quantity) || *quantity > 999) return QuantityRoad::refused;
    if (!variantGiven && hasVariants) return QuantityRoad::productSheet;
    return QuantityRoad::repeated;
}

// The first fact that holds wins: a recent scan beats everything, and a code hit beats the
// highlight. An entry such as "3*" has a quantity but no text, so it can act on a highlighted tile
// but never picks the single result.
SubmitStep submitStep(const SubmitFacts &facts) {
    if (facts.recentScan) return SubmitStep::clearOnly;
    const bool hasText = !facts.entry.text.isEmpty();
    if (!hasText && !facts.entry.quantity) return SubmitStep::nothing;
    if (facts.codeHit) return SubmitStep::codeHit;
    if (facts.highlight && *facts.highlight >= 0 && *facts.highlight < facts.shown) return SubmitStep::highlighted;
    if (hasText && facts.shown == 1) return SubmitStep::singleResult;
    if (hasText && facts.shown == 0) return SubmitStep::notFound;
    return SubmitStep::nothing;
}

}  // namespace ovra

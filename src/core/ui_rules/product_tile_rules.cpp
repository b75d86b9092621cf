/*
 * Works out what a product tile shows from catalogue data, with no state kept between calls. The
 * two tilePriceMinor overloads apply the same rule to two product types, so a change to one
 * belongs in the other. tileStock weighs the tracked stock against the units already in the
 * ticket, and noStockLeft settles the sold-out case, variants included.
 */
#include "core/ui_rules/product_tile_rules.h"

#include "core/theme/app_theme.h"
#include "core/ticket/stock_check.h"
#include "core/ui_rules/initials.h"
#include "core/ui_rules/ui_rules_texts.h"
#include "l10n/app_localizations.h"

#include <algorithm>
#include <cmath>

namespace ovra {
namespace texts = ui_rules_texts;

int gridColumnsFor(double width) {
    // At 1000 wide, 968 remain after the margins, 968 / 202 is 4.79, and the result is 5 columns.
    // The lower bound of 1.0 keeps a width below the margins at one column.
    const double columns = std::ceil(std::max(width - 32.0, 1.0) / 202.0);
    return static_cast<int>(std::clamp(columns, 1.0, 1000.0));
}

QString unitLabel(const AppLocalizations &l10n, SaleUnit unit) {
    switch (unit) {
        case SaleUnit::unit:
            return {};
        case SaleUnit::pound:
            return QStringLiteral("lb");
        case SaleUnit::kilo:
            return QStringLiteral("kg");
        case SaleUnit::liter:
            return QStringLiteral("L");
        case SaleUnit::gallon:
            return QStringLiteral("gal");
        case SaleUnit::dozen:
            return l10n.tr(texts::unitDozen);
        case SaleUnit::box:
            return l10n.tr(texts::unitBox);
        case SaleUnit::bag:
            return l10n.tr(texts::unitBag);
        case SaleUnit::carton:
            return l10n.tr(texts::unitCarton);
        case SaleUnit::tray:
            return l10n.tr(texts::unitTray);
    }
    return {};
}

QColor categoryColor(const std::optional<QString> &categoryId, const std::vector<CatalogCategory> &categories) {
    int index = -1;
    if (categoryId) {
        for (std::size_t i = 0; i < categories.size(); ++i) {
            if (categories[i].id == *categoryId) {
                index = static_cast<int>(i);
                break;
            }
        }
    }
    // With no category or an unknown id the index stays -1 and the first tone is returned. Tones
    // repeat after eight, so the category at index 9 gets tone 1.
    const QColor tone = AppColors::categoryPalette[static_cast<std::size_t>(std::max(index, 0) % 8)];
    if (index < 0) return tone;
    return roleColor(categories[static_cast<std::size_t>(index)].color.value_or(QString()), tone);
}

std::int64_t tilePriceMinor(const ProductRecord &product) {
    std::optional<std::int64_t> lowest;
    for (const VariantRecord &v : product.variants()) {
        if (v.isActive() && (!lowest || v.priceMinor() < *lowest)) lowest = v.priceMinor();
    }
    if (lowest) return *lowest;
    return product.offerPriceMinor().value_or(product.priceMinor());
}

std::int64_t tilePriceMinor(const CatalogProduct &product) {
    std::optional<std::int64_t> lowest;
    for (const CatalogVariant &v : product.variants) {
        if (v.isActive && (!lowest || v.priceMinor < *lowest)) lowest = v.priceMinor;
    }
    if (lowest) return *lowest;
    return product.offerPriceMinor.value_or(product.priceMinor);
}

namespace {

// Nothing left to sell of a tracked product. A product with variants keeps its stock in its variants (its own
// count stays 0): it is out only when none of its active variants has stock left or untracked.
bool noStockLeft(const ProductRecord &product) {
    if (!product.trackStock()) return false;
    // A tracked product without a count is taken as having none.
    if (!product.hasVariants()) return product.stock().value_or(0) < 1;
    for (const VariantRecord &v : product.variants())
        if (v.isActive() && (!v.stock() || *v.stock() > 0)) return false;
    return true;
}

}  // namespace

TileStock tileStock(const ProductRecord &product, std::int64_t inTicket) {
    const std::optional<std::int64_t> tracked = trackedStock(product, std::nullopt);
    const std::optional<std::int64_t> left = tracked ? std::optional(*tracked - inTicket) : std::nullopt;
    // Tested first, so units beyond the stock show as over even when the product is sold out: 3
    // tracked and 5 in the ticket give over with 2. Negative stock with nothing in the ticket
    // doesn't count as over.
    if (left && *left < 0 && inTicket >= 1) return {TileStock::Mark::over, -*left};
    if (product.is86() || noStockLeft(product)) return {TileStock::Mark::soldOut, 0};
    // Five or fewer left isn't enough by itself: the product must report low stock or have units
    // in the ticket. 7 tracked and 3 in the ticket give low with 4.
    if (left && *left <= 5 && (product.lowStock() || inTicket >= 1)) return {TileStock::Mark::low, *left};
    return {};
}

}  // namespace ovra

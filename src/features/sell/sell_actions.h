#pragma once

// Adding a product to the open ticket, the one road for a tile tap, Enter on a highlighted tile, a typed
// quantity and a scanned code: products sold by weight ask for the amount, products with variants open the
// product sheet, sold-out products ask before they are sold. Also the sheets that road opens, and the free
// amount sheet of the grid's first tile.

#include "core/models/catalog.h"
#include "core/models/sale.h"
#include "core/state/cells/cells.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

namespace ovra {

class ScreenContext;

QCoro::Task<> addProductToTicket(QWidget *screen, ScreenContext context, CatalogProduct product,
                                 std::optional<CatalogVariant> variant = std::nullopt, bool confirmSoldOut = true);

// The product sheet's answer.
struct ProductChoice {
    bool edit = false;  // "Edit product": the other fields are empty and the quantity 0
    std::optional<CatalogVariant> variant{};
    std::int64_t quantity = 1;
    std::optional<QString> note{};
    std::optional<std::int64_t> priceOverrideMinor{};
    std::optional<Approval> approval{};
    bool operator==(const ProductChoice &) const = default;
};

// Adds the chosen quantity (with the note on the product's last line), then the price override on that line and
// its approval on the ticket.
void applyChoice(const ScreenContext &context, const CatalogProduct &product, const ProductChoice &choice);

// The free amount sheet's answer.
struct FreeAmount {
    QString conceptText;  // "concept" is a C++ keyword
    std::int64_t amountMinor = 0;
    bool taxExempt = false;
    bool operator==(const FreeAmount &) const = default;
};

// Each completes with the sheet's answer, or none when it was dismissed.
QCoro::Task<std::optional<ProductChoice>> showProductSheet(QWidget *screen, ScreenContext context, QString currency,
                                                           CatalogProduct product, bool showEdit = false);
QCoro::Task<std::optional<double>> showWeightSheet(QWidget *screen, ScreenContext context, QString currency,
                                                   CatalogProduct product);
QCoro::Task<std::optional<FreeAmount>> showFreeAmountSheet(QWidget *screen, ScreenContext context, QString currency);

// The sheets' views, as the functions above open them.
[[nodiscard]] QWidget *makeProductSheet(const ScreenContext &context, const QString &currency,
                                        const CatalogProduct &product, bool showEdit);
[[nodiscard]] QWidget *makeWeightSheet(const ScreenContext &context, const QString &currency,
                                       const CatalogProduct &product);
[[nodiscard]] QWidget *makeFreeAmountSheet(const ScreenContext &context, const QString &currency);

// Opens the product form on `product` and completes when it closes: the product sheet's "Edit product". The
// catalog screens put the form here; until they do, editing opens nothing.
using ProductFormEditor = std::function<QCoro::Task<>(QWidget *screen, ScreenContext context, CatalogProduct product)>;
extern const Cell<ProductFormEditor> openProductFormProvider;

// The business currency of the session, "DOP" without one.
[[nodiscard]] QString sellCurrency(const ScreenContext &context);
// The "added" sound, without waiting for it.
void playAddedSound();
void playErrorSound();

}  // namespace ovra

#pragma once

// Adding a product to the open ticket, the one road for a tile tap, Enter on a highlighted tile, a typed
// quantity and a scanned code: products sold by weight ask for the amount, products with variants open the
// product sheet, sold-out products ask before they are sold.

#include "core/models/catalog.h"

#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

namespace ovra {

class ScreenContext;

QCoro::Task<> addProductToTicket(QWidget *screen, ScreenContext context, CatalogProduct product,
                                 std::optional<CatalogVariant> variant = std::nullopt, bool confirmSoldOut = true);

}  // namespace ovra

#pragma once

// The scan road's one question to the local catalog: which product (and variant) a code names. The code is
// trimmed and matched exactly, first against product barcodes, then variant barcodes, then product SKUs, then
// variant SKUs; the first hit wins, inactive products included; an empty code matches nothing.

#include "core/db/pos_database.h"
#include "core/state/cells/cells.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace ovra {

using ProductCodeLookup = std::function<QCoro::Task<std::optional<ProductMatch>>(QString code)>;

// Asks the local database; tests override it with a catalog of their own.
extern const Cell<ProductCodeLookup> productByCodeProvider;

}  // namespace ovra

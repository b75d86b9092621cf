#pragma once

// Looking a scanned code up in the local catalog, for screens that show what a code names without adding it to
// the ticket (the scanner test).

#include "core/db/pos_database.h"
#include "core/state/cells/cells.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace ovra {

// The product (and variant) whose barcode, or else SKU, is the trimmed code; none when the catalog has none.
using ProductCodeLookup = std::function<QCoro::Task<std::optional<ProductMatch>>(QString code)>;

// Over the local database; kept for the process.
extern const Cell<ProductCodeLookup> productCodeLookupProvider;

}  // namespace ovra

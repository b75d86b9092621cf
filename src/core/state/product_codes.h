#pragma once

// The product (and variant) a typed or scanned code names, from the local catalog: product barcode, variant
// barcode, product SKU, variant SKU, the first exact match of the trimmed code winning. For screens, which
// never reach the database themselves.

#include "core/db/pos_database.h"
#include "core/state/cells/cells.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace ovra {

QCoro::Task<std::optional<ProductMatch>> findProductByCode(Scope &scope, QString code);

}  // namespace ovra

/*
 * A blank code yields no match without reading the database; otherwise the shared pointer keeps
 * the database alive during the query.
 */
#include "core/state/product_codes.h"

#include "core/state/providers.h"

namespace ovra {

QCoro::Task<std::optional<ProductMatch>> findProductByCode(Scope &scope, QString code) {
    if (code.trimmed().isEmpty()) co_return std::nullopt;
    const std::shared_ptr<PosDatabase> db = scope.read(databaseProvider);  // kept alive across the wait
    co_return co_await db->productByCode(code);
}

}  // namespace ovra

/*
 * Looks codes up in the local database through a function that shares ownership of it.
 */
#include "core/state/code_lookup.h"

#include "core/state/providers.h"

namespace ovra {

namespace {

// Parameters are taken by value, so the coroutine frame keeps the database and the code alive
// while the query waits.
QCoro::Task<std::optional<ProductMatch>> lookUp(std::shared_ptr<PosDatabase> database, QString code) {
    co_return co_await database->productByCode(code);
}

}  // namespace

const Cell<ProductCodeLookup> productCodeLookupProvider{
    QStringLiteral("productCodeLookupProvider"), [](Ref &ref) {
        auto database = ref.watch(databaseProvider);
        return ProductCodeLookup([database](QString code) { return lookUp(database, std::move(code)); });
    }};

}  // namespace ovra

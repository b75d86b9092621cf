/*
 * Supplies the code lookup as a function that shares ownership of the database, so a caller
 * holding the function can still query after the cell is rebuilt.
 */
#include "core/state/scan_lookup.h"

#include "core/state/providers.h"

namespace ovra {

const Cell<ProductCodeLookup> productByCodeProvider{QStringLiteral("productByCodeProvider"),
                                                    [](Ref &ref) -> ProductCodeLookup {
                                                        std::shared_ptr<PosDatabase> db = ref.watch(databaseProvider);
                                                        return [db](QString code) { return db->productByCode(code); };
                                                    }};

}  // namespace ovra

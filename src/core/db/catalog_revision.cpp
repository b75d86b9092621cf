/*
 * Carries the database's change signal over into a counter cell held by a scope.
 */
#include "core/db/catalog_revision.h"

namespace ovra {

const StateCell<std::int64_t> catalogRevisionProvider{QStringLiteral("catalogRevisionProvider"), std::int64_t{0}};

void linkCatalogRevision(Scope &scope, PosDatabase &db, QObject *context) {
    // The slot keeps `scope` by reference, so `scope` must outlive `context` or `db`, whichever
    // goes first.
    QObject::connect(&db, &PosDatabase::catalogRevisionChanged, context, [&scope](std::int64_t) {
        scope.set(catalogRevisionProvider, scope.read(catalogRevisionProvider) + 1);
    });
}

}  // namespace ovra

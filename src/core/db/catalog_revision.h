#pragma once

// The catalog change counter that the catalog read cells watch: every local change of catalog, stock or services
// data adds 1 to it.

#include "core/db/pos_database.h"
#include "core/state/cells/cells.h"

#include <cstdint>

namespace ovra {

extern const StateCell<std::int64_t> catalogRevisionProvider;

// Adds 1 to `scope`'s catalogRevisionProvider after every commit of `db` that changed catalog, stock or services
// data, for as long as `context` lives.
void linkCatalogRevision(Scope &scope, PosDatabase &db, QObject *context);

}  // namespace ovra

#pragma once

// Small pieces the sync and session layer shares that no other area provides yet:
//   clockProvider         where time and timers come from (the system clock unless a test gives its own)
//   bumpCatalogRevision   one more local change of catalog, stock or services data

#include "core/async/clock.h"
#include "core/db/catalog_revision.h"
#include "core/state/cells/cells.h"

namespace ovra {

inline const Cell<Clock *> clockProvider{QStringLiteral("clockProvider"), [](Ref &) { return &systemClock(); }};

inline void bumpCatalogRevision(Ref &ref) {
    ref.set(catalogRevisionProvider, ref.read(catalogRevisionProvider) + 1);
}

}  // namespace ovra

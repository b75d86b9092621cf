#pragma once

// The services side of the register: the local services catalog, when it is refreshed from the server, and
// whether the service features (professionals, staff on tickets) are on.

#include "core/models/services_catalog.h"
#include "core/state/cells/cells.h"

#include <qcoro/qcorotask.h>

namespace ovra {

// Replaces the local services catalog from the server when services are enabled and the stored version is missing
// or differs from the start-up data's (always with `force`). Gives whether it did. Server errors reach the caller.
QCoro::Task<bool> syncServices(Ref &ref, bool force);

// The services catalog in the local store, read again after every catalog change.
extern const AsyncCell<ServicesCatalog> servicesCatalogProvider;
// Services are on when the start-up data says so, or when the local catalog holds an active service or
// professional.
extern const Cell<bool> servicesOnProvider;

}  // namespace ovra

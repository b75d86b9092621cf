#pragma once

// The service lines of the open ticket that still need their professional: the step before charging fills the
// set, the ticket panel marks those lines and takes a line out once someone is picked for it.

#include "core/state/cells/cells.h"

#include <QString>

#include <set>

namespace ovra {

inline const StateCell<std::set<QString>> missingStaffProvider{QStringLiteral("missingStaffProvider"),
                                                               std::set<QString>{}};

}  // namespace ovra

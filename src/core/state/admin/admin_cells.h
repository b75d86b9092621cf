#pragma once

// What the categories, registers, team, variants and roster screens load from the server. Every cell here is
// loaded when a screen watches it and disposed when none does; none has an offline copy, so a failure (offline
// included) is the cell's error.

#include "core/data/team_repository.h"
#include "core/models/attributes.h"
#include "core/models/staff.h"
#include "core/models/team.h"
#include "core/state/cells/cells.h"

#include <memory>
#include <vector>

namespace ovra {

// The team endpoints over the one API client, kept for the process.
extern const Cell<std::shared_ptr<TeamApi>> teamApiProvider;

// GET "/pos/categories".
extern const AsyncCell<CategoriesData> categoriesAdminProvider;
// GET "/pos/registers".
extern const AsyncCell<std::vector<RegisterEntry>> registersProvider;
// GET "/pos/team".
extern const AsyncCell<TeamData> teamProvider;
// GET "/pos/attributes"; the variants card invalidates it after adding an attribute or values.
extern const AsyncCell<std::vector<VariantAttribute>> variantAttributesProvider;
// Who may sign in on this register. Loaded again after every change of the sign-in phase; while the device is
// unpaired or its pairing is still being read, it fails with StateError "No roster".
extern const AsyncCell<Roster> rosterProvider;

}  // namespace ovra

#pragma once

// The sell screen's own state cells.

#include "core/state/cells/cells.h"

#include <QString>

#include <optional>

namespace ovra {

// The highlighted product tile: its position in the list the grid shows (fixed tiles not counted), or none.
// Cleared by every change of the search text, the category or the favourites view.
inline const StateCell<std::optional<int>> gridHighlightProvider{QStringLiteral("gridHighlightProvider"),
                                                                 std::optional<int>{}};

// The keys of service lines that still need their professional: missingStaffProvider, kept by the charge gate
// (features/checkout/go_to_charge.h).

}  // namespace ovra

#pragma once

// What the current shift has taken so far and how much cash the drawer should hold: the server's summary when
// the register is online, otherwise one computed from the local sale copies. With the count-cash page's two
// small rules.

#include "core/models/json_fwd.h"
#include "core/models/shift.h"
#include "core/state/cells/cells.h"

#include <cstdint>
#include <map>
#include <vector>

namespace ovra {

// The summary the device can compute from its own sale copies: sales, methods, cash sales and voids only.
[[nodiscard]] ShiftSummary localShiftSummary(const Shift &shift, const std::vector<Json> &sales);
// The total of a cash count (denomination in minor units -> count).
[[nodiscard]] std::int64_t countedTotal(const std::map<std::int64_t, std::int64_t> &count);
// A close note is asked for when counted and expected cash differ by more than 100.00.
[[nodiscard]] bool closeNoteRequired(std::int64_t differenceMinor);

extern const AsyncCell<ShiftSummary> shiftSummaryProvider;

}  // namespace ovra

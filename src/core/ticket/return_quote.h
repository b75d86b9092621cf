#pragma once

// How much money goes back for goods returned from a past sale, computed on the device from the sale as the
// server returned it: the ticket discount is spread over the lines, then each line refunds its share for the
// units returned now, the last return of a line taking what earlier roundings left.

#include "core/models/sale.h"

#include <cstdint>
#include <map>

namespace ovra {

struct ReturnQuote {
    std::int64_t totalMinor = 0;

    bool operator==(const ReturnQuote &) const = default;
};

// `quantities` maps a line's position (0-based) to the units returned now; missing positions and quantities of 0
// or less return nothing. The quote is never below 0. `addTax`: line amounts exclude tax, so tax is refunded on top.
// Throws PosTotalsError "INVALID_QUANTITY" when a line is asked for more than it has left (a line sold with quantity 0
// has nothing left), and "INVALID_AMOUNT" when an amount leaves the 64-bit range.
[[nodiscard]] ReturnQuote computeReturn(const Sale &sale, const std::map<std::int64_t, std::int64_t> &quantities,
                                        bool addTax);

}  // namespace ovra

#pragma once

// Percentage rates as the settings read, print and compare them, and the sample ticket the tax page shows.

#include "core/money/pos_totals.h"

#include <QString>

#include <optional>

namespace ovra {

// Without needless decimals: 18 prints as 18, 18.5 as 18.5, 16.25 as 16.25 (two decimals at most).
[[nodiscard]] QString formatTaxRate(double rate);

// A typed percentage: trimmed, a comma read as the decimal point, 0 to 100 inclusive, rounded to two decimals
// (halves away from zero). None for an empty text, a text that is not one number, or a value out of range.
[[nodiscard]] std::optional<double> parseTaxRate(const QString &text);

// Whether two rates agree to the hundredth.
[[nodiscard]] bool sameRate(double a, double b);

// The sample ticket of the tax page (one product of RD$250.00) priced at `rate` percent, with the tax included
// in the label price or added on top.
inline constexpr std::int64_t kTaxPreviewPriceMinor = 25000;
[[nodiscard]] PosTotals taxPreviewTotals(bool includes, double rate);

}  // namespace ovra

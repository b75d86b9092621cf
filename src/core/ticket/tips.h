#pragma once

// Tips and professionals' shares. Percentages of money travel as basis points (100 = 1 %, 10000 = 100 %).
// Tips and totals round half up; only the staff-share previews round half to even.

#include "core/models/services_catalog.h"
#include "core/models/staff.h"
#include "core/models/staff_report.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace ovra {

// "12" for 1200, "12.5" for 1250, "12.05" for 1205.
[[nodiscard]] QString formatBp(std::int64_t bp);
// "12,5 %" gives 1250; empty, non-numeric, or outside 0 to 100 gives nothing.
[[nodiscard]] std::optional<std::int64_t> parseBp(const QString &text);

// The tip chosen on the charge screen: a share of the ticket total, a fixed amount, or (neither) no tip.
struct TipChoice {
    std::optional<std::int64_t> bp{};
    std::optional<std::int64_t> amountMinor{};

    // base x bp / 10000 with half a minor unit rounding up; a fixed amount whatever the base.
    [[nodiscard]] std::int64_t amountOn(std::int64_t baseMinor) const;

    bool operator==(const TipChoice &) const = default;
};

// The sale's tip entries before any split: none without a tip or professionals; the one professional, or the
// chosen one among several, gets it all; otherwise one entry without professional (shared among them).
[[nodiscard]] std::vector<TipEntry> buildTips(std::int64_t baseMinor, const TipChoice &choice,
                                              const std::optional<QString> &chosenId,
                                              const std::vector<Professional> &professionals);
// Every entry without professional split evenly over the professionals, the first taking the remainder; dropped
// when there are none.
[[nodiscard]] std::vector<TipEntry> explainTips(const std::vector<TipEntry> &entries,
                                                const std::vector<Professional> &professionals);

// x / 10000 rounded to the nearest integer, an exact half to the even neighbour; the sign applied to the magnitude.
[[nodiscard]] std::int64_t roundHalfEven(std::int64_t x);
// The amount without its tax when prices include it (half up), else the amount.
[[nodiscard]] std::int64_t baseWithoutTax(std::int64_t amountMinor, bool pricesIncludeTax, double taxRate);
[[nodiscard]] std::int64_t previewProductShare(std::int64_t amountMinor, const StaffPlan &plan, bool pricesIncludeTax,
                                               double taxRate);
// A chair-rent professional keeps the whole service; otherwise the override, else the plan's service share.
[[nodiscard]] std::int64_t previewServiceShare(std::int64_t amountMinor, const StaffPlan &plan, bool pricesIncludeTax,
                                               const std::optional<std::int64_t> &overrideBp, double taxRate);

}  // namespace ovra

#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace ovra {

// A denomination of 5,000 minor units or more is a banknote, one below is a coin.
inline constexpr std::int64_t kSmallestBillMinor = 5000;
[[nodiscard]] inline bool isBillValue(std::int64_t valueMinor) {
    return valueMinor >= kSmallestBillMinor;
}

// The text on a bill or coin: whole major units as plain digits (2000, 25, 1), else the amount with two
// decimals and grouping (0.50, 1,234.50).
[[nodiscard]] QString billLabel(std::int64_t valueMinor);

// A cash count's sums. Denominations and the expected cash come from the server, so a product or a difference may
// leave the range of amounts: each is none then, never a wrapped figure.
// value × count.
[[nodiscard]] std::optional<std::int64_t> cashLineMinor(std::int64_t valueMinor, std::int64_t count);
// The sum of value × count over the entries, added with the totals' checked sums.
[[nodiscard]] std::optional<std::int64_t> cashTotalMinor(
    const std::vector<std::pair<std::int64_t, std::int64_t>> &entries);
// counted - expected.
[[nodiscard]] std::optional<std::int64_t> cashDifferenceMinor(std::int64_t countedMinor, std::int64_t expectedMinor);

}  // namespace ovra

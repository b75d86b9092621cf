#pragma once

#include <QString>

#include <cstdint>

namespace ovra {

// A denomination of 5,000 minor units or more is a banknote, one below is a coin.
inline constexpr std::int64_t kSmallestBillMinor = 5000;
[[nodiscard]] inline bool isBillValue(std::int64_t valueMinor) {
    return valueMinor >= kSmallestBillMinor;
}

// The text on a bill or coin: whole major units as plain digits (2000, 25, 1), else the amount with two
// decimals and grouping (0.50, 1,234.50).
[[nodiscard]] QString billLabel(std::int64_t valueMinor);

}  // namespace ovra

#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace ovra {

// The Dominican peso banknotes and coins, 2,000.00 down to 1.00, in minor units, highest first.
[[nodiscard]] const std::vector<std::int64_t> &defaultDenominations();

// The business's denominations sorted highest first (values and duplicates kept);
// a missing or empty list gives the default list.
[[nodiscard]] std::vector<std::int64_t> denominationsOrDefault(const std::optional<std::vector<std::int64_t>> &list);

}  // namespace ovra

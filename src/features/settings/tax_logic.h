#pragma once

// Percentage rates as the settings print them.

#include <QString>

namespace ovra {

// Without needless decimals: 18 prints as 18, 18.5 as 18.5, 16.25 as 16.25 (two decimals at most).
[[nodiscard]] QString formatTaxRate(double rate);

}  // namespace ovra

#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace ovra {

// Amounts are signed 64-bit counts of minor units (centavos): 123456 is 1,234.56.

// "-RD$1,234.56": the sign always stands before the symbol, two decimals, commas between thousands.
[[nodiscard]] QString formatMoney(std::int64_t amountMinor, const QString &currencyCode = QStringLiteral("DOP"));

// The text that prefixes amounts: "RD$", "US$", "€", or the upper-cased code and one blank.
[[nodiscard]] QString currencySymbol(const QString &currencyCode);

// The amount without a symbol ("1,234.56"); prefills amount fields.
[[nodiscard]] QString formatAmount(std::int64_t amountMinor);

// Short form for tiles: "RD$1.2k", "-RD$3.4M"; below 1,000.00 the full formatMoney text.
[[nodiscard]] QString compactMoney(std::int64_t amountMinor, const QString &currencyCode = QStringLiteral("DOP"));

// What a cashier typed, in minor units. Nothing for empty, malformed, negative or non-finite input,
// and for values whose minor units do not fit a signed 64-bit integer.
[[nodiscard]] std::optional<std::int64_t> parseMinor(const QString &text);

// "1.250 kg": three decimals, a blank, then the unit label.
[[nodiscard]] QString formatWeight(const QString &unitLabel, double amount);

}  // namespace ovra

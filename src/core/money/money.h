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

// What keeps a typed amount from being taken.
enum class AmountProblem { missing, notClean, tooLarge };

// Whether commas between thousands are taken ("1,250.00"): only in their one unambiguous place, every three
// whole digits counted from the point, never "12,50" or "1,25".
enum class Grouping { refused, accepted };

// One amount as typed: digits, then at most one "." and at most `decimals` digits after it (blanks around it are
// dropped). Anything else (a sign, an exponent, a blank inside, a comma out of place, one decimal too many) is
// refused, never reinterpreted. The value counts hundredths for 2 decimals and units for 0, read digit by digit
// without floating point. `problem` is missing for an empty text, notClean for a text that is not one clean
// amount, and tooLarge above `max` (or for more whole digits than any amount has).
struct AmountReading {
    std::optional<std::int64_t> value{};
    std::optional<AmountProblem> problem{};
    bool operator==(const AmountReading &) const = default;
};
[[nodiscard]] AmountReading readAmount(const QString &text, int decimals, std::int64_t max,
                                       Grouping grouping = Grouping::refused);
// The value of a clean amount in range; none for an empty text or one readAmount refuses.
[[nodiscard]] std::optional<std::int64_t> cleanAmount(const QString &text, int decimals, std::int64_t max,
                                                      Grouping grouping = Grouping::refused);

// The largest money amount any field takes: 999,999,999,999,999.99.
inline constexpr std::int64_t kMaxAmountMinor = 99999999999999999;

// A typed money amount (two decimals, commas between thousands taken), as readAmount reads it.
[[nodiscard]] AmountReading readMoney(const QString &text);
// Something is typed that readMoney refuses (blank text is not): the caller says so, never reading it as 0.
[[nodiscard]] bool uncleanMoney(const QString &text);
// The minor units of a typed money amount; nothing for empty text and for any text readMoney refuses.
[[nodiscard]] std::optional<std::int64_t> parseMinor(const QString &text);

// "1.250 kg": three decimals, a blank, then the unit label.
[[nodiscard]] QString formatWeight(const QString &unitLabel, double amount);

}  // namespace ovra

#pragma once

#include <QString>
#include <QStringList>

#include <array>

namespace ovra {

// The key strings an on-screen number keypad reports. Digit keys report "0" … "9"; these are the others.
inline constexpr auto kKeyDoubleZero = u"00";
inline constexpr auto kKeyPoint = u".";
inline constexpr auto kKeyBack = u"back";
inline constexpr auto kKeyClear = u"clear";

// The next amount text after one key. An amount text is ASCII digits with at most one "."; the empty text
// means nothing was typed. Keys the rules refuse (a tenth integer digit, a decimal beyond maxDecimals, a second
// point, a point when no decimals are allowed, an unknown key) leave the text unchanged.
[[nodiscard]] QString applyAmountKey(const QString &current, const QString &key, int maxDecimals = 2);

// What sits in one cell of the keypad's four rows of three: a key string, or an empty text for a blank cell.
struct AmountKeypadOptions {
    bool allowDecimal = true;  // bottom-left "." when true, "00" when false
    bool digitsOnly = false;   // bottom row without "." or "00"
    bool backOnLeft = false;   // with digitsOnly only: backspace at the left of the bottom row
};
[[nodiscard]] std::array<QString, 12> amountKeypadCells(const AmountKeypadOptions &options);

// True for a key string of one or more ASCII digits.
[[nodiscard]] bool isDigitKey(const QString &key);

}  // namespace ovra

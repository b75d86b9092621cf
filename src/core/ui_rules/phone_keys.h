#pragma once

#include <QString>

namespace ovra {

inline constexpr int kPhoneDigitsMax = 10;
inline constexpr int kTaxIdDigitsMax = 11;

// The ten digits of a phone number from any typed or stored text: other characters dropped, a leading
// country code "1" of an 11-digit number dropped, then at most the first 10 digits kept.
[[nodiscard]] QString phoneDigitsOf(const QString &text);

// Only the ASCII digits of a text, with no length cut (a tax ID as stored).
[[nodiscard]] QString digitsOnly(const QString &text);

// A phone number as shown and sent: 809, 809-5, 809-555, 809-555-0123.
[[nodiscard]] QString formatPhone(const QString &text);

// The next digits after one keypad key: "clear", "back", or one digit appended while shorter than max.
// Any other key ("00", ".", "") leaves the digits unchanged.
[[nodiscard]] QString applyPhoneKey(const QString &digits, const QString &key, int max);

// True while fewer than three digits are typed, else when the number starts with a Dominican area code.
[[nodiscard]] bool hasDrPrefix(const QString &digits);

}  // namespace ovra

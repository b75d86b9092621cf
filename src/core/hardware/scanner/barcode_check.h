#pragma once

// Whether a scanned number can be a whole retail barcode. EAN-8, UPC-A, EAN-13 and GTIN-14 end in a check
// digit (UPC-E's 8 digits carry the check digit of their UPC-A form); a misread or a scan that lost its first
// keys almost never keeps it. Numbers of 9 to 11 digits are no retail length at all: they are what is left of a
// 12- or 13-digit code that lost its start.

#include <QString>

namespace ovra {

// True for a text of digits whose last digit is the GS1 check digit of the others (weights 3 and 1 from the
// right). False for anything else, the empty text included.
[[nodiscard]] bool gtinCheckDigitValid(const QString &digits);

// True for 8 digits that read as UPC-E (number system 0 or 1) with the check digit of their UPC-A form.
[[nodiscard]] bool upcECheckDigitValid(const QString &digits);

// True when `code` (trimmed) is all digits and either has a retail length (8, 12, 13, 14) with a wrong check
// digit, or has 9 to 11 digits. Other codes (letters, 6 or 7 digits, 15 or more) are not judged.
[[nodiscard]] bool looksLikeBrokenRetailCode(const QString &code);

}  // namespace ovra

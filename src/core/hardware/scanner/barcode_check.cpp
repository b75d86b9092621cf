/*
 * Recomputes the GS1 check digit from the digits before the last and compares the two. A UPC-E
 * code is first expanded to its 11-digit UPC-A body, because its check digit belongs to that form.
 * looksLikeBrokenRetailCode() picks the tests by length.
 */
#include "core/hardware/scanner/barcode_check.h"

#include <algorithm>

namespace ovra {

namespace {

// Accepts ASCII digits only, since the checks get each value by subtracting '0', which would be
// wrong for digits of other scripts.
bool allDigitsForCheck(const QString &text) {
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

int gtinCheckOf(const QString &body) {
    int sum = 0;
    int weight = 3;
    for (auto it = body.crbegin(); it != body.crend(); ++it) {
        sum += (it->unicode() - u'0') * weight;
        weight = weight == 3 ? 1 : 3;
    }
    // For 1234567 the sum from the right is 21+6+15+4+9+2+3 = 60; the outer remainder turns 10
    // into check digit 0.
    return (10 - sum % 10) % 10;
}

}  // namespace

bool gtinCheckDigitValid(const QString &digits) {
    if (digits.size() < 2 || !allDigitsForCheck(digits)) return false;
    return gtinCheckOf(digits.left(digits.size() - 1)) == digits.back().unicode() - u'0';
}

bool upcECheckDigitValid(const QString &digits) {
    if (digits.size() != 8 || !allDigitsForCheck(digits)) return false;
    if (digits[0] != u'0' && digits[0] != u'1') return false;
    const QString x = digits.mid(1, 6);
    QString manufacturer;
    QString product;
    // The sixth digit tells where zeros were left out. For 04252614, x is 425261 and ends in 1,
    // giving 42100 and 00526; the body 04210000526 sums to 46, so the check digit is 4.
    switch (x[5].unicode()) {
        case u'0':
        case u'1':
        case u'2':
            manufacturer = x.left(2) + x[5] + QStringLiteral("00");
            product = QStringLiteral("00") + x.mid(2, 3);
            break;
        case u'3':
            manufacturer = x.left(3) + QStringLiteral("00");
            product = QStringLiteral("000") + x.mid(3, 2);
            break;
        case u'4':
            manufacturer = x.left(4) + QStringLiteral("0");
            product = QStringLiteral("0000") + x.mid(4, 1);
            break;
        default:
            manufacturer = x.left(5);
            product = QStringLiteral("0000") + x.mid(5, 1);
            break;
    }
    const QString upcA = digits.left(1) + manufacturer + product;
    return gtinCheckOf(upcA) == digits.back().unicode() - u'0';
}

bool looksLikeBrokenRetailCode(const QString &code) {
    const QString digits = code.trimmed();
    if (!allDigitsForCheck(digits)) return false;
    switch (digits.size()) {
        case 8:
            // Eight digits may be EAN-8 or UPC-E, so only failing both tests counts as broken.
            return !gtinCheckDigitValid(digits) && !upcECheckDigitValid(digits);
        case 12:
        case 13:
        case 14:
            return !gtinCheckDigitValid(digits);
        case 9:
        case 10:
        case 11:
            return true;
        default:
            return false;
    }
}

}  // namespace ovra

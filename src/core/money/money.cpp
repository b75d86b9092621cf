#include "core/money/money.h"

#include <charconv>
#include <cmath>
#include <string>

namespace ovra {

namespace {

// |amount| without overflow for the most negative value.
std::uint64_t magnitude(std::int64_t amount) {
    return amount < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(amount) : static_cast<std::uint64_t>(amount);
}

QString groupThousands(std::uint64_t value) {
    const QString digits = QString::number(value);
    QString out;
    out.reserve(digits.size() + digits.size() / 3);
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += QLatin1Char(',');
        out += digits.at(i);
    }
    return out;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Optional sign, digits with an optional fraction (or a fraction alone), optional exponent; nothing else.
bool isDecimalNumber(const std::string &s) {
    std::size_t i = 0;
    const std::size_t n = s.size();
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t intDigits = 0;
    while (i < n && isDigit(s[i])) ++i, ++intDigits;
    std::size_t fracDigits = 0;
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && isDigit(s[i])) ++i, ++fracDigits;
    }
    if (intDigits + fracDigits == 0) return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t expDigits = 0;
        while (i < n && isDigit(s[i])) ++i, ++expDigits;
        if (expDigits == 0) return false;
    }
    return i == n;
}

// For a well-formed decimal number: whether its magnitude is below one (its first significant digit
// stands after the decimal point). Only asked for numbers beyond the range of a double.
bool isBelowOne(const std::string &s) {
    std::size_t i = (s.front() == '+' || s.front() == '-') ? 1 : 0;
    long long position = 0;  // decimal exponent of the first significant digit
    bool found = false;
    bool seenPoint = false;
    long long intDigits = 0;
    for (; i < s.size() && s[i] != 'e' && s[i] != 'E'; ++i) {
        if (s[i] == '.') {
            seenPoint = true;
            continue;
        }
        if (!found && s[i] != '0') {
            found = true;
            position = seenPoint ? -(static_cast<long long>(i) - static_cast<long long>(s.find('.'))) : 0;
        }
        if (!seenPoint && found) ++intDigits;
    }
    if (!found) return true;
    if (position == 0) position = intDigits - 1;
    long long exponent = 0;
    if (i < s.size()) {
        ++i;
        const bool negative = s[i] == '-';
        if (s[i] == '+' || s[i] == '-') ++i;
        for (; i < s.size(); ++i) {
            if (exponent < 1000000000LL) exponent = exponent * 10 + (s[i] - '0');
        }
        if (negative) exponent = -exponent;
    }
    return position + exponent < 0;
}

}  // namespace

QString currencySymbol(const QString &currencyCode) {
    const QString code = currencyCode.toUpper();
    if (code == u"DOP") return QStringLiteral("RD$");
    if (code == u"USD") return QStringLiteral("US$");
    if (code == u"EUR") return QStringLiteral("\u20AC");
    return code + QLatin1Char(' ');
}

QString formatMoney(std::int64_t amountMinor, const QString &currencyCode) {
    const std::uint64_t m = magnitude(amountMinor);
    QString out;
    if (amountMinor < 0) out += QLatin1Char('-');
    out += currencySymbol(currencyCode);
    out += groupThousands(m / 100);
    out += QLatin1Char('.');
    out += QStringLiteral("%1").arg(static_cast<int>(m % 100), 2, 10, QLatin1Char('0'));
    return out;
}

QString formatAmount(std::int64_t amountMinor) {
    return formatMoney(amountMinor, QString()).trimmed();
}

QString compactMoney(std::int64_t amountMinor, const QString &currencyCode) {
    const std::uint64_t m = magnitude(amountMinor);
    if (m < 100000) return formatMoney(amountMinor, currencyCode);
    const bool millions = m >= 100000000;
    const std::uint64_t tenths = millions ? m / 10000000 : m / 10000;
    QString number = QString::number(tenths / 10);
    if (tenths % 10 != 0) number += QLatin1Char('.') + QString::number(tenths % 10);
    QString out;
    if (amountMinor < 0) out += QLatin1Char('-');
    return out + currencySymbol(currencyCode) + number + (millions ? QLatin1Char('M') : QLatin1Char('k'));
}

std::optional<std::int64_t> parseMinor(const QString &text) {
    QString cleaned = text;
    cleaned.remove(QLatin1Char(','));
    cleaned = cleaned.trimmed();
    if (cleaned.isEmpty()) return std::nullopt;
    const std::string s = cleaned.toStdString();
    if (!isDecimalNumber(s)) return std::nullopt;
    const bool negative = s.front() == '-';
    const std::size_t start = (s.front() == '+' || s.front() == '-') ? 1 : 0;
    double value = 0;
    const auto [end, ec] = std::from_chars(s.data() + start, s.data() + s.size(), value);
    if (end != s.data() + s.size()) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // Beyond the range of a double: too large is not an amount, too small is zero.
        if (!isBelowOne(s)) return std::nullopt;
        value = 0;
    } else if (ec != std::errc()) {
        return std::nullopt;
    }
    if (negative) value = -value;
    if (!std::isfinite(value) || value < 0) return std::nullopt;
    const double minor = std::round(value * 100);  // halves away from zero
    // 2^63 is exactly representable; anything at or above it does not fit.
    if (!(minor < 9223372036854775808.0)) return std::nullopt;
    return static_cast<std::int64_t>(minor);
}

QString formatWeight(const QString &unitLabel, double amount) {
    return QString::number(amount, 'f', 3) + QLatin1Char(' ') + unitLabel;
}

}  // namespace ovra

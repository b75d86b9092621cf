/*
 * Converts between minor units and the text people read or type. Formatting works on the unsigned
 * magnitude and puts the sign in front afterwards. Typed text goes the other way through
 * readAmount, the one parser: readMoney fixes its settings for money, and parseMinor and
 * uncleanMoney each look at one half of that result. Whole-number arithmetic is used throughout,
 * except for weights, which arrive as a double.
 */
#include "core/money/money.h"

#include <algorithm>

namespace ovra {

namespace {

// |amount| without overflow for the most negative value.
std::uint64_t magnitude(std::int64_t amount) {
    // Unsigned subtraction wraps by definition, so the lowest 64-bit value gives 2^63, where plain
    // negation would overflow.
    return amount < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(amount) : static_cast<std::uint64_t>(amount);
}

QString groupThousands(std::uint64_t value) {
    const QString digits = QString::number(value);
    QString out;
    out.reserve(digits.size() + digits.size() / 3);
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when the count of digits from it to the end is a multiple of
        // three: 1234567 gets one with 6 left and one with 3 left.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += QLatin1Char(',');
        out += digits.at(i);
    }
    return out;
}

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// More whole digits than this are beyond every amount (and keep the sums inside 64 bits).
constexpr qsizetype kMaxWholeDigits = 15;
// More decimals than this are never asked for (and keep the sums inside 64 bits).
constexpr int kMaxDecimals = 3;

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
    // Tenths are cut, not rounded: 129999 gives 12 and reads 1.2k, and 99999999 gives 9999 and
    // reads 999.9k. Rounding would turn the latter into 1000k.
    const std::uint64_t tenths = millions ? m / 10000000 : m / 10000;
    QString number = QString::number(tenths / 10);
    if (tenths % 10 != 0) number += QLatin1Char('.') + QString::number(tenths % 10);
    QString out;
    if (amountMinor < 0) out += QLatin1Char('-');
    return out + currencySymbol(currencyCode) + number + (millions ? QLatin1Char('M') : QLatin1Char('k'));
}

AmountReading readAmount(const QString &text, int decimals, std::int64_t max, Grouping grouping) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return {.problem = AmountProblem::missing};
    decimals = std::clamp(decimals, 0, kMaxDecimals);
    // The whole part: digits, with commas only where a thousands group begins.
    QString whole;
    qsizetype i = 0;
    // Digits since the last comma. The first group may have one to three and each later one
    // exactly three, so "1,250" passes while "1234,567" stops at its comma and is refused as
    // notClean.
    qsizetype groupDigits = 0;
    bool grouped = false;
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (isDigit(c)) {
            whole += c;
            ++groupDigits;
        } else if (c == u',' && grouping == Grouping::accepted && groupDigits > 0 &&
                   (grouped ? groupDigits == 3 : groupDigits <= 3)) {
            grouped = true;
            groupDigits = 0;
        } else {
            break;
        }
    }
    // "0,500" is no grouping anyone writes: its first group would have no leading zero.
    if (whole.isEmpty() || (grouped && (groupDigits != 3 || whole.at(0) == u'0')))
        return {.problem = AmountProblem::notClean};
    qsizetype fraction = 0;
    // Noted before i moves past the point, because the digits after it are read again when the
    // value is built.
    qsizetype fractionStart = i + 1;
    if (i < t.size() && t.at(i) == u'.' && decimals > 0) {
        ++i;
        while (i < t.size() && isDigit(t.at(i))) {
            ++i;
            ++fraction;
        }
    }
    // Text left over means a character that does not belong. A bare final point passes when
    // decimals are allowed, so "12." reads as 12.00.
    if (i != t.size() || fraction > decimals) return {.problem = AmountProblem::notClean};
    qsizetype firstDigit = 0;
    while (firstDigit + 1 < whole.size() && whole.at(firstDigit) == u'0') ++firstDigit;
    // Leading zeros are skipped first so they do not count towards the limit.
    if (whole.size() - firstDigit > kMaxWholeDigits) return {.problem = AmountProblem::tooLarge};
    // At most 15 whole digits and 3 decimals are folded in, 18 in all, so the value cannot
    // overflow before it is compared with max.
    std::int64_t value = 0;
    for (qsizetype d = firstDigit; d < whole.size(); ++d) value = value * 10 + whole.at(d).digitValue();
    // Absent decimals count as zeros: "1250.5" with 2 decimals goes from 1250 to 12505 to 125050.
    for (int d = 0; d < decimals; ++d) value = value * 10 + (d < fraction ? t.at(fractionStart + d).digitValue() : 0);
    if (value > max) return {.problem = AmountProblem::tooLarge};
    return {.value = value};
}

std::optional<std::int64_t> cleanAmount(const QString &text, int decimals, std::int64_t max, Grouping grouping) {
    return readAmount(text, decimals, max, grouping).value;
}

AmountReading readMoney(const QString &text) {
    return readAmount(text, 2, kMaxAmountMinor, Grouping::accepted);
}

bool uncleanMoney(const QString &text) {
    const std::optional<AmountProblem> problem = readMoney(text).problem;
    return problem && *problem != AmountProblem::missing;
}

std::optional<std::int64_t> parseMinor(const QString &text) {
    return readMoney(text).value;
}

QString formatWeight(const QString &unitLabel, double amount) {
    return QString::number(amount, 'f', 3) + QLatin1Char(' ') + unitLabel;
}

}  // namespace ovra

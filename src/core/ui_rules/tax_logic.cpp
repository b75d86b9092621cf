#include "core/ui_rules/tax_logic.h"

#include <QRegularExpression>

#include <cmath>

namespace ovra {

namespace {
// Beyond this a double holds no hundredths, and a cast or llround to 64 bits may not hold the value.
constexpr double kLargestRate = 1e15;
}  // namespace

QString formatTaxRate(double rate) {
    if (!(std::abs(rate) < kLargestRate)) return QString::number(rate);  // no reader lets such a rate in
    if (rate == std::trunc(rate)) return QString::number(static_cast<long long>(rate));
    QString text = QString::number(rate, 'f', 2);
    static const QRegularExpression zeros(QStringLiteral("0+$"));
    static const QRegularExpression point(QStringLiteral("\\.$"));
    text.remove(zeros);
    text.remove(point);
    return text;
}

std::optional<double> parseTaxRate(const QString &text) {
    QString cleaned = text.trimmed();
    cleaned.replace(QLatin1Char(','), QLatin1Char('.'));
    // One plain decimal number: no exponent, no words, no second point.
    static const QRegularExpression number(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?$"));
    const QRegularExpressionMatch match = number.match(cleaned);
    if (cleaned.isEmpty() || !match.hasMatch()) return std::nullopt;
    const QString whole = match.captured(2);
    const QString fraction = match.captured(3);
    if (whole.isEmpty() && fraction.isEmpty()) return std::nullopt;
    bool ok = false;
    const double value = cleaned.toDouble(&ok);
    if (!ok || std::isnan(value) || value < 0 || value > 100) return std::nullopt;
    // Rounded on the digits as typed, so 18.555 gives 18.56 where a binary double would give 18.55.
    qint64 hundredths = (whole.isEmpty() ? 0 : whole.toLongLong()) * 100;
    const QString padded = (fraction + QStringLiteral("000")).left(3);
    hundredths += padded.left(2).toLongLong();
    if (padded.at(2) >= QLatin1Char('5')) ++hundredths;
    return static_cast<double>(hundredths) / 100;
}

bool sameRate(double a, double b) {
    if (!(std::abs(a) < kLargestRate && std::abs(b) < kLargestRate)) return a == b;
    return std::llround(a * 100) == std::llround(b * 100);
}

PosTotals taxPreviewTotals(bool includes, double rate) {
    return computePosTotals(
        PosTotalsInput{.lines = {PosLineInput{
                           .key = QStringLiteral("sample"), .unitPriceMinor = kTaxPreviewPriceMinor, .quantity = 1}},
                       .ticketDiscount = std::nullopt,
                       .taxRate = rate,
                       .pricesIncludeTax = includes});
}

}  // namespace ovra

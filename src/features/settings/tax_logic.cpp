/*
 * Prints whole rates through an integer and others with two decimals, less trailing zeros.
 */
#include "features/settings/tax_logic.h"

#include <QRegularExpression>

#include <cmath>

namespace ovra {

QString formatTaxRate(double rate) {
    if (std::isfinite(rate) && rate == std::trunc(rate)) return QString::number(static_cast<long long>(rate));
    QString text = QString::number(rate, 'f', 2);
    static const QRegularExpression zeros(QStringLiteral("0+$"));
    static const QRegularExpression point(QStringLiteral("\\.$"));
    // 100.004 goes 100.00, 100., 100: the point shields the whole part's zeros.
    text.remove(zeros);
    text.remove(point);
    return text;
}

}  // namespace ovra

#include "core/ui_rules/cash_rules.h"

#include "core/money/money.h"

namespace ovra {

QString billLabel(std::int64_t valueMinor) {
    if (valueMinor % 100 == 0) return QString::number(valueMinor / 100);
    return formatAmount(valueMinor);
}

}  // namespace ovra

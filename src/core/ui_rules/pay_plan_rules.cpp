/*
 * Writes a pay plan as one line: the pay model picks a translated pattern, and the money, period
 * and percentages are formatted first and then put into its numbered places.
 */
#include "core/ui_rules/pay_plan_rules.h"

#include "core/money/money.h"
#include "core/ticket/tips.h"
#include "core/ui_rules/ui_rules_texts.h"
#include "l10n/app_localizations.h"

namespace ovra {
namespace texts = ui_rules_texts;

QString periodLabel(const AppLocalizations &l10n, FixedPeriod period) {
    switch (period) {
        case FixedPeriod::weekly:
            return l10n.tr(texts::weekly);
        case FixedPeriod::biweekly:
            return l10n.tr(texts::biweekly);
        case FixedPeriod::monthly:
            return l10n.tr(texts::monthly);
    }
    return {};
}

QString planLabel(const AppLocalizations &l10n, const StaffPlan &plan) {
    const QString amount = formatMoney(plan.fixedAmountMinor);
    switch (plan.payModel) {
        case PayModel::commission:
            // Both shares go in through one arg() call, which fills the places in a single pass,
            // so a formatted value is not itself scanned for markers.
            return l10n.tr(texts::planCommission).arg(formatBp(plan.serviceShareBp), formatBp(plan.productShareBp));
        case PayModel::chairRent:
            return l10n.tr(texts::planChairRent).arg(amount, periodLabel(l10n, plan.fixedPeriod));
        case PayModel::salaryCommission:
            return l10n.tr(texts::planSalary)
                .arg(amount, periodLabel(l10n, plan.fixedPeriod), formatBp(plan.serviceShareBp));
    }
    return {};
}

}  // namespace ovra

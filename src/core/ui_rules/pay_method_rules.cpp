/*
 * Turns a payment method into a wording and an icon name through two independent switches that
 * share no state. payMethodLabel only translates the Text that payMethodText picks, so a change of
 * wording belongs in that switch.
 */
#include "core/ui_rules/pay_method_rules.h"

#include "core/ui_rules/ui_rules_texts.h"
#include "l10n/common_texts.h"

namespace ovra {

Text payMethodText(PayMethod method, bool shortForm) {
    // Without a default label, the compiler can warn about an enumerator added later without a
    // case. PayMethod::other breaks out to the final return, which also catches a value outside
    // the enumerators.
    switch (method) {
        case PayMethod::cash:
            return common_texts::cash;
        case PayMethod::card:
            return common_texts::card;
        case PayMethod::transfer:
            return shortForm ? ui_rules_texts::transferShort : common_texts::transfer;
        case PayMethod::ovraPay:
            return common_texts::ovraPay;
        case PayMethod::credit:
            return common_texts::onCredit;
        case PayMethod::other:
            break;
    }
    return common_texts::other;
}

QString payMethodLabel(PayMethod method, const AppLocalizations &l10n, bool shortForm) {
    return l10n.tr(payMethodText(method, shortForm));
}

QString payMethodIcon(PayMethod method) {
    switch (method) {
        case PayMethod::cash:
            return QStringLiteral("payments");
        case PayMethod::card:
            return QStringLiteral("credit_card");
        case PayMethod::transfer:
            return QStringLiteral("account_balance");
        case PayMethod::ovraPay:
            return QStringLiteral("qr_code_2");
        case PayMethod::credit:
            return QStringLiteral("menu_book");
        case PayMethod::other:
            break;
    }
    return QStringLiteral("more_horiz");
}

}  // namespace ovra

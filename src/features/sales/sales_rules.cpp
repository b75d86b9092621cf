/*
 * Words a sale's state for the screens that show it. A list row goes through the flags kept on
 * this register first, and only a row with none of them reaches the mapping of its stored status,
 * which can also be called directly with a bare status.
 */
#include "features/sales/sales_rules.h"

#include "features/sales/sales_texts.h"

#include <QLocale>

#include <algorithm>

namespace ovra {

using namespace Qt::StringLiterals;
namespace texts = sales_texts;

SaleStatusStyle saleStatusPill(const AppLocalizations &l10n, SaleStatus status) {
    switch (status) {
        case SaleStatus::completed:
            return {u"check_circle"_s, l10n.tr(texts::completed), StatusTone::success};
        case SaleStatus::awaitingPayment:
            return {u"hourglass_top"_s, l10n.tr(texts::awaitingPayment), StatusTone::warning};
        case SaleStatus::voided:
            return {u"block"_s, l10n.tr(texts::voided), StatusTone::danger};
        case SaleStatus::partiallyRefunded:
            return {u"undo"_s, l10n.tr(texts::partlyReturned), StatusTone::info};
        case SaleStatus::refunded:
            return {u"undo"_s, l10n.tr(texts::returned), StatusTone::info};
        case SaleStatus::cancelled:
            break;
    }
    // Cancelled leaves the switch to land here, so a value outside the listed cases also gets a
    // neutral pill instead of undefined behaviour.
    return {u"close"_s, l10n.tr(texts::cancelled), StatusTone::neutral};
}

SaleStatusStyle saleStatusStyle(const AppLocalizations &l10n, const SaleRow &row) {
    // A row both refused and pending reads as refused, because this test comes first.
    if (row.syncError) return {u"error"_s, l10n.tr(texts::notRegistered), StatusTone::danger};
    if (row.pendingSync) return {u"schedule"_s, l10n.tr(texts::toSend), StatusTone::warning};
    if (row.discarded) return {u"delete"_s, l10n.tr(texts::discarded), StatusTone::neutral};
    return saleStatusPill(l10n, row.status);
}

QString saleTimeText(const AppLocalizations &l10n, const QDateTime &at) {
    // The locale is named outright so the machine's own settings cannot change the AM/PM text.
    if (l10n.isSpanish()) return QLocale(u"es"_s).toString(at.time(), u"H:mm"_s);
    return QLocale(u"en"_s).toString(at.time(), u"h:mm AP"_s);
}

std::vector<PayMethod> distinctMethods(const std::vector<PayMethod> &methods) {
    std::vector<PayMethod> out;
    // Linear search keeps first-seen order: a, b, a gives a, b.
    for (const PayMethod m : methods)
        if (std::find(out.begin(), out.end(), m) == out.end()) out.push_back(m);
    return out;
}

}  // namespace ovra

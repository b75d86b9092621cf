/*
 * Works out texts, form checks, request bodies and menu choices for customers from the arguments
 * alone, with no widgets. The form functions belong together: customerFormDraftOf gives the
 * baseline, validateCustomerForm checks what was typed, and then customerFormChanges compares the
 * two or newCustomerRequest builds the body for a new customer. customerMenu asks customerPrimary
 * what the main button does, so a change to one affects the other.
 */
#include "features/customers/customers_rules.h"

#include "core/state/customers/credit.h"
#include "core/ui_rules/calendar_rules.h"
#include "core/ui_rules/phone_keys.h"
#include "features/customers/customers_texts.h"
#include "l10n/app_localizations.h"

#include <QRegularExpression>

namespace ovra {

namespace texts = customers_texts;

// formatPhone gets at most 10 digits; a longer number, such as a tax ID of 11, is shown as it is.
QString numberQueryText(const QString &digits) {
    return digits.size() > 10 ? digits : formatPhone(digits);
}

// Said the same way as on a credit account.
QString customerAgoText(const AppLocalizations &l10n, const QDateTime &when, const QDateTime &now) {
    return creditAgoText(l10n, when, now);
}

QString customerMeta(const AppLocalizations &l10n, const CustomerRow &row, const QDateTime &now) {
    if (row.stats.orders == 0 || !row.stats.lastPurchaseAt) return l10n.tr(texts::noPurchasesShort);
    return l10n.tr(texts::orders, row.stats.orders) + QStringLiteral(" · ") +
           customerAgoText(l10n, *row.stats.lastPurchaseAt, now);
}

QString customerSinceLine(const AppLocalizations &l10n, const CustomerStats &stats, const QDateTime &now) {
    if (stats.orders == 0 || !stats.firstPurchaseAt) return l10n.tr(texts::notBoughtYet);
    // The month is taken in local time: 02:00 UTC on 1 January is still December at UTC-4.
    const QString since =
        l10n.locale().toString(stats.firstPurchaseAt->toLocalTime().date(), QStringLiteral("MMM yyyy"));
    QString line = l10n.tr(texts::customerSince).arg(since);
    if (stats.lastPurchaseAt) line += l10n.tr(texts::lastVisit).arg(customerAgoText(l10n, *stats.lastPurchaseAt, now));
    return line;
}

QString onlineOrdersNote(const AppLocalizations &l10n, std::int64_t orders, std::size_t loaded, bool hasMore) {
    const auto shown = static_cast<std::int64_t>(loaded);
    // There is no note while more pages can load, as they may hold the difference. With 12 orders,
    // 9 loaded and no more pages, the note counts 3.
    if (hasMore || shown >= orders) return {};
    return l10n.tr(texts::onlineOrders).arg(l10n.tr(texts::onlineOrderCount, orders - shown));
}

bool isPlausibleEmail(const QString &text) {
    static const QRegularExpression pattern(QStringLiteral("^[^\\s@]+@[^\\s@]+\\.[^\\s@]{2,}$"));
    return pattern.match(text.trimmed()).hasMatch();
}

// The phone and tax ID are reduced to digits, the form in which the draft is checked and compared.
CustomerFormDraft customerFormDraftOf(const std::optional<Customer> &existing) {
    if (!existing) return {};
    return CustomerFormDraft{.name = existing->row.name,
                             .email = existing->email.value_or(QString()),
                             .note = existing->note.value_or(QString()),
                             .phone = phoneDigitsOf(existing->row.phone.value_or(QString())),
                             .taxId = digitsOnly(existing->row.taxId.value_or(QString()))};
}

// Returns the first problem in the order of the checks, or no value when there is none. Phone, tax
// ID and email may be empty.
std::optional<QString> validateCustomerForm(const AppLocalizations &l10n, const CustomerFormDraft &draft) {
    const QString name = draft.name.trimmed();
    if (name.size() < 2) return l10n.tr(texts::nameRequired);
    if (name.size() > kCustomerNameMax) return l10n.tr(texts::nameTooLong).arg(kCustomerNameMax);
    if (!draft.phone.isEmpty() && draft.phone.size() != 10) return l10n.tr(texts::phoneDigits);
    if (!draft.taxId.isEmpty() && draft.taxId.size() != 9 && draft.taxId.size() != 11)
        return l10n.tr(texts::taxIdDigits);
    const QString email = draft.email.trimmed();
    if (!email.isEmpty() && !isPlausibleEmail(email)) return l10n.tr(texts::badEmail);
    return std::nullopt;
}

// A field left unset means no change, and an empty text means it was cleared. A removed phone is
// therefore set to an empty text, not left out.
CustomerChanges customerFormChanges(const CustomerFormDraft &baseline, const CustomerFormDraft &draft) {
    CustomerChanges changes;
    if (draft.name.trimmed() != baseline.name) changes.name = draft.name.trimmed();
    if (draft.phone != baseline.phone) changes.phone = draft.phone.isEmpty() ? QString() : formatPhone(draft.phone);
    if (draft.taxId != baseline.taxId) changes.taxId = draft.taxId;
    if (draft.email.trimmed() != baseline.email) changes.email = draft.email.trimmed();
    if (draft.note.trimmed() != baseline.note) changes.note = draft.note.trimmed();
    return changes;
}

NewCustomer newCustomerRequest(const QString &id, const CustomerFormDraft &draft) {
    NewCustomer body{.id = id, .name = draft.name.trimmed()};
    if (!draft.phone.isEmpty()) body.phone = formatPhone(draft.phone);
    if (!draft.taxId.isEmpty()) body.taxId = draft.taxId;
    return body;
}

}  // namespace ovra

namespace ovra {

CustomerPrimary customerPrimary(const CustomerActionInputs &in) {
    // With 500 owed, a user who may not collect falls through to sell, if allowed.
    if (in.balanceMinor > 0 && in.canCollect) return CustomerPrimary::collect;
    if (in.canSell) return CustomerPrimary::sell;
    return CustomerPrimary::none;
}

std::vector<CustomerMenuEntry> customerMenu(const CustomerActionInputs &in) {
    using A = CustomerMenuAction;
    // Editing and opening credit need fresh data as well as a connection; limit and block ask for
    // the connection only. Such entries stay in the menu with the flag off.
    const bool live = in.online && !in.fromCache;
    std::vector<CustomerMenuEntry> menu;
    // Sell is listed only when collect has taken the main button, so it is not offered twice.
    if (customerPrimary(in) == CustomerPrimary::collect && in.canSell) menu.push_back({A::sell, true});
    if (in.canManage) menu.push_back({A::edit, live});
    menu.push_back({A::call, in.hasPhone});
    if (in.creditEnabled && !in.hasAccount && in.creditAvailable) menu.push_back({A::openCredit, live});
    if (in.hasAccount) {
        menu.push_back({A::limit, in.online});
        menu.push_back({A::copy, true});
        menu.push_back({A::block, in.online, in.blockedByHand});
    }
    return menu;
}

QString dialNumber(const QString &phone) {
    QString out;
    // Keeps ASCII digits and plus signs, so "(809) 555-0100" becomes 8095550100. QChar::isDigit
    // would also let digits of other scripts through.
    for (const QChar c : phone)
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+')) out.append(c);
    return out;
}

}  // namespace ovra

#pragma once

// What the customer screens decide without drawing: the number-search text, a row's meta line, the since line
// and the online-store note of a customer's page, and the customer form's rules (validation in its order, the
// edit's changed keys, the bodies sent).

#include "core/models/customer.h"
#include "core/models/requests.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace ovra {

class AppLocalizations;

inline constexpr int kCustomerNameMax = 100;  // a name longer than this is a paste gone wrong, not a name

// The digits as the number search shows them: 3-3-4 for a phone, plain for an 11-digit personal ID.
[[nodiscard]] QString numberQueryText(const QString &digits);
// "today", "yesterday", "n days ago" by whole calendar days from `when` to `now`.
[[nodiscard]] QString customerAgoText(const AppLocalizations &l10n, const QDateTime &when, const QDateTime &now);
// The second line of a list row: "3 orders · yesterday", or "No purchases yet".
[[nodiscard]] QString customerMeta(const AppLocalizations &l10n, const CustomerRow &row, const QDateTime &now);
// "Has not bought yet", "Customer since Mar 2025", or that with " · last visit today".
[[nodiscard]] QString customerSinceLine(const AppLocalizations &l10n, const CustomerStats &stats, const QDateTime &now);
// The note under a customer's purchases when the server counts more orders than it lists; empty for none.
[[nodiscard]] QString onlineOrdersNote(const AppLocalizations &l10n, std::int64_t orders, std::size_t loaded,
                                       bool hasMore);

// ---- The customer form ----

[[nodiscard]] bool isPlausibleEmail(const QString &text);

struct CustomerFormDraft {
    QString name;
    QString email;
    QString note;
    QString phone;  // digits
    QString taxId;  // digits
    // Says what `other` says, written otherwise (a space before or after a text).
    [[nodiscard]] bool sameValue(const CustomerFormDraft &other) const {
        return name.trimmed() == other.name.trimmed() && email.trimmed() == other.email.trimmed() &&
               note.trimmed() == other.note.trimmed() && phone == other.phone && taxId == other.taxId;
    }
    bool operator==(const CustomerFormDraft &) const = default;
};

// The draft a form opens with: empty for a new customer, else the customer's values.
[[nodiscard]] CustomerFormDraft customerFormDraftOf(const std::optional<Customer> &existing);

// The first rule the draft breaks, as its sentence; none when it may be sent.
[[nodiscard]] std::optional<QString> validateCustomerForm(const AppLocalizations &l10n, const CustomerFormDraft &draft);

// The keys of an edit: each one whose value differs from the baseline; an empty text clears the field.
[[nodiscard]] CustomerChanges customerFormChanges(const CustomerFormDraft &baseline, const CustomerFormDraft &draft);

// The create request (name, phone and tax ID; the e-mail and note follow in an edit of the new customer).
[[nodiscard]] NewCustomer newCustomerRequest(const QString &id, const CustomerFormDraft &draft);

}  // namespace ovra

namespace ovra {

// ---- The customer page's actions ----

struct PosContext;

enum class CustomerPrimary { none, collect, sell };

// What the page's action bar and menu are decided from.
struct CustomerActionInputs {
    std::int64_t balanceMinor = 0;  // the credit account's balance; 0 without one
    bool hasAccount = false;
    bool blockedByHand = false;  // blocked, and not for lateness (the credit area unblocks such an account)
    bool hasPhone = false;
    bool canCollect = false;  // "pos.credit.collect"
    bool canSell = false;     // "pos.sell"
    bool canManage = false;   // "pos.customers.manage"
    bool creditEnabled = false;
    bool creditAvailable = false;
    bool online = true;
    bool fromCache = false;
    bool operator==(const CustomerActionInputs &) const = default;
};

[[nodiscard]] CustomerPrimary customerPrimary(const CustomerActionInputs &in);

enum class CustomerMenuAction { sell, edit, call, openCredit, limit, copy, block };

struct CustomerMenuEntry {
    CustomerMenuAction action;
    bool enabled = true;
    bool unblock = false;  // the block entry reads "Unblock account"
    bool operator==(const CustomerMenuEntry &) const = default;
};

// The menu in its order: only the entries shown, each with whether it can be chosen now.
[[nodiscard]] std::vector<CustomerMenuEntry> customerMenu(const CustomerActionInputs &in);

// The number dialled: only the digits and plus signs of the stored phone.
[[nodiscard]] QString dialNumber(const QString &phone);

}  // namespace ovra

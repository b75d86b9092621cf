#pragma once

// The customer form without its widgets: the draft, the pad's mode, the line under the form, and the save —
// create (then the e-mail and note in an edit of the new customer) or the changed keys of an edit — with the
// server's refusals turned into what the form shows.
//
// A create whose follow-up edit fails leaves the customer created without their e-mail and note: the form stays
// open on that customer, says what was not saved, and Save sends the missing keys again.

#include "core/models/customer.h"
#include "core/state/cells/cells.h"
#include "core/state/checkout/keyed_write.h"
#include "features/customers/customers_rules.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <variant>

namespace ovra {

class AppLocalizations;

enum class CustomerFormOutcome { created, updated, existing };

struct CustomerFormResult {
    QString customerId;
    CustomerFormOutcome outcome = CustomerFormOutcome::created;
    bool operator==(const CustomerFormResult &) const = default;
};

struct CustomerFormState {
    CustomerFormDraft draft;
    bool taxIdMode = false;  // the pad edits the tax ID (else the phone)
    bool saving = false;
    std::optional<QString> error;
    std::optional<QString> createdId;  // created, but the e-mail and note still wait to be sent
    bool unknown = false;  // the create's answer was lost: it may be recorded; name, phone and tax id are locked
    bool operator==(const CustomerFormState &) const = default;
};

// What a save came to: the form closes with the result, or asks whether to open the customer the server already
// has; none when the form stays open with its line.
using CustomerSaveOutcome = std::variant<std::monostate, CustomerFormResult, PosCustomer>;

class CustomerFormFlow final : public Notifier<CustomerFormState> {
public:
    CustomerFormFlow();
    void open(std::optional<Customer> existing, std::function<const AppLocalizations &()> texts);

    [[nodiscard]] bool editing() const { return existing_.has_value(); }
    [[nodiscard]] const std::optional<Customer> &existing() const { return existing_; }
    [[nodiscard]] const QString &newId() const { return write_.key(); }
    // A change to send: always for a new customer; for an edit, a key that differs.
    [[nodiscard]] bool dirty() const;
    // Something typed that leaving would lose: a key that differs from what the form opened with, or a create
    // whose outcome is unknown.
    [[nodiscard]] bool edited() const;

    void setName(const QString &text);
    void setEmail(const QString &text);
    void setNote(const QString &text);
    void setDigits(const QString &digits);  // of the pad's mode
    void setTaxIdMode(bool taxIdMode);

    QCoro::Task<CustomerSaveOutcome> save();

private:
    void edited_(const std::function<void(CustomerFormDraft &)> &change);
    void finish_(std::optional<QString> error);

    std::optional<Customer> existing_;
    CustomerFormDraft baseline_;  // what an edit is compared with
    // The create as a keyed write: its key is the new customer's id, one per opening (a new one only when the
    // inputs change after a refusal), so a retried create is the same customer on the server.
    KeyedWrite<PosCustomer> write_;
    std::function<const AppLocalizations &()> texts_;
};

// One form per opening, keyed by the opening's id.
extern const Family<QString, NotifierCell<CustomerFormFlow>> customerFormFlowProvider;

}  // namespace ovra

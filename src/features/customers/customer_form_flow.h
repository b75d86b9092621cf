#pragma once

// The customer form without its widgets, on the form kit (core/state/form_state.h): the saved value is what the
// form opened with (or the created customer), beside it the pad's mode and the line under the form; and the save —
// create (then the e-mail and note in an edit of the new customer) or the changed keys of an edit — with the
// server's refusals turned into what the form shows.
//
// A create whose follow-up edit fails leaves the customer created without their e-mail and note: the form stays
// open on that customer, says what was not saved, and Save sends the missing keys again.

#include "core/models/customer.h"
#include "core/state/cells/cells.h"
#include "core/state/checkout/keyed_write.h"
#include "core/state/form_state.h"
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

// What the form keeps beside its value. While the create's answer is lost (the kit's `unknown`) the customer may
// be recorded: the name, phone and tax id stay as sent; the e-mail and note, sent apart afterwards, stay free.
struct CustomerFormExtra {
    bool taxIdMode = false;  // the pad edits the tax ID (else the phone)
    std::optional<QString> error;
    std::optional<QString> createdId;  // created, but the e-mail and note still wait to be sent
    bool operator==(const CustomerFormExtra &) const = default;
};

using CustomerFormState = FormState<CustomerFormDraft, CustomerFormExtra>;

// What a save came to: the form closes with the result, or asks whether to open the customer the server already
// has; none when the form stays open with its line.
using CustomerSaveOutcome = std::variant<std::monostate, CustomerFormResult, PosCustomer>;

class CustomerFormFlow final : public FormNotifier<CustomerFormDraft, CustomerFormExtra> {
public:
    void open(std::optional<Customer> existing, std::function<const AppLocalizations &()> texts);

    [[nodiscard]] bool editing() const { return existing_.has_value(); }
    [[nodiscard]] const std::optional<Customer> &existing() const { return existing_; }
    [[nodiscard]] const QString &newId() const { return write_.key(); }
    // Something to send: always for a new customer; for an edit, a key that differs (dirty()).
    [[nodiscard]] bool canSend() const;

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
    // The create as a keyed write: its key is the new customer's id, one per opening (a new one only when the
    // inputs change after a refusal), so a retried create is the same customer on the server.
    KeyedWrite<PosCustomer> write_;
    std::function<const AppLocalizations &()> texts_;
};

// One form per opening, keyed by the opening's id.
extern const Family<QString, NotifierCell<CustomerFormFlow>> customerFormFlowProvider;

}  // namespace ovra

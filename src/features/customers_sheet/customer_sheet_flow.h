#pragma once

// What the customer sheet decides without drawing: the search as the cashier types (a 300 ms pause, at least two
// characters, and only the answer to the text still typed is shown), the two search modes, and the new-customer
// form with one id per opening, so every retry of one form is the same customer on the server.

#include "core/async/clock.h"
#include "core/models/catalog.h"
#include "core/models/requests.h"
#include "core/state/cells/cells.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ovra {

class AppLocalizations;

enum class CustomerSearchMode { name, number };

struct CustomerSearchState {
    CustomerSearchMode mode = CustomerSearchMode::name;
    QString nameText;
    QString numberText;  // digits
    std::vector<PosCustomer> results;
    bool loading = false;
    std::optional<QString> error;  // the server's refusal, in the user's language
    bool creating = false;
    bool operator==(const CustomerSearchState &) const = default;
};

class CustomerSearchFlow final : public Notifier<CustomerSearchState> {
public:
    struct Hooks {
        Clock *clock = nullptr;
        std::function<QCoro::Task<std::vector<PosCustomer>>(QString)> search{};
        std::function<const AppLocalizations &()> texts{};
    };
    static constexpr int kDebounceMs = 300;

    // Made empty by its cell; the sheet opens it with where the searches go.
    CustomerSearchFlow() = default;
    explicit CustomerSearchFlow(Hooks hooks);
    void open(Hooks hooks) { hooks_ = std::move(hooks); }

    // What is searched: the trimmed name, or the digits.
    [[nodiscard]] QString text() const;
    // Fewer than two characters: the sheet shows Final consumer and its lists.
    [[nodiscard]] bool showsDefault() const { return text().size() < 2; }
    // The name typed begins with a digit: offer to search by number.
    [[nodiscard]] bool offersNumberSearch() const;

    void setNameText(const QString &text);
    void setNumberText(const QString &digits);
    void setMode(CustomerSearchMode mode, const QString &carry = {});
    // Carries the digits of the name typed over to the number search.
    void switchToNumber();
    void setCreating(bool creating);
    // Runs the search for the text now (the pause's end).
    QCoro::Task<> search();
    // The sheet closed: the pending pause and late answers change nothing.
    void close();
    void setState(CustomerSearchState next) override;

private:
    void edited_(CustomerSearchState next);

    Hooks hooks_;
    TimerHandle timer_;
    bool closed_ = false;
};

struct NewCustomerState {
    QString name;
    QString phoneDigits;
    QString taxIdDigits;
    bool taxIdMode = false;
    bool saving = false;
    std::optional<QString> error;
    std::optional<PosCustomer> existing;  // the customer the server already has with that phone or tax id
    bool unknown = false;                 // the create's answer was lost: it may be recorded; the inputs stay as sent
    bool operator==(const NewCustomerState &) const = default;
};

class NewCustomerFlow final : public Notifier<NewCustomerState> {
public:
    struct Hooks {
        std::function<QCoro::Task<PosCustomer>(NewCustomer)> create{};
        std::function<const AppLocalizations &()> texts{};
    };
    // Made empty by its cell; the sheet opens it with the search text and where the request goes.
    NewCustomerFlow();
    NewCustomerFlow(const QString &prefill, Hooks hooks);
    // The name starts from the search text unless that begins with a digit.
    void open(const QString &prefill, Hooks hooks);

    [[nodiscard]] const QString &id() const { return id_; }
    void setName(const QString &name);
    void setDigits(const QString &digits);  // of the mode shown
    void setTaxIdMode(bool taxId);
    // The customer made (or none after a refusal, shown in the state). Failures other than the server's
    // refusals clear saving and reach the caller.
    QCoro::Task<std::optional<PosCustomer>> save();
    void close() { closed_ = true; }
    void setState(NewCustomerState next) override;

private:
    Hooks hooks_;
    QString id_;
    bool closed_ = false;
};

// The sheet's flows, one per opening of the sheet (and of its form), keyed by an id the opening makes; each lives
// while its sheet shows it.
extern const Family<QString, NotifierCell<CustomerSearchFlow>> customerSearchFlowProvider;
extern const Family<QString, NotifierCell<NewCustomerFlow>> newCustomerFlowProvider;

}  // namespace ovra

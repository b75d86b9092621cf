#pragma once

// What the customer sheet decides without drawing: the search as the cashier types (a 300 ms pause, at least two
// characters, and only the answer to the text still typed is shown), the two search modes, and the new-customer
// form with one id per opening, so every retry of one form is the same customer on the server.

#include "core/async/clock.h"
#include "core/models/catalog.h"
#include "core/models/requests.h"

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

class CustomerSearchFlow final : public std::enable_shared_from_this<CustomerSearchFlow> {
public:
    struct Hooks {
        Clock *clock = nullptr;
        std::function<QCoro::Task<std::vector<PosCustomer>>(QString)> search{};
        std::function<const AppLocalizations &()> texts{};
    };
    static constexpr int kDebounceMs = 300;

    explicit CustomerSearchFlow(Hooks hooks);

    [[nodiscard]] const CustomerSearchState &state() const { return state_; }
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

    std::function<void()> onChanged{};

private:
    void edited_();
    void set_(CustomerSearchState next);

    Hooks hooks_;
    CustomerSearchState state_;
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
    bool operator==(const NewCustomerState &) const = default;
};

class NewCustomerFlow final : public std::enable_shared_from_this<NewCustomerFlow> {
public:
    struct Hooks {
        std::function<QCoro::Task<PosCustomer>(NewCustomer)> create{};
        std::function<const AppLocalizations &()> texts{};
    };
    // The name starts from the search text unless that begins with a digit.
    NewCustomerFlow(const QString &prefill, Hooks hooks);

    [[nodiscard]] const NewCustomerState &state() const { return state_; }
    [[nodiscard]] const QString &id() const { return id_; }
    void setName(const QString &name);
    void setDigits(const QString &digits);  // of the mode shown
    void setTaxIdMode(bool taxId);
    // The customer made (or none after a refusal, shown in the state). Failures other than the server's
    // refusals clear saving and reach the caller.
    QCoro::Task<std::optional<PosCustomer>> save();
    void close() { closed_ = true; }

    std::function<void()> onChanged{};

private:
    void set_(NewCustomerState next);

    Hooks hooks_;
    NewCustomerState state_;
    QString id_;
    bool closed_ = false;
};

}  // namespace ovra

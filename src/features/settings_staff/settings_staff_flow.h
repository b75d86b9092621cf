#pragma once

// The state of the staff and money settings pages and sheets: each holds what the user has typed (a draft), whether
// it was set up from the loaded values yet, and whether a save runs; and the saves that send a draft through the
// services of the state layer.

#include "core/state/checkout/keyed_write.h"
#include "core/models/bank.h"
#include "core/models/services_catalog.h"
#include "core/models/staff.h"
#include "core/state/cells/cells.h"
#include "core/state/form_state.h"
#include "core/ticket/tips.h"
#include "features/settings_staff/staff_settings_rules.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ovra {

template <typename D>
struct DraftState {
    D draft{};
    bool started = false;  // set up from the loaded values
    bool saving = false;
    bool operator==(const DraftState &) const = default;
};

// A draft the user edits; edits are ignored while a save runs, so what is sent is what is shown.
template <typename D>
class DraftFlow final : public Notifier<DraftState<D>> {
public:
    // The first call sets the draft up; later ones keep what the user typed.
    void start(D draft) {
        if (this->state().started) return;
        this->setState({std::move(draft), true, false});
    }
    void edit(const std::function<void(D &)> &change) {
        if (this->state().saving) return;
        DraftState<D> next = this->state();
        change(next.draft);
        this->setState(std::move(next));
    }
    void setSaving(bool on) {
        DraftState<D> next = this->state();
        next.saving = on;
        this->setState(std::move(next));
    }
    [[nodiscard]] const D &draft() const { return this->state().draft; }
};

// The tips form: the two switches and the three preset fields as typed. The saved value is the register's
// settings as the session context holds them.
struct TipsForm {
    bool tipsEnabled = false;
    bool requireStaff = true;
    std::array<QString, 3> presets;
    // Offers what `other` offers, written otherwise ("10.0" for "10", an option left empty in between).
    [[nodiscard]] bool sameValue(const TipsForm &other) const;
    bool operator==(const TipsForm &) const = default;
};
[[nodiscard]] TipsForm tipsFormOf(const PosSettings &settings);

class TipsFlow final : public FormNotifier<TipsForm> {
public:
    // The scope the saves go through (the page's); the flow lives in it.
    void open(Scope &scope) { scope_ = &scope; }
    // Sends the presets (always: `presets`, the fields as they read, none when they do not) and each switch that
    // differs from the saved value; the settings as the session context then holds them become the baseline.
    QCoro::Task<> save(std::vector<std::int64_t> presets);

private:
    Scope *scope_ = nullptr;
};

// The credit form: what is typed and the values the server gave it from. A typed value that does not read is a
// change all the same (the page holds it unsaved), but never sent.
struct CreditForm {
    CreditDraft draft;
    CreditSettings baseline;
    // Both read and say what the same settings say, written otherwise ("5000.00" for "5000").
    [[nodiscard]] bool sameValue(const CreditForm &other) const;
    bool operator==(const CreditForm &) const = default;
};
[[nodiscard]] CreditForm creditFormOf(const CreditSettings &saved);

class CreditFlow final : public FormNotifier<CreditForm> {
public:
    // The scope the saves go through and the server's value (a later one does not replace what the user typed).
    void open(Scope &scope, const CreditSettings &saved);
    // Sends the changed keys; the reply becomes the baseline and the fields show it. A draft with a value that does
    // not read is refused (StateError) without sending.
    QCoro::Task<> save();

private:
    Scope *scope_ = nullptr;
};

// The transfer accounts page: only whether a row action runs.
struct BankPageDraft {
    bool operator==(const BankPageDraft &) const = default;
};

// A form of this area on the form kit (core/state/form_state.h): `start` makes the value the form opened with its
// saved value and draft, once; later calls keep what the user typed.
template <typename D>
class OpenedForm final : public FormNotifier<D> {
public:
    void start(D saved) {
        if (started_) return;
        started_ = true;
        this->load(std::move(saved));
    }
    [[nodiscard]] bool started() const { return started_; }

private:
    bool started_ = false;
};

using StaffFormFlow = OpenedForm<StaffDraft>;
using BankPageFlow = DraftFlow<BankPageDraft>;
using BankSheetFlow = OpenedForm<BankDraft>;
using ServiceFormFlow = OpenedForm<ServiceDraft>;

extern const NotifierCell<StaffFormFlow> staffFormFlowProvider;
extern const NotifierCell<BankPageFlow> bankPageFlowProvider;
// One per opening of a page or sheet.
extern const Family<int, NotifierCell<TipsFlow>> tipsFlowProvider;
extern const Family<int, NotifierCell<CreditFlow>> creditFlowProvider;
extern const Family<QString, NotifierCell<BankSheetFlow>> bankSheetFlowProvider;
extern const Family<QString, NotifierCell<ServiceFormFlow>> serviceFormFlowProvider;

// Sends the professional (POST for a new one, PATCH with `memberId`).
// A new one goes through `create`, the form's keyed write (services_state.h).
QCoro::Task<StaffMember> saveStaffForm(Scope &scope, std::shared_ptr<StaffFormFlow> flow,
                                       std::optional<QString> memberId, FormCreate<StaffMember> create = nullptr);
// A new account is created through `create`, the sheet's keyed write; an edit sends the changed keys. Gives the
// business's accounts after the change, or none when an edit changed nothing (no request is sent).
QCoro::Task<std::optional<std::vector<BankAccount>>> saveBankSheet(Scope &scope, std::shared_ptr<BankSheetFlow> flow,
                                                                   std::optional<BankAccount> existing,
                                                                   FormCreate<BankAccount> create);
QCoro::Task<PosService> saveServiceForm(Scope &scope, std::shared_ptr<ServiceFormFlow> flow,
                                        std::optional<QString> serviceId, bool shareAllowed,
                                        FormCreate<PosService> create = nullptr);

}  // namespace ovra

/*
 * Turns what the user typed into requests, and the replies back into form values. The tips and
 * credit flows hand a send function to FormNotifier::save, and the form it returns is the new
 * saved value; both need open first, since it gives them the scope to send through. The
 * professional, bank and service forms are saved by free functions that read the flow's draft and
 * do not change the flow.
 */
#include "features/settings_staff/settings_staff_flow.h"

#include "core/models/json.h"
#include "core/state/services_state.h"
#include "core/state/session_context.h"
#include "core/state/settings/business_setup.h"
#include "core/state/shift_controller.h"

namespace ovra {
using namespace Qt::StringLiterals;

const NotifierCell<StaffFormFlow> staffFormFlowProvider{u"staffFormFlowProvider"_s, Life::AutoDispose};
// The builders ignore the key: it just keeps openings apart, so two with different keys do not
// share a draft.
const Family<int, NotifierCell<TipsFlow>> tipsFlowProvider{
    u"tipsFlowProvider"_s, [](Ref &, const int &) { return std::make_shared<TipsFlow>(); }, Life::AutoDispose};
const Family<int, NotifierCell<CreditFlow>> creditFlowProvider{
    u"creditFlowProvider"_s, [](Ref &, const int &) { return std::make_shared<CreditFlow>(); }, Life::AutoDispose};
const NotifierCell<BankPageFlow> bankPageFlowProvider{u"bankPageFlowProvider"_s, Life::AutoDispose};
const Family<QString, NotifierCell<BankSheetFlow>> bankSheetFlowProvider{
    u"bankSheetFlowProvider"_s, [](Ref &, const QString &) { return std::make_shared<BankSheetFlow>(); },
    Life::AutoDispose};
const Family<QString, NotifierCell<ServiceFormFlow>> serviceFormFlowProvider{
    u"serviceFormFlowProvider"_s, [](Ref &, const QString &) { return std::make_shared<ServiceFormFlow>(); },
    Life::AutoDispose};

QCoro::Task<StaffMember> saveStaffForm(Scope &scope, std::shared_ptr<StaffFormFlow> flow,
                                       std::optional<QString> memberId, FormCreate<StaffMember> create) {
    // The form's own rules, whatever its caller: nothing is sent for a draft the form would not save.
    if (!staffDraftValid(flow->draft())) throw StateError("The professional form cannot be saved as it stands");
    const StaffMemberRequest body = staffRequestOf(flow->draft(), memberId.has_value());
    QCoro::Task<StaffMember> saving = saveStaffMember(scope, body, std::move(memberId), std::move(create));
    co_return co_await std::move(saving);
}

TipsForm tipsFormOf(const PosSettings &settings) {
    TipsForm form{.tipsEnabled = settings.tipsEnabled, .requireStaff = settings.requireStaffOnServices};
    // Both sizes bound the copy. Two saved presets leave the third field empty, and a fourth saved
    // one has no field to go to.
    for (std::size_t i = 0; i < form.presets.size() && i < settings.tipPresetsBp.size(); ++i)
        form.presets[i] = formatBp(settings.tipPresetsBp[i]);
    return form;
}

QCoro::Task<> TipsFlow::save(std::vector<std::int64_t> presets) {
    if (presets.empty() || !scope_) co_return;
    Scope *scope = scope_;
    const TipsForm saved = this->saved();
    // The lambda keeps its own copies of the saved form and the presets, so its body does not read
    // the flow after a wait.
    Send send = [scope, saved, presets](TipsForm draft) -> QCoro::Task<TipsForm> {
        // An unset optional leaves the switch out of the change. If just tips went from on to off,
        // tipsEnabled is false and requireStaff is unset.
        const std::optional<bool> tipsEnabled =
            draft.tipsEnabled != saved.tipsEnabled ? std::optional<bool>(draft.tipsEnabled) : std::nullopt;
        const std::optional<bool> requireStaff =
            draft.requireStaff != saved.requireStaff ? std::optional<bool>(draft.requireStaff) : std::nullopt;
        QCoro::Task<> saving = saveStaffSettings(*scope, requireStaff, presets, tipsEnabled);
        co_await std::move(saving);
        // Read after the save, so the form takes the settings the session holds by then; with no
        // session, the draft that was sent is used.
        const std::optional<PosContext> session = scope->read(posContextProvider.notifier())->current();
        co_return session ? tipsFormOf(session->bootstrap.settings) : draft;
    };
    // The qualified name is needed because TipsFlow::save hides the base class's save.
    QCoro::Task<> saving = FormNotifier::save(std::move(send));
    co_await std::move(saving);
}

namespace {

// The percentages the fields offer, in order; none when one of them does not read.
std::optional<std::vector<std::int64_t>> offeredPresets(const std::array<QString, 3> &presets) {
    std::vector<std::int64_t> out;
    for (const QString &text : presets) {
        const PercentReading reading = readPercent(text);
        if (reading.problem != PercentProblem::none) return std::nullopt;
        // An empty field and a 0 are passed over, while one unreadable field voids the whole list:
        // "10", "", "15" gives two values, but "10", "x", "15" gives none.
        if (reading.bp && *reading.bp > 0) out.push_back(*reading.bp);
    }
    return out;
}

}  // namespace

bool TipsForm::sameValue(const TipsForm &other) const {
    if (tipsEnabled != other.tipsEnabled || requireStaff != other.requireStaff) return false;
    const std::optional<std::vector<std::int64_t>> offered = offeredPresets(presets);
    // Two unreadable forms would both give no list and compare equal, so the first test rules that
    // out. "10.0", "", "15" equals "10", "15", "", but order counts: 15 then 10 is a different
    // offer.
    return offered && offered == offeredPresets(other.presets);
}

CreditForm creditFormOf(const CreditSettings &saved) {
    return CreditForm{.draft = creditDraftOf(saved), .baseline = saved};
}

void CreditFlow::open(Scope &scope, const CreditSettings &saved) {
    scope_ = &scope;
    load(creditFormOf(saved));
}

// Sameness is judged through the baseline: both drafts have to come to no change against it. With
// a saved limit of 5000, "5000.00" and "5000" match, while "6000.00" and "6000" do not.
bool CreditForm::sameValue(const CreditForm &other) const {
    return baseline == other.baseline && creditDraftReads(draft) && creditDraftReads(other.draft) &&
           creditChanges(draft, baseline).empty() && creditChanges(other.draft, baseline).empty();
}

QCoro::Task<> CreditFlow::save() {
    if (!scope_) co_return;
    // The form's own rules, whatever its caller: nothing is sent for a value that does not read.
    if (!creditDraftReads(draft().draft)) throw StateError("The credit settings cannot be saved as they stand");
    Scope *scope = scope_;
    Send send = [scope](CreditForm form) -> QCoro::Task<CreditForm> {
        const CreditSettingsChanges changes = creditChanges(form.draft, form.baseline);
        if (changes.empty()) co_return creditFormOf(form.baseline);  // nothing to send
        QCoro::Task<CreditSettings> saving = saveCreditSettings(*scope, changes);
        co_return creditFormOf(co_await std::move(saving));
    };
    QCoro::Task<> saving = FormNotifier::save(std::move(send));
    co_await std::move(saving);
}

QCoro::Task<std::optional<std::vector<BankAccount>>> saveBankSheet(Scope &scope, std::shared_ptr<BankSheetFlow> flow,
                                                                   std::optional<BankAccount> existing,
                                                                   FormCreate<BankAccount> create) {
    const BankDraft draft = flow->draft();
    if (!bankDraftValid(draft)) throw StateError("The transfer account cannot be saved as it stands");
    if (!existing) {
        QCoro::Task<std::vector<BankAccount>> creating =
            createBankAccount(scope, bankCreateBody(draft), std::move(create));
        co_return co_await std::move(creating);
    }
    Json changes = bankChanges(draft, *existing);
    // No value here means nothing changed, which is not the same as a list that came back empty.
    if (changes.empty()) co_return std::nullopt;
    QCoro::Task<std::vector<BankAccount>> saving = saveBankAccount(scope, existing->id, std::move(changes));
    co_return co_await std::move(saving);
}

QCoro::Task<PosService> saveServiceForm(Scope &scope, std::shared_ptr<ServiceFormFlow> flow,
                                        std::optional<QString> serviceId, bool shareAllowed,
                                        FormCreate<PosService> create) {
    // The presence of serviceId tells an edit from a new service, and shareAllowed is applied
    // here, before anything is sent.
    Json body = buildServiceBody(flow->draft(), serviceId.has_value(), shareAllowed);
    QCoro::Task<PosService> saving = saveService(scope, std::move(body), std::move(serviceId), std::move(create));
    co_return co_await std::move(saving);
}

}  // namespace ovra

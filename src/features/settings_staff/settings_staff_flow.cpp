#include "features/settings_staff/settings_staff_flow.h"

#include "core/models/json.h"
#include "core/state/services_state.h"
#include "core/state/settings/business_setup.h"
#include "core/state/shift_controller.h"

#include <QUuid>

namespace ovra {
using namespace Qt::StringLiterals;

const NotifierCell<StaffFormFlow> staffFormFlowProvider{u"staffFormFlowProvider"_s, Life::AutoDispose};
const NotifierCell<TipsFlow> tipsFlowProvider{u"tipsFlowProvider"_s, Life::AutoDispose};
const NotifierCell<CreditFlow> creditFlowProvider{u"creditFlowProvider"_s, Life::AutoDispose};
const NotifierCell<BankPageFlow> bankPageFlowProvider{u"bankPageFlowProvider"_s, Life::AutoDispose};
const Family<QString, NotifierCell<BankSheetFlow>> bankSheetFlowProvider{
    u"bankSheetFlowProvider"_s, [](Ref &, const QString &) { return std::make_shared<BankSheetFlow>(); },
    Life::AutoDispose};
const Family<QString, NotifierCell<ServiceFormFlow>> serviceFormFlowProvider{
    u"serviceFormFlowProvider"_s, [](Ref &, const QString &) { return std::make_shared<ServiceFormFlow>(); },
    Life::AutoDispose};

QString nextSettingsStaffOpening(const QString &kind) {
    return kind + u"-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QCoro::Task<StaffMember> saveStaffForm(Scope &scope, std::shared_ptr<StaffFormFlow> flow,
                                       std::optional<QString> memberId, FormCreate<StaffMember> create) {
    // The form's own rules, whatever its caller: nothing is sent for a draft the form would not save.
    if (!staffDraftValid(flow->draft())) throw StateError("The professional form cannot be saved as it stands");
    const StaffMemberRequest body = staffRequestOf(flow->draft(), memberId.has_value());
    QCoro::Task<StaffMember> saving = saveStaffMember(scope, body, std::move(memberId), std::move(create));
    co_return co_await std::move(saving);
}

QCoro::Task<> saveTipsForm(Scope &scope, std::shared_ptr<TipsFlow> flow, std::vector<std::int64_t> presets) {
    if (presets.empty()) co_return;
    const TipsDraft draft = flow->draft();
    QCoro::Task<> saving = saveStaffSettings(scope, draft.requireStaff, std::move(presets), draft.tipsEnabled);
    co_await std::move(saving);
}

QCoro::Task<> saveCreditForm(Scope &scope, std::shared_ptr<CreditFlow> flow) {
    const CreditForm form = flow->draft();
    const CreditSettingsChanges changes = creditChanges(form.draft, form.baseline);
    if (changes.empty()) co_return;
    QCoro::Task<CreditSettings> saving = saveCreditSettings(scope, changes);
    const CreditSettings reply = co_await std::move(saving);
    if (!flow->mounted()) co_return;
    DraftState<CreditForm> next = flow->state();
    next.draft.baseline = reply;
    flow->setState(std::move(next));
}

QCoro::Task<std::optional<std::vector<BankAccount>>> saveBankSheet(Scope &scope, std::shared_ptr<BankSheetFlow> flow,
                                                                   std::optional<BankAccount> existing,
                                                                   QString opening) {
    const BankDraft draft = flow->draft();
    if (!bankDraftValid(draft)) throw StateError("The transfer account cannot be saved as it stands");
    if (!existing) {
        QCoro::Task<std::vector<BankAccount>> creating = createBankAccount(scope, bankCreateBody(draft), opening);
        co_return co_await std::move(creating);
    }
    Json changes = bankChanges(draft, *existing);
    if (changes.empty()) co_return std::nullopt;
    QCoro::Task<std::vector<BankAccount>> saving = saveBankAccount(scope, existing->id, std::move(changes));
    co_return co_await std::move(saving);
}

QCoro::Task<PosService> saveServiceForm(Scope &scope, std::shared_ptr<ServiceFormFlow> flow,
                                        std::optional<QString> serviceId, bool shareAllowed,
                                        FormCreate<PosService> create) {
    Json body = buildServiceBody(flow->draft(), serviceId.has_value(), shareAllowed);
    QCoro::Task<PosService> saving = saveService(scope, std::move(body), std::move(serviceId), std::move(create));
    co_return co_await std::move(saving);
}

}  // namespace ovra

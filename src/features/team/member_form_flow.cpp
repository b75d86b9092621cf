#include "features/team/member_form_flow.h"

#include "core/auth/auth_controller.h"
#include "core/state/admin/admin_cells.h"
#include "core/state/providers.h"
#include "features/team/pin_setup_flow.h"
#include "core/state/auth_cells.h"
#include "features/team/team_texts.h"
#include "l10n/app_localizations.h"

#include <algorithm>

namespace ovra {
using namespace Qt::StringLiterals;

namespace {

std::vector<QString> sortedKeys(const std::set<QString> &keys) {
    return {keys.begin(), keys.end()};  // a std::set is already in ascending order
}

bool sameKeySet(const std::set<QString> &chosen, const std::vector<QString> &stored) {
    const std::set<QString> storedSet(stored.begin(), stored.end());
    return chosen == storedSet && chosen.size() == stored.size();
}

}  // namespace

std::vector<RoleOption> roleOptions(const AppLocalizations &l10n) {
    namespace t = team_texts;
    return {{kRoleCashier, l10n.tr(t::roleCashier), l10n.tr(t::roleCashierBody)},
            {kRoleSupervisor, l10n.tr(t::roleSupervisor), l10n.tr(t::roleSupervisorBody)},
            {kRoleCustom, l10n.tr(t::roleCustom), l10n.tr(t::roleCustomBody)}};
}

QString roleTitle(const AppLocalizations &l10n, const QString &key) {
    for (const auto &option : roleOptions(l10n))
        if (option.key == key) return option.title;
    return {};
}

MemberDraft initialMemberDraft(const MemberFormInputs &inputs) {
    MemberDraft draft;
    const auto cashier = inputs.team.templateFor(kRoleCashier);
    const std::vector<QString> cashierKeys = cashier ? cashier->permissions : std::vector<QString>{};
    if (inputs.member) {
        const TeamMember &m = *inputs.member;
        draft.name = m.name;
        draft.roleKey = m.role.key;
        draft.active = m.active;
        const auto &from = m.role.key == kRoleCustom ? m.role.permissions : cashierKeys;
        draft.custom = std::set<QString>(from.begin(), from.end());
    } else {
        draft.roleKey = kRoleCashier;
        draft.custom = std::set<QString>(cashierKeys.begin(), cashierKeys.end());
    }
    return draft;
}

bool memberNameValid(const MemberDraft &draft) {
    return draft.name.trimmed().size() >= 2;
}

bool memberCustomInvalid(const MemberDraft &draft) {
    return draft.roleKey == kRoleCustom && draft.custom.empty();
}

TeamMemberChanges memberChanges(const MemberFormInputs &inputs, const MemberDraft &draft) {
    TeamMemberChanges changes;
    if (!inputs.member) return changes;
    const TeamMember &m = *inputs.member;
    const QString name = draft.name.trimmed();
    if (memberNameValid(draft) && name != m.name) changes.name = name;
    if (!m.isOwner) {
        // Editing yourself, "Manage the team" always goes with a custom role: the switch shows it on and locked,
        // and sending the set without it would lock the sender out of this very page.
        std::set<QString> custom = draft.custom;
        if (m.isYou) custom.insert(kTeamPermission);
        const bool roleChanged =
            draft.roleKey != m.role.key || (draft.roleKey == kRoleCustom && !sameKeySet(custom, m.role.permissions));
        if (roleChanged) {
            changes.roleKey = draft.roleKey;
            if (draft.roleKey == kRoleCustom) changes.permissions = sortedKeys(custom);
        }
    }
    if (!m.isYou && !m.isOwner && draft.active != m.active) changes.active = draft.active;
    return changes;
}

bool memberDirty(const MemberFormInputs &inputs, const MemberDraft &draft) {
    if (!inputs.member) return !draft.name.trimmed().isEmpty() || draft.pin.has_value();
    return !memberChanges(inputs, draft).empty() || draft.pin.has_value();
}

bool memberCanSave(const MemberFormInputs &inputs, const MemberDraft &draft) {
    if (draft.saving || !memberNameValid(draft) || memberCustomInvalid(draft)) return false;
    if (draft.pin && !memberPinShaped(*draft.pin)) return false;
    return (inputs.member && !memberChanges(inputs, draft).empty()) || draft.pin.has_value();
}

// ---- The flow ----

void MemberFormFlow::open(MemberFormInputs inputs) {
    inputs_ = std::move(inputs);
    setState(initialMemberDraft(inputs_));
}

void MemberFormFlow::setName(const QString &name) {
    if (state().unknown) return;  // what was sent goes again as it was
    MemberDraft next = state();
    next.name = name.left(kMemberNameMax);
    setState(std::move(next));
}

void MemberFormFlow::setRole(const QString &key) {
    if (state().unknown) return;  // what was sent goes again as it was
    if (isOwner() || (isYou() && key == kRoleCashier)) return;
    MemberDraft next = state();
    next.roleKey = key;
    setState(std::move(next));
}

void MemberFormFlow::setPermission(const QString &key, bool on) {
    if (state().unknown) return;                    // what was sent goes again as it was
    if (isYou() && key == kTeamPermission) return;  // held whatever the switch says: no one locks themself out
    MemberDraft next = state();
    next.custom.erase(key);
    if (on) next.custom.insert(key);
    setState(std::move(next));
}

void MemberFormFlow::setActive(bool active) {
    if (state().unknown) return;  // what was sent goes again as it was
    if (isYou() || isOwner()) return;
    MemberDraft next = state();
    next.active = active;
    setState(std::move(next));
}

bool memberPinShaped(const QString &pin) {
    if (pin.size() < kPinMin || pin.size() > kPinMax) return false;
    return std::all_of(pin.begin(), pin.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

void MemberFormFlow::setPin(const QString &pin) {
    if (state().unknown) return;  // what was sent goes again as it was
    // Only a PIN of 4 to 6 digits is taken, whatever the caller hands over.
    if (!memberPinShaped(pin)) return;
    MemberDraft next = state();
    next.pin = pin;
    setState(std::move(next));
}

void MemberFormFlow::setSaving(bool saving) {
    MemberDraft next = state();
    next.saving = saving;
    setState(std::move(next));
}

QCoro::Task<std::optional<MemberSaved>> MemberFormFlow::save(std::function<void()> beforeSignOut) {
    if (!memberCanSave(inputs_, state())) co_return std::nullopt;
    auto self = shared_from_this();
    const MemberDraft draft = state();
    const MemberFormInputs inputs = inputs_;
    const auto api = ref().read(teamApiProvider);
    auto auth = ref().read(authProvider.notifier());
    setSaving(true);
    try {
        if (!inputs.member) {
            NewTeamMember body{.name = draft.name.trimmed(), .roleKey = draft.roleKey, .pin = *draft.pin};
            if (draft.roleKey == kRoleCustom) body.permissions = sortedKeys(draft.custom);
            Json inputs = body.toJson();
            KeyedWrite<TeamMember>::Write creating = [api, body](QString key) {
                return api->createMember(body, std::move(key));
            };
            QCoro::Task<WriteOutcome<TeamMember>> sending = create_.send(std::move(inputs), std::move(creating));
            const WriteOutcome<TeamMember> outcome = co_await std::move(sending);
            if (mounted()) {
                MemberDraft next = state();
                next.saving = false;
                next.unknown = std::holds_alternative<WriteUnknown>(outcome);
                setState(std::move(next));
                // Perhaps made, or made earlier without a record to show: the team as the server has it.
                const auto *done = std::get_if<WriteDone<TeamMember>>(&outcome);
                if (std::holds_alternative<WriteUnknown>(outcome) || (done && !done->record))
                    ref().invalidate(teamProvider);
            }
            (void)recordOrThrow(outcome);
            co_return MemberSaved::added;
        }
        const QString id = inputs.member->id;
        const TeamMemberChanges changes = memberChanges(inputs, draft);
        if (!changes.empty()) {
            QCoro::Task<TeamMember> updating = api->updateMember(id, changes);
            co_await std::move(updating);
        }
        std::optional<MemberSaved> outcome;
        if (draft.pin) {
            QCoro::Task<PinSet> setting = api->setPin(id, *draft.pin);
            const PinSet set = co_await std::move(setting);
            if (set.signedOut) {
                // The person changed their own PIN: their session is over, so the register returns to the roster.
                if (beforeSignOut) beforeSignOut();
                QCoro::Task<> ending = auth->controller().endShift();
                co_await std::move(ending);
                outcome = MemberSaved::ownPinChanged;
            } else {
                outcome = MemberSaved::pinChanged;
            }
        } else if (changes.active) {
            outcome = *changes.active ? MemberSaved::accessOn : MemberSaved::accessOff;
        } else {
            outcome = MemberSaved::changes;
        }
        if (mounted()) setSaving(false);
        co_return outcome;
    } catch (...) {
        if (mounted()) setSaving(false);
        throw;
    }
}

QCoro::Task<> MemberFormFlow::upgradeRole(QString roleId) {
    auto self = shared_from_this();
    const auto api = ref().read(teamApiProvider);
    QCoro::Task<RoleUpgrade> upgrading = api->upgradeRole(std::move(roleId));
    co_await std::move(upgrading);
    if (!mounted()) co_return;
    MemberDraft next = state();
    next.upgraded = true;
    setState(std::move(next));
}

QCoro::Task<> upgradeTeamRole(Scope &scope, QString roleId) {
    const auto api = scope.read(teamApiProvider);
    QCoro::Task<RoleUpgrade> upgrading = api->upgradeRole(std::move(roleId));
    co_await std::move(upgrading);
    scope.invalidate(teamProvider);
}

const Family<QString, NotifierCell<MemberFormFlow>> memberFormFlowProvider{
    u"memberFormFlowProvider"_s, [](Ref &, const QString &) { return std::make_shared<MemberFormFlow>(); },
    Life::AutoDispose};

}  // namespace ovra

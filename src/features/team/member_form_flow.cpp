/*
 * Runs the form that adds or edits a team member, from the opened values to the server calls.
 * open() stores the inputs and makes the first draft, the setters change that draft through
 * edited_, and save() sends it. The free functions hold the rules: what is valid, what differs
 * from the stored member and whether there is anything to send. Rules on your own and the owner's
 * record are applied both in the setters and when changes are worked out, so keep the two in step.
 */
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

// The size check catches duplicates in the stored list. Stored {a, a} against chosen {a} gives
// equal sets but sizes 2 and 1, so it counts as different.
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
    // An unknown key gives an empty title.
    return {};
}

MemberDraft initialMemberDraft(const MemberFormInputs &inputs) {
    MemberDraft draft;
    draft.editing = inputs.member.has_value();
    draft.you = inputs.member && inputs.member->isYou;
    draft.owner = inputs.member && inputs.member->isOwner;
    const auto cashier = inputs.team.templateFor(kRoleCashier);
    const std::vector<QString> cashierKeys = cashier ? cashier->permissions : std::vector<QString>{};
    if (inputs.member) {
        const TeamMember &m = *inputs.member;
        draft.name = m.name;
        draft.roleKey = m.role.key;
        draft.active = m.active;
        // The custom set starts from the member's own permissions only if the role is already
        // custom. For any other role, supervisor included, it starts from the cashier template, or
        // empty when there is no such template.
        const auto &from = m.role.key == kRoleCustom ? m.role.permissions : cashierKeys;
        draft.custom = std::set<QString>(from.begin(), from.end());
    } else {
        draft.roleKey = kRoleCashier;
        draft.custom = std::set<QString>(cashierKeys.begin(), cashierKeys.end());
    }
    return draft;
}

bool memberNameValid(const MemberDraft &draft) {
    // Counted after trimming, so " A " has length 1 and is refused.
    return draft.name.trimmed().size() >= 2;
}

bool memberCustomInvalid(const MemberDraft &draft) {
    return draft.roleKey == kRoleCustom && draft.custom.empty();
}

TeamMemberChanges memberChanges(const MemberFormInputs &inputs, const MemberDraft &draft) {
    TeamMemberChanges changes;
    // A new member has nothing to compare with, so the result is empty and save() takes the create
    // path.
    if (!inputs.member) return changes;
    const TeamMember &m = *inputs.member;
    const QString name = draft.name.trimmed();
    if (memberNameValid(draft) && name != m.name) changes.name = name;
    if (!m.isOwner) {
        // Editing yourself, "Manage the team" always goes with a custom role: the switch shows it on and locked,
        // and sending the set without it would lock the sender out of this very page.
        std::set<QString> custom = draft.custom;
        if (m.isYou) custom.insert(kTeamPermission);
        // Permissions matter only while the draft's role is custom. Going from custom to cashier
        // is a change by the key alone, and no permission list goes with it.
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

bool MemberDraft::sameValue(const MemberDraft &other) const {
    if (pin != other.pin) return false;
    // For a new member only the PIN, compared above, and the trimmed name count as a difference.
    if (!editing) return name.trimmed() == other.name.trimmed();
    // A name too short to be sent does not count as a change, in line with memberChanges: "A"
    // against "Ana" is no difference here.
    if (memberNameValid(*this) && memberNameValid(other) && name.trimmed() != other.name.trimmed()) return false;
    if (!owner) {
        if (roleKey != other.roleKey) return false;
        if (roleKey == kRoleCustom) {
            std::set<QString> mine = custom;
            std::set<QString> theirs = other.custom;
            // Added to both sides, because memberChanges adds it to your own custom role anyway. A
            // draft that merely lacks the key is then no different.
            if (you) {
                mine.insert(kTeamPermission);
                theirs.insert(kTeamPermission);
            }
            if (mine != theirs) return false;
        }
    }
    return you || owner || active == other.active;
}

bool memberCanSave(const MemberFormInputs &inputs, const MemberDraft &draft) {
    if (!memberNameValid(draft) || memberCustomInvalid(draft)) return false;
    if (draft.pin && !memberPinShaped(*draft.pin)) return false;
    // An existing member needs a real change or a new PIN. A new member always needs a PIN, which
    // is what lets save() dereference draft.pin when creating.
    return (inputs.member && !memberChanges(inputs, draft).empty()) || draft.pin.has_value();
}

// ---- The flow ----

void MemberFormFlow::open(MemberFormInputs inputs) {
    inputs_ = std::move(inputs);
    const MemberDraft opened = initialMemberDraft(inputs_);
    // Saved and draft start out equal, so a freshly opened form has no changes.
    setState(Form{.saved = opened, .draft = opened});
}

bool MemberFormFlow::canSend() const {
    return !busy() && memberCanSave(inputs_, draft());
}

// The kit's edit refuses every change while a save runs; this form keeps what is touched meanwhile (a refused save
// leaves it to send), so it writes the draft itself. While the create's outcome is unknown, what was sent goes
// again as it was.
void MemberFormFlow::edited_(const std::function<void(MemberDraft &)> &change) {
    if (unknown()) return;
    Form next = state();
    change(next.draft);
    setState(std::move(next));
}

void MemberFormFlow::setName(const QString &name) {
    // Cut to the maximum length but not trimmed, so that a space can be typed between two names.
    // Trimming happens on comparing and sending.
    edited_([&name](MemberDraft &d) { d.name = name.left(kMemberNameMax); });
}

void MemberFormFlow::setRole(const QString &key) {
    if (isOwner() || (isYou() && key == kRoleCashier)) return;
    edited_([&key](MemberDraft &d) { d.roleKey = key; });
}

void MemberFormFlow::setPermission(const QString &key, bool on) {
    if (isYou() && key == kTeamPermission) return;  // held whatever the switch says: no one locks themself out
    // The role is not checked, so the switches chosen stay in the draft while another role is
    // selected and are there again on return to custom.
    edited_([&key, on](MemberDraft &d) {
        d.custom.erase(key);
        if (on) d.custom.insert(key);
    });
}

void MemberFormFlow::setActive(bool active) {
    if (isYou() || isOwner()) return;
    edited_([active](MemberDraft &d) { d.active = active; });
}

bool memberPinShaped(const QString &pin) {
    if (pin.size() < kPinMin || pin.size() > kPinMax) return false;
    // Compares with '0' to '9' instead of using QChar::isDigit, which also accepts the digits of
    // other scripts.
    return std::all_of(pin.begin(), pin.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

void MemberFormFlow::setPin(const QString &pin) {
    // Only a PIN of 4 to 6 digits is taken, whatever the caller hands over.
    if (!memberPinShaped(pin)) return;
    edited_([&pin](MemberDraft &d) { d.pin = pin; });
}

QCoro::Task<std::optional<MemberSaved>> MemberFormFlow::save(std::function<void()> beforeSignOut) {
    if (!canSend()) co_return std::nullopt;
    // Keeps the flow alive across the waits below, even if its provider lets go of it meanwhile.
    auto self = shared_from_this();
    // Copies, because the form still takes edits while the save runs and what is sent must not
    // shift between the calls.
    const MemberDraft draft = this->draft();
    const MemberFormInputs inputs = inputs_;
    // Both are read before the first wait, so the later steps of an edit do not need ref() once
    // the form may be gone.
    const auto api = ref().read(teamApiProvider);
    auto auth = ref().read(authProvider.notifier());
    // Set before the first wait, so that a second save() stops at canSend().
    setBusy(true);
    try {
        if (!inputs.member) {
            NewTeamMember body{.name = draft.name.trimmed(), .roleKey = draft.roleKey, .pin = *draft.pin};
            if (draft.roleKey == kRoleCustom) body.permissions = sortedKeys(draft.custom);
            // Within this block the name means the request body as JSON and hides the form's
            // inputs.
            Json inputs = body.toJson();
            KeyedWrite<TeamMember>::Write creating = [api, body](QString key) {
                return api->createMember(body, std::move(key));
            };
            QCoro::Task<WriteOutcome<TeamMember>> sending = create_.send(std::move(inputs), std::move(creating));
            const WriteOutcome<TeamMember> outcome = co_await std::move(sending);
            if (mounted()) {
                // Starts from the current state, not from the copy made before sending, so edits
                // typed during the wait are kept.
                Form next = state();
                next.busy = false;
                next.unknown = std::holds_alternative<WriteUnknown>(outcome);
                setState(std::move(next));
                // Perhaps made, or made earlier without a record to show: the team as the server has it.
                const auto *done = std::get_if<WriteDone<TeamMember>>(&outcome);
                if (std::holds_alternative<WriteUnknown>(outcome) || (done && !done->record))
                    ref().invalidate(teamProvider);
            }
            (void)recordOrThrow(outcome);
            // Reached only if recordOrThrow returned. If it throws, the catch below clears busy
            // and passes the error on. The PIN went out with the body, so no setPin follows.
            co_return MemberSaved::added;
        }
        const QString id = inputs.member->id;
        const TeamMemberChanges changes = memberChanges(inputs, draft);
        // Skipped when only the PIN changed. The update goes before the PIN because setting your
        // own PIN can end the session. The two calls are separate: if setPin throws, the update
        // has already been made.
        if (!changes.empty()) {
            QCoro::Task<TeamMember> updating = api->updateMember(id, changes);
            co_await std::move(updating);
        }
        // One result is reported even when several things changed: the PIN comes first, then
        // access, then the rest. Renaming a member and switching access off gives accessOff.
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
        if (mounted()) setBusy(false);
        co_return outcome;
    } catch (...) {
        if (mounted()) setBusy(false);
        throw;
    }
}

QCoro::Task<> MemberFormFlow::upgradeRole(QString roleId) {
    auto self = shared_from_this();
    const auto api = ref().read(teamApiProvider);
    QCoro::Task<RoleUpgrade> upgrading = api->upgradeRole(std::move(roleId));
    co_await std::move(upgrading);
    // The upgrade is done on the server either way; only the mark in the form is skipped when the
    // form has closed.
    if (!mounted()) co_return;
    editExtra([](MemberFormExtra &x) { x.upgraded = true; });
}

QCoro::Task<> upgradeTeamRole(Scope &scope, QString roleId) {
    const auto api = scope.read(teamApiProvider);
    QCoro::Task<RoleUpgrade> upgrading = api->upgradeRole(std::move(roleId));
    co_await std::move(upgrading);
    // The scope is held by reference across the wait, so the caller must keep it alive until the
    // task completes.
    scope.invalidate(teamProvider);
}

// The factory ignores the key, which only tells one form from another. A new flow has no member
// loaded until open() is called.
const Family<QString, NotifierCell<MemberFormFlow>> memberFormFlowProvider{
    u"memberFormFlowProvider"_s, [](Ref &, const QString &) { return std::make_shared<MemberFormFlow>(); },
    Life::AutoDispose};

}  // namespace ovra

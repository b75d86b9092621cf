#pragma once

// The member form without its widgets, on the form kit (core/state/form_state.h): the saved value is what the form
// opened on, the draft the name, role, custom permissions, access and a new PIN; beside them whether the outdated
// role was brought up to its template. Here too: what an edit would send, whether the form can save, and the save
// itself (create, or edit then PIN) with the toast it ends on.
// The PIN lives only here, in memory, until it is sent; it is never shown, logged or stored.

#include "core/data/team_repository.h"
#include "core/models/requests.h"
#include "core/models/team.h"
#include "core/state/cells/cells.h"
#include "core/state/checkout/keyed_write.h"
#include "core/state/form_state.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace ovra {

class AppLocalizations;

inline const QString kRoleCashier = QStringLiteral("pos_cashier");
inline const QString kRoleSupervisor = QStringLiteral("pos_supervisor");
inline const QString kRoleCustom = QStringLiteral("custom");
inline const QString kTeamPermission = QStringLiteral("pos.team");
inline constexpr int kMemberNameMax = 80;

// The three roles a person can be given, in the order the screens show them.
struct RoleOption {
    QString key;
    QString title;
    QString body;
};
[[nodiscard]] std::vector<RoleOption> roleOptions(const AppLocalizations &l10n);
// The title of the option with this key; empty for a key that is none of the three.
[[nodiscard]] QString roleTitle(const AppLocalizations &l10n, const QString &key);

// The form's value. `editing`, `you` and `owner` say what the form was opened on (the same in the saved value and
// the draft); they decide which differences are a change (sameValue).
struct MemberDraft {
    QString name;
    QString roleKey;
    std::set<QString> custom;
    bool active = true;
    std::optional<QString> pin;  // chosen on the PIN screen, not yet sent
    bool editing = false;        // an existing member (else a new person)
    bool you = false;            // the signed-in person
    bool owner = false;          // the business's owner
    bool operator==(const MemberDraft &) const = default;
    // No change: the same PIN, and for a new person the same name (the role is chosen, not typed); for a member the
    // same name (a name too short to be valid is no change), the same role and custom set (not for the owner; for
    // yourself "Manage the team" is held whatever the set says) and the same access (not for yourself nor the
    // owner).
    [[nodiscard]] bool sameValue(const MemberDraft &other) const;
};

// What the member form keeps beside its value.
struct MemberFormExtra {
    bool upgraded = false;  // the outdated role was brought up to its template
    bool operator==(const MemberFormExtra &) const = default;
};

// What the form was opened on: the team on screen and the member (none for a new person).
struct MemberFormInputs {
    TeamData team;
    std::optional<TeamMember> member;
};

// The draft a form starts from.
[[nodiscard]] MemberDraft initialMemberDraft(const MemberFormInputs &inputs);

// The body of the edit request: only what differs from the member as received; always empty for a new person.
[[nodiscard]] TeamMemberChanges memberChanges(const MemberFormInputs &inputs, const MemberDraft &draft);

[[nodiscard]] bool memberNameValid(const MemberDraft &draft);
[[nodiscard]] bool memberCustomInvalid(const MemberDraft &draft);
[[nodiscard]] bool memberCanSave(const MemberFormInputs &inputs, const MemberDraft &draft);
// 4 to 6 ASCII digits: the only PIN the form takes and sends.
[[nodiscard]] bool memberPinShaped(const QString &pin);

// How a save ended, for the toast the page shows.
enum class MemberSaved { added, ownPinChanged, pinChanged, accessOff, accessOn, changes };

// The kit's `busy` while a save runs, `unknown` while the create's answer is lost (the person may be added; the form
// stays as it was sent).
class MemberFormFlow final : public FormNotifier<MemberDraft, MemberFormExtra> {
public:
    void open(MemberFormInputs inputs);
    [[nodiscard]] const MemberFormInputs &inputs() const { return inputs_; }
    [[nodiscard]] bool editing() const { return inputs_.member.has_value(); }
    [[nodiscard]] bool isYou() const { return inputs_.member && inputs_.member->isYou; }
    [[nodiscard]] bool isOwner() const { return inputs_.member && inputs_.member->isOwner; }

    void setName(const QString &name);
    void setRole(const QString &key);
    void setPermission(const QString &key, bool on);
    void setActive(bool active);
    void setPin(const QString &pin);
    // A save would send something: none running and memberCanSave.
    [[nodiscard]] bool canSend() const;

    // Sends the form (nothing when it cannot save). A PIN change that ended the signed-in person's own session
    // also ends the shift here, so the register goes back to the roster. Failures reach the caller with every
    // value kept; requests already answered stay done.
    // `beforeSignOut` runs just before the shift ends (the page says why the register goes back to the roster).
    QCoro::Task<std::optional<MemberSaved>> save(std::function<void()> beforeSignOut = {});
    // The member's outdated role brought up to its template.
    QCoro::Task<> upgradeRole(QString roleId);

private:
    void edited_(const std::function<void(MemberDraft &)> &change);

    MemberFormInputs inputs_;
    // The create of this opening: one key for every save, so a retried create is one member on the server.
    KeyedWrite<TeamMember> create_;
};

// POST "/pos/team/roles/{id}/upgrade": a saved role gets the permissions added to its template since; the team is
// loaded again.
QCoro::Task<> upgradeTeamRole(Scope &scope, QString roleId);

// One form per opening, keyed by an id the opening makes.
extern const Family<QString, NotifierCell<MemberFormFlow>> memberFormFlowProvider;

}  // namespace ovra

// The team rules (permission groups and labels, the trivial-PIN rule), the two PIN steps and the member form's
// decisions, without widgets.

#include "features/team/member_form_flow.h"
#include "features/team/pin_setup_flow.h"
#include "features/team/team_logic.h"

#include "support/languages.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace ovra::test {
namespace {

// ---- Permission groups ----

struct GroupCase {
    // Used as the end of the test's name by the generator below, so two rows of this suite can't
    // share one.
    const char *name;
    // The keys in the order they are handed over, which may be unsorted and may repeat; the
    // expected groups show what order they must come out in.
    std::vector<QString> available;
    std::vector<PermissionGroup> expected;  // English titles
};

class PermissionGroups : public ::testing::TestWithParam<GroupCase> {};

TEST_P(PermissionGroups, KeepCatalogueOrderAndPutUnknownKeysLast) {
    EXPECT_EQ(permissionGroups(kEn, GetParam().available), GetParam().expected);
}

// A group with no available key is left out, so two keys give two groups and none give an empty
// list. In the third row "pos.sell" comes twice but is listed once, and the two unknown keys are
// sorted by name into "Business and team", which appears for them although no known key of that
// group is present.
INSTANTIATE_TEST_SUITE_P(
    Team, PermissionGroups,
    ::testing::Values(
        GroupCase{"none", {}, {}},
        GroupCase{"two_groups",
                  {u"pos.team"_s, u"pos.sell"_s},
                  {{u"Selling"_s, {u"pos.sell"_s}}, {u"Business and team"_s, {u"pos.team"_s}}}},
        GroupCase{"unknown_keys_sorted_into_last_group",
                  {u"zeta.extra"_s, u"pos.sell"_s, u"alpha.extra"_s, u"pos.sell"_s},
                  {{u"Selling"_s, {u"pos.sell"_s}}, {u"Business and team"_s, {u"alpha.extra"_s, u"zeta.extra"_s}}}},
        GroupCase{"catalogue_order_inside_a_group",
                  {u"pos.reports"_s, u"pos.cash.manage"_s, u"pos.refund"_s},
                  {{u"Register and returns"_s, {u"pos.cash.manage"_s, u"pos.refund"_s, u"pos.reports"_s}}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PermissionLabel, NamesKnownKeysInBothLanguagesAndUnknownOnesByTheirKey) {
    EXPECT_EQ(permissionLabel(kEn, u"pos.price.override"_s), u"Change an item\u2019s price"_s);
    EXPECT_EQ(permissionLabel(kEs, u"pos.team"_s), u"Gestionar el equipo"_s);
    EXPECT_EQ(permissionLabel(kEn, u"pos.other"_s), u"pos.other"_s);
    EXPECT_EQ(permissionLabel(kEs, u"pos.other"_s), u"pos.other"_s);
    // The group titles follow the language as well. `front()` needs at least one group, which the
    // single key provides.
    EXPECT_EQ(permissionGroups(kEs, {u"loyalty.view"_s}).front().title, u"Clientes y fidelidad"_s);
}

// ---- Trivial PINs ----

struct PinCase {
    const char *name;
    QString pin;
    bool trivial;
};

class TrivialPin : public ::testing::TestWithParam<PinCase> {};

TEST_P(TrivialPin, RefusesWhatIsEasyToGuess) {
    // The date is fixed so that the "current_year" row, 2026, doesn't depend on the day the test
    // runs. On a failure the message adds the PIN's length.
    EXPECT_EQ(isTrivialPin(GetParam().pin, QDate(2026, 12, 17)), GetParam().trivial) << GetParam().pin.size();
}

// A wrong length, a letter or digits outside 0-9 count as trivial too, so this rule also covers
// malformed PINs. Runs wrap around: 789012 steps from 9 to 0 and 210987 from 0 to 9. One break is
// enough to pass: 12356 jumps from 3 to 5. Last year, 2025, is accepted, as are 4848 and 1122.
INSTANTIATE_TEST_SUITE_P(
    Team, TrivialPin,
    ::testing::Values(PinCase{"three_digits", u"358"_s, true}, PinCase{"seven_digits", u"3581947"_s, true},
                      PinCase{"a_letter", u"35a8"_s, true}, PinCase{"empty", u""_s, true},
                      PinCase{"repeated", u"7777"_s, true}, PinCase{"up_four", u"3456"_s, true},
                      PinCase{"up_six_wrapping", u"789012"_s, true}, PinCase{"down_four", u"6543"_s, true},
                      PinCase{"down_six_wrapping", u"210987"_s, true}, PinCase{"current_year", u"2026"_s, true},
                      PinCase{"previous_year", u"2025"_s, false}, PinCase{"up_by_two", u"1357"_s, false},
                      PinCase{"alternating", u"4848"_s, false}, PinCase{"two_pairs", u"1122"_s, false},
                      PinCase{"broken_run", u"12356"_s, false},
                      PinCase{"arabic_indic_digits", u"\u0663\u0665\u0668\u0661"_s, true}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- The two PIN steps ----

std::shared_ptr<PinSetupFlow> typed(const QString &digits) {
    // The digits go in one by one through `digit`, so the flow's own length limit applies to them.
    // The flow is returned before any submit, still in the first step.
    auto flow = std::make_shared<PinSetupFlow>();
    for (const QChar c : digits) flow->digit(QString(c));
    return flow;
}

TEST(PinSetup, AnEasyPinStaysInTheFirstStepUntilTheNextDigit) {
    auto flow = typed(u"1234"_s);
    EXPECT_FALSE(flow->submit(QDate(2026, 1, 1)));
    // Comparing the whole state proves more than the problem: the entry is back at its default and
    // the flow isn't confirming.
    EXPECT_EQ(flow->state(), (PinSetupState{.problem = PinProblem::easy}));
    flow->digit(u"5"_s);
    EXPECT_EQ(flow->state().problem, PinProblem::none);
}

// The first submit accepts 38271 and moves on to confirming without a result. The second entry,
// 3827, is a valid length but only a prefix, so it must count as a mismatch. That drops both
// entries and returns to the first step.
TEST(PinSetup, AMismatchStartsOverAndKeepsItsLineThroughErase) {
    auto flow = typed(u"38271"_s);
    EXPECT_FALSE(flow->submit(QDate(2026, 1, 1)));
    EXPECT_TRUE(flow->state().confirming);
    for (const QChar c : u"3827"_s) flow->digit(QString(c));  // its first four digits only
    EXPECT_FALSE(flow->submit(QDate(2026, 1, 1)));
    EXPECT_EQ(flow->state(), (PinSetupState{.problem = PinProblem::mismatch}));
    flow->erase();
    // Erasing with nothing typed must not clear the message, or the person could miss why the
    // steps started over.
    EXPECT_EQ(flow->state().problem, PinProblem::mismatch);
}

TEST(PinSetup, TheSamePinTwiceIsTheResultAndExtraDigitsAreIgnored) {
    auto flow = typed(u"5820941"_s);  // the seventh digit is ignored
    EXPECT_EQ(flow->state().entry, u"582094"_s);
    EXPECT_FALSE(flow->submit(QDate(2026, 1, 1)));
    for (const QChar c : u"582"_s) flow->digit(QString(c));
    EXPECT_FALSE(flow->submit(QDate(2026, 1, 1)));  // three digits: nothing happens
    EXPECT_TRUE(flow->state().confirming);
    // The short submit above kept "582", so these three digits complete 582094. Had it cleared the
    // entry, the last submit would see 094 and give no result.
    for (const QChar c : u"094"_s) flow->digit(QString(c));
    EXPECT_EQ(flow->submit(QDate(2026, 1, 1)), u"582094"_s);
}

// ---- The member form's decisions ----

TeamData demoTeam() {
    // The cashier template matters most: its permissions are what a draft's custom set starts from
    // when the member has no custom role. The supervisor's differs by holding "pos.team", which
    // the rows about editing yourself rely on.
    TeamData team;
    team.templates = {TeamTemplate{.key = kRoleCashier, .permissions = {u"pos.sell"_s, u"pos.discount"_s}},
                      TeamTemplate{.key = kRoleSupervisor, .permissions = {u"pos.sell"_s, u"pos.team"_s}}};
    return team;
}

// Builds a stored member who already has a PIN. The permissions stay empty unless given, and the
// rows give them for the custom role alone. The edits below are compared with this name.
TeamMember memberWith(const QString &roleKey, std::vector<QString> permissions = {}) {
    return TeamMember{.id = u"emp_1"_s,
                      .name = u"Luis Peña"_s,
                      .hasPin = true,
                      .role = TeamRole{.id = u"role_1"_s, .key = roleKey, .permissions = std::move(permissions)}};
}

TEST(MemberForm, ANewPersonNeedsANameAndAPin) {
    const MemberFormInputs inputs{.team = demoTeam()};
    MemberDraft draft = initialMemberDraft(inputs);
    EXPECT_EQ(draft.roleKey, kRoleCashier);
    // The custom set is filled in from the cashier template even while the role is cashier, so
    // switching to custom starts from those two permissions.
    EXPECT_EQ(draft.custom, (std::set<QString>{u"pos.sell"_s, u"pos.discount"_s}));
    draft.name = u"  Rosa  "_s;
    EXPECT_FALSE(draft.sameValue(initialMemberDraft(inputs)));
    EXPECT_FALSE(memberCanSave(inputs, draft));
    draft.pin = u"5820"_s;
    EXPECT_TRUE(memberCanSave(inputs, draft));
    // The name is measured after trimming: " R " is one letter and too short, even with a valid
    // PIN in place.
    draft.name = u" R "_s;
    EXPECT_FALSE(memberCanSave(inputs, draft));
    draft.name = u"Rosa"_s;
    draft.roleKey = kRoleCustom;
    draft.custom.clear();
    EXPECT_FALSE(memberCanSave(inputs, draft));  // a custom role with nothing switched on
}

// The form takes only a PIN of 4 to 6 digits, whatever its caller hands over, and never sends another.
TEST(MemberForm, OnlyAPinOfFourToSixDigitsIsTakenOrSent) {
    auto flow = std::make_shared<MemberFormFlow>();
    flow->open({.team = demoTeam()});
    flow->setName(u"Rosa"_s);
    // Besides wrong lengths and a letter, the list holds a leading space and four digits of
    // another script; those must be refused too, so a check by length or by Unicode digit class
    // would not be enough.
    for (const QString &bad : {u"123"_s, u"1234567"_s, u"12a4"_s, u" 1234"_s, u"١٢٣٤"_s, QString()}) {
        flow->setPin(bad);
        EXPECT_FALSE(flow->draft().pin) << bad.toStdString();
    }
    flow->setPin(u"582014"_s);
    EXPECT_EQ(flow->draft().pin, u"582014"_s);
    MemberDraft draft = flow->draft();
    EXPECT_TRUE(memberCanSave(flow->inputs(), draft));
    // This writes to a copy of the draft and so goes around `setPin`. `memberCanSave` must
    // therefore check the PIN itself and not rely on the setter.
    draft.pin = u"58 20"_s;
    EXPECT_FALSE(memberCanSave(flow->inputs(), draft));
}

struct ChangesCase {
    const char *name;
    TeamMember member;
    // Runs on the draft built from the stored member, so a row states just what the person
    // changes.
    std::function<void(MemberDraft &)> edit;
    // A field left unset here means it isn't sent; an empty value expects no changes at all.
    TeamMemberChanges expected;
};

class MemberChanges : public ::testing::TestWithParam<ChangesCase> {};

TEST_P(MemberChanges, SendOnlyWhatDiffers) {
    const MemberFormInputs inputs{.team = demoTeam(), .member = GetParam().member};
    MemberDraft draft = initialMemberDraft(inputs);
    GetParam().edit(draft);
    EXPECT_EQ(memberChanges(inputs, draft), GetParam().expected);
}

// Takes the member by value and returns the marked copy, so a row can wrap `memberWith` directly
// and combine the flags with any role.
TeamMember you(TeamMember m) {
    m.isYou = true;
    return m;
}
TeamMember owner(TeamMember m) {
    m.isOwner = true;
    return m;
}

// Names are trimmed before they are compared, so spaces around the stored name send nothing.
// Switching a supervisor to custom sends the cashier's permissions, in sorted order:
// "pos.discount" before "pos.sell". For yourself, "pos.team" is added back and the access switch
// is dropped; for the owner, a changed role and access are dropped and the name alone is sent.
INSTANTIATE_TEST_SUITE_P(
    Team, MemberChanges,
    ::testing::Values(
        ChangesCase{
            "name_back_to_stored", memberWith(kRoleCashier), [](MemberDraft &d) { d.name = u" Luis Peña "_s; }, {}},
        ChangesCase{"name",
                    memberWith(kRoleCashier),
                    [](MemberDraft &d) { d.name = u"Luis A. Peña"_s; },
                    {.name = u"Luis A. Peña"_s}},
        ChangesCase{"permission_off_and_on_again",
                    memberWith(kRoleCustom, {u"pos.sell"_s, u"pos.void"_s}),
                    [](MemberDraft &d) {
                        // The set ends up equal to the stored one, so what counts is the final
                        // value and not the number of switches touched.
                        d.custom.erase(u"pos.sell"_s);
                        d.custom.insert(u"pos.sell"_s);
                    },
                    {}},
        ChangesCase{"custom_from_supervisor_starts_from_cashier",
                    memberWith(kRoleSupervisor),
                    [](MemberDraft &d) { d.roleKey = kRoleCustom; },
                    {.roleKey = kRoleCustom, .permissions = std::vector<QString>{u"pos.discount"_s, u"pos.sell"_s}}},
        ChangesCase{
            "access_off", memberWith(kRoleCashier), [](MemberDraft &d) { d.active = false; }, {.active = false}},
        ChangesCase{"yourself_never_sends_access_and_keeps_team",
                    you(memberWith(kRoleSupervisor)),
                    [](MemberDraft &d) {
                        // Three edits, two of them sent: the access change is left out, and the
                        // chosen set {"pos.sell"} goes out with "pos.team" added, because the
                        // supervisor role had it and you can't take it from yourself.
                        d.active = false;
                        d.roleKey = kRoleCustom;
                        d.custom = {u"pos.sell"_s};
                    },
                    {.roleKey = kRoleCustom, .permissions = std::vector<QString>{u"pos.sell"_s, u"pos.team"_s}}},
        ChangesCase{"owner_only_sends_the_name",
                    owner(memberWith(kRoleCustom, {u"pos.sell"_s})),
                    [](MemberDraft &d) {
                        d.name = u"Ana R."_s;
                        d.roleKey = kRoleCashier;
                        d.active = false;
                    },
                    {.name = u"Ana R."_s}}),
    [](const auto &info) { return std::string(info.param.name); });

// The form's own rule for "a change": what the save would not send is none. Each edit is made on the value the
// form opened with; `changed` is whether the form then holds a change (dirty, and asks before leaving).
struct SameCase {
    const char *name;
    // No value opens the form for a new person, where the rules for what counts as a change differ
    // from those for a stored member.
    std::optional<TeamMember> member;
    std::function<void(MemberDraft &)> edit;
    bool changed;
};

class MemberSameValue : public ::testing::TestWithParam<SameCase> {};

TEST_P(MemberSameValue, OnlyWhatTheSaveWouldSendIsAChange) {
    const MemberFormInputs inputs{.team = demoTeam(), .member = GetParam().member};
    auto flow = std::make_shared<MemberFormFlow>();
    flow->open(inputs);
    // The edit is made on a copy that is handed back whole, so the flow compares it with the value
    // it opened with, as it would after real typing.
    flow->setDraft([&] {
        MemberDraft draft = flow->draft();
        GetParam().edit(draft);
        return draft;
    }());
    EXPECT_EQ(flow->dirty(), GetParam().changed);
}

// For a new person, a role and permissions alone are no change, but a single letter or a PIN is,
// even though one letter can't be saved. For a stored member, a name of one letter is no change,
// because it would not be sent. Permissions count only under a custom role: under cashier the
// edited set is ignored.
INSTANTIATE_TEST_SUITE_P(
    Team, MemberSameValue,
    ::testing::Values(
        SameCase{"new_role_and_permissions", std::nullopt,
                 [](MemberDraft &d) {
                     d.roleKey = kRoleCustom;
                     d.custom = {u"pos.void"_s};
                 },
                 false},
        SameCase{"new_blank_name", std::nullopt, [](MemberDraft &d) { d.name = u"   "_s; }, false},
        SameCase{"new_one_letter", std::nullopt, [](MemberDraft &d) { d.name = u"R"_s; }, true},
        SameCase{"new_pin", std::nullopt, [](MemberDraft &d) { d.pin = u"5820"_s; }, true},
        SameCase{"name_too_short", memberWith(kRoleCashier), [](MemberDraft &d) { d.name = u" L "_s; }, false},
        SameCase{"name_spaces_around", memberWith(kRoleCashier), [](MemberDraft &d) { d.name = u" Luis Peña "_s; },
                 false},
        SameCase{"name", memberWith(kRoleCashier), [](MemberDraft &d) { d.name = u"Luis A. Peña"_s; }, true},
        SameCase{"permissions_under_a_template", memberWith(kRoleCashier),
                 [](MemberDraft &d) { d.custom = {u"pos.void"_s}; }, false},
        SameCase{"permissions_of_a_custom_role", memberWith(kRoleCustom, {u"pos.sell"_s}),
                 [](MemberDraft &d) { d.custom.insert(u"pos.void"_s); }, true},
        SameCase{"yourself_team_held", you(memberWith(kRoleCustom, {u"pos.sell"_s, u"pos.team"_s})),
                 [](MemberDraft &d) { d.custom.erase(u"pos.team"_s); }, false},
        SameCase{"yourself_access", you(memberWith(kRoleCashier)), [](MemberDraft &d) { d.active = false; }, false},
        SameCase{"owner_role_and_access", owner(memberWith(kRoleCustom, {u"pos.sell"_s})),
                 [](MemberDraft &d) {
                     d.roleKey = kRoleCashier;
                     d.active = false;
                 },
                 false},
        SameCase{"access", memberWith(kRoleCashier), [](MemberDraft &d) { d.active = false; }, true},
        SameCase{"pin_of_a_member", owner(memberWith(kRoleCashier)), [](MemberDraft &d) { d.pin = u"5820"_s; }, true}),
    [](const auto &info) { return std::string(info.param.name); });

// Going to cashier would take "pos.team" from the person using the form, so `setRole` leaves the
// draft at custom. Dropping the permission and switching off access must come to nothing as well,
// which the empty changes at the end confirm for the three calls together.
TEST(MemberForm, YourselfCannotTakeCashierNorDropManageTheTeam) {
    auto flow = std::make_shared<MemberFormFlow>();
    flow->open({.team = demoTeam(), .member = you(memberWith(kRoleCustom, {u"pos.sell"_s, u"pos.team"_s}))});
    flow->setRole(kRoleCashier);
    EXPECT_EQ(flow->draft().roleKey, kRoleCustom);
    flow->setPermission(kTeamPermission, false);
    flow->setActive(false);
    EXPECT_TRUE(flow->draft().active);
    EXPECT_TRUE(memberChanges(flow->inputs(), flow->draft()).empty());
}

}  // namespace
}  // namespace ovra::test

namespace ovra::test {
namespace {

// A member is built field by field here, not through `memberWith`, so that fields left out, such
// as the PIN length, keep their defaults.
struct StatusCase {
    const char *name;
    TeamMember member;
    MemberStatus expected;
};

class MemberStatusPrecedence : public ::testing::TestWithParam<StatusCase> {};

TEST_P(MemberStatusPrecedence, TakesTheFirstThatApplies) {
    // The current time is passed in as noon, which makes the lock rows independent of the real
    // clock.
    EXPECT_EQ(memberStatus(GetParam().member, QDateTime(QDate(2026, 12, 17), QTime(12, 0))), GetParam().expected);
}

// Five minutes after the noon used above, so this lock is still running; `kEarlier` is five
// minutes before it, so that one has ended.
const QDateTime kLater(QDate(2026, 12, 17), QTime(12, 5));
const QDateTime kEarlier(QDate(2026, 12, 17), QTime(11, 55));

// The order is access, PIN, lock, then the PIN's length. The first row would fit three statuses
// and must give `noAccess`; the second has no PIN and a running lock and must give `noPin`. An
// ended lock is ignored, and without a known length the status falls back to `hasPin`.
INSTANTIATE_TEST_SUITE_P(
    Team, MemberStatusPrecedence,
    ::testing::Values(
        StatusCase{"access_before_pin_and_lock",
                   {.active = false, .hasPin = false, .lockedUntil = kLater},
                   MemberStatus::noAccess},
        StatusCase{"pin_before_lock", {.hasPin = false, .lockedUntil = kLater}, MemberStatus::noPin},
        StatusCase{"locked", {.hasPin = true, .pinLength = 4, .lockedUntil = kLater}, MemberStatus::locked},
        StatusCase{
            "lock_in_the_past", {.hasPin = true, .pinLength = 4, .lockedUntil = kEarlier}, MemberStatus::pinLength},
        StatusCase{"length_unknown", {.hasPin = true, .lockedUntil = kEarlier}, MemberStatus::hasPin}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ovra::test

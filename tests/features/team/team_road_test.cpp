// The team screens over the fake server: adding a person who can then sign in with the PIN given, a PIN change of
// one's own that ends the session, the last person who manages the team, and the team page's main road.

#include "features/team/member_form_flow.h"
#include "features/team/member_form_page.h"
#include "features/team/pin_setup_screen.h"
#include "features/team/team_page.h"

#include "core/api/api_error.h"
#include "core/state/admin/admin_cells.h"
#include "support/screen_rig/signed_in_rig.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_text.h"
#include "features/settings/settings_scaffold.h"
#include "widgets/cards/cards.h"
#include "widgets/kit/selection_controls.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace ovra::test {
namespace {

// Signs one person in over the fake server, the owner by default, waits for the team to load and
// opens the provider of one form flow under the key "form". The save tests drive `flow` directly,
// with no page on screen; the page tests use only the session and go through `page->flow()`.
struct TeamRig {
    explicit TeamRig(const QString &employee = u"emp_owner"_s, const QString &pin = u"2580"_s)
        : s(u"en"_s, employee, pin) {
        // The callbacks do nothing: the subscriptions are held for as long as the rig lives, not
        // for what they report.
        keepTeam = s.rig.scope->listen(teamProvider, [](const auto &, const auto &) {});
        // EXPECT and not ASSERT, since gtest's ASSERT macros return from the function and cannot
        // be used in a constructor. Everything below that calls team() relies on this wait.
        EXPECT_TRUE(s.rig.waitUntil([&] { return s.rig.scope->read(teamProvider).hasValue(); }));
        keepForm = s.rig.scope->listen(memberFormFlowProvider(u"form"_s), [](const auto &, const auto &) {});
        flow = s.rig.scope->read(memberFormFlowProvider(u"form"_s).notifier());
    }
    // Dereferences the value unchecked, so the team must have loaded. The result is a copy: one
    // taken before an invalidate does not follow the reload.
    [[nodiscard]] TeamData team() const { return *s.rig.scope->read(teamProvider).value(); }
    // An unknown id fails the test by name and gives back an empty member, so the test runs on
    // instead of crashing.
    [[nodiscard]] TeamMember member(const QString &id) const {
        // The loop's reference binds straight to a member of the temporary TeamData, which keeps
        // that temporary alive until the loop ends.
        for (const auto &m : team().members)
            if (m.id == id) return m;
        ADD_FAILURE() << id.toStdString();
        return {};
    }
    AuthController &auth() { return s.rig.scope->read(authProvider.notifier())->controller(); }

    // Declared first so that it is destroyed last: the flow and both subscriptions are released
    // while the scope they came from still exists.
    SignedInRig s;
    Subscription keepTeam;
    Subscription keepForm;
    std::shared_ptr<MemberFormFlow> flow;
};

TEST(MemberSave, ANewPersonCanSignInWithThePinGiven) {
    TeamRig t;
    t.flow->open({.team = t.team()});
    t.flow->setName(u"  Rosa Martínez "_s);
    t.flow->setPin(u"5820"_s);
    EXPECT_EQ(test::waitFor(t.flow->save()), MemberSaved::added);
    const FakeRequest &sent = t.s.rig.api.lastRequest();
    EXPECT_EQ(sent.path, u"/pos/team"_s);
    // The spaces around the name are gone, and the role is the cashier's although the test never
    // picks one: that is what a new person starts with.
    EXPECT_EQ(sent.body, (Json{{"name", "Rosa Martínez"}, {"role_key", "pos_cashier"}, {"pin", "5820"}}));

    // The roster lists her, and her PIN opens a session.
    t.s.rig.scope->invalidate(teamProvider);
    // The fake server starts with four people, so the reload is done when there are five. Waiting
    // for the number, and not just for a value, keeps the list read earlier from passing.
    ASSERT_TRUE(t.s.rig.waitUntil([&] {
        const auto team = t.s.rig.scope->read(teamProvider);
        return team.value() && team.value()->members.size() == 5;
    }));
    // Takes the new person from the end of the list, which holds as long as the server appends.
    const TeamMember rosa = t.team().members.back();
    EXPECT_EQ(rosa.name, u"Rosa Martínez"_s);
    EXPECT_EQ(rosa.pinLength, 4);
    // The owner is still signed in from the rig, so that shift ends before the new person's
    // session opens.
    test::waitFor(t.auth().endShift());
    test::waitFor(t.auth().openSession(rosa.id, u"5820"_s));
    EXPECT_EQ(t.auth().state().phase, AuthPhase::shift);
}

TEST(MemberSave, ALostAnswerIsAskedAgainUnderTheFormsKeyAndAddsOnePerson) {
    TeamRig t;
    const std::size_t before = t.team().members.size();
    t.flow->open({.team = t.team()});
    t.flow->setName(u"Rosa Martínez"_s);
    t.flow->setPin(u"5820"_s);
    // Only the first POST loses its answer. save() sends the request again by itself and still
    // reports `added`, so the caller never learns of the loss.
    t.s.rig.api.failNext(FakeFault::closeAfterCommit().on(u"POST"_s, u"/pos/team"_s));
    EXPECT_EQ(test::waitFor(t.flow->save()), MemberSaved::added);
    std::vector<QByteArray> keys;
    for (const auto &r : t.s.rig.api.requests())
        if (r.method == u"POST"_s && r.path == u"/pos/team"_s) keys.push_back(r.header("Idempotency-Key"));
    // Two requests: the lost one and its repeat. This has to be an ASSERT because both entries are
    // indexed below.
    ASSERT_EQ(keys.size(), 2u);
    // Two missing headers would also be equal, so the key is first checked to be there.
    EXPECT_FALSE(keys[0].isEmpty());
    EXPECT_EQ(keys[0], keys[1]);
    t.s.rig.scope->invalidate(teamProvider);
    ASSERT_TRUE(t.s.rig.waitUntil([&] {
        const auto team = t.s.rig.scope->read(teamProvider);
        // No fixed number to wait for here, so the wait also asks that loading has ended: a value
        // alone could be the list from before the invalidate.
        return team.value() && !team.isLoading();
    }));
    EXPECT_EQ(t.team().members.size(), before + 1);
}

TEST(MemberSave, ChangingOnesOwnPinEndsTheSession) {
    TeamRig t;
    t.flow->open({.team = t.team(), .member = t.member(u"emp_owner"_s)});
    // The rig signed in as this same person. Without this the save would end as `pinChanged`, like
    // the next test, and leave the session open.
    ASSERT_TRUE(t.flow->isYou());
    t.flow->setPin(u"8642"_s);
    int saidBefore = 0;
    // save() takes a callback, which must run exactly once when one's own PIN changes.
    EXPECT_EQ(test::waitFor(t.flow->save([&] { ++saidBefore; })), MemberSaved::ownPinChanged);
    EXPECT_EQ(saidBefore, 1);
    EXPECT_EQ(t.auth().state().phase, AuthPhase::roster);
    EXPECT_EQ(t.s.rig.api.data().employee(u"emp_owner"_s)->pin, u"8642"_s);
}

TEST(MemberSave, AnotherPersonsPinKeepsTheSessionAndAccessOffIsSent) {
    TeamRig t;
    t.flow->open({.team = t.team(), .member = t.member(u"emp_barber"_s)});
    t.flow->setActive(false);
    t.flow->setPin(u"7391"_s);
    // One save carries both changes, and the result names the PIN change; that access went off too
    // is read from the server's data below.
    EXPECT_EQ(test::waitFor(t.flow->save()), MemberSaved::pinChanged);
    EXPECT_EQ(t.auth().state().phase, AuthPhase::shift);
    EXPECT_FALSE(t.s.rig.api.data().employee(u"emp_barber"_s)->active);
}

TEST(MemberSave, TheLastManagerCannotLoseTheTeamAndTheFormKeepsItsValues) {
    TeamRig t;
    // Only the supervisor manages the team: taking it from them leaves nobody who can.
    t.s.rig.api.data().employee(u"emp_owner"_s)->permissions.removeAll(u"pos.team"_s);
    // Both edits go straight into the server's data and the team is not reloaded, so the form
    // still gets the list read when the rig was built.
    t.s.rig.api.data().employee(u"emp_manager"_s)->permissions << u"pos.team"_s;
    t.flow->open({.team = t.team(), .member = t.member(u"emp_manager"_s)});
    t.flow->setRole(kRoleCashier);
    EXPECT_THROW(test::waitFor(t.flow->save()), ApiException);
    // A refused save leaves the chosen role in the draft and the flow no longer busy, so the
    // person can correct it and save again.
    EXPECT_EQ(t.flow->draft().roleKey, kRoleCashier);
    EXPECT_FALSE(t.flow->busy());
}

TEST(MemberFormPage, SaysWhyTheLastManagerKeepsTheTeam) {
    TeamRig t;
    t.s.rig.api.data().employee(u"emp_owner"_s)->permissions.removeAll(u"pos.team"_s);
    t.s.rig.api.data().employee(u"emp_manager"_s)->permissions << u"pos.team"_s;
    auto *page = t.s.rig.show(new MemberFormPage(t.s.rig.context(), t.team(), t.member(u"emp_manager"_s)));
    page->flow()->setRole(kRoleCashier);
    t.s.rig.settle();
    t.s.rig.click(u"team-save"_s);
    // The click returns before the server has answered, so the toast is waited for.
    ASSERT_TRUE(t.s.rig.waitUntil([&] { return !t.s.rig.toasts().isEmpty(); }));
    EXPECT_EQ(t.s.rig.toasts().front(),
              u"Someone has to keep \u201cManage the team\u201d: give it to another person first."_s);
    EXPECT_EQ(page->flow()->draft().roleKey, kRoleCashier);
}

// A new person whose create's answer is lost twice: every card greys, the notice under them says the change may
// already be recorded and the button says "Try again"; pressed, it adds the same person under the same key, once.
TEST(MemberFormPage, ALostCreateGreysTheFormUntilTryAgainSettlesIt) {
    TeamRig t;
    const std::size_t before = t.team().members.size();
    auto *page = t.s.rig.show(new MemberFormPage(t.s.rig.context(), t.team(), std::nullopt));
    page->flow()->setName(u"Rosa Martinez"_s);
    page->flow()->setPin(u"5820"_s);
    t.s.rig.settle();
    // Two faults, because the flow repeats a lost request once by itself: with one, the repeat
    // would succeed, as in the save test above, and the form would never reach its unknown state.
    t.s.rig.api.failNext(FakeFault::closeAfterCommit().on(u"POST"_s, u"/pos/team"_s), 2);
    t.s.rig.click(u"team-save"_s);
    // The label is already in the page while hidden, so it is looked up at once and only its
    // becoming visible is waited for.
    auto *notice = t.s.rig.navigator->findChild<AppText *>(u"form-unknown"_s);
    ASSERT_NE(notice, nullptr);
    ASSERT_TRUE(t.s.rig.waitUntil([&] { return notice->isVisible(); }));
    EXPECT_TRUE(notice->text().startsWith(u"The answer was lost: this change may already be recorded"_s));
    // One input from each part of the form: the name, the role and the PIN.
    for (const QString &input : {u"team-name"_s, u"team-role-pos_cashier"_s, u"team-pin-pick"_s})
        EXPECT_FALSE(t.s.rig.navigator->findChild<QWidget *>(input)->isEnabled()) << input.toStdString();
    page->flow()->setName(u"Otra persona"_s);  // the flow keeps what was sent
    EXPECT_EQ(page->flow()->draft().name, u"Rosa Martinez"_s);
    auto *save = t.s.rig.find<AppButton>(u"team-save"_s);
    EXPECT_EQ(save->text(), u"Try again"_s);
    // The button is the one control that must come back, since pressing it is how the form gets
    // settled.
    ASSERT_TRUE(t.s.rig.waitUntil([&] { return save->isEnabled() && !save->isBusy(); }));
    // A lost answer is told by the notice alone, with no toast beside it.
    EXPECT_TRUE(t.s.rig.toasts().isEmpty());

    t.s.rig.click(save);
    std::vector<QByteArray> keys;
    ASSERT_TRUE(t.s.rig.waitUntil([&] {
        // The condition runs many times. Without clearing, each pass would add the same requests
        // again and the count could jump past 3.
        keys.clear();
        for (const auto &r : t.s.rig.api.requests())
            if (r.method == u"POST"_s && r.path == u"/pos/team"_s) keys.push_back(r.header("Idempotency-Key"));
        // Three requests: the first, its automatic repeat, and the one from "Try again". The
        // request is logged before its answer is handled, so the flow must also have stopped being
        // busy.
        return keys.size() == 3 && !page->flow()->busy();
    }));
    for (const QByteArray &key : keys) EXPECT_EQ(key, keys[0]);
    EXPECT_FALSE(page->flow()->unknown());
    t.s.rig.scope->invalidate(teamProvider);
    ASSERT_TRUE(t.s.rig.waitUntil([&] {
        const auto team = t.s.rig.scope->read(teamProvider);
        return team.value() && !team.isLoading();
    }));
    // Three requests under one key still make one person.
    EXPECT_EQ(t.team().members.size(), before + 1);
}

// Leaving asks this form's own question only while it holds a change: keeping on editing keeps the change; a
// discard drops it.
TEST(MemberFormPage, LeavingWithAChangeAsksToDiscardIt) {
    TeamRig t;
    auto *page = t.s.rig.show(new MemberFormPage(t.s.rig.context(), t.team(), t.member(u"emp_manager"_s)));
    // Looks for the question's visible English text, which matches because the rig runs in
    // English. Hidden labels do not count.
    const auto asked = [&] {
        for (const AppText *text : t.s.rig.navigator->findChildren<AppText *>())
            if (text->text() == u"Discard your changes?"_s && text->isVisible()) return true;
        return false;
    };
    page->flow()->setName(u"M"_s);  // too short to be valid: no change
    t.s.rig.settle();
    t.s.rig.press(page, Qt::Key_Escape);
    t.s.rig.settle();
    // Checked after settling, so that a sheet about to open would have been seen.
    EXPECT_EQ(t.s.rig.find(u"confirm-sheet-cancel"_s), nullptr);

    page->flow()->setName(u"Marta Gómez"_s);
    t.s.rig.settle();
    t.s.rig.press(page, Qt::Key_Escape);
    ASSERT_TRUE(t.s.rig.waitUntil([&] { return t.s.rig.find(u"confirm-sheet-cancel"_s) != nullptr; }));
    EXPECT_TRUE(asked());
    t.s.rig.click(u"confirm-sheet-cancel"_s);
    // Lets the first sheet finish closing, so that the second Escape reaches the page and the next
    // wait cannot find the old sheet.
    t.s.rig.finishAnimations();
    t.s.rig.settle();
    EXPECT_TRUE(page->flow()->dirty());
    EXPECT_EQ(page->flow()->draft().name, u"Marta Gómez"_s);

    t.s.rig.press(page, Qt::Key_Escape);
    ASSERT_TRUE(t.s.rig.waitUntil([&] { return t.s.rig.find(u"confirm-sheet-confirm"_s) != nullptr; }));
    t.s.rig.click(u"confirm-sheet-confirm"_s);
    ASSERT_TRUE(t.s.rig.waitUntil([&] { return !page->flow()->dirty(); }));
}

TEST(MemberFormPage, EditingYourselfLocksManageTheTeamAndAccess) {
    TeamRig t;
    // The owner's own record, as the server would give it with a custom role lacking "pos.team".
    TeamMember you = t.member(u"emp_owner"_s);
    // Only this local copy changes. Its id is still that of the signed-in person, which is what
    // makes the page treat it as one's own record.
    you.isOwner = false;
    you.role.key = kRoleCustom;
    you.role.permissions = {u"pos.sell"_s};
    auto *page = t.s.rig.show(new MemberFormPage(t.s.rig.context(), t.team(), you));
    auto *team = t.s.rig.find<SettingsSwitchRow>(u"team-perm-pos.team"_s);
    ASSERT_NE(team, nullptr);
    // The switch is on although the role given lacks "pos.team": for oneself it is shown as held
    // and cannot be moved.
    EXPECT_TRUE(team->switchButton()->value());
    EXPECT_FALSE(team->switchButton()->isEnabled());
    EXPECT_EQ(t.s.rig.find(u"team-access"_s), nullptr);  // only the sentence: no switch
    // The lock is in the flow too, not only in the widgets: a role set directly is ignored and the
    // draft stays custom.
    page->flow()->setRole(kRoleCashier);
    EXPECT_EQ(page->flow()->draft().roleKey, kRoleCustom);
}

TEST(TeamPage, ListsThePeopleAndTheOutdatedRole) {
    TeamRig t;
    t.s.rig.show(new TeamPage(t.s.rig.context()));
    ASSERT_TRUE(t.s.rig.waitUntil([&] { return t.s.rig.find(u"team-member-emp_owner"_s) != nullptr; }));
    EXPECT_EQ(t.s.rig.find<StatusPill>(u"team-count"_s)->shownText(), u"4 PEOPLE"_s);
    ASSERT_NE(t.s.rig.find(u"team-outdated-pos_supervisor"_s), nullptr);
    t.s.rig.click(u"team-upgrade-role_pos_supervisor"_s);
    // The outdated row goes away once the role is upgraded, so its absence marks the end of the
    // request.
    ASSERT_TRUE(t.s.rig.waitUntil([&] { return t.s.rig.find(u"team-outdated-pos_supervisor"_s) == nullptr; }));
    EXPECT_EQ(t.s.rig.toasts().front(), u"Permissions updated"_s);
}

TEST(TeamPage, WithoutTheRightOnlyTheNoticeShows) {
    // The rig's constructor expects the team to load for the cashier as well, so it is the page
    // that holds the list back, not a failed load.
    TeamRig t(u"emp_cashier"_s, u"4826"_s);
    t.s.rig.show(new TeamPage(t.s.rig.context()));
    EXPECT_NE(t.s.rig.find(u"team-no-permission"_s), nullptr);
    EXPECT_EQ(t.s.rig.find(u"team-count"_s), nullptr);
}

// The new person's PIN is typed on the keyboard as well as tapped: the PIN screen has the keyboard as it opens.
TEST(PinSetupScreen, TheNewPersonsPinIsTypedOnTheKeyboard) {
    TeamRig t;
    auto *page = t.s.rig.show(new MemberFormPage(t.s.rig.context(), t.team(), std::nullopt));
    t.s.rig.click(u"team-pin-pick"_s);
    ASSERT_TRUE(t.s.rig.waitUntil([&] { return t.s.rig.find(u"team-pin-setup"_s) != nullptr; }));
    t.s.rig.finishAnimations();
    EXPECT_EQ(t.s.rig.focused(), t.s.rig.find(u"team-pin-setup"_s));
    // Five digits, then Backspace: 58201 becomes 5820. Were the fifth digit dropped, Backspace
    // would leave 582 and the second entry could not match. The first Return moves on to the
    // repeat, the second hands the PIN to the form.
    t.s.rig.type(u"58201"_s);
    t.s.rig.press(Qt::Key_Backspace);
    t.s.rig.press(Qt::Key_Return);
    t.s.rig.type(u"5820"_s);
    t.s.rig.press(Qt::Key_Return);
    ASSERT_TRUE(t.s.rig.waitUntil([&] { return page->flow()->draft().pin.has_value(); }));
    EXPECT_EQ(page->flow()->draft().pin, std::optional<QString>(u"5820"_s));
}

TEST(PinSetupScreen, TwoEntriesGiveThePinAndOnlyDotsShow) {
    TeamRig t;
    auto *screen = t.s.rig.show(new PinSetupScreen(t.s.rig.context(), u"Rosa"_s));
    for (const QChar c : u"5820"_s) screen->flow()->digit(QString(c));
    t.s.rig.settle();
    t.s.rig.click(u"team-pin-main"_s);
    EXPECT_TRUE(screen->flow()->state().confirming);
    for (const QChar c : u"5820"_s) screen->flow()->digit(QString(c));
    t.s.rig.settle();
    // The flow holds four digits at this moment, so the check on the labels below is made while
    // there is something to hide.
    EXPECT_EQ(screen->flow()->state().entry.size(), 4);
    for (const AppText *text : screen->findChildren<AppText *>())  // only dots: no text holds the digits
        EXPECT_FALSE(text->text().contains(u"5820"_s));
    t.s.rig.click(u"team-pin-main"_s);  // the same PIN again closes the screen with it
}

}  // namespace
}  // namespace ovra::test

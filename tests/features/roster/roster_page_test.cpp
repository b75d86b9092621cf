// The roster page over the fake staff API: who may sign in, the business and register, the forced sign-out
// notice, the loading, failed and empty states, locks, and the way to the PIN page.

#include "features/roster/roster_page.h"

#include "core/state/providers.h"
#include "support/screen_rig/screen_rig.h"
#include "support/wait.h"
#include "widgets/base/app_button.h"
#include "widgets/cards/cards.h"
#include "widgets/cards/states.h"
#include "widgets/kit/kit_paint.h"

#include <gtest/gtest.h>

namespace ovra::test {
namespace {

using namespace Qt::StringLiterals;

// A missing label and a blank one both give an empty string, so a comparison with the expected
// text fails instead of dereferencing null, and a "not empty" check proves that the label exists
// as well as that it says something.
QString textOf(ScreenRig &rig, const QString &name) {
    auto *t = rig.find<AppText>(name);
    return t ? t->text() : QString();
}

// Counts by path alone over all the requests the rig has logged, so a test about a refetch takes
// the count first and then compares with that number plus one.
int rosterRequests(ScreenRig &rig) {
    int n = 0;
    for (const auto &r : rig.api.requests())
        if (r.path == u"/roster"_s) ++n;
    return n;
}

// One person in the shape the roster answer uses. Leaving out the last argument sends
// "locked_until" as JSON null, which means no lock; a string there is an ISO time.
Json rosterEntry(const char *id, const char *name, Json lockedUntil = nullptr) {
    return Json{{"id", id},
                {"name", name},
                {"role", {{"name", "Cajera"}, {"color", "#4F7CAC"}}},
                {"pin_length", 4},
                {"locked_until", std::move(lockedUntil)}};
}

TEST(RosterPage, ShowsTheBusinessItsRegisterAndEveryoneWhoMaySignInInTheRostersOrder) {
    ScreenRig rig({.paired = true});
    rig.show(new RosterPage(rig.context()));
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"roster-staff"_s) != nullptr; }));
    EXPECT_EQ(textOf(rig, u"roster-business"_s), u"COLMADO LA ESQUINA"_s);
    EXPECT_EQ(textOf(rig, u"roster-title"_s), u"Who is selling?"_s);
    ASSERT_NE(rig.find<StatusPill>(u"roster-register"_s), nullptr);
    QStringList tiles;
    // Only the container's direct children are taken, so a card nested inside a tile could not add
    // a name. Comparing the whole list checks the order and also that nobody is missing or extra.
    for (QWidget *tile : rig.find(u"roster-staff"_s)->findChildren<AppCard *>(QString(), Qt::FindDirectChildrenOnly))
        tiles << tile->objectName();
    EXPECT_EQ(tiles, (QStringList{u"roster-tile-emp_owner"_s, u"roster-tile-emp_manager"_s,
                                  u"roster-tile-emp_cashier"_s, u"roster-tile-emp_barber"_s}));

    rig.click(u"roster-tile-emp_cashier"_s);
    ASSERT_EQ(rig.nav.log(), QStringList{u"push /pin/emp_cashier"_s});
    // any_cast on a pointer gives null when the extra holds another type, so the next assertion
    // catches a route that carries, for example, only the id.
    const auto *entry = std::any_cast<RosterEntry>(&rig.nav.steps.back().extra);
    ASSERT_NE(entry, nullptr);  // the PIN page gets the person as the route's extra
    EXPECT_EQ(entry->id, u"emp_cashier"_s);
    EXPECT_EQ(entry->pinLength, 4);
}

TEST(RosterPage, WhileTheRosterLoadsSixPlaceholderTilesShow) {
    ScreenRig rig({.paired = true});
    // The fault is queued before the page exists, because the page asks for the roster by itself.
    // A request that hangs keeps the loading state in place, so the six tiles can be counted
    // without a race against the answer.
    rig.api.failNext(FakeFault::hang().on(u"GET"_s, u"/roster"_s));
    rig.show(new RosterPage(rig.context()));
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"roster-loading"_s) != nullptr; }));
    EXPECT_EQ(rig.find(u"roster-loading"_s)->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).size(), 6);
}

TEST(RosterPage, AFailedRosterSaysWhyAndTryAgainFetchesItAgain) {
    ScreenRig rig({.paired = true});
    // This fault is used up by the first request. The one sent by the retry button gets the fake
    // server's normal roster, which is why the staff list can appear below.
    rig.api.failNext(FakeFault::error(u"SERVER_ERROR"_s, 503).on(u"GET"_s, u"/roster"_s));
    rig.show(new RosterPage(rig.context()));
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find<ErrorState>(u"roster-error"_s) != nullptr; }));
    EXPECT_FALSE(textOf(rig, u"roster-business"_s).isEmpty());  // the header stays
    rig.click(rig.find<ErrorState>(u"roster-error"_s)->retryButton());
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"roster-staff"_s) != nullptr; }));
    EXPECT_EQ(rig.find(u"roster-error"_s), nullptr);
}

TEST(RosterPage, AnEmptyStaffListSaysWhereToAddCashiers) {
    ScreenRig rig({.language = u"es"_s, .paired = true});
    // A successful answer with nobody in it has to lead to the empty state, apart from the error
    // state that a failed request gives.
    rig.api.respondWith(u"GET"_s, u"/roster"_s, 200, Json{{"data", {{"staff", Json::array()}}}});
    rig.show(new RosterPage(rig.context()));
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find<EmptyState>(u"roster-empty"_s) != nullptr; }));
    EXPECT_EQ(rig.find(u"roster-staff"_s), nullptr);
    EXPECT_EQ(textOf(rig, u"roster-title"_s), u"¿Quién va a vender?"_s);
}

TEST(RosterPage, ALockInTheFutureShowsOnTheTileAndAPastOneDoesNot) {
    ScreenRig rig({.paired = true});
    // Both lock times are counted from the rig's clock, not the machine's: Ana's ends 600 seconds
    // ahead and still holds, Beto's ended 60 seconds ago and must leave no mark.
    const QDateTime now = rig.clock.nowUtc();
    rig.api.respondWith(
        u"GET"_s, u"/roster"_s, 200,
        Json{{"data",
              {{"staff",
                Json::array({rosterEntry("a", "Ana", now.addSecs(600).toString(Qt::ISODate).toStdString()),
                             rosterEntry("b", "Beto", now.addSecs(-60).toString(Qt::ISODate).toStdString())})}}}});
    rig.show(new RosterPage(rig.context()));
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"roster-staff"_s) != nullptr; }));
    const auto locks = rig.findAll<StatusPill>(u"roster-locked"_s);
    ASSERT_EQ(locks.size(), 1);
    EXPECT_TRUE(rig.find(u"roster-tile-a"_s)->isAncestorOf(locks.front()));
    EXPECT_EQ(locks.front()->shownText(), u"LOCKED"_s);
    rig.click(u"roster-tile-a"_s);  // a locked person's tile still opens the PIN page
    EXPECT_EQ(rig.nav.log(), QStringList{u"push /pin/a"_s});
}

TEST(RosterPage, ShownAgainItFetchesTheRosterAgain) {
    ScreenRig rig({.paired = true});
    auto *page = rig.show(new RosterPage(rig.context()));
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"roster-staff"_s) != nullptr; }));
    // Taken after the first load has finished, so the one extra request awaited at the end can
    // only come from the page being shown again.
    const int before = rosterRequests(rig);
    auto *pin = new QWidget;
    rig.navigator->push(pin);  // the PIN page on top
    rig.settle();
    EXPECT_FALSE(page->isVisible());
    rig.navigator->pop();
    ASSERT_TRUE(rig.waitUntil([&] { return rosterRequests(rig) == before + 1; }));
}

TEST(RosterPage, TheForcedSignOutNoticeShowsUntilClosed) {
    ScreenRig rig({.language = u"es"_s, .paired = true});
    AuthController &auth = rig.scope->read(authProvider.notifier())->controller();
    // The session is opened only once the controller has reached the roster phase. Signing in and
    // then forgetting the device leaves the notice in the auth state before the page is built, so
    // the page must pick up a notice that is already there.
    ASSERT_TRUE(rig.waitUntil([&] { return auth.state().phase == AuthPhase::roster; }));
    test::waitFor(auth.openSession(u"emp_owner"_s, u"2580"_s));
    test::waitFor(auth.forgetDevice(AuthNotice::deviceRevoked));
    rig.show(new RosterPage(rig.context()));
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"roster-notice"_s) != nullptr; }));
    EXPECT_EQ(textOf(rig, u"roster-notice-text"_s),
              u"Este dispositivo se desemparejó desde Ovra. Emparéjalo de nuevo para seguir vendiendo."_s);
    rig.click(u"roster-notice-close"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"roster-notice"_s) == nullptr; }));
    // Closing has to clear the notice in the auth state too; hiding the banner alone would leave
    // it there for the next page that reads it.
    EXPECT_FALSE(auth.state().notice.has_value());
}

}  // namespace
}  // namespace ovra::test

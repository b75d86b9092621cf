// The register as a person uses it: it pairs with the demo business, shows the roster, takes a PIN and opens
// the shell; wrong PINs, inactive staff, the idle lock and signing out bring it back.

#include "frame_fixture.h"
#include "app/all_screens.h"
#include "app/app_main.h"
#include "app/main_window.h"
#include "app/process_secret_store.h"

#include "core/state/parked_tickets.h"
#include "core/state/services_state.h"
#include "core/state/shift_controller.h"
#include "core/ticket/ticket_controller.h"
#include "core/ticket/ticket_totals.h"
#include "core/router/routes.h"
#include "core/state/sync_controller.h"
#include "features/gate/app_gate.h"
#include "features/pin/pin_page.h"
#include "widgets/kit/pin_pad.h"
#include "features/shell/connection_banner.h"
#include "features/shell/pos_shell.h"
#include "widgets/cards/pos_text_field.h"
#include "widgets/base/interaction.h"
#include "widgets/kit/kit_paint.h"
#include "widgets/kit/navigation_bars.h"

#include <QAbstractButton>
#include <QLineEdit>

namespace ovra::test {
namespace {

// Gives an empty string when no status label is found, so waits can poll it while the page is
// still being built or already gone: the comparison simply fails instead of reading through a null
// pointer.
QString statusOf(FrameRig &rig) {
    auto *status = rig.find<AppText>(QStringLiteral("pin-status"));
    return status ? status->text() : QString();
}

// Starts the services itself, so a test using it makes its own changes to settings or canned
// answers before the call. It returns void because ASSERT needs that, and a failed ASSERT leaves
// only this helper: the calling test carries on and fails at its own next wait.
void openPinFor(FrameRig &rig, const QString &employeeId) {
    rig.startServices();
    ASSERT_TRUE(spinUntil([&] { return rig.find(QStringLiteral("roster-tile-") + employeeId) != nullptr; }))
        << "location " << rig.location().toStdString();
    rig.click(rig.find(QStringLiteral("roster-tile-") + employeeId));
    ASSERT_TRUE(spinUntil([&] { return rig.find<PinPage>(QStringLiteral("pin-page")) != nullptr; }));
}

// Sends the digits to the page as key presses, not to the pad's buttons, and Return submits them.
// The page is looked up on each call, so no pointer is kept between visits. It doesn't wait for
// the answer: the caller has to spin until the status or the location changes.
void typePin(FrameRig &rig, const char *pin) {
    auto *page = rig.find<PinPage>(QStringLiteral("pin-page"));
    ASSERT_NE(page, nullptr);
    QTest::keyClicks(page, QString::fromLatin1(pin));
    QTest::keyClick(page, Qt::Key_Return);
}

// The app has no stand-in page: every route of the table that shows one is a feature's page (the splash is the
// app's own; a redirect-only route shows none).
TEST(FrameRoad, EveryRouteHasItsPage) {
    ScreenRegistry screens;
    registerAllScreens(screens);
    // EXPECT rather than ASSERT keeps the loop going, so one run names every route pattern that
    // lacks a page.
    for (const RouteDef &route : routeTable())
        if (route.id != RouteId::splash && route.kind != RouteKind::redirectOnly)
            EXPECT_TRUE(screens.has(route.id)) << route.pattern.toStdString();
}

TEST(FrameRoad, PairsShowsTheRosterSignsInWithAPinAndMovesThroughTheShell) {
    // With its default arguments the rig pairs with the demo business by itself; tests that need
    // an unpaired register pass false as the second argument.
    FrameRig rig;
    // The stored pairing is read as soon as the frame exists; the demo pairing waits for the start.
    EXPECT_FALSE(rig.secrets->values.count(QStringLiteral("pos_device_secret")));
    rig.startServices();
    // Waits for the staff list as well as the location, since the checks below read the page's
    // widgets straight away.
    ASSERT_TRUE(spinUntil([&] { return rig.location() == "/roster" && rig.find(QStringLiteral("roster-staff")); }));
    EXPECT_EQ(rig.auth().state().phase, AuthPhase::roster);
    EXPECT_TRUE(rig.secrets->values.count(QStringLiteral("pos_device_secret")));
    auto *business = rig.find<AppText>(QStringLiteral("roster-business"));
    ASSERT_NE(business, nullptr);
    EXPECT_FALSE(business->text().isEmpty());
    for (const char *id : {"emp_owner", "emp_manager", "emp_cashier", "emp_barber"})
        EXPECT_NE(rig.find(QStringLiteral("roster-tile-") + QString::fromLatin1(id)), nullptr) << id;

    rig.click(rig.find(QStringLiteral("roster-tile-emp_manager")));
    ASSERT_TRUE(spinUntil([&] { return rig.location() == "/pin/emp_manager"; }));
    auto *greeting = rig.find<AppText>(QStringLiteral("pin-greeting"));
    ASSERT_NE(greeting, nullptr);
    EXPECT_EQ(greeting->text(), "Hi, Luis Peña");
    auto *dots = rig.find<PinDots>(QStringLiteral("pin-dots"));
    ASSERT_NE(dots, nullptr);
    EXPECT_EQ(dots->dotCount(), 4);  // the roster gives the PIN's length

    typePin(rig, "1357");
    ASSERT_TRUE(spinUntil([&] { return rig.location() == "/sell"; }));
    EXPECT_EQ(rig.auth().state().phase, AuthPhase::shift);
    auto *shell = rig.find<PosShell>(QStringLiteral("pos-shell"));
    ASSERT_NE(shell, nullptr);
    EXPECT_TRUE(shell->usesRail());
    EXPECT_EQ(shell->sections().size(), 7u);  // Luis may see stock and the summary
    EXPECT_EQ(shell->selectedIndex(), 0);

    rig.click(shell->rail()->item(1));  // sales
    ASSERT_TRUE(spinUntil([&] { return rig.location() == "/sales"; }));
    EXPECT_EQ(rig.find<PosShell>(QStringLiteral("pos-shell")), shell);  // the same shell, a new section
    EXPECT_EQ(shell->selectedIndex(), 1);
    // The section's page is waited for separately from the location, as its widget may come after
    // the route has changed.
    EXPECT_TRUE(spinUntil([&] { return rig.find(QStringLiteral("page-SalesPage")) != nullptr; }));

    // A signed-in person never sees the sign-in pages.
    rig.app->router()->go(QStringLiteral("/roster"));
    // Read right after go() with no wait: the redirect away from the roster has to be settled
    // within that call.
    EXPECT_EQ(rig.location(), "/sell");

    // Signing out returns to the roster.
    detach(rig.auth().endShift(), QStringLiteral("sign out"));
    // Signing out was detached and nobody awaits its task, so the test sees it finish only through
    // the change of location.
    ASSERT_TRUE(spinUntil([&] { return rig.location() == "/roster"; }));
}

// Each round starts from the hub and must end there, so a page that swallows Escape stops the test
// with its row name and the location it stayed on.
TEST(FrameRoad, EscapeClosesEverySettingsPageOpenedFromTheHub) {
    FrameRig rig;
    openPinFor(rig, QStringLiteral("emp_owner"));
    typePin(rig, "2580");
    ASSERT_TRUE(spinUntil([&] { return rig.location() == "/sell"; }));
    rig.app->router()->go(QStringLiteral("/settings"));
    // The hub's rows are waited for by widget, because the loop clicks them rather than going to
    // the routes directly.
    ASSERT_TRUE(spinUntil([&] { return rig.find(QStringLiteral("settings-row-printer")) != nullptr; }));
    // The printer and scanner pages, the registers page, and a page still to come (taxes).
    for (const char *row : {"printer", "scanner", "registers", "taxes"}) {
        const QString name = QStringLiteral("settings-row-") + QString::fromLatin1(row);
        // The row is found again by name in each round; no pointer to it is carried across the
        // visit to the page it opened.
        ASSERT_TRUE(spinUntil([&] { return rig.find(name) != nullptr; })) << row;
        rig.click(rig.find(name));
        // The trailing slash matters: the hub's own "/settings" doesn't match, so passing this
        // means a page below it is open.
        ASSERT_TRUE(spinUntil([&] { return rig.location().startsWith(QStringLiteral("/settings/")); })) << row;
        // Lets pending events run, focus changes among them, so that the key below goes to the
        // newly opened page and not to the hub.
        QCoreApplication::processEvents();
        // As a person presses it: to whatever has the keyboard.
        QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_Escape);
        ASSERT_TRUE(spinUntil([&] { return rig.location() == "/settings"; }))
            << row << " stayed on " << rig.location().toStdString();
    }
}

TEST(FrameRoad, ACashierSeesOnlyHerSectionsAndTheBannerCountsQueuedSales) {
    FrameRig rig;
    openPinFor(rig, QStringLiteral("emp_cashier"));
    typePin(rig, "4826");
    ASSERT_TRUE(spinUntil([&] { return rig.find<PosShell>(QStringLiteral("pos-shell")) != nullptr; }));
    auto *shell = rig.find<PosShell>(QStringLiteral("pos-shell"));
    // Compares the whole vector, so the order counts as well as the members. The cashier has five
    // sections where the manager in the earlier test has seven.
    EXPECT_EQ(shell->sections(),
              (std::vector<PosDestination>{PosDestination::sell, PosDestination::sales, PosDestination::customers,
                                           PosDestination::shift, PosDestination::settings}));

    // The send started by the sign-in settles first: an answer from the server counts as being online.
    ASSERT_TRUE(spinUntil([&] { return !rig.scope->read(syncControllerProvider).syncing; }));
    // A few rounds of the event loop let work queued by the finished send run before the faults
    // are switched on.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    // The fault is counted in requests, so a large number keeps it from running out while the wait
    // below spins.
    rig.api.failNext(FakeFault::dropBeforeAnswer(), 1000);  // and no later answer brings it back
    rig.online->set(false);
    // A request answered just before may still report the server reachable: the link is lost until the banner
    // says so.
    ASSERT_TRUE(spinUntil([&] {
        // This predicate acts as well as looks: the report is repeated on each poll, so a late
        // answer that turns the state back to online is overruled on the next pass.
        rig.scope->read(onlineProvider.notifier())->reportUnreachable();
        return shell->banner()->kind() == BannerKind::offline;
    }));
    // No sale is made in this test, so nothing is queued and the text is the bare word without a
    // count.
    EXPECT_EQ(shell->banner()->text(), "Offline");
}

TEST(FrameRoad, AWrongPinSaysHowManyTriesAreLeftAndClearsWithTheNextDigit) {
    FrameRig rig;
    openPinFor(rig, QStringLiteral("emp_cashier"));
    // The cashier's PIN in these tests is 4826, so 0000 has the right length and is turned down by
    // the answer, not by the form.
    typePin(rig, "0000");
    ASSERT_TRUE(spinUntil([&] { return statusOf(rig).startsWith("Wrong PIN"); })) << statusOf(rig).toStdString();
    auto *page = rig.find<PinPage>(QStringLiteral("pin-page"));
    // The rejected digits are dropped before the next try; otherwise the 4 typed below would be
    // added to the old entry.
    EXPECT_TRUE(page->pin().isEmpty());
    EXPECT_TRUE(rig.find<PinDots>(QStringLiteral("pin-dots"))->error());
    // One digit is enough to clear the error, with no submit, and the checks that follow read the
    // status and the dots without waiting.
    QTest::keyClick(page, Qt::Key_4);
    EXPECT_EQ(statusOf(rig), "Type your PIN");
    EXPECT_FALSE(rig.find<PinDots>(QStringLiteral("pin-dots"))->error());
    EXPECT_EQ(rig.location(), "/pin/emp_cashier");
}

TEST(FrameRoad, FiveWrongPinsLockThePersonOnThePadOnTheTileAndOnTheNextVisit) {
    FrameRig rig;
    openPinFor(rig, QStringLiteral("emp_cashier"));
    // The four tries count down 4, 3, 2, 1, the last in the singular. Waiting for the full text
    // and not just "Wrong PIN" makes sure each answer has arrived before the next try; the message
    // left from the previous try would satisfy the shorter check.
    for (const char *left : {"4 attempts left.", "3 attempts left.", "2 attempts left.", "1 attempt left."}) {
        typePin(rig, "0000");
        ASSERT_TRUE(spinUntil([&] {
            return statusOf(rig) == QStringLiteral("Wrong PIN. ") + QString::fromLatin1(left);
        })) << statusOf(rig).toStdString();
    }
    // The fifth wrong PIN locks at once: the page says until when and takes no more digits.
    typePin(rig, "0000");
    ASSERT_TRUE(spinUntil([&] { return statusOf(rig).startsWith("Too many wrong PINs. Try again at "); }))
        << statusOf(rig).toStdString();
    auto *page = rig.find<PinPage>(QStringLiteral("pin-page"));
    // The lock has to hold on both ways in: the pad's keys are off, and a digit from the keyboard
    // leaves the entry empty.
    EXPECT_FALSE(page->pad()->keyEnabled(QStringLiteral("1")));
    QTest::keyClick(page, Qt::Key_4);
    EXPECT_TRUE(page->pin().isEmpty());

    // Back on the roster, the person's tile says so; opening it again shows the lock without asking the server.
    rig.click(rig.find(QStringLiteral("pin-back")));
    ASSERT_TRUE(spinUntil([&] { return rig.location() == "/roster"; }));
    ASSERT_TRUE(spinUntil([&] {
        QWidget *tile = rig.find(QStringLiteral("roster-tile-emp_cashier"));
        QWidget *lock = rig.find(QStringLiteral("roster-locked"));
        // Finding the lock mark by name alone would accept it on anyone's tile; the ancestor check
        // ties it to the cashier's.
        return tile && lock && tile->isAncestorOf(lock);
    }));
    // Counts the sign-in requests recorded so far, the wrong tries included. Only the difference
    // to the later count matters, so the test doesn't depend on how many requests the tries above
    // took.
    const auto sessionsBefore =
        std::count_if(rig.api.requests().begin(), rig.api.requests().end(),
                      [](const FakeRequest &r) { return r.path == QStringLiteral("/sessions"); });
    rig.click(rig.find(QStringLiteral("roster-tile-emp_cashier")));
    ASSERT_TRUE(spinUntil([&] { return rig.location() == "/pin/emp_cashier" && rig.find<PinPage>("pin-page"); }));
    // Looked up again because the earlier pointer belongs to the visit that ended with the back
    // button.
    page = rig.find<PinPage>(QStringLiteral("pin-page"));
    ASSERT_TRUE(spinUntil([&] { return statusOf(rig).startsWith("Too many wrong PINs."); }))
        << statusOf(rig).toStdString();
    EXPECT_FALSE(page->pad()->keyEnabled(QStringLiteral("1")));
    // This is the cashier's correct PIN, followed by Return. Even so nothing is entered, and no
    // request may go out while the lock stands.
    typePin(rig, "4826");
    EXPECT_TRUE(page->pin().isEmpty());
    const auto sessionsAfter =
        std::count_if(rig.api.requests().begin(), rig.api.requests().end(),
                      [](const FakeRequest &r) { return r.path == QStringLiteral("/sessions"); });
    EXPECT_EQ(sessionsAfter, sessionsBefore);
}

TEST(FrameRoad, AnInactiveEmployeeIsToldSoAndThePadStaysOff) {
    FrameRig rig;
    openPinFor(rig, QStringLiteral("emp_barber"));
    // Switched off on the server only after the PIN page is open, so the tile could still be
    // chosen and it is the answer to the sign-in that brings the refusal.
    rig.api.data().employee(QStringLiteral("emp_barber"))->active = false;
    // The same PIN signs this person in elsewhere in these tests, so the refusal comes from the
    // inactive flag and not from a wrong entry.
    typePin(rig, "9173");
    ASSERT_TRUE(spinUntil([&] { return statusOf(rig).startsWith("Your access"); })) << statusOf(rig).toStdString();
    auto *page = rig.find<PinPage>(QStringLiteral("pin-page"));
    EXPECT_FALSE(page->pad()->keyEnabled(QStringLiteral("1")));
    QTest::keyClick(page, Qt::Key_1);
    EXPECT_TRUE(page->pin().isEmpty());
}

TEST(FrameRoad, KeyboardWorkKeepsTheShiftOpenAndSilenceLocksItWithTheIdleNotice) {
    FrameRig rig;
    openPinFor(rig, QStringLiteral("emp_owner"));
    // The last touch was long ago; the PIN is typed on the keyboard only.
    rig.clock.advance(std::chrono::minutes(30));
    // At this point the clock is 30 minutes past the last touch, twice the idle limit. The typed
    // keys must count as activity, or the shift would be locked as soon as it opened.
    typePin(rig, "2580");
    ASSERT_TRUE(spinUntil([&] { return rig.location() == "/sell"; }));

    // Twenty-five minutes of keyboard selling in 5-minute steps: never locked.
    for (int i = 0; i < 5; ++i) {
        // Each step stays under the 15-minute limit, but the five add up to 25. If key presses did
        // not restart the count, the limit would be reached at the third step and the phase check
        // would fail from there on.
        rig.clock.advance(std::chrono::minutes(5));
        QTest::keyClick(rig.app->navigator(), Qt::Key_5);
        QCoreApplication::processEvents();
        EXPECT_EQ(rig.auth().state().phase, AuthPhase::shift) << "after " << (i + 1) * 5 << " min";
    }

    // Fifteen minutes without anything: locked at the next check.
    rig.clock.advance(std::chrono::minutes(15) + IdleLockController::kCheckInterval);
    // The clock was moved by one check interval more than the limit, because the lock falls when
    // the periodic check runs and not at the moment the limit is reached.
    ASSERT_TRUE(spinUntil([&] { return rig.location() == "/roster"; }));
    // The notice is what tells an idle lock from an ordinary sign-out, as both end on the roster.
    EXPECT_EQ(rig.auth().state().notice, AuthNotice::idleTimeout);
    ASSERT_TRUE(spinUntil([&] { return rig.find(QStringLiteral("roster-notice")) != nullptr; }));
    rig.click(rig.find(QStringLiteral("roster-notice-close")));
    ASSERT_TRUE(spinUntil([&] { return rig.find(QStringLiteral("roster-notice")) == nullptr; }));
    // Closing the notice must clear it in the sign-in state too; hiding the widget alone would
    // leave it there to be shown again.
    EXPECT_FALSE(rig.auth().state().notice.has_value());
}

TEST(FrameRoad, BackFromThePinPageReturnsToTheRoster) {
    FrameRig rig;
    openPinFor(rig, QStringLiteral("emp_owner"));
    rig.click(rig.find(QStringLiteral("pin-back")));
    ASSERT_TRUE(spinUntil([&] { return rig.location() == "/roster"; }));
}

TEST(FrameRoad, ADeviceWithoutPairingPairsByTypingTheCodeThenShowsTheRoster) {
    // The false leaves out the demo pairing, so the register stays on the pairing pages until a
    // code is typed.
    FrameRig rig(QStringLiteral("en"), false);
    rig.startServices();
    ASSERT_TRUE(spinUntil([&] { return rig.location() == "/pair"; }));
    ASSERT_NE(rig.find(QStringLiteral("pair-page")), nullptr);
    rig.click(rig.find(QStringLiteral("pair-option-type")));
    ASSERT_TRUE(spinUntil([&] { return rig.location() == "/pair/code"; }));
    auto *field = rig.find<PosTextField>(QStringLiteral("pair-code-field"));
    ASSERT_NE(field, nullptr);
    // The field has to take the keyboard by itself: the test never clicks it, so a person can type
    // as soon as the page opens.
    ASSERT_TRUE(spinUntil([&] { return field->lineEdit()->hasFocus(); }));
    // Types the code the way people copy it, with a dash in the middle and the second half in
    // lower case: AB12CD34 would be typed as AB12-cd34. The entry has to accept both differences.
    QTest::keyClicks(field->lineEdit(), rig.code.left(4) + QStringLiteral("-") + rig.code.mid(4).toLower());
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return rig.location() == "/pair/done"; }));
    EXPECT_EQ(rig.auth().state().phase, AuthPhase::roster);
    EXPECT_TRUE(rig.secrets->values.count(QStringLiteral("pos_device_secret")));
    // The confirmation page leaves by the rig's clock, so moving that clock past its stay saves a
    // wait in real time.
    rig.clock.advance(std::chrono::milliseconds(1600));
    ASSERT_TRUE(
        spinUntil([&] { return rig.location() == "/roster" && rig.find(QStringLiteral("roster-tile-emp_cashier")); }));
}

TEST(FrameRoad, ABusinessThatRequiresAShiftKeepsStaffOnTheOpeningPageUntilOneIsOpen) {
    FrameRig rig;
    // Set before the services start, so the session context read at sign-in already carries the
    // requirement.
    rig.api.data().settings["require_open_shift"] = true;
    // Someone without the right to manage cash: the opening page offers to change the cashier.
    openPinFor(rig, QStringLiteral("emp_barber"));
    typePin(rig, "9173");
    // Once the session context is in, only the opening page (and settings) can be reached.
    ASSERT_TRUE(spinUntil([&] { return rig.location() == "/shift/open"; })) << rig.location().toStdString();
    rig.app->router()->go(QStringLiteral("/sales"));
    ASSERT_TRUE(spinUntil([&] { return rig.location() == "/shift/open"; })) << rig.location().toStdString();
    rig.app->router()->go(QStringLiteral("/settings"));
    // Settings is the exception to the redirect, so a register can still be set up while no shift
    // is open.
    ASSERT_TRUE(spinUntil([&] { return rig.location() == "/settings"; })) << rig.location().toStdString();
    rig.app->router()->go(QStringLiteral("/shift/open"));
    ASSERT_TRUE(spinUntil([&] { return rig.find(QStringLiteral("open-shift-change-cashier")) != nullptr; }));

    // "Change cashier" hands the register back to the roster.
    rig.click(rig.find(QStringLiteral("open-shift-change-cashier")));
    ASSERT_TRUE(spinUntil([&] { return rig.location() == "/roster"; })) << rig.location().toStdString();
    // Handing the register over is a choice, so the roster shows no notice, unlike after an idle
    // lock.
    EXPECT_EQ(rig.auth().state().notice, std::nullopt);
}

TEST(FrameRoad, AShiftOpenedElsewhereLeadsFromTheOpeningPageToTheSellScreen) {
    FrameRig rig;
    rig.api.data().settings["require_open_shift"] = true;
    openPinFor(rig, QStringLiteral("emp_owner"));
    typePin(rig, "2580");
    ASSERT_TRUE(spinUntil([&] { return rig.location() == "/shift/open"; })) << rig.location().toStdString();
    // The shift controller learns of an open shift: the router leaves the opening page.
    QCoro::Task<Shift> opening = rig.scope->read(shiftProvider.notifier())->open(0);
    (void)ovra::test::waitFor(std::move(opening));
    // The test makes no navigation call here: the change in the shift state alone must make the
    // router work out the location again.
    ASSERT_TRUE(spinUntil([&] { return rig.location() == "/sell"; })) << rig.location().toStdString();
}

TEST(FrameRoad, AnOutdatedRegisterStandsOnTheUpdateScreenUntilTheServerAcceptsItAgain) {
    FrameRig rig;
    // Placed before the start so that the first configuration read already asks for 99.0.0, a
    // minimum above the running version.
    rig.api.respondWith(QStringLiteral("GET"), QStringLiteral("/config"), 200,
                        Json{{"data", {{"min_supported_version_pos", "99.0.0"}}}});
    rig.startServices();
    AppGate *gate = rig.app->gate();
    ASSERT_NE(gate, nullptr);
    ASSERT_TRUE(spinUntil([&] { return gate->showsUpdate(); }));

    // "Update" asks again; the server now accepts this version and the register comes back.
    rig.api.respondWith(QStringLiteral("GET"), QStringLiteral("/config"), 200,
                        Json{{"data", {{"min_supported_version_pos", "0.1.0"}}}});
    // The canned answer was replaced before this click, so the request made by the button gets the
    // new minimum, 0.1.0, and the gate opens without a restart.
    rig.click(rig.find(QStringLiteral("gate-update-button")));
    ASSERT_TRUE(spinUntil([&] { return !gate->showsUpdate(); }));
}

TEST(FrameRoad, APairingLinkAmongTheArgumentsNamesItsLocation) {
    const struct {
        QStringList arguments;
        std::optional<QString> location;
    } cases[] = {
        {{"Ovra_POS", "https://pos.example.do/pair?code=AB12CD34"}, QStringLiteral("/pair?code=AB12CD34")},
        {{"Ovra_POS", "ovrapos://pair/code?code=ab12cd34"}, QStringLiteral("/pair/code?code=ab12cd34")},
        {{"Ovra_POS", "https://pos.example.do/pair/"}, QStringLiteral("/pair")},
        {{"Ovra_POS", "--verbose", "ovrapos://pair?code=AB12CD34"}, QStringLiteral("/pair?code=AB12CD34")},
        {{"Ovra_POS", "https://pos.example.do/sales?code=AB12CD34"}, std::nullopt},
        {{"Ovra_POS", "/pair?code=AB12CD34"}, std::nullopt},            // no scheme: not a link
        {{"https://pos.example.do/pair?code=AB12CD34"}, std::nullopt},  // the program's own name
    };
    for (const auto &c : cases)
        EXPECT_EQ(app::pairingLinkLocation(c.arguments), c.location) << c.arguments.join(u' ').toStdString();
}

TEST(FrameRoad, AnUnpairedRegisterOpenedByAPairingLinkStartsOnTheFilledCodeEntry) {
    FrameRig rig(QStringLiteral("en"), false,
                 PosAppOptions{.intro = false, .link = QStringLiteral("/pair?code=AB12CD34")});
    rig.startServices();
    // Only the start of the location is compared, since the code from the link may follow it as a
    // query. The link names /pair, yet the register has to end on the code entry.
    ASSERT_TRUE(spinUntil([&] { return rig.location().startsWith(QStringLiteral("/pair/code")); }))
        << rig.location().toStdString();
}

TEST(FrameRoad, TheProgramsEntryPairsWithTheDemoCodeThenReachesTheRosterAndTheShell) {
    // As the run command starts it against the demo backend: the silent demo pairing, secrets kept in memory.
    FakeApi api;
    const QString code = api.seedDemo();
    QTemporaryDir dir;
    // Must be set before the program's entry runs, which is where the silent pairing takes its
    // code from.
    qputenv("OVRA_DEMO_PAIRING_CODE", code.toUtf8());
    auto preferences =
        std::make_shared<SharedPreferences>(SharedPreferences::load(dir.filePath(QStringLiteral("preferences.json"))));
    AppConfig config;
    config.apiBaseUrl = api.baseAddress();
    std::vector<Override> overrides = app::rootOverrides({.preferences = preferences,
                                                          .config = config,
                                                          .dataDirectory = dir.filePath(QStringLiteral("data")),
                                                          .now = {}});
    overrides.push_back(
        overrideWithValue(secretStoreProvider, std::shared_ptr<SecretStore>(std::make_shared<ProcessSecretStore>())));
    auto scope = std::make_unique<Scope>(std::move(overrides));
    auto window = std::make_unique<app::MainWindow>();
    // The window counts as visible to Qt without appearing on the screen, which the visibility
    // check in the lookup below depends on.
    window->setAttribute(Qt::WA_DontShowOnScreen);
    app::startApp(*window, *scope, {QStringLiteral("Ovra_POS")});
    // The variable belongs to the whole process, so it is removed here to keep later tests from
    // pairing by it.
    qunsetenv("OVRA_DEMO_PAIRING_CODE");
    auto find = [&](const QString &name) -> QWidget * {
        // Several widgets can share a name, for instance on a page kept beneath another, so only a
        // visible one is returned.
        for (QWidget *w : window->findChildren<QWidget *>(name))
            if (w->isVisible()) return w;
        return nullptr;
    };
    auto click = [&](QWidget *w) {
        // Delivers waiting layout requests first; otherwise the centre could be taken from a size
        // the widget is about to lose.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    };
    ASSERT_TRUE(spinUntil([&] { return find(QStringLiteral("roster-tile-emp_owner")) != nullptr; }));
    click(find(QStringLiteral("roster-tile-emp_owner")));
    ASSERT_TRUE(spinUntil([&] { return find(QStringLiteral("pin-page")) != nullptr; }));
    QTest::keyClicks(find(QStringLiteral("pin-page")), QStringLiteral("2580"));
    QTest::keyClick(find(QStringLiteral("pin-page")), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return find(QStringLiteral("pos-shell")) != nullptr; }));
    // The order matters: the window was started on this scope, so it goes first, then the widgets
    // waiting for deferred deletion, and only then the scope they may still read from.
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    scope.reset();
    QCoreApplication::processEvents();
}

// The ticket still open when "Close register" ends a shift is not the next cashier's first sale: the next shift
// starts on an empty ticket, and the earlier one waits on hold under its cashier's name, approvals dropped.
TEST(FrameRoad, TheTicketLeftOpenAtTheCloseWaitsOnHoldAndTheNextShiftStartsEmpty) {
    FrameRig rig;
    openPinFor(rig, QStringLiteral("emp_owner"));
    typePin(rig, "2580");
    ASSERT_TRUE(spinUntil([&] { return rig.location() == "/sell"; }));
    // A shift has to be open before the count page can close one.
    QCoro::Task<Shift> opening = rig.scope->read(shiftProvider.notifier())->open(0);
    (void)ovra::test::waitFor(std::move(opening));
    const auto ticket = rig.scope->read(ticketProvider.notifier());
    ticket->addFree(QStringLiteral("Recarga"), 50000, false);
    ticket->setTicketDiscount(Discount{.type = DiscountType::percent, .value = 30});
    // The approval runs for another 600 seconds and the clock is never advanced in this test, so
    // it can't have expired by the end: if it is gone, the close or the parking dropped it.
    ticket->rememberApproval(QStringLiteral("discount"), Approval{.approvalToken = QStringLiteral("tok"),
                                                                  .approvedById = QStringLiteral("emp_owner"),
                                                                  .approvedByName = QStringLiteral("Ana Rodríguez"),
                                                                  .expiresAt = rig.clock.now().addSecs(600),
                                                                  .actions = {QStringLiteral("discount")}});
    // A copy taken before the close, to compare with the resumed ticket at the end.
    const TicketState left = ticket->state();

    rig.app->router()->push(QStringLiteral("/shift/count"));
    // The button may exist before it can be pressed, so the wait also asks for it to be enabled; a
    // click on a disabled button would do nothing.
    ASSERT_TRUE(spinUntil([&] {
        auto *submit = rig.find<QAbstractButton>(QStringLiteral("count-cash-submit"));
        return submit && submit->isEnabled();
    }));
    rig.click(rig.find(QStringLiteral("count-cash-submit")));
    ASSERT_TRUE(spinUntil([&] { return rig.location() == "/roster"; })) << rig.location().toStdString();
    EXPECT_TRUE(ticket->state().isEmpty());
    // Reads the held tickets from the database on each call, so the same helper shows the row
    // after the close and its absence after resuming.
    const auto parkedRows = [&] {
        QCoro::Task<std::vector<ParkedEntry>> reading = rig.scope->read(databaseProvider)->parked();
        return ovra::test::waitFor(std::move(reading));
    };
    std::vector<ParkedEntry> parked = parkedRows();
    ASSERT_EQ(parked.size(), 1u);
    EXPECT_EQ(parked[0].label, std::optional<QString>(QStringLiteral("Ana Rodríguez")));

    // The next cashier signs in and opens her shift on an empty ticket.
    ASSERT_TRUE(spinUntil([&] { return rig.find(QStringLiteral("roster-tile-emp_cashier")) != nullptr; }));
    rig.click(rig.find(QStringLiteral("roster-tile-emp_cashier")));
    ASSERT_TRUE(spinUntil([&] { return rig.find<PinPage>(QStringLiteral("pin-page")) != nullptr; }));
    typePin(rig, "4826");
    ASSERT_TRUE(spinUntil([&] { return rig.location() == "/sell"; }));
    QCoro::Task<Shift> next = rig.scope->read(shiftProvider.notifier())->open(0);
    (void)ovra::test::waitFor(std::move(next));
    // Lets queued work run first, so that anything putting the old ticket back late would be
    // caught by the two checks below.
    QCoreApplication::processEvents();
    EXPECT_TRUE(ticket->state().isEmpty());
    EXPECT_EQ(rig.scope->read(ticketTotalsProvider).totals.totalMinor, 0);

    // Taken up again, it is the ticket that was left, without the approval of the closed shift.
    QCoro::Task<bool> resuming = resumeParkedTicket(*rig.scope, parked[0]);
    ASSERT_TRUE(ovra::test::waitFor(std::move(resuming)));
    EXPECT_EQ(ticket->state().lines.size(), 1u);
    EXPECT_EQ(ticket->state().ticketDiscount, left.ticketDiscount);
    EXPECT_TRUE(ticket->state().approvals.empty());
    // Resuming takes the ticket off hold, so it can't be taken up a second time.
    EXPECT_TRUE(parkedRows().empty());
}

// What takes the keyboard shows it: Tab walks the pairing page's choices with the focus ring drawn on each, and
// on the roster the first Tab lands on a person.
TEST(FrameRoad, TabShowsWhereTheKeyboardIsOnThePairingChoicesAndLandsOnAPersonOnTheRoster) {
    {
        // This rig lives in its own block so that its window is gone before the second one is
        // built; the key presses go to whatever has the focus in the whole application.
        FrameRig rig(QStringLiteral("en"), false);
        rig.startServices();
        ASSERT_TRUE(spinUntil([&] { return rig.location() == "/pair" && rig.find(QStringLiteral("pair-page")); }));
        QCoreApplication::processEvents();
        auto *scan = rig.find(QStringLiteral("pair-option-scan"));
        ASSERT_NE(scan, nullptr);
        // Taken before the first Tab, as the picture without the ring to compare with later.
        const QImage resting = scan->grab().toImage();
        QStringList reached;
        for (int i = 0; i < 3; ++i) {
            // Three presses are allowed for two choices and their order is not checked: the names
            // reached are collected, and both options must be among them.
            QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_Tab);
            QWidget *focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            reached << focus->objectName();
            EXPECT_TRUE(hasVisibleFocus(focus)) << focus->objectName().toStdString();
            if (focus == scan) EXPECT_NE(scan->grab().toImage(), resting);  // the ring is drawn
        }
        EXPECT_TRUE(reached.contains(QStringLiteral("pair-option-scan"))) << reached.join(u' ').toStdString();
        EXPECT_TRUE(reached.contains(QStringLiteral("pair-option-type"))) << reached.join(u' ').toStdString();
    }
    FrameRig rig;
    rig.startServices();
    ASSERT_TRUE(spinUntil([&] { return rig.find(QStringLiteral("roster-tile-emp_owner")) != nullptr; }));
    QCoreApplication::processEvents();
    QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_Tab);
    QWidget *focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(focus->objectName().startsWith(QStringLiteral("roster-tile-"))) << focus->objectName().toStdString();
    EXPECT_TRUE(hasVisibleFocus(focus));
    // Space must do what a click does, so the person reached by Tab can be opened from the
    // keyboard alone.
    QTest::keyClick(focus, Qt::Key_Space);
    EXPECT_TRUE(spinUntil([&] { return rig.location().startsWith(QStringLiteral("/pin/")); }))
        << rig.location().toStdString();
}

TEST(FrameRoad, TheShellKeepsTheTicketsStaffDefaultsWithThePersonSignedIn) {
    FrameRig rig;
    openPinFor(rig, QStringLiteral("emp_cashier"));
    typePin(rig, "4826");
    ASSERT_TRUE(spinUntil([&] { return rig.find<PosShell>(QStringLiteral("pos-shell")) != nullptr; }));
    const auto ticket = rig.scope->read(ticketProvider.notifier());
    // The shell can be on screen before the defaults reach the ticket, so the test waits for the
    // employee's id and only then compares the whole value with the provider's.
    ASSERT_TRUE(spinUntil([&] { return ticket->staffDefaults().employeeId == QStringLiteral("emp_cashier"); }));
    EXPECT_EQ(ticket->staffDefaults(), rig.scope->read(staffDefaultsProvider));
}

}  // namespace
}  // namespace ovra::test

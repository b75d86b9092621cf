// The frame's parts one by one: the idle lock's rule and timing, the PIN rules, pad and page, the shell's
// rules, the connection banner and send queue, the update gate and preloader, the brand intro, the owner
// sign-in start-up and the customer-display window.

#include "core/state/settings/app_version.h"
#include "frame_fixture.h"

#include "app/customer_display_host.h"
#include "app/hosted_auth.h"
#include "core/api/api_error.h"
#include "core/auth/idle_lock.h"
#include "core/theme/theme_state.h"
#include "support/wait.h"
#include "features/gate/app_gate.h"
#include "features/intro/brand_intro.h"
#include "features/pin/pin_page.h"
#include "widgets/kit/pin_pad.h"
#include "core/ui_rules/kit_geometry.h"
#include "core/ui_rules/pin_rules.h"
#include "features/shell/connection_banner.h"
#include "features/shell/shell_rules.h"
#include "widgets/base/app_button.h"
#include "widgets/kit/kit_paint.h"
#include "widgets/overlay/app_sheet.h"
#include "widgets/overlay/app_toast.h"
#include "widgets/navigation/overlay_result.h"
#include "../widgets/widget_fixture.h"
#include "core/state/settings/app_version.h"
#include "features/shell/shell_sync.h"
#include "support/screen_rig/screen_rig.h"

#include <QScrollArea>
#include <QSignalSpy>
#include <QVariantAnimation>

namespace ovra::test {
namespace {

// ---- idle lock ----

struct IdleCase {
    // Becomes the last part of the test's name through the lambda below, so it must be unique in
    // the list and hold only letters, digits and underscores.
    const char *name;
    // The limit as it is configured. Zero or a negative value is a valid input and stands for 15
    // minutes.
    std::int64_t minutes;
    int elapsedSeconds;
    bool locked;
};
class IdleRule : public ::testing::TestWithParam<IdleCase> {};
TEST_P(IdleRule, LocksOnceTheLimitIsReached) {
    const auto &c = GetParam();
    // Both moments are fixed and handed to the rule, so no clock is involved. The elapsed seconds
    // may be negative, which puts "now" before the last activity.
    const QDateTime last(QDate(2024, 3, 15), QTime(10, 0));
    EXPECT_EQ(shouldLockForIdle(c.minutes, last, last.addSecs(c.elapsedSeconds)), c.locked);
}
// The rows sit on both sides of each limit: 5 minutes are 300 s, so 299 s stays open and 300 s
// locks. The limits 0 and -3 both count as 15 minutes, or 900 s. An elapsed time of -600 s, from a
// clock set back, must not lock.
INSTANTIATE_TEST_SUITE_P(
    Limits, IdleRule,
    ::testing::Values(IdleCase{"below_limit", 5, 299, false}, IdleCase{"exactly_limit", 5, 300, true},
                      IdleCase{"zero_means_15", 0, 899, false}, IdleCase{"zero_means_15_reached", 0, 900, true},
                      IdleCase{"negative_means_15", -3, 900, true}, IdleCase{"clock_went_back", 5, -600, false}),
    [](const auto &info) { return std::string(info.param.name); });

// The sign-in controller on the in-process API, without any window. The constructor leaves a
// paired register whose roster is showing and nobody signed in. A test makes its
// IdleLockController after the rig, so the lock goes first and its references to auth and clock
// stay valid.
struct AuthRig {
    AuthRig() : client(api.baseAddress()), repository(client), auth(client, repository, secrets) {
        // Seeding comes before the next statement, which takes the first register of the seeded
        // data; front() needs a list that is not empty.
        api.seedDemo();
        // Registers a device for that register and stores its secret as an earlier pairing would
        // have. It has to be in place before restore() runs, which then ends in the roster phase
        // instead of unpaired.
        secrets.values[QStringLiteral("pos_device_secret")] =
            api.addDevice(api.data().registers.front()["id"].get<std::string>().c_str());
        ovra::test::waitFor(auth.restore());
    }
    void signIn(std::int64_t idleMinutes = 15) {
        // The id and PIN belong to the seeded demo owner. The session is opened through the fake
        // API and waited for, so the shift has begun when this method returns.
        ovra::test::waitFor(auth.openSession(QStringLiteral("emp_owner"), QStringLiteral("2580")));
        // A failed ASSERT leaves only this method, which is why it returns void; the calling test
        // goes on after it.
        ASSERT_EQ(auth.state().phase, AuthPhase::shift);
        Q_UNUSED(idleMinutes);
    }
    // The order of these members is their order of construction: the client needs the API's
    // address, the repository needs the client, and the controller takes all of them and the
    // secrets. Moving one above what it uses would hand out an object that is not built yet.
    FakeApi api;
    MemorySecretStore secrets;
    ApiClient client;
    PosRepository repository;
    AuthController auth;
    FakeClock clock;
};

TEST(IdleLock, DoesNothingOutsideAShiftHoweverLongThePause) {
    AuthRig rig;
    IdleLockController lock(rig.auth, rig.clock);
    // Three hours is many times the 15-minute limit, so the idle checks have had ample chance to
    // act. With no shift there is nothing to end, and no activity has been recorded either.
    rig.clock.advance(std::chrono::hours(3));
    EXPECT_EQ(rig.auth.state().phase, AuthPhase::roster);
    EXPECT_FALSE(lock.lastActivity().has_value());
}

TEST(IdleLock, ASignInCountsAsActivityAndTheLockComesWithin20SecondsOfTheLimit) {
    AuthRig rig;
    IdleLockController lock(rig.auth, rig.clock);
    // Leaves a touch 40 minutes older than the sign-in. If the sign-in did not replace it as the
    // last activity, the first check afterwards would find the 15 minutes long over and end the
    // new shift.
    lock.noteActivity();
    rig.clock.advance(std::chrono::minutes(40));  // the screen was last touched long ago
    rig.signIn();
    // Long enough for one idle check to fall after the sign-in, since checks are at most 20 s
    // apart.
    rig.clock.advance(std::chrono::seconds(20));
    EXPECT_EQ(rig.auth.state().phase, AuthPhase::shift) << "signed out right after signing in";
    // Together with the 20 s already passed this makes exactly 15 minutes since the sign-in: 20 +
    // 880 = 900 s.
    rig.clock.advance(std::chrono::minutes(15) - std::chrono::seconds(20));
    // The limit is reached now; the next check (at most 20 s later) ends the shift.
    rig.clock.advance(std::chrono::seconds(20));
    // The shift may need some turns of the event loop to end, so the phase is polled instead of
    // being read once.
    ASSERT_TRUE(spinUntil([&] { return rig.auth.state().phase == AuthPhase::roster; }));
    EXPECT_EQ(rig.auth.state().notice, AuthNotice::idleTimeout);
}

TEST(IdleLock, ReturningToTheForegroundChecksAtOnce) {
    AuthRig rig;
    IdleLockController lock(rig.auth, rig.clock);
    rig.signIn();
    // 16 minutes are 960 s, past the limit of 900 s. Setting the time, unlike advance(), fires no
    // timer, so the lock that follows can come only from appResumed().
    rig.clock.setNow(rig.clock.now().addSecs(16 * 60));  // wall time moved while the app slept; no tick ran
    lock.appResumed();
    ASSERT_TRUE(spinUntil([&] { return rig.auth.state().phase == AuthPhase::roster; }));
}

// ---- PIN rules ----

TEST(PinRules, LengthIsClampedAndDefaultsToSix) {
    // Returns an optional so that the two missing values stay apart: no roster entry at all, and
    // an entry that has no length. Both must give 6.
    auto entry = [](std::optional<std::int64_t> length) {
        RosterEntry e;
        e.id = QStringLiteral("x");
        e.pinLength = length;
        return std::optional<RosterEntry>(e);
    };
    EXPECT_EQ(pinLengthFor(std::nullopt), 6);
    EXPECT_EQ(pinLengthFor(entry(std::nullopt)), 6);
    // Lengths are held between 4 and 6: 2 is raised to 4, 5 stays, and 9 is lowered to 6.
    EXPECT_EQ(pinLengthFor(entry(2)), 4);
    EXPECT_EQ(pinLengthFor(entry(5)), 5);
    EXPECT_EQ(pinLengthFor(entry(9)), 6);
}

TEST(PinRules, RefusalsBecomeProblems) {
    const auto en = lookupAppLocalizations(QStringLiteral("en"));
    const QDateTime now(QDate(2024, 3, 15), QTime(10, 0));
    // The rule takes any exception, so the refusal is wrapped in an exception_ptr. The time is
    // passed in as well, because a lock without a usable end is counted from it.
    auto problem = [&](ApiException e) { return pinProblemFor(std::make_exception_ptr(e), *en, now); };
    EXPECT_EQ(problem(ApiException("PIN_INVALID", "", 401, Json{{"attempts_left", 2}})), PinProblem(PinWrong{2}));
    // The count is taken only when it is a JSON number. The string "2" gives a wrong-PIN problem
    // without a count, not a failure.
    EXPECT_EQ(problem(ApiException("PIN_INVALID", "", 401, Json{{"attempts_left", "2"}})), PinProblem(PinWrong{}));
    // The server states the end in UTC and the problem holds local time. Converting the expected
    // value the same way lets the test pass in any time zone.
    const QDateTime until = QDateTime(QDate(2024, 3, 15), QTime(14, 10), Qt::UTC);
    EXPECT_EQ(problem(ApiException("PIN_LOCKED", "", 423, Json{{"until", "2024-03-15T14:10:00Z"}})),
              PinProblem(PinLocked{until.toLocalTime()}));
    // An end that cannot be read as a time falls back to 300 s from now, here 10:05. The pad is
    // then still locked for a while, but not for good.
    EXPECT_EQ(problem(ApiException("PIN_LOCKED", "", 423, Json{{"until", "soon"}})),
              PinProblem(PinLocked{now.addSecs(300)}));
    // The last value says whether the problem blocks the pad. An inactive employee cannot get
    // further by typing again, while the lost connection below leaves the pad usable.
    EXPECT_EQ(problem(ApiException("EMPLOYEE_INACTIVE", "", 403)),
              PinProblem(PinOther{QStringLiteral("Your access is not active. Talk to the manager."), true}));
    EXPECT_EQ(problem(ApiException("OFFLINE", "", 0)),
              PinProblem(PinOther{QStringLiteral("No connection. Check the Wi-Fi."), false}));
    // An exception that did not come from the API takes the general description of errors and does
    // not block.
    EXPECT_EQ(pinProblemFor(std::make_exception_ptr(std::runtime_error("boom")), *en, now),
              PinProblem(PinOther{describeError(std::make_exception_ptr(std::runtime_error("boom")), *en), false}));
}

TEST(PinRules, StatusLinesInBothLanguages) {
    const auto en = lookupAppLocalizations(QStringLiteral("en"));
    const auto es = lookupAppLocalizations(QStringLiteral("es"));
    // A quarter to four in the afternoon tells the two clock styles apart: 3:45 PM in English and
    // 15:45 in Spanish.
    const PinLocked lock{QDateTime(QDate(2024, 3, 15), QTime(15, 45))};
    struct Row {
        std::optional<PinProblem> problem;
        bool busy;
        const char *english;
        const char *spanish;
    };
    // PinWrong{0} and PinWrong{} are different cases: a count of zero is stated, a missing count
    // gives the general line. One attempt takes the singular in both languages, zero and two take
    // the plural.
    const std::vector<Row> rows = {
        {std::nullopt, false, "Type your PIN", "Escribe tu PIN"},
        {std::nullopt, true, "Checking…", "Comprobando…"},
        {PinWrong{1}, false, "Wrong PIN. 1 attempt left.", "PIN incorrecto. Te queda 1 intento."},
        {PinWrong{2}, false, "Wrong PIN. 2 attempts left.", "PIN incorrecto. Te quedan 2 intentos."},
        {PinWrong{0}, false, "Wrong PIN. 0 attempts left.", "PIN incorrecto. Te quedan 0 intentos."},
        {PinWrong{}, false, "Wrong PIN. Try again.", "PIN incorrecto. Inténtalo de nuevo."},
        {lock, false, "Too many wrong PINs. Try again at 3:45 PM.",
         "Demasiados PIN incorrectos. Inténtalo de nuevo a las 15:45."},
    };
    for (const Row &r : rows) {
        // The literals hold accents and an ellipsis, so they are decoded as UTF-8 before the
        // comparison.
        EXPECT_EQ(pinStatusText(r.problem, r.busy, *en), QString::fromUtf8(r.english));
        EXPECT_EQ(pinStatusText(r.problem, r.busy, *es), QString::fromUtf8(r.spanish));
    }
}

// ---- PIN pad and dots ----

TEST(PinPad, KeySizeFollowsTheSpace) {
    // The result fits three columns with two gaps of 14: (300 - 28) / 3 = 90.67. With no height
    // given, the width alone decides.
    EXPECT_NEAR(pinKeySize(300, std::nullopt), 90.67, 0.01);
    // The width would give (150 - 28) / 3 = 40.67, but a key does not go below 64; the pad has to
    // shrink as a whole instead.
    EXPECT_EQ(pinKeySize(150, std::nullopt), 64);
    // The tighter side wins. The width would allow about 157, while four rows with three gaps of
    // 14 in a height of 300 give (300 - 42) / 4 = 64.5.
    EXPECT_NEAR(pinKeySize(500, 300), 64.5, 0.01);
    EXPECT_EQ(pinKeySize(500, 250), 64);
    // However much space there is, a key stops growing at 96.
    EXPECT_EQ(pinKeySize(2000, 2000), 96);
}

class PinPadWidget : public WidgetFixture {};

// The callbacks write to a log, and the log at the end must hold just the two taps made on usable
// keys. The log is captured by reference, so it is declared before the pad.
TEST_F(PinPadWidget, ReportsTapsOnlyFromEnabledKeys) {
    QStringList log;
    auto *pad = new PinPad(PinPad::Config{.enabled = true,
                                          .canSubmit = false,
                                          .canErase = true,
                                          .onDigit = [&](const QString &d) { log << d; },
                                          .onErase = [&] { log << "erase"; },
                                          .onSubmit = [&] { log << "enter"; }},
                           page);
    pad->setGeometry(0, 0, 300, 400);
    pad->show();
    // The keys are areas of one widget, so a tap is a click on the pad at the centre of the key's
    // rectangle.
    auto tap = [&](const char *key) {
        QTest::mouseClick(pad, Qt::LeftButton, {}, pad->keyRect(QString::fromLatin1(key)).center().toPoint());
    };
    tap("7");
    tap("enter");  // cannot submit yet: nothing, no press shown
    EXPECT_FALSE(pad->pressed(QStringLiteral("enter")));
    tap("erase");
    // The arguments follow the order of the config: enabled, can submit, can erase. Switching the
    // whole pad off must win over the two that are still true.
    pad->setState(false, true, true);
    tap("1");
    tap("enter");
    tap("erase");
    // Of the six taps, the 7 and the first erase are reported. Enter came too early, and the last
    // three fell on a disabled pad.
    EXPECT_EQ(log, QStringList({"7", "erase"}));

    // Dragging off a pressed key cancels it.
    pad->setState(true, true, true);
    const QPoint five = pad->keyRect(QStringLiteral("5")).center().toPoint();
    QTest::mousePress(pad, Qt::LeftButton, {}, five);
    EXPECT_TRUE(pad->pressed(QStringLiteral("5")));
    // Built by hand so that the left button counts as held, as in a drag. The event's own button
    // is NoButton, since a move is not caused by one.
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), pad->mapToGlobal(QPointF(2, 2)), Qt::NoButton, Qt::LeftButton,
                     {});
    QApplication::sendEvent(pad, &move);
    QTest::mouseRelease(pad, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_FALSE(pad->pressed(QStringLiteral("5")));
    // Still the two entries from before: neither the key that was pressed nor the spot of the
    // release has reported anything.
    EXPECT_EQ(log.size(), 2);
}

// At a width of 150 the keys stay at their minimum of 64, and three of them with two gaps of 14
// need 220. The pad is therefore drawn at a scale below 1, and keyRect() must answer in scaled
// coordinates for clicks to land. The half pixel allows for rounding.
TEST_F(PinPadWidget, ScalesDownAsOnePieceWhenTooNarrow) {
    auto *pad = new PinPad({}, page);
    pad->setGeometry(0, 0, 150, 400);
    EXPECT_EQ(pad->keySize(), 64);
    EXPECT_LT(pad->scale(), 1.0);
    EXPECT_LE(pad->keyRect(QStringLiteral("3")).right(), 150.5);
}

TEST_F(PinPadWidget, DotsGrowWithAnUnknownLength) {
    auto *dots = new PinDots(page);
    // Each row is the digits typed, the known length and the dots expected. Without a length there
    // are at least 4 dots and one more for each digit beyond that, so 5 typed gives 5. With a
    // length of 5 there are 5 dots from the start.
    const std::vector<std::tuple<int, std::optional<int>, int>> rows = {
        {0, std::nullopt, 4}, {4, std::nullopt, 4}, {5, std::nullopt, 5}, {6, std::nullopt, 6}, {2, 5, 5}, {0, 5, 5}};
    for (const auto &[typed, length, count] : rows) {
        dots->setState(typed, false, length);
        EXPECT_EQ(dots->dotCount(), count) << typed;
    }
}

// ---- PIN page ----

RosterEntry entryWith(std::optional<std::int64_t> length, std::optional<QDateTime> lockedUntil = std::nullopt) {
    // Made by hand instead of being read from the roster, so a test can choose the length and the
    // lock. The id is the seeded owner's, which lets the PIN 2580 open a real session in the fake
    // API.
    RosterEntry e;
    e.id = QStringLiteral("emp_owner");
    e.name = QStringLiteral("Ana Rodríguez");
    e.role.name = QStringLiteral("Dueña");
    e.pinLength = length;
    e.lockedUntil = lockedUntil;
    return e;
}

// The whole frame, already on the roster. Services start detached, so the constructor waits for
// the route before a test pushes a PIN page on top.
struct PinRig : FrameRig {
    PinRig() {
        startServices();
        // EXPECT and not ASSERT, because ASSERT returns from the function and cannot be used in a
        // constructor.
        EXPECT_TRUE(spinUntil([&] { return location() == "/roster"; }));
    }
    // Hands out a QPointer because the router may remove the page while a test still holds it; the
    // pointer then turns null instead of dangling.
    QPointer<PinPage> open(std::optional<RosterEntry> entry, const QString &id = QStringLiteral("emp_owner")) {
        // An empty std::any is a route opened without its roster entry, so the page knows the id
        // and no length.
        app->router()->push(QStringLiteral("/pin/") + id, entry ? std::any(*entry) : std::any());
        spinUntil([&] { return find<PinPage>(QStringLiteral("pin-page")) != nullptr; });
        return find<PinPage>(QStringLiteral("pin-page"));
    }
};

TEST(PinPageFlow, AKnownLengthOfFourWaitsForEnterAndRefusesAFifthDigit) {
    PinRig rig;
    QPointer<PinPage> page = rig.open(entryWith(4));
    for (const char *d : {"2", "5", "8"}) page->typeDigit(QString::fromLatin1(d));
    // Enter below the known length must not send a request: with three of four digits the page
    // does not become busy.
    page->submit();  // three digits: nothing
    EXPECT_FALSE(page->busy());
    page->typeDigit(QStringLiteral("0"));
    page->typeDigit(QStringLiteral("9"));
    // The 9 was dropped, not put in place of another digit, so the PIN that is sent is still the
    // right one.
    EXPECT_EQ(page->pin(), "2580");
    EXPECT_FALSE(page->busy());  // not sent without Enter
    page->submit();
    // Busy is set within the call to submit(), before the answer arrives. That is what keeps a
    // second Enter from finding the page idle.
    EXPECT_TRUE(page->busy());
    ASSERT_TRUE(spinUntil([&] { return rig.location() == "/sell"; }));
}

TEST(PinPageFlow, WithoutALengthTheSixthDigitSendsAtOnce) {
    PinRig rig;
    QPointer<PinPage> page = rig.open(std::nullopt, QStringLiteral("emp_not_on_the_roster"));
    // The fault is queued before any digit is typed, because the sixth digit sends the request by
    // itself and leaves no later moment to do it.
    rig.api.failNext(FakeFault::error(QStringLiteral("PIN_INVALID"), 401, Json{{"attempts_left", 1}})
                         .on(QStringLiteral("POST"), QStringLiteral("/sessions")));
    for (const char *d : {"1", "2", "3", "4", "5"}) page->typeDigit(QString::fromLatin1(d));
    EXPECT_FALSE(page->busy());
    EXPECT_EQ(page->dots()->dotCount(), 5);
    page->typeDigit(QStringLiteral("6"));
    EXPECT_TRUE(page->busy());
    // The wait also ends if the page is gone. The ASSERT after it then reports that, where reading
    // page->busy() through a null pointer would crash.
    ASSERT_TRUE(spinUntil([&] { return !page || !page->busy(); }));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->problem(), std::optional<PinProblem>(PinWrong{1}));
}

TEST(PinPageFlow, ALockBlocksThePadUntilItsTimeAndAPastLockIsIgnored) {
    PinRig rig;
    QPointer<PinPage> page = rig.open(entryWith(4));
    // The refusal carries no end time, so the page has to use the fallback of 300 s, which the
    // clock steps below measure.
    rig.api.failNext(FakeFault::error(QStringLiteral("PIN_LOCKED"), 423, Json::object())
                         .on(QStringLiteral("POST"), QStringLiteral("/sessions")));
    for (const char *d : {"1", "1", "1", "1"}) page->typeDigit(QString::fromLatin1(d));
    page->submit();
    ASSERT_TRUE(spinUntil([&] { return !page || !page->busy(); }));
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->problem() && std::holds_alternative<PinLocked>(*page->problem()));
    EXPECT_FALSE(page->pad()->keyEnabled(QStringLiteral("1")));
    // Calls the page directly, past the disabled key, to show that the page refuses digits itself.
    // The empty PIN also shows that the four refused digits were cleared.
    page->typeDigit(QStringLiteral("1"));
    EXPECT_TRUE(page->pin().isEmpty());
    // 299 s leaves the lock standing and one more second, making 300, removes it. Only the fake
    // clock moves, so the test does not wait in real time.
    rig.clock.advance(std::chrono::seconds(299));
    EXPECT_TRUE(page->problem().has_value());
    rig.clock.advance(std::chrono::seconds(1));  // 300 s without an end from the server
    EXPECT_FALSE(page->problem().has_value());
    ASSERT_TRUE(spinUntil([&] { return page->pad()->keyEnabled(QStringLiteral("1")); }));
    EXPECT_EQ(rig.location(), "/pin/emp_owner");

    // Here the lock comes from the roster entry and not from a refusal. An end 60 s ago must leave
    // the page open, while one 600 s ahead must block it before any request is made.
    QPointer<PinPage> past = rig.open(entryWith(4, rig.clock.now().addSecs(-60)));
    EXPECT_FALSE(past->problem().has_value());
    QPointer<PinPage> future = rig.open(entryWith(4, rig.clock.now().addSecs(600)));
    ASSERT_TRUE(future->problem() && std::holds_alternative<PinLocked>(*future->problem()));
}

TEST(PinPageFlow, AServerFailureIsSaidInPlaceAndTypingGoesOn) {
    PinRig rig;
    QPointer<PinPage> page = rig.open(entryWith(4));
    rig.api.failNext(
        FakeFault::error(QStringLiteral("SERVER_ERROR"), 503).on(QStringLiteral("POST"), QStringLiteral("/sessions")));
    for (const char *d : {"2", "5", "8", "0"}) page->typeDigit(QString::fromLatin1(d));
    page->submit();
    ASSERT_TRUE(spinUntil([&] { return !page || !page->busy(); }));
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->problem() && std::holds_alternative<PinOther>(*page->problem()));
    // Not blocking means the pad stays usable. The next digit starts a new PIN, "2" and not a
    // fifth digit after the failed four, and takes the message away.
    EXPECT_FALSE(std::get<PinOther>(*page->problem()).blocking);
    page->typeDigit(QStringLiteral("2"));
    EXPECT_EQ(page->pin(), "2");
    EXPECT_FALSE(page->problem().has_value());
}

// ---- shell rules ----

struct LayoutCase {
    // Used as the test's name, with the same limits on its characters as in IdleCase.
    const char *name;
    int w, h;
    bool wide, tablet;
    std::size_t sections;  // for someone who may see everything
};
class ShellLayout : public ::testing::TestWithParam<LayoutCase> {};
TEST_P(ShellLayout, PicksTheBarAndTheSections) {
    const auto &c = GetParam();
    const QSize size(c.w, c.h);
    EXPECT_EQ(isWideLayout(size), c.wide);
    EXPECT_EQ(isTablet(size), c.tablet);
    // The predicate grants every permission, so the count depends on the size of the window alone.
    EXPECT_EQ(visibleDestinations([](const QString &) { return true; }, c.tablet, c.wide).size(), c.sections);
}
// The two middle rows are tablets without the wide layout and still get all seven sections. Wide
// and tablet are thus separate answers, and what costs the phone two sections is not being a
// tablet.
INSTANTIATE_TEST_SUITE_P(Windows, ShellLayout,
                         ::testing::Values(LayoutCase{"desktop", 1200, 800, true, true, 7},
                                           LayoutCase{"tall_tablet", 1000, 1100, false, true, 7},
                                           LayoutCase{"small_landscape", 800, 600, false, true, 7},
                                           LayoutCase{"phone", 390, 844, false, false, 5}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ShellRules, PermissionsAndSelection) {
    const auto none = visibleDestinations([](const QString &) { return false; }, true, true);
    // The same layout gives seven with every permission, so two sections depend on one. A user
    // without any still has five to go to.
    EXPECT_EQ(none.size(), 5u);  // only the sections without a permission key
    const auto all = visibleDestinations([](const QString &) { return true; }, true, true);
    // A deeper path selects its section, but the match has to end at a slash or at the end of the
    // path: "/sales/42" is section 1, "/salesx" is not. A path that belongs to no section gives 0,
    // the first one.
    EXPECT_EQ(selectedDestination(all, QStringLiteral("/sales/42")), 1);
    EXPECT_EQ(selectedDestination(all, QStringLiteral("/settings")), 6);
    EXPECT_EQ(selectedDestination(all, QStringLiteral("/salesx")), 0);
    EXPECT_EQ(selectedDestination(all, QStringLiteral("/done/1")), 0);
}

TEST(ShellRules, BannerKindsAndTexts) {
    const auto en = lookupAppLocalizations(QStringLiteral("en"));
    const auto es = lookupAppLocalizations(QStringLiteral("es"));
    // The arguments are online, pending and failed. Offline comes first, then sales waiting, then
    // failed ones, so a failed sale shows only once the connection is there and nothing else
    // waits.
    EXPECT_EQ(bannerKind(false, 0, 3), BannerKind::offline);
    EXPECT_EQ(bannerKind(true, 2, 1), BannerKind::pending);
    EXPECT_EQ(bannerKind(true, 0, 1), BannerKind::failed);
    EXPECT_EQ(bannerKind(true, 0, 0), BannerKind::none);
    struct Row {
        BannerKind kind;
        int pending, failed;
        const char *english, *spanish;
    };
    // Each line names the count of its own kind and leaves the other out: offline with two failed
    // says only "Offline", and three pending with one failed speaks of the three.
    for (const Row &r : std::vector<Row>{
             {BannerKind::offline, 0, 2, "Offline", "Sin conexión"},
             {BannerKind::offline, 1, 0, "Offline · 1 sale to send", "Sin conexión · 1 venta por enviar"},
             {BannerKind::offline, 4, 0, "Offline · 4 sales to send", "Sin conexión · 4 ventas por enviar"},
             {BannerKind::pending, 1, 0, "1 sale waiting to send", "1 venta por enviar"},
             {BannerKind::pending, 3, 1, "3 sales waiting to send", "3 ventas por enviar"},
             {BannerKind::failed, 0, 1, "1 sale could not be registered · Review",
              "1 venta no se pudo registrar · Revisar"},
             {BannerKind::failed, 0, 2, "2 sales could not be registered · Review",
              "2 ventas no se pudieron registrar · Revisar"}}) {
        EXPECT_EQ(bannerText(r.kind, r.pending, r.failed, *en), QString::fromUtf8(r.english));
        EXPECT_EQ(bannerText(r.kind, r.pending, r.failed, *es), QString::fromUtf8(r.spanish));
    }
    // A sale without a local code gets a dash in its place. The credit payment's label takes no
    // code, so nothing is missing there.
    EXPECT_EQ(queueEntryLabel(QStringLiteral("sale.create"), QString(), *en), QStringLiteral("Sale —"));
    EXPECT_EQ(queueEntryLabel(QStringLiteral("sale.create"), QStringLiteral("L-7"), *es), QStringLiteral("Venta L-7"));
    EXPECT_EQ(queueEntryLabel(QStringLiteral("credit_payment.create"), QString(), *es),
              QStringLiteral("Abono de fiado"));
}

// ---- connection banner and send queue ----

// What the banner reads and asks, scripted: the snapshot a test sets, the queue it hands over, and counted calls.
class ScriptedSyncActions final : public SyncActions {
public:
    int flushes = 0;
    int acks = 0;
    // Lets the test play the part of the sync controller when the banner acknowledges. It is
    // optional, and without it an acknowledgement is only counted.
    std::function<void()> onAck;
    // A coroutine that ends without suspending, so a send finishes as soon as the event loop has
    // run what waits on it.
    QCoro::Task<> flush() override {
        ++flushes;
        co_return;
    }
    void ackSynced() override {
        ++acks;
        if (onAck) onAck();
    }
};

// The cells are const; a test writes them through its own scope, and the overridden providers
// watch them. Setting one therefore reaches the banner and the sheet by the same path as a real
// change.
const StateCell<SyncSnapshot> scriptedSnapshot{QStringLiteral("scriptedSnapshot"), SyncSnapshot{}};
const StateCell<std::vector<OutboxItem>> scriptedQueue{QStringLiteral("scriptedQueue"), std::vector<OutboxItem>{}};

TEST(Banner, AnnouncesASyncOnceAndOpensTheQueueWithItsEntries) {
    auto actions = std::make_shared<ScriptedSyncActions>();
    // The actions object is shared between the test and the scope, so the test can read the
    // counters while the banner calls it.
    ScreenRig rig(
        {.overrides = {
             overrideWith(syncSnapshotProvider, [](Ref &ref) { return ref.watch(scriptedSnapshot); }),
             overrideWith(unsentItemsProvider,
                          [](Ref &ref) -> QCoro::Task<std::vector<OutboxItem>> { co_return ref.watch(scriptedQueue); }),
             overrideWithValue(syncActionsProvider, std::shared_ptr<SyncActions>(actions))}});
    Scope &scope = *rig.scope;
    const auto set = [&](SyncSnapshot next) {
        scope.set(scriptedSnapshot, next);
        rig.settle();
    };
    // As the sync controller does: the flag goes once it is acknowledged.
    actions->onAck = [&] {
        // Reads the current snapshot and changes one field, so the counts and the connection set
        // by the test stay as they were.
        SyncSnapshot now = scope.read(scriptedSnapshot);
        now.justSynced = false;
        scope.set(scriptedSnapshot, now);
    };
    auto *holder = rig.show(new QWidget);
    auto *banner = new ConnectionBanner(rig.context(), holder);
    banner->setGeometry(0, 0, 800, 48);
    banner->show();
    rig.settle();
    EXPECT_EQ(banner->kind(), BannerKind::none);

    set({.pending = 0, .failed = 0, .justSynced = true, .online = true});
    EXPECT_EQ(actions->acks, 1);
    EXPECT_EQ(rig.findAll<ovra::detail::AppToastView>().size(), 1);
    set({.pending = 0, .failed = 0, .online = true});
    // The flag was already used up, so a further snapshot without it must not acknowledge again.
    EXPECT_EQ(actions->acks, 1);

    // The queue and the counts are scripted separately: the banner takes its numbers from the
    // snapshot and the sheet its rows from the queue. The test has to keep the two in step itself.
    OutboxItem sale{.id = "1",
                    .kind = "sale.create",
                    .payload = Json{{"local_code", "L-0001"}},
                    .createdAt = QDateTime(QDate(2024, 3, 15), QTime(9, 5)),
                    .status = "pending",
                    .lastErrorCode = std::nullopt};
    OutboxItem failed{.id = "2",
                      .kind = "shift.close",
                      .payload = Json::object(),
                      .createdAt = QDateTime(QDate(2024, 3, 15), QTime(9, 7)),
                      .status = "failed",
                      .lastErrorCode = std::nullopt};
    scope.set(scriptedQueue, std::vector<OutboxItem>{sale, failed});
    set({.pending = 1, .failed = 1, .online = false});
    EXPECT_EQ(banner->kind(), BannerKind::offline);
    // The failed entry is not mentioned while offline, although the sheet lists it.
    EXPECT_EQ(banner->text(), "Offline · 1 sale to send");
    rig.finishAnimations();
    QTest::mouseClick(banner, Qt::LeftButton, {}, QPoint(20, 20));
    rig.finishAnimations();
    // The queue comes through a coroutine, so the rows may appear a little after the sheet does.
    ASSERT_TRUE(rig.waitUntil([&] { return rig.findAll(QStringLiteral("queue-item")).size() == 1; }));
    ASSERT_EQ(rig.findAll(QStringLiteral("queue-item-failed")).size(), 1);
    QStringList labels;
    for (auto *t : rig.findAll<AppText>(QStringLiteral("queue-label"))) labels << t->text();
    // The labels keep the order of the queue and cover both kinds: the sale with the local code
    // from its payload, the register closing without one.
    EXPECT_EQ(labels, QStringList({"Sale L-0001", "Register closing"}));
    auto *send = rig.find<AppButton>(QStringLiteral("queue-send"));
    ASSERT_NE(send, nullptr);
    EXPECT_FALSE(send->isEnabled());
    set({.pending = 1, .failed = 1, .online = true});
    EXPECT_TRUE(send->isEnabled());
    send->click();
    // Waits for both: the count proves the send was asked for, and the button leaving its busy
    // state proves that its end was noticed.
    ASSERT_TRUE(rig.waitUntil([&] { return actions->flushes == 1 && !send->isBusy(); }));
}

TEST(Banner, TheQueueSheetShowsItsEmptyStateWholeAndFollowsTheConnectionBack) {
    auto actions = std::make_shared<ScriptedSyncActions>();
    ScreenRig rig(
        {.language = QStringLiteral("es"),
         .overrides = {
             overrideWith(syncSnapshotProvider, [](Ref &ref) { return ref.watch(scriptedSnapshot); }),
             overrideWith(unsentItemsProvider,
                          [](Ref &ref) -> QCoro::Task<std::vector<OutboxItem>> { co_return ref.watch(scriptedQueue); }),
             overrideWithValue(syncActionsProvider, std::shared_ptr<SyncActions>(actions))}});
    // A smaller window than the usual one, so the check on the empty state's height at the end has
    // something to catch.
    rig.navigator->resize(1024, 680);
    Scope &scope = *rig.scope;
    OutboxItem sale{.id = "1",
                    .kind = "sale.create",
                    .payload = Json{{"local_code", "L-0001"}},
                    .createdAt = QDateTime(QDate(2024, 3, 15), QTime(9, 5)),
                    .status = "pending",
                    .lastErrorCode = std::nullopt};
    scope.set(scriptedQueue, std::vector<OutboxItem>{sale});
    scope.set(scriptedSnapshot, SyncSnapshot{.pending = 1, .failed = 0, .online = false});
    auto *holder = rig.show(new QWidget);
    showQueueSheet(holder, rig.context());
    rig.finishAnimations();
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(QStringLiteral("queue-item")) != nullptr; }));
    auto *sheet = rig.find<AppSheet>(QStringLiteral("queue-sheet"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->options().icon, QStringLiteral("wifi_off"));

    // The connection comes back and the queue drains while the sheet is open.
    scope.set(scriptedQueue, std::vector<OutboxItem>{});
    scope.set(scriptedSnapshot, SyncSnapshot{.pending = 0, .failed = 0, .online = true});
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(QStringLiteral("queue-empty")) != nullptr; }));
    // The same sheet, not a new one: its icon and subtitle have to follow the snapshot while it
    // stays open.
    EXPECT_EQ(sheet->options().icon, QStringLiteral("sync"));
    EXPECT_FALSE(rig.find<AppButton>(QStringLiteral("queue-send"))->isEnabled());  // online, nothing to send
    EXPECT_EQ(rig.find<AppText>(QStringLiteral("app-sheet-subtitle"))->text(),
              QStringLiteral("Se envían en el orden en que se hicieron."));
    // The empty state is shown whole: inside the sheet's scrolling area, nothing of it below the fold.
    QWidget *empty = rig.find(QStringLiteral("queue-empty"));
    auto *area = sheet->findChild<QScrollArea *>(QStringLiteral("app-sheet-content"));
    ASSERT_NE(area, nullptr);
    ASSERT_TRUE(rig.waitUntil([&] {
        // Puts the empty state in the viewport's coordinates. Contained in the viewport's
        // rectangle means no edge is cut off; the check is repeated because the layout may still
        // be catching up.
        const QRect shown(empty->mapTo(area->viewport(), QPoint(0, 0)), empty->size());
        return area->viewport()->rect().contains(shown);
    }));
    dismissSheet(sheet);
    rig.finishAnimations();
}

// ---- update gate and preloader ----

TEST(Gate, VersionsCompareByNumberOverThreeParts) {
    // The gate's own examples, on the comparison the version-check cell uses.
    EXPECT_TRUE(isVersionBelow(QStringLiteral("1.4.2+31"), QStringLiteral("1.4.10")));
    // The missing third part counts as 0, so both are 1.4.0, and an equal version is not below.
    EXPECT_FALSE(isVersionBelow(QStringLiteral("1.4.0"), QStringLiteral("1.4")));
    EXPECT_FALSE(isVersionBelow(QStringLiteral("1.2.3"), QStringLiteral("1.2.3.9")));
    // A minimum that is missing or unreadable must not make a version too old, or a bad answer
    // would shut the register out.
    EXPECT_FALSE(isVersionBelow(QStringLiteral("1.2.3"), QString()));
    EXPECT_FALSE(isVersionBelow(QStringLiteral("1.2.3"), QStringLiteral("abc")));
    EXPECT_TRUE(isVersionBelow(QStringLiteral("0.9"), QStringLiteral("1")));
}

TEST(Gate, StartupReadinessByPhase) {
    using P = AuthPhase;
    using C = ContextProgress;
    // The loading phase outweighs the other two values, even when both are ready.
    EXPECT_FALSE(startupReady(P::loading, C::ready, true));
    // Without a shift there is no context to wait for, so unpaired and roster are ready at once.
    EXPECT_TRUE(startupReady(P::unpaired, C::loading, false));
    EXPECT_TRUE(startupReady(P::roster, C::loading, false));
    EXPECT_FALSE(startupReady(P::shift, C::loading, true));
    EXPECT_FALSE(startupReady(P::shift, C::ready, false));
    EXPECT_TRUE(startupReady(P::shift, C::ready, true));
    // A context that failed ends the wait as well, whatever the last value says. Otherwise the
    // cover would stand until its time ran out.
    EXPECT_TRUE(startupReady(P::shift, C::failed, false));
}

// Three states in one cell: true, false, and no value, which makes the check below fail.
const StateCell<std::optional<bool>> scriptedAnswer{QStringLiteral("scriptedAnswer"), std::optional<bool>()};
const StateCell<bool> scriptedReady{QStringLiteral("scriptedReady"), false};

TEST(GateTest, TheUpdateScreenStandsWhileAnUpdateIsRequired) {
    int checks = 0;
    // The version check answers what the test set; with nothing set it fails, as without a connection.
    ScreenRig rig({.overrides = {overrideWith(updateRequiredProvider, [&checks](Ref &ref) -> QCoro::Task<bool> {
                       // Counted on every run of the provider. Because it watches the cell,
                       // setting an answer runs it again, just as a tap on the button does.
                       ++checks;
                       const std::optional<bool> answer = ref.watch(scriptedAnswer);
                       if (!answer) throw ApiException(QStringLiteral("OFFLINE"), QString(), 0);
                       co_return *answer;
                   })}});
    auto *app = new QWidget;
    auto *gate = rig.show(new AppGate(rig.context(), app));
    EXPECT_FALSE(gate->showsUpdate());  // no answer yet: the app
    rig.scope->set(scriptedAnswer, std::optional(true));
    ASSERT_TRUE(rig.waitUntil([&] { return gate->showsUpdate(); }));
    // The app is hidden, not only covered, so it cannot be reached behind the update screen.
    EXPECT_FALSE(app->isVisible());
    auto *button = rig.find<AppButton>(QStringLiteral("gate-update-button"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Update");
    // Earlier runs have already raised the counter, so the tap is measured as a difference of one.
    const int before = checks;
    rig.click(button);
    ASSERT_TRUE(rig.waitUntil([&] { return checks == before + 1 && !button->isBusy(); }));
    EXPECT_TRUE(gate->showsUpdate());  // the last answer stays until a new one
    // The spy is connected only now, so the single signal it counts belongs to the return from the
    // update screen.
    QSignalSpy shown(gate, &AppGate::appShown);
    rig.scope->set(scriptedAnswer, std::optional(false));
    ASSERT_TRUE(rig.waitUntil([&] { return !gate->showsUpdate(); }));
    EXPECT_EQ(shown.count(), 1);
}

TEST(GateTest, TheCoverLiftsWhenReadyOrAfterSixSecondsAndNeverComesBack) {
    ScreenRig rig(
        {.overrides = {overrideWith(startupReadyProvider, [](Ref &ref) { return ref.watch(scriptedReady); })}});
    auto *preloader = rig.show(new StartupPreloader(rig.context(), std::chrono::seconds(6), new QWidget));
    EXPECT_FALSE(preloader->coverLifted());
    // 5999 ms and one more make the 6 s, which pins the limit to the millisecond. Ready is still
    // false here, so time alone lifts the cover.
    rig.clock.advance(std::chrono::milliseconds(5999));
    EXPECT_FALSE(preloader->coverLifted());
    rig.clock.advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(preloader->coverLifted());
    // While it fades the cover still lies over the app, so it must let clicks through.
    EXPECT_TRUE(preloader->cover()->testAttribute(Qt::WA_TransparentForMouseEvents));
    rig.scope->set(scriptedReady, true);
    rig.settle();
    rig.scope->set(scriptedReady, false);  // a later sign-in makes the app busy again: the cover stays away
    rig.settle();
    EXPECT_TRUE(preloader->coverLifted());

    // Ready is false again at this point, so this one starts covered. The clock does not move,
    // which leaves the change to ready as the only thing that can lift it.
    auto *second = new StartupPreloader(rig.context(), std::chrono::seconds(6), new QWidget, preloader);
    rig.scope->set(scriptedReady, true);
    ASSERT_TRUE(rig.waitUntil([&] { return second->coverLifted(); }));

    auto *ready = new StartupPreloader(rig.context(), std::chrono::seconds(6), new QWidget, preloader);
    EXPECT_TRUE(ready->coverLifted());
    EXPECT_TRUE(ready->cover()->isHidden());  // ready at the first build: no cover at all
}

// ---- brand intro ----

class IntroTest : public WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        // Whether the intro has played is kept for the whole process. Without this the first test
        // to play it would keep it from showing in the others.
        BrandIntro::resetPlayedForTests();
    }
    void TearDown() override {
        // Cleared again for later tests, while the fixture is still whole.
        BrandIntro::resetPlayedForTests();
        WidgetFixture::TearDown();
    }
    // The intro gets the page as its parent, which deletes it if the test does not. The size
    // matters: the geometry in the tear test is worked out for 1366 x 860.
    BrandIntro *make(BrandIntro::Prepare prepare) {
        auto *intro = new BrandIntro(new QWidget, std::move(prepare), QStringLiteral("Tap to sell"),
                                     QStringLiteral("Ovra POS"), clock, page);
        intro->resize(1366, 860);
        intro->show();
        return intro;
    }
};

// A preparation that ends when the test opens the door.
struct Gatekeeper {
    explicit Gatekeeper(bool openAtOnce = false) {
        if (openAtOnce) open();
    }
    void open() { door.complete(true); }
    BrandIntro::Prepare prepare() {
        // The function keeps a pointer to this object, so a Gatekeeper has to outlive the intros
        // that use it.
        return [this]() -> QCoro::Task<> {
            ++calls;
            // Waits on a copy held by the coroutine instead of on the member. The copy has to
            // share its result with door, since open() completes the member.
            const OverlayResult<bool> wait = door;
            co_await wait;
        };
    }
    OverlayResult<bool> door;
    int calls = 0;
};

TEST_F(IntroTest, PlaysOncePerProcessAndNeverUnderReducedMotion) {
    Gatekeeper ready(true);
    auto *first = make(ready.prepare());
    first->start();
    EXPECT_TRUE(first->showing());
    auto *second = make(ready.prepare());
    second->start();
    EXPECT_FALSE(second->showing());
    EXPECT_EQ(second->scene(), nullptr);
    flush();
    // Counted after flush(): the intro that does not play must still prepare the app.
    EXPECT_EQ(ready.calls, 2);  // the preparation runs either way

    // Without the reset the third intro would stay away for having played already, and the test
    // would say nothing about reduced motion.
    BrandIntro::resetPlayedForTests();
    ThemeState::instance().setReducedMotion(true);
    auto *still = make(ready.prepare());
    still->start();
    EXPECT_FALSE(still->showing());
    flush();
    EXPECT_EQ(ready.calls, 3);
}

TEST_F(IntroTest, WaitsAtMostTwoAndAHalfSecondsForThePreparationThenTears) {
    Gatekeeper never;
    auto *intro = make(never.prepare());
    QSignalSpy finished(intro, &BrandIntro::finished);
    intro->start();
    // Jumps to the end of the first timeline, which stops at the wait point and not at 1. The
    // rest, from 0.84 on, is the tear with a timeline of its own.
    intro->timeline()->setCurrentTime(intro->timeline()->totalDuration());  // the print reaches 0.84
    flush();
    EXPECT_NEAR(intro->t(), BrandIntro::kWaitPoint, 1e-9);
    EXPECT_TRUE(intro->waiting());
    clock.advance(std::chrono::milliseconds(2499));
    EXPECT_TRUE(intro->waiting());
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(intro->waiting());
    // The tear is the current timeline now, so the same statement as above ends the intro this
    // time.
    intro->timeline()->setCurrentTime(intro->timeline()->totalDuration());
    flush();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(intro->showing());
    // Lets the preparation that is still suspended run to its end while its Gatekeeper exists, so
    // no coroutine is left behind.
    never.open();
    flush();
}

TEST_F(IntroTest, ATapSkipsToTheTear) {
    Gatekeeper never;
    auto *intro = make(never.prepare());
    intro->start();
    // About 36 % of the first timeline (0.3 / 0.84), well before the wait point, so the tap has
    // something to skip.
    intro->timeline()->setCurrentTime(int(0.3 / BrandIntro::kWaitPoint * intro->timeline()->totalDuration()));
    QTest::mouseClick(intro->scene(), Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_GE(intro->t(), BrandIntro::kWaitPoint);
    intro->skip();  // a second tap does nothing
    intro->timeline()->setCurrentTime(intro->timeline()->totalDuration());
    flush();
    EXPECT_FALSE(intro->showing());
    never.open();
    flush();
}

// The scene's run ends however the scene goes: the sanitized build reports a run left suspended as a leak.
TEST_F(IntroTest, ATapWhileWaitingOrAWindowClosedHalfWayEndsTheScenesRun) {
    Gatekeeper slow[3];  // one each: a door lets one waiter through
    auto *tapped = make(slow[0].prepare());
    tapped->start();
    tapped->timeline()->setCurrentTime(tapped->timeline()->totalDuration());
    flush();
    ASSERT_TRUE(tapped->waiting());
    // The door is still closed, so it is the tap that must end the wait here, neither the
    // preparation nor the time limit.
    tapped->skip();
    EXPECT_FALSE(tapped->waiting());
    tapped->timeline()->setCurrentTime(tapped->timeline()->totalDuration());
    flush();
    EXPECT_FALSE(tapped->showing());

    BrandIntro::resetPlayedForTests();
    auto *printing = make(slow[1].prepare());
    printing->start();
    ASSERT_TRUE(printing->showing());
    delete printing;  // closed while the receipt prints

    BrandIntro::resetPlayedForTests();
    auto *waiting = make(slow[2].prepare());
    waiting->start();
    waiting->timeline()->setCurrentTime(waiting->timeline()->totalDuration());
    flush();
    ASSERT_TRUE(waiting->waiting());
    delete waiting;  // closed while waiting for the preparation
    flush();
    // Opens the doors of the two deleted intros as well. Their preparations resume after the intro
    // is gone and must end without touching it.
    for (Gatekeeper &g : slow) g.open();
    flush();
}

TEST_F(IntroTest, TheTearShowsEachHalfOnceAndNothingInTheGapBetweenThem) {
    Gatekeeper ready(true);
    auto *intro = make(ready.prepare());
    intro->start();
    intro->skip();  // straight to the tear: 0.84 -> 1 over its time
    // Read after skip(), because the tear's timeline has its own duration. Taken earlier, it would
    // be the printing time and the fraction below would mean another moment.
    const int total = intro->timeline()->totalDuration();
    intro->timeline()->setCurrentTime(total * 3 / 4);  // t = 0.96: the halves well apart
    ASSERT_GT(intro->t(), 0.95);
    // Starts fully transparent and keeps alpha, so any pixel the scene paints can be told from an
    // untouched one.
    QImage frame(intro->scene()->size(), QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::transparent);
    // DrawChildren alone leaves out the window background, which would otherwise fill the gap and
    // count as painted.
    intro->scene()->render(&frame, QPoint(), QRegion(), QWidget::DrawChildren);
    // The scene's geometry at this size (1366 x 860): the tear line 350 units under the slot line; the top half
    // has moved up by (tearY + 60) r and the bottom half down by (H - tearY + 60) r, r = easeInCubic(0.75).
    const double r = 0.75 * 0.75 * 0.75;
    // With a height of 860 the slot is at 430 - 225 - 6 = 199 and the tear line at 549. r is about
    // 0.42, so the halves have moved by about 257 up and 157 down. With 12 rows off at each end,
    // rows 304 to 692 are looked at.
    const double slot = 860 / 2.0 - 225 - 6;
    const double tearY = slot + 350;
    const int gapTop = int(tearY - (tearY + 60) * r) + 12;
    const int gapBottom = int(tearY + (860 - tearY + 60) * r) - 12;
    ASSERT_LT(gapTop, gapBottom);
    int painted = 0;
    for (int y = gapTop; y < gapBottom; ++y)
        for (int x = 0; x < frame.width(); x += 7)
            if (qAlpha(frame.pixel(x, y)) != 0) ++painted;
    EXPECT_EQ(painted, 0) << "rows " << gapTop << " to " << gapBottom;
    intro->timeline()->setCurrentTime(total);
    flush();
}

TEST_F(IntroTest, AHiddenIntroStandsStillAndGoesOnWhenShownAgain) {
    Gatekeeper ready(true);
    auto *intro = make(ready.prepare());
    intro->start();
    ASSERT_EQ(intro->timeline()->state(), QAbstractAnimation::Running);
    intro->hide();  // minimised, or another window over it
    // Paused and not stopped: the position is kept, so the intro goes on from there when it is
    // shown.
    EXPECT_EQ(intro->timeline()->state(), QAbstractAnimation::Paused);
    // skip() starts the tear while the window is hidden. That new run has to be paused too, or it
    // would play out unseen.
    intro->skip();  // what starts while hidden waits too
    EXPECT_EQ(intro->timeline()->state(), QAbstractAnimation::Paused);
    intro->show();
    EXPECT_EQ(intro->timeline()->state(), QAbstractAnimation::Running);
    intro->timeline()->setCurrentTime(intro->timeline()->totalDuration());
    flush();
    EXPECT_FALSE(intro->showing());
}

// ---- owner sign-in start-up ----

TEST(HostedAuth, AFailingSetUpLeavesTheOwnerSignInUnavailableAndNothingElse) {
    AppConfig config;
    // Both values are set so that the start-up really reaches the set-up function. An empty
    // configuration answers false by itself, as the last check shows.
    config.authUrl = QStringLiteral("https://auth.example");
    config.authClientKey = QStringLiteral("anon");
    // Without a co_ keyword this is a plain function: it throws at the call and not from the task.
    // startHostedAuth must therefore guard the call as well as the wait.
    auto failing = [](const AppConfig &) -> QCoro::Task<> { throw std::runtime_error("unreachable"); };
    auto working = [](const AppConfig &) -> QCoro::Task<> { co_return; };
    EXPECT_FALSE(ovra::test::waitFor(startHostedAuth(config, failing)));
    EXPECT_TRUE(ovra::test::waitFor(startHostedAuth(config, working)));
    EXPECT_FALSE(ovra::test::waitFor(startHostedAuth(AppConfig{}, working)));  // not configured
}

// ---- customer-display window ----

TEST(CustomerDisplay, LaunchArgumentsMarkTheDisplayProcess) {
    const QString json = QStringLiteral(R"({"type":"customer_display"})");
    // All three marks are needed: the word after the program name, arguments that parse as JSON,
    // and the type in them. Each refusal below breaks one of them or leaves them all out, and text
    // that is not JSON must answer false and not throw.
    EXPECT_TRUE(isCustomerDisplayEngine({"Ovra_POS", "multi_window", "1", json}));
    EXPECT_FALSE(isCustomerDisplayEngine({"Ovra_POS"}));
    EXPECT_FALSE(isCustomerDisplayEngine({"Ovra_POS", "multi_window", "1", R"({"type":"other"})"}));
    EXPECT_FALSE(isCustomerDisplayEngine({"Ovra_POS", "multi_window", "1", "not json"}));
    EXPECT_FALSE(isCustomerDisplayEngine({"Ovra_POS", "other", "1", json}));
}

TEST(CustomerDisplay, TheWindowChannelAnswersCloseAndSetTitle) {
    // The host is shared by the whole process, so the callback would stay for later tests; the
    // last line of the test takes it away.
    MultiWindowHost::instance().setWindowCreatedCallback([](QWidget *window) {
        decorateDisplayWindow(window);
        // The second argument makes the window the channel's parent, so the channel is deleted
        // with it.
        new DisplayWindowChannel(window, window);
    });
    // A QPointer, because closing deletes the window and the test checks that by the pointer
    // turning null.
    QPointer<QWidget> window = MultiWindowHost::instance().createDisplayWindow();
    window->setAttribute(Qt::WA_DontShowOnScreen);
    window->show();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Ovra POS · Cliente"));
    auto *channel = window->findChild<DisplayWindowChannel *>(QStringLiteral("ovra_pos/display_window"));
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->handle("setTitle", QStringLiteral("Ovra POS · Customer")).kind, ChannelReply::Kind::none);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Ovra POS · Customer"));
    // A title that is not text is ignored, and the window keeps the one it has.
    channel->handle("setTitle", 42);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Ovra POS · Customer"));
    EXPECT_EQ(channel->handle("resize", {}).kind, ChannelReply::Kind::notImplemented);
    DisplayWindowChannel orphan(nullptr);
    const ChannelReply closed = channel->handle("close", {});
    EXPECT_EQ(closed.kind, ChannelReply::Kind::value);
    EXPECT_TRUE(closed.value.toBool());
    // Closing only schedules the deletion, and no event loop is running here, so the deferred
    // deletes are sent by hand. The channel goes with the window and must not be used after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_FALSE(orphan.handle("close", {}).value.toBool());  // no window: nothing closed, so not "closed"
    MultiWindowHost::instance().setWindowCreatedCallback({});
}

}  // namespace
}  // namespace ovra::test

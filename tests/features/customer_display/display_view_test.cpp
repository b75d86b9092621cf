// The customer display as the customer sees it: the engine's window messages, each phase screen, the road of a
// sale through a display window opened by the register (headless), and pictures of every phase.
#include "app/customer_display_host.h"
#include "app/in_process_windows.h"
#include "core/models/json.h"
#include "features/charge/charge_seams.h"
#include "core/state/preferences.h"
#include "core/state/session_context.h"
#include "core/state/sync_links.h"
#include "core/theme/app_theme.h"
#include "core/ticket/ticket_controller.h"
#include "features/customer_display/customer_display_app.h"
#include "core/customer_display/customer_display_controller.h"
#include "core/customer_display/customer_display_mapper.h"
#include "features/customer_display/customer_display_view.h"
#include "support/clock/fake_clock.h"
#include "support/spin.h"
#include "support/wait.h"
#include "widgets/base/app_text.h"

#include <gtest/gtest.h>

#include <QAbstractAnimation>
#include <QApplication>
#include <QGraphicsEffect>
#include <QDir>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeZone>

namespace ovra {
namespace {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

// The texts a person sees under `root`, in widget order.
QStringList shownTexts(QWidget *root) {
    // isVisibleTo(root) asks whether a text would show if `root` were shown, so the result doesn't
    // depend on whether `root` itself is on screen. Labels hidden inside `root` and labels with no
    // text are both left out, which lets tests compare the whole list exactly.
    QStringList out;
    for (AppText *text : root->findChildren<AppText *>()) {
        if (text->isVisibleTo(root) && !text->text().isEmpty()) out << text->text();
    }
    return out;
}

QString textOf(QWidget *root, const QString &name) {
    // A missing label gives an empty string instead of a null dereference, so a wrong name fails
    // the comparison and the test run goes on.
    auto *text = root->findChild<AppText *>(name);
    return text ? text->text() : QString();
}

// A display engine on its own, with a host window that records its native calls.
struct Engine {
    // Both link callbacks capture `this`, so an Engine must stay where it was built for as long as
    // its app lives. With `native` false, callNative stays empty, which stands for a host window
    // that has no native channel.
    explicit Engine(bool native = true) {
        DisplayWindowLink link;
        link.installHandler = [this](DisplayWindowLink::Handler h) { handler = std::move(h); };
        if (native) {
            link.callNative = [this](const QString &method, const QVariant &argument) {
                // Each call is kept as one string, "method argument", so a test can compare the
                // whole history, order included. Only "close" gets a real value back; the other
                // methods get a default NativeReply.
                calls << method + u' ' + argument.toString();
                return method == u"close" ? NativeReply{NativeReply::Kind::value, true} : NativeReply{};
            };
        }
        app = new CustomerDisplayApp(std::move(link), clock);
        // Must be set before show(): the widget then counts as visible and gets laid out, but no
        // window appears on the desktop.
        app->setAttribute(Qt::WA_DontShowOnScreen);
        app->resize(1366, 860);
        app->show();
    }
    // The app goes first, while the clock, handler and call list it can reach are still alive. The
    // QPointer turns null if something else deleted the app earlier, and deleting null does
    // nothing.
    ~Engine() { delete app.data(); }
    // Sends the encoded form through the same message entry the register uses, so each test also
    // covers encoding and decoding of the snapshot.
    void send(const CustomerDisplaySnapshot &s) { app->handleMessage(u"snapshot"_s, s.encode()); }
    // Holds until the next phase change, which brings in another screen widget; fetch it again
    // after sending a snapshot with a different phase.
    QWidget *screen() const { return app->view()->currentScreen(); }

    test::FakeClock clock{QDateTime(QDate(2024, 3, 15), QTime(10, 0), Qt::UTC)};
    QPointer<CustomerDisplayApp> app;
    DisplayWindowLink::Handler handler;
    QStringList calls;
};

// The sums agree on purpose: the lines give 1000 + 22500 + 6500 = 30000, and subtotal plus tax
// gives 25424 + 4576 = 30000. Line "a" is three units for 1000, which doesn't divide evenly and so
// exercises the rounding of the unit price.
CustomerDisplaySnapshot ticketSnapshot(const QString &locale = u"es"_s) {
    CustomerDisplaySnapshot s;
    s.phase = DisplayPhase::ticket;
    s.businessName = u"Colmado Rosa"_s;
    s.locale = locale;
    s.lines = {
        DisplayLine{
            .key = u"a"_s, .name = u"Coca Cola"_s, .variantLabel = u"2 L"_s, .quantity = 3, .lineTotalMinor = 1000},
        DisplayLine{
            .key = u"b"_s, .name = u"queso de hoja"_s, .lineTotalMinor = 22500, .unit = u"kilo"_s, .amount = 1.5},
        DisplayLine{.key = u"c"_s, .name = u"7 up"_s, .lineTotalMinor = 6500}};
    s.highlightKey = u"c"_s;
    s.itemCount = 5;
    s.subtotalMinor = 25424;
    s.taxMinor = 4576;
    s.totalMinor = 30000;
    return s;
}

TEST(DisplayEngine, AnswersPingSnapshotCloseAndRefusesTheRest) {
    Engine engine;
    // The test waits for the handler instead of assuming that the constructor has already
    // installed it; calling an empty std::function would throw.
    ASSERT_TRUE(test::spinUntil([&] { return bool(engine.handler); }));
    EXPECT_EQ(engine.handler(u"ping"_s, {}), QVariant(true));
    EXPECT_EQ(engine.screen()->objectName(), u"display-idle"_s);
    EXPECT_EQ(shownTexts(engine.screen()), QStringList{u"Bienvenido"_s});
    EXPECT_EQ(engine.calls, QStringList{u"setTitle Ovra POS · Cliente"_s});

    CustomerDisplaySnapshot english;
    english.locale = u"en"_s;
    EXPECT_EQ(engine.handler(u"snapshot"_s, english.encode()), QVariant(true));
    EXPECT_EQ(shownTexts(engine.screen()), QStringList{u"Welcome"_s});
    // Only the business name changes here. The call list below still has two titles, so a new
    // title is sent when the language changes and not with every snapshot.
    english.businessName = u"Colmado Rosa"_s;
    engine.handler(u"snapshot"_s, english.encode());
    EXPECT_EQ(engine.calls, QStringList({u"setTitle Ovra POS · Cliente"_s, u"setTitle Ovra POS · Customer"_s}));

    // Two kinds of bad payload: an argument that isn't snapshot text at all, and valid JSON whose
    // "lines" is an object where a list is expected. Both must throw before any state is replaced,
    // which the check of snapshot() afterwards confirms.
    EXPECT_THROW(engine.handler(u"snapshot"_s, 42), WindowMessageError);
    EXPECT_THROW(engine.handler(u"snapshot"_s, uR"({"lines":{}})"_s), WindowMessageError);
    EXPECT_EQ(engine.app->snapshot(), english);  // the old screen stays
    // A try block instead of EXPECT_THROW, because the message text is checked as well as the
    // exception type.
    try {
        engine.handler(u"reload"_s, {});
        ADD_FAILURE() << "an unknown message was answered";
    } catch (const WindowMessageError &e) {
        EXPECT_STREQ(e.what(), "Sin manejador para reload");
    }
    // The true comes from the recorded native "close" reply, passed back through the handler.
    EXPECT_EQ(engine.handler(u"close"_s, {}), QVariant(true));

    Engine bare(false);  // a host window without the native channel
    // With nothing to close the window, the answer is false instead of an error. The register
    // relies on that answer to hide the window itself, as the DisplayRoad test of closing by hand
    // shows.
    EXPECT_EQ(bare.app->handleMessage(u"close"_s, {}), QVariant(false));
}

TEST(DisplayEngine, LaunchArguments) {
    const QString display = uR"({"type":"customer_display"})"_s;
    // A display launch needs three arguments: the marker, the window id and a JSON object with the
    // right type. The refusals below each break one part: another type, no id, text that isn't
    // JSON, and JSON that is an array.
    EXPECT_TRUE(isCustomerDisplayLaunch({u"multi_window"_s, u"2"_s, display}));
    EXPECT_FALSE(isCustomerDisplayLaunch({u"multi_window"_s, u"2"_s, uR"({"type":"other"})"_s}));
    EXPECT_FALSE(isCustomerDisplayLaunch({u"multi_window"_s, display}));
    EXPECT_FALSE(isCustomerDisplayLaunch({u"multi_window"_s, u"2"_s, u"not json"_s}));
    EXPECT_FALSE(isCustomerDisplayLaunch({u"multi_window"_s, u"2"_s, u"[1]"_s}));
}

TEST(DisplayView, SmallRules) {
    // Two words give one letter each and a single word gives its first two. "7 up" gives "UP"
    // because the number is passed over, yet "123" has nothing else to offer and falls back to its
    // first digit. A blank name gives "?", and "ñame" checks upper case outside ASCII.
    const std::vector<std::pair<QString, QString>> initials{{u"Coca Cola"_s, u"CC"_s}, {u"agua"_s, u"AG"_s},
                                                            {u"7 up"_s, u"UP"_s},      {u"123"_s, u"1"_s},
                                                            {u"  "_s, u"?"_s},         {u"ñame"_s, u"ÑA"_s}};
    for (const auto &[name, expected] : initials) EXPECT_EQ(productInitials(name), expected) << name.toStdString();
    EXPECT_EQ(trimAmount(1.5), u"1.5"_s);
    EXPECT_EQ(trimAmount(2), u"2"_s);
    // Trailing zeros go, but a zero inside the fraction must stay: 1.05 may not turn into 1.5.
    EXPECT_EQ(trimAmount(0.25), u"0.25"_s);
    EXPECT_EQ(trimAmount(1.05), u"1.05"_s);
    EXPECT_EQ(unitLabel(u"gallon"_s), u"gal"_s);
    // An unknown unit gives an empty label, not the raw unit name.
    EXPECT_EQ(unitLabel(u"box"_s), QString());
    // 245000 ms is 245 s, which is 4 × 60 + 5. Part seconds are dropped, so 59999 ms reads 0:59
    // and not 1:00.
    EXPECT_EQ(countdownText(245000), u"4:05"_s);
    EXPECT_EQ(countdownText(59999), u"0:59"_s);
}

TEST(DisplayView, TicketRowsTotalsAndLayout) {
    Engine engine;
    CustomerDisplaySnapshot s = ticketSnapshot(u"en"_s);
    engine.send(s);
    QWidget *screen = engine.screen();
    ASSERT_EQ(screen->objectName(), u"display-ticket"_s);
    EXPECT_TRUE(shownTexts(screen).contains(u"YOUR PURCHASE · 5 ITEMS"_s));
    // The unit price is worked out from the line total: 1000 / 3 = 333.33, shown as 3.33. The
    // total column still reads 10.00, not 3 × 3.33 = 9.99, so it must come from the snapshot and
    // not from the rounded price.
    EXPECT_EQ(shownTexts(screen->findChild<QWidget *>(u"display-line-a"_s)),
              QStringList({u"Coca Cola · 2 L"_s, u"3 × RD$3.33"_s, u"RD$10.00"_s}));
    EXPECT_TRUE(shownTexts(screen->findChild<QWidget *>(u"display-line-b"_s)).contains(u"1.5 kg"_s));
    // A line with neither a count above one nor a unit has no middle text, so exactly two texts
    // are expected.
    EXPECT_EQ(shownTexts(screen->findChild<QWidget *>(u"display-line-c"_s)), QStringList({u"7 up"_s, u"RD$65.00"_s}));
    EXPECT_EQ(textOf(screen, u"display-total"_s), u"RD$300.00"_s);
    // No discount: only Subtotal and Tax above the rule.
    EXPECT_FALSE(shownTexts(screen).contains(u"Discount"_s));
    EXPECT_TRUE(shownTexts(screen).contains(u"Tax"_s));
    // A zero tax removes its row, while a discount of 150 adds one with a leading minus sign.
    s.taxMinor = 0;
    s.discountMinor = 150;
    engine.send(s);
    EXPECT_EQ(engine.screen(), screen);  // same phase: updated in place
    EXPECT_TRUE(shownTexts(screen).contains(u"-RD$1.50"_s));
    EXPECT_FALSE(shownTexts(screen).contains(u"Tax"_s));

    // The panel beside the list from 760 px, above it below that.
    auto *total = screen->findChild<QWidget *>(u"display-total"_s);
    auto *row = screen->findChild<QWidget *>(u"display-line-a"_s);
    // 760 is the first width with the panel at the side and 759 the last one with it on top, so
    // the two resizes pin the limit from both sides. Events are processed after each so the layout
    // has settled, and mapTo() brings both widgets into the screen's coordinates before they are
    // compared.
    engine.app->resize(760, 700);
    QCoreApplication::processEvents();
    EXPECT_GT(total->mapTo(screen, QPoint()).x(), row->mapTo(screen, QPoint()).x());
    engine.app->resize(759, 700);
    QCoreApplication::processEvents();
    EXPECT_LT(total->mapTo(screen, QPoint()).y(), row->mapTo(screen, QPoint()).y());

    // A transfer replaces the totals.
    s.transfer = DisplayTransfer{.bankName = u"Banreservas"_s,
                                 .accountNumber = u"960-123456-7"_s,
                                 .holderName = u"Rosa Pérez"_s,
                                 .amountMinor = 30000};
    engine.send(s);
    ASSERT_NE(screen->findChild<QWidget *>(u"display-transfer"_s), nullptr);
    // `total` was looked up before the transfer arrived, so this line needs the totals to be
    // hidden and not deleted.
    EXPECT_FALSE(total->isVisibleTo(screen));
}

TEST(DisplayView, ANewHighlightBelowTheListScrollsToIt) {
    Engine engine;
    // A low window and 23 lines make the list taller than its viewport; without that there would
    // be nothing to scroll.
    engine.app->resize(1366, 600);
    CustomerDisplaySnapshot s = ticketSnapshot();
    for (int i = 0; i < 20; ++i)
        s.lines.push_back({.key = u"n%1"_s.arg(i), .name = u"Producto %1"_s.arg(i), .lineTotalMinor = 100});
    s.highlightKey = u"a"_s;
    engine.send(s);
    // Fetched once and reused for the later snapshots, which works because the phase stays the
    // same and the screen is updated in place.
    auto *bar = engine.screen()->findChild<QScrollArea *>()->verticalScrollBar();
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), 0);
    s.highlightKey = u"n19"_s;
    engine.send(s);
    // The check on maximum() matters: before the list is laid out, value and maximum can both be
    // 0, and the wait would end at once without any scroll.
    ASSERT_TRUE(test::spinUntil([&] { return bar->value() == bar->maximum() && bar->maximum() > 0; }, 5000));
    // Moves the list back to the top by hand, so that a second scroll caused by the repeated
    // snapshot would be seen. A customer's list must not jump when only other data is refreshed.
    bar->setValue(0);
    engine.send(s);  // the same highlight again: no scroll
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), 0);
}

TEST(DisplayView, AwaitingCountsDownAndExpires) {
    Engine engine;
    CustomerDisplaySnapshot s = ticketSnapshot(u"en"_s);
    s.phase = DisplayPhase::awaitingPayment;
    s.payment = DisplayPayment{.amountMinor = 30000,
                               .qrUrl = u"https://pay.test/c/123"_s,
                               .expiresAtMs = engine.clock.nowUtc().toMSecsSinceEpoch() + 61000};
    engine.send(s);
    QWidget *screen = engine.screen();
    ASSERT_EQ(screen->objectName(), u"display-awaiting"_s);
    EXPECT_EQ(textOf(screen, u"display-amount"_s), u"RD$300.00"_s);
    EXPECT_EQ(textOf(screen, u"display-expiry"_s), u"Expires in 1:01"_s);
    // Moving the fake clock is enough to refresh the text; no new snapshot is sent between these
    // checks.
    engine.clock.advance(1s);
    EXPECT_EQ(textOf(screen, u"display-expiry"_s), u"Expires in 1:00"_s);
    engine.clock.advance(60s);
    EXPECT_EQ(textOf(screen, u"display-expiry"_s), u"This code expired. The cashier will generate a new one."_s);
    // A time of 0 is long past, so the code stays expired and only the language of the message
    // changes.
    s.payment->expiresAtMs = 0;
    s.locale = u"es"_s;
    engine.send(s);
    EXPECT_EQ(textOf(screen, u"display-expiry"_s), u"Este código venció. El cajero generará uno nuevo."_s);
}

TEST(DisplayView, PaidShowsTheChangeOrHowItWasPaid) {
    Engine engine;
    CustomerDisplaySnapshot s;
    s.phase = DisplayPhase::paid;
    // With no change to give back, the screen names the payment method in place of an amount of
    // change.
    s.paid = DisplayPaid{.totalMinor = 75000, .method = u"ovra_pay"_s, .changeMinor = 0};
    engine.send(s);
    QWidget *screen = engine.screen();
    ASSERT_EQ(screen->objectName(), u"display-paid"_s);
    EXPECT_EQ(shownTexts(screen),
              QStringList({u"¡Gracias!"_s, u"Pago recibido"_s, u"Pagado con Ovra Pay"_s, u"TOTAL"_s, u"RD$750.00"_s}));
    // Cash with change: 1000 received − 750 due = 250, shown as RD$2.50. The phase is still paid,
    // so the same screen widget has to switch from one form to the other.
    s.paid = DisplayPaid{.totalMinor = 750, .method = u"cash"_s, .receivedMinor = 1000, .changeMinor = 250};
    s.locale = u"en"_s;
    engine.send(s);
    EXPECT_EQ(shownTexts(screen), QStringList({u"Thank you!"_s, u"CHANGE"_s, u"RD$2.50"_s, u"TOTAL"_s, u"RD$7.50"_s,
                                               u"RECEIVED"_s, u"RD$10.00"_s}));
    // An unknown received amount drops its row altogether, instead of showing a zero.
    s.paid->receivedMinor.reset();
    engine.send(s);
    EXPECT_FALSE(shownTexts(screen).contains(u"RECEIVED"_s));
}

TEST(DisplayView, APhaseChangeCrossFadesAndLeavesOneScreen) {
    Engine engine;
    engine.send(ticketSnapshot());
    // The QPointer turns null when the old screen is destroyed, which is how the end of the fade
    // is noticed below. Until then both screens exist, though screen() already returns the new
    // one.
    QPointer<QWidget> ticket = engine.screen();
    CustomerDisplaySnapshot thanks;
    thanks.phase = DisplayPhase::thanks;
    engine.send(thanks);
    EXPECT_EQ(engine.screen()->objectName(), u"display-thanks"_s);
    EXPECT_EQ(shownTexts(engine.screen()), QStringList({u"Gracias por tu compra"_s, u"Que tengas un excelente día"_s}));
    ASSERT_TRUE(test::spinUntil([&] { return ticket.isNull(); }, 5000));
}

// ---- The road of a sale, with the register's side opening a real display window ----

class DisplayRoad : public ::testing::Test {
protected:
    // Real controllers run here on top of a fake clock and windows living in this process. The
    // window callback has to be set before a display is opened, since it gives each new window its
    // channel.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // As the host program does: every display window gets its look and its native channel.
        MultiWindowHost::instance().setWindowCreatedCallback([](QWidget *window) {
            decorateDisplayWindow(window);
            window->setAttribute(Qt::WA_DontShowOnScreen);
            // The window is passed twice: once as the window to act on and once as the parent, so
            // the channel is deleted along with it.
            new DisplayWindowChannel(window, window);
        });
        // Kept in the temporary folder, so that a run neither reads nor changes the preferences of
        // the person running the tests.
        preferences = std::make_shared<SharedPreferences>(SharedPreferences::load(dir.filePath(u"prefs.json"_s)));
        PosContext context;
        context.bootstrap.business.name = u"Colmado Rosa"_s;
        session->setState(PosContextValue::data(context));
        scope = std::make_unique<Scope>(std::vector<Override>{
            overrideWithValue(sharedPreferencesProvider, preferences),
            overrideWithValue(clockProvider, static_cast<Clock *>(&clock)),
            overrideWithValue(posContextProvider, session),
            overrideWithValue(localeProvider, std::make_shared<LocaleController>(preferences)),
            overrideWithValue(multiWindowPlatformProvider, std::shared_ptr<MultiWindowPlatform>(windows))});
        // The callback is empty; what counts is the subscription, which is held until TearDown
        // cancels it.
        keep = scope->listen(customerDisplayControllerProvider, [](const auto &, bool) {});
    }
    void TearDown() override {
        // The subscription ends before the scope it came from. Only window 1 is deleted here, so a
        // test that opens a second window must delete that one itself. The callback is cleared
        // because the host is shared by the whole process and would otherwise act on windows of
        // later tests.
        keep.cancel();
        scope.reset();
        if (QWidget *w = windows->window(1)) delete w;
        MultiWindowHost::instance().setWindowCreatedCallback({});
    }
    // Looks at window 1 only, the first one opened in a test. Gives null when that window is gone
    // or is of another type.
    CustomerDisplayApp *display() const { return qobject_cast<CustomerDisplayApp *>(windows->window(1)); }
    // An empty name while no display or screen exists lets the tests poll from the start, without
    // checking for null first.
    QString shownPhase() const {
        return display() && display()->view()->currentScreen() ? display()->view()->currentScreen()->objectName()
                                                               : QString();
    }
    // Each round lets pending provider work run, moves the fake clock by 50 ms and then checks.
    // Phases that end after some time therefore pass without real waiting: 20 rounds make one
    // second.
    bool runUntil(const std::function<bool()> &done) {
        return test::spinUntil([&] {
            scope->flush();
            clock.advance(50ms);
            return done();
        });
    }
    void addLine(const QString &key, const QString &name, std::int64_t price) {
        auto ticket = scope->read(ticketProvider.notifier());
        // Works on a copy and hands the whole state back through setState(), instead of changing
        // the notifier's state behind its back.
        auto next = ticket->state();
        next.lines.push_back(TicketLine{.key = key, .productId = key, .name = name, .unitPriceMinor = price});
        ticket->setState(next);
    }

    QTemporaryDir dir;
    std::shared_ptr<SharedPreferences> preferences;
    // Declared before `windows` and `scope`, which are given its address: members are destroyed in
    // reverse order, so the clock outlives both.
    test::FakeClock clock{QDateTime(QDate(2024, 3, 15), QTime(10, 0), Qt::UTC)};
    std::shared_ptr<PosContextController> session = std::make_shared<PosContextController>();
    std::shared_ptr<InProcessWindows> windows = std::make_shared<InProcessWindows>(&clock);
    std::unique_ptr<Scope> scope;
    Subscription keep;
};

TEST_F(DisplayRoad, TheDisplayFollowsASaleWhileTheMainWindowKeepsItsLook) {
    // The light look is set for the whole process while the display paints itself dark; the check
    // after the sale needs the two to differ.
    AppColors::setBrightness(Brightness::light);
    QWidget main;
    main.setAttribute(Qt::WA_DontShowOnScreen);
    main.resize(200, 100);
    main.show();

    test::waitFor(openCustomerDisplay(*scope));
    ASSERT_NE(display(), nullptr);
    ASSERT_TRUE(runUntil([&] { return shownPhase() == u"display-idle"; }));
    EXPECT_TRUE(display()->isVisible());

    addLine(u"l1"_s, u"Arroz Selecto"_s, 4500);
    addLine(u"l2"_s, u"Habichuelas"_s, 6000);
    ASSERT_TRUE(runUntil([&] { return shownPhase() == u"display-ticket"; }));
    // Seeing the ticket phase doesn't prove that both lines have arrived, so the line count is
    // waited for separately.
    ASSERT_TRUE(runUntil([&] { return display()->view()->snapshot().lines.size() == 2; }));
    EXPECT_EQ(display()->view()->snapshot().highlightKey, u"l2"_s);

    // A QR payment, then the sale is paid (the charge pages' calls, scripted).
    Sale sale;
    sale.totalMinor = 10500;
    // The 600 s are in fake time. At 50 ms a round it would take 12000 rounds to expire, so the
    // code stays valid during the waits below.
    sale.ovraPay =
        OvraPayCharge{.paymentUrl = u"https://pay.ovra.test/c/7f3a"_s, .expiresAt = clock.nowUtc().addSecs(600)};
    auto flow = scope->read(displayFlowProvider.notifier());
    flow->awaitPayment(displayPaymentFromSale(sale));
    ASSERT_TRUE(runUntil([&] { return shownPhase() == u"display-awaiting"; }));
    ASSERT_TRUE(runUntil([&] { return !display()->view()->findChild<QGraphicsEffect *>(); }));  // faded in

    // The customer's camera reads the code off the display.
    const QString zbar = QStandardPaths::findExecutable(u"zbarimg"_s);
    if (!zbar.isEmpty()) {
        auto *tile = display()->findChild<QWidget *>(u"display-qr"_s);
        ASSERT_NE(tile, nullptr);
        const QString file = dir.filePath(u"qr.png"_s);
        // The whole display is saved, not just the code's tile, so the code must be readable among
        // everything else on the screen.
        ASSERT_TRUE(display()->grab().save(file));
        QProcess reader;
        // "--raw" prints the content without the code type in front and "-q" leaves out the
        // statistics, so the output is just the link and a line end, which trimmed() removes.
        reader.start(zbar, {u"--raw"_s, u"-q"_s, file});
        ASSERT_TRUE(reader.waitForFinished(20000));
        EXPECT_EQ(QString::fromUtf8(reader.readAllStandardOutput()).trimmed(), u"https://pay.ovra.test/c/7f3a"_s);
    } else {
        // A missing reader fails the test instead of skipping it, so this check can't drop out
        // unnoticed.
        ADD_FAILURE() << "zbarimg is missing (scripts/setup.sh installs zbar-tools)";
    }

    SaleOutcome outcome;
    outcome.sale = sale;
    SalePayment payment;
    payment.method = PayMethod::ovraPay;
    payment.amountMinor = 10500;
    outcome.sale.payments = {payment};
    // The ticket is emptied before the payment is reported, and the wait is ended after it. The
    // display must still reach the paid phase, so neither step may undo paid().
    scope->read(ticketProvider.notifier())->clear();
    flow->paid(displayPaidFromOutcome(outcome));
    flow->endAwaitPayment();
    ASSERT_TRUE(runUntil([&] { return shownPhase() == u"display-paid"; }));
    // Nothing more is called from here on: paid, thanks and idle follow each other only as
    // runUntil() moves the clock.
    ASSERT_TRUE(runUntil([&] { return shownPhase() == u"display-thanks"; }));
    ASSERT_TRUE(runUntil([&] { return shownPhase() == u"display-idle"; }));

    // Painting the display never changed the main window's look.
    (void)display()->grab();
    EXPECT_EQ(AppColors::brightness(), Brightness::light);
    // A pixel near the corner, away from the content, shows the background. It must be the dark
    // paper colour although the process-wide setting is light.
    EXPECT_EQ(display()->grab().toImage().pixelColor(5, 5), AppColors::of(AppColors::Token::paper, Brightness::dark));

    // Closing from the register: the display closes its own window.
    test::waitFor(closeCustomerDisplay(*scope));
    // Polls because the window may go away some time after the register's call has finished.
    ASSERT_TRUE(test::spinUntil([&] { return windows->window(1) == nullptr; }));
    EXPECT_FALSE(scope->read(customerDisplayControllerProvider));
}

TEST_F(DisplayRoad, ClosingTheWindowByHandTurnsTheDisplayOffAndAWindowWithoutChannelIsHidden) {
    test::waitFor(openCustomerDisplay(*scope));
    ASSERT_TRUE(runUntil([&] { return shownPhase() == u"display-idle"; }));
    // The register isn't told directly; its controller has to notice that the window is gone and
    // switch its state to off.
    display()->close();
    ASSERT_TRUE(runUntil([&] { return !scope->read(customerDisplayControllerProvider); }));

    // A window whose channel lost its window answers "close" with false: the register hides the window.
    test::waitFor(openCustomerDisplay(*scope));
    // The second display gets id 2 even though the first is closed, so display(), which looks at
    // window 1, can't be used from here on.
    ASSERT_TRUE(runUntil([&] { return windows->window(2) && windows->window(2)->isVisible(); }));
    delete windows->window(2)->findChild<DisplayWindowChannel *>();
    // A channel with no window to act on, but with the window as its parent, so it is still
    // deleted together with it.
    auto *orphan = new DisplayWindowChannel(nullptr, windows->window(2));
    Q_UNUSED(orphan);
    test::waitFor(closeCustomerDisplay(*scope));
    // Hidden but not destroyed: the window is still there after the register has given up on
    // closing it, and the test has to delete it because TearDown only handles window 1.
    EXPECT_TRUE(windows->window(2) != nullptr);
    EXPECT_FALSE(windows->window(2)->isVisible());
    delete windows->window(2);
}

TEST_F(DisplayRoad, TheChargeRoadDrivesTheDisplayFlow) {
    // A separate scope with nothing but the clock replaced. No window is involved: the charge
    // side's calls are checked by the state they leave in the display flow.
    Scope charge({overrideWithValue(clockProvider, static_cast<Clock *>(&clock))});
    const ChargeDisplay display = charge.read(chargeDisplayProvider);
    auto flow = charge.read(displayFlowProvider.notifier());
    display.showTransfer({.bankName = u"BHD"_s, .kind = u"checking"_s, .accountNumber = u"1"_s, .amountMinor = 500});
    EXPECT_EQ(flow->state().transfer->kind, u"checking"_s);
    display.clearTransfer();
    EXPECT_FALSE(flow->state().transfer);
    Sale sale;
    sale.totalMinor = 900;
    sale.ovraPay = OvraPayCharge{.paymentUrl = u"https://pay.test/q"_s, .expiresAt = clock.nowUtc()};
    display.awaitPayment(sale);
    EXPECT_EQ(flow->state().payment->qrUrl, u"https://pay.test/q"_s);
    display.endAwaitPayment();
    SaleOutcome outcome;
    outcome.sale = sale;
    outcome.changeMinor = 100;
    display.paid(outcome);
    // The whole state is compared, so a leftover payment or transfer would fail too. The outcome
    // has no payments, which is why method and received amount keep their defaults.
    EXPECT_EQ(flow->state(),
              (DisplayFlow{.stage = DisplayStage::paid, .paid = DisplayPaid{.totalMinor = 900, .changeMinor = 100}}));
}

// ---- Pictures of every phase ----

TEST(DisplayScreenshots, EveryPhaseInBothLanguagesAndSizes) {
    const QString out = QDir(qEnvironmentVariable("OVRA_BUILD_DIR", QDir::currentPath())).filePath(u"screenshots"_s);
    QDir().mkpath(out);
    for (const QString &lang : {u"es"_s, u"en"_s}) {
        for (const QSize size : {QSize(1366, 860), QSize(1024, 680)}) {
            // A fresh engine for each language and size, so that no picture depends on the screens
            // shown before it.
            Engine engine;
            engine.app->resize(size);
            // The snapshot is taken by value, so setting the language here leaves the caller's
            // copy as it was.
            auto shoot = [&](CustomerDisplaySnapshot s, const QString &name) {
                s.locale = lang;
                engine.send(s);
                // Jumps each animation to its end; otherwise a picture could catch two screens in
                // the middle of a fade.
                for (QAbstractAnimation *a : engine.app->findChildren<QAbstractAnimation *>())
                    a->setCurrentTime(a->totalDuration());
                QCoreApplication::processEvents();
                const QString sizeName = size.width() == 1024 ? u"-1024"_s : QString();
                // For example "customer-display-ticket-1024-es.png"; the larger size has no
                // suffix. Passing all four values in one arg() call keeps a "%" in the folder name
                // from being taken for a placeholder.
                const QString file = u"%1/customer-display-%2%3-%4.png"_s.arg(out, name, sizeName, lang);
                EXPECT_TRUE(engine.app->grab().save(file)) << file.toStdString();
            };
            CustomerDisplaySnapshot idle;
            idle.businessName = u"Colmado Rosa"_s;
            shoot(idle, u"idle"_s);
            CustomerDisplaySnapshot ticket = ticketSnapshot();
            ticket.discountMinor = 500;
            shoot(ticket, u"ticket"_s);
            ticket.transfer = DisplayTransfer{.bankName = u"Banreservas"_s,
                                              .kind = u"checking"_s,
                                              .accountNumber = u"960-123456-7"_s,
                                              .holderName = u"Rosa Pérez"_s,
                                              .holderTaxId = u"131-45678-9"_s,
                                              .amountMinor = 30000};
            shoot(ticket, u"transfer"_s);
            CustomerDisplaySnapshot awaiting = ticketSnapshot();
            awaiting.phase = DisplayPhase::awaitingPayment;
            // 245000 ms ahead of this engine's own clock, so the picture always reads 4:05.
            awaiting.payment = DisplayPayment{.amountMinor = 30000,
                                              .qrUrl = u"https://pay.ovra.test/c/7f3a"_s,
                                              .expiresAtMs = engine.clock.nowUtc().toMSecsSinceEpoch() + 245000};
            shoot(awaiting, u"awaiting"_s);
            CustomerDisplaySnapshot paid;
            paid.phase = DisplayPhase::paid;
            paid.businessName = u"Colmado Rosa"_s;
            paid.paid =
                DisplayPaid{.totalMinor = 30000, .method = u"cash"_s, .receivedMinor = 50000, .changeMinor = 20000};
            shoot(paid, u"paid"_s);
            // The paid form without change: no received amount is given, so the picture shows the
            // payment method.
            paid.paid = DisplayPaid{.totalMinor = 30000, .method = u"card"_s};
            shoot(paid, u"paid-card"_s);
            CustomerDisplaySnapshot thanks;
            thanks.phase = DisplayPhase::thanks;
            thanks.businessName = u"Colmado Rosa"_s;
            shoot(thanks, u"thanks"_s);
        }
    }
    // A display narrower than 760 px puts the totals above the list.
    Engine narrow;
    narrow.app->resize(720, 860);
    narrow.send(ticketSnapshot());
    for (QAbstractAnimation *a : narrow.app->findChildren<QAbstractAnimation *>())
        a->setCurrentTime(a->totalDuration());
    QCoreApplication::processEvents();
    // Only the saving is checked; the pictures aren't compared with anything and are there for a
    // person to look at.
    EXPECT_TRUE(narrow.app->grab().save(out + u"/customer-display-ticket-narrow-es.png"_s));
}

}  // namespace
}  // namespace ovra

// The shift pages on the screen rig over the fake staff API, signed in as the owner: opening the register online
// and offline, a cash movement (and one without a shift, which is no saved movement), the X report and its print
// without a printer, the drawer, and a close with a count that ends the staff session.

#include "core/async/detach.h"
#include "core/auth/auth_phase.h"
#include "core/db/pos_database.h"
#include "core/hardware/printer/printer_service.h"
#include "core/state/providers.h"
#include "core/state/session_context.h"
#include "core/state/shift_controller.h"
#include "core/platform/online_state.h"
#include "core/state/shift_summary.h"
#include "features/shift/count_cash_page.h"
#include "features/shift/open_shift_page.h"
#include "features/shift/shift_flows.h"
#include "features/shift/shift_page.h"
#include "features/shift/shift_sheets.h"
#include "support/screen_rig/rig_database.h"
#include "support/screen_rig/screen_rig.h"
#include "support/screenshots/screenshots.h"
#include "support/wait.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_text.h"
#include "widgets/cards/pos_text_field.h"
#include "widgets/cards/states.h"
#include "widgets/kit/amount_keypad.h"
#include "widgets/kit/banknotes.h"
#include "widgets/overlay/app_sheet.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace ovra::test {
namespace {

using namespace Qt::StringLiterals;

// A printer whose drawer answers as told, and counts how often it was asked.
class ScriptedDrawer final : public PrinterService {
public:
    explicit ScriptedDrawer(PrintOutcome outcome) : outcome_(outcome) {}
    // Derived from the scripted outcome: only notConfigured reads as no printer, while failed
    // still counts as a printer that is set up.
    [[nodiscard]] bool configured() const override { return outcome_ != PrintOutcome::notConfigured; }
    QCoro::Task<PrintOutcome> printSale(Sale) override { co_return outcome_; }
    QCoro::Task<PrintOutcome> printRefund(Sale, std::int64_t) override { co_return outcome_; }
    QCoro::Task<PrintOutcome> printCreditPayment(std::shared_ptr<const CreditPaymentReceipt>) override {
        co_return outcome_;
    }
    QCoro::Task<PrintOutcome> printShiftReport(Shift, ShiftSummary, bool) override { co_return outcome_; }
    // The count goes up before the outcome is returned, so a drawer that fails or is not
    // configured is counted as asked too.
    QCoro::Task<PrintOutcome> openDrawer() override {
        ++drawers;
        co_return outcome_;
    }
    int drawers = 0;

private:
    PrintOutcome outcome_;
};

// A paired register with its own database, signed in as the owner (every right) or as someone else.
struct SignedIn {
    // The seed changes the fake server's data for this rig, and the further overrides are joined
    // with the one for the database, so a test can swap a provider without losing its own
    // database.
    explicit SignedIn(const QString &language = u"en"_s, const QString &employee = u"emp_owner"_s,
                      const QString &pin = u"2580"_s, std::function<void(FakeApi &)> seed = {},
                      std::vector<Override> more = {})
        : db(openDatabase(dir)),
          rig({.language = language,
               .paired = true,
               .overrides = withDatabase(db, std::move(more)),
               .seed = std::move(seed)}) {
        // The stored state is restored first and the PIN session opened after it. Both calls are
        // waited for, so a test body starts with the employee already signed in.
        AuthController &auth = rig.scope->read(authProvider.notifier())->controller();
        test::waitFor(auth.restore());
        test::waitFor(auth.openSession(employee, pin));
        // The context is ready only when both layers are filled: the provider has produced a
        // value, and the optional inside it holds a context. EXPECT is used because a fatal
        // assertion cannot return out of a constructor, so after a timeout the test goes on with
        // the failure recorded.
        EXPECT_TRUE(rig.waitUntil([&] {
            const PosContextValue ctx = rig.scope->read(posContextProvider);
            return ctx.value() && ctx.value()->has_value();
        }));
        // The notifier is kept so that tests can open shifts and add movements directly, without
        // going through a page.
        shifts = rig.scope->read(shiftProvider.notifier());
    }
    // Opens through the controller and blocks until it is done. The float is in minor units:
    // 100000 is RD$1,000.00.
    Shift openShift(std::int64_t floatMinor) { return test::waitFor(shifts->open(floatMinor)); }
    // A widget that is not there reads as an empty text, so a wait can poll for a label before it
    // exists. Comparing with an empty text would therefore not tell a blank label from a missing
    // one.
    [[nodiscard]] QString text(const QString &name) const {
        auto *t = rig.find<AppText>(name);
        return t ? t->text() : QString();
    }
    // Looks the keys up by their label, with "back" for the backspace. The ASSERT leaves only this
    // helper, so the calling test goes on after a missing keypad and fails at its next check.
    void pressKeys(const QString &keypad, const QStringList &keys) {
        auto *pad = rig.find<AmountKeypad>(keypad);
        ASSERT_NE(pad, nullptr);
        for (const QString &key : keys) rig.click(pad->keyButton(key));
    }
    // Finds the first shift of this rig's register in the fake server's data, or null when the
    // server has none. The pointer leads into that data and is not owned, so it shows what the
    // server holds and not what the register believes.
    Json *serverShift() {
        for (auto &s : rig.api.data().shifts)
            if (s.value("register_id", std::string()) == "reg_1") return &s;
        return nullptr;
    }

    // The order of these members matters. The directory must exist before the database is opened
    // in it, and the database before the rig that is given it. Destruction runs backwards, so the
    // test's hold on the controller and the rig go before the database and its directory.
    QTemporaryDir dir;
    std::shared_ptr<PosDatabase> db;
    ScreenRig rig;
    std::shared_ptr<ShiftController> shifts;
};

TEST(OpenShiftPage, SuggestsTheLastCountAndOpensOnlineWithWhatWasTyped) {
    SignedIn s;
    // Stored before the page is built, in minor units as text: 350000 is suggested as RD$3,500.00.
    test::waitFor(s.db->setKv(u"last_counted_cash"_s, u"350000"_s));
    s.rig.show(new OpenShiftPage(s.rig.context()));
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"open-shift-hint"_s) != nullptr; }));
    EXPECT_EQ(s.text(u"open-shift-amount"_s), u"RD$3,500.00"_s);
    EXPECT_EQ(s.rig.find<AppButton>(u"open-shift-submit"_s)->text(), u"Open register with RD$3,500.00"_s);

    // The first key replaces the suggestion instead of adding to it: 1, 2, point, 5, 0 gives 12.50
    // and not something after 3,500.00.
    s.pressKeys(u"open-shift-keypad"_s,
                {u"1"_s, u"2"_s, u"."_s, u"5"_s, u"0"_s, u"0"_s});  // a third decimal is refused
    EXPECT_EQ(s.text(u"open-shift-amount"_s), u"RD$12.50"_s);
    EXPECT_EQ(s.rig.find(u"open-shift-hint"_s), nullptr);
    s.rig.click(u"open-shift-submit"_s);
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.scope->read(shiftProvider).has_value(); }));
    // Online, the opening has to be on the server and in the local state with the same 1250 minor
    // units, and nothing may be left pending in the outbox, or it would be sent a second time.
    const Json *server = s.serverShift();
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->at("opening_float_minor"), 1250);
    EXPECT_EQ(s.rig.scope->read(shiftProvider)->openingFloatMinor, 1250);
    EXPECT_TRUE(test::waitFor(s.db->pending()).empty());
}

TEST(OpenShiftPage, ABusinessThatSellsWithoutAShiftHasAWayBackAndEscapeTakesIt) {
    for (const bool required : {false, true}) {
        // Each setting gets a rig of its own, so the navigation log starts empty both times.
        SignedIn s(u"en"_s, u"emp_owner"_s, u"2580"_s,
                   [required](FakeApi &api) { api.data().settings["require_open_shift"] = required; });
        s.rig.nav.poppable = false;  // reached by replacing the location, as the shift tab and the hub do
        s.rig.show(new OpenShiftPage(s.rig.context()));
        // Escape has to work as soon as the page is shown, without a click first, so something
        // must already hold the focus.
        ASSERT_NE(s.rig.focused(), nullptr);
        s.rig.press(Qt::Key_Escape);
        if (required) {
            EXPECT_EQ(s.rig.find(u"open-shift-back"_s), nullptr);  // the business keeps the cashier here
            EXPECT_TRUE(s.rig.nav.log().isEmpty());
            continue;
        }
        EXPECT_EQ(s.rig.nav.log(), QStringList{u"go /shift"_s});
        // The rig only logs the navigation and the page stays up, so the button can be tried after
        // Escape. Two equal entries show that both ways lead to the same place.
        s.rig.click(u"open-shift-back"_s);
        EXPECT_EQ(s.rig.nav.log(), (QStringList{u"go /shift"_s, u"go /shift"_s}));
    }
}

TEST(OpenShiftPage, OffTheNetworkTheShiftOpensHereAndItsOpeningWaitsInTheOutbox) {
    SignedIn s;
    s.rig.show(new OpenShiftPage(s.rig.context()));
    s.pressKeys(u"open-shift-keypad"_s, {u"back"_s});  // back first: 0.00 and no suggestion
    EXPECT_EQ(s.text(u"open-shift-amount"_s), u"RD$0.00"_s);
    // Armed before the click because it applies to the next matching request. A 503 is handled
    // like a lost network, so the opening goes on locally; a 403, as in the next test, is an
    // answer and opens no shift.
    s.rig.api.failNext(FakeFault::error(u"SERVER_ERROR"_s, 503).on(u"POST"_s, u"/pos/shifts"_s));
    s.rig.click(u"open-shift-submit"_s);
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.scope->read(shiftProvider).has_value(); }));
    EXPECT_EQ(s.rig.scope->read(shiftProvider)->openingFloatMinor, 0);
    EXPECT_EQ(s.serverShift(), nullptr);
    // Together with the missing server shift, this shows that the opening is kept for later
    // sending: exactly one entry, and it is the opening itself.
    const auto pending = test::waitFor(s.db->unfinished());
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending.front().kind, u"shift.open"_s);
}

TEST(OpenShiftPage, ARefusalIsToldAndKeepsTheTypedFloat) {
    SignedIn s;
    s.rig.show(new OpenShiftPage(s.rig.context()));
    s.pressKeys(u"open-shift-keypad"_s, {u"5"_s});
    s.rig.api.failNext(FakeFault::error(u"FORBIDDEN"_s, 403).on(u"POST"_s, u"/pos/shifts"_s));
    s.rig.click(u"open-shift-submit"_s);
    ASSERT_TRUE(s.rig.waitUntil([&] { return !s.rig.toasts().isEmpty(); }));
    // A refusal must not fall back to a local opening the way a server error does. The float stays
    // on the page, so the cashier can try again without typing it anew.
    EXPECT_FALSE(s.rig.scope->read(shiftProvider).has_value());
    EXPECT_EQ(s.text(u"open-shift-amount"_s), u"RD$5.00"_s);
    // The toast and the page's next render come in separate turns.
    EXPECT_TRUE(s.rig.waitUntil([&] { return s.rig.find<AppButton>(u"open-shift-submit"_s)->isEnabled(); }));
}

// This employee lacks the cash right, so the locked view stands in place of the keypad. The way
// out ends the staff session: the phase goes back to the roster, where someone else can sign in.
TEST(OpenShiftPage, WithoutTheCashRightASupervisorOpensAndTheCashierCanBeChanged) {
    SignedIn s(u"es"_s, u"emp_barber"_s, u"9173"_s);
    s.rig.show(new OpenShiftPage(s.rig.context()));
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"open-shift-locked"_s) != nullptr; }));
    EXPECT_EQ(s.rig.find(u"open-shift-keypad"_s), nullptr);
    EXPECT_EQ(s.text(u"open-shift-subtitle"_s), u"Pide a un supervisor que abra la caja."_s);
    s.rig.click(u"open-shift-change-cashier"_s);
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.scope->read(authProvider).phase == AuthPhase::roster; }));
}

TEST(ShiftPage, ClosedLeadsToOpeningAndOpenShowsTheShiftAndItsExpectedCash) {
    SignedIn s;
    auto *page = s.rig.show(new ShiftPage(s.rig.context()));
    ASSERT_NE(s.rig.find(u"shift-closed"_s), nullptr);
    s.rig.click(u"shift-open-register"_s);
    EXPECT_EQ(s.rig.nav.log(), QStringList{u"go /shift/open"_s});

    // Opened behind the page's back through the controller, so the page already on screen has to
    // follow the shift state by itself.
    s.openShift(100000);
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.text(u"shift-expected"_s) == u"RD$1,000.00"_s; }));
    // Only the two ends of the line are compared, which leaves the opening time between them out
    // of the test.
    EXPECT_TRUE(s.text(u"shift-line"_s).startsWith(u"Shift #1 · since "_s));
    EXPECT_TRUE(s.text(u"shift-line"_s).endsWith(u" · Ana Rodríguez"_s));
    for (const QString &name :
         {u"shift-cash-in"_s, u"shift-cash-out"_s, u"shift-x-report"_s, u"shift-drawer"_s, u"shift-close"_s})
        EXPECT_NE(s.rig.find(name), nullptr) << name.toStdString();
    // This button closes nothing by itself; it pushes the counting page, where the close is made.
    s.rig.click(u"shift-close"_s);
    EXPECT_EQ(s.rig.nav.log().last(), u"push /shift/count"_s);
    (void)page;
}

TEST(ShiftPage, OpenDrawerSaysWhatHappenedEachTime) {
    struct Case {
        PrintOutcome outcome;
        QString toast;
    };
    for (const Case &c : {Case{PrintOutcome::ok, u"Gaveta abierta"_s},
                          Case{PrintOutcome::notConfigured, u"Configura la impresora en Ajustes primero."_s},
                          Case{PrintOutcome::failed, u"La gaveta no se abrió."_s}}) {
        // The test keeps its own pointer to the double to read the count afterwards. The override
        // needs the base type, hence the conversion when it is passed on.
        auto printer = std::make_shared<ScriptedDrawer>(c.outcome);
        SignedIn s(u"es"_s, u"emp_owner"_s, u"2580"_s, {},
                   {overrideWithValue(printerServiceProvider, std::shared_ptr<PrinterService>(printer))});
        s.openShift(0);
        s.rig.show(new ShiftPage(s.rig.context()));
        ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"shift-drawer"_s) != nullptr; }));
        s.rig.click(u"shift-drawer"_s);
        ASSERT_TRUE(s.rig.waitUntil([&] { return !s.rig.toasts().isEmpty(); }));
        // The whole list is compared, so a second message beside the expected one would fail the
        // case. Each case has a fresh rig and starts without toasts.
        EXPECT_EQ(s.rig.toasts(), QStringList{c.toast});
        // One request also in the notConfigured case: the page asks the drawer and words its
        // message from the outcome, and does not stop at configured().
        EXPECT_EQ(printer->drawers, 1);
    }
}

TEST(ShiftPage, WithoutTheCashRightOnlyTheXReportIsOffered) {
    SignedIn s(u"en"_s, u"emp_barber"_s, u"9173"_s);
    // Opened through the controller, because the opening page is locked for this employee.
    test::waitFor(s.shifts->open(0));
    s.rig.show(new ShiftPage(s.rig.context()));
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"shift-x-report"_s) != nullptr; }));
    for (const QString &name : {u"shift-cash-in"_s, u"shift-cash-out"_s, u"shift-drawer"_s, u"shift-close"_s})
        EXPECT_EQ(s.rig.find(name), nullptr) << name.toStdString();
}

TEST(ShiftPage, ACashMovementIsSentAndTheExpectedCashFollows) {
    SignedIn s(u"es"_s);
    s.openShift(100000);
    s.rig.show(new ShiftPage(s.rig.context()));
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.text(u"shift-expected"_s) == u"RD$1,000.00"_s; }));
    s.rig.click(u"shift-cash-in"_s);
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"cash-movement"_s) != nullptr; }));
    auto *save = s.rig.find<AppButton>(u"cash-movement-save"_s);
    // The keys are whole pesos until a point is pressed: 2, 5, 0 is RD$250.00, which reaches the
    // server as 25000 minor units.
    s.pressKeys(u"cash-movement-keypad"_s, {u"2"_s, u"5"_s, u"0"_s});
    EXPECT_FALSE(save->isEnabled());  // no reason yet
    // The chip writes its text into the reason field. With an amount and a reason both present,
    // the button can name the amount it will save.
    s.rig.click(u"cash-movement-chip-0"_s);
    EXPECT_EQ(s.rig.find<PosTextField>(u"cash-movement-reason"_s)->text(), u"Cambio"_s);
    EXPECT_EQ(save->text(), u"Registrar entrada de RD$250.00"_s);
    s.rig.click(save);
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.toasts().contains(u"Movimiento guardado"_s); }));
    // Checked in the fake server's own record, so the toast alone does not count as proof that the
    // movement was sent.
    const Json &movements = s.serverShift()->at("cash_movements");
    ASSERT_EQ(movements.size(), 1u);
    EXPECT_EQ(movements[0].at("amount_minor"), 25000);
    EXPECT_EQ(movements[0].at("reason"), "Cambio");
    EXPECT_EQ(movements[0].at("kind"), "in");
    // The float plus the movement: 100000 + 25000 = 125000 minor units. The page must pick this up
    // without being shown again.
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.text(u"shift-expected"_s) == u"RD$1,250.00"_s; }));
    // The sheet leaves with an animation, so it is still found until that has run to its end.
    s.rig.finishAnimations();
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"cash-movement"_s) == nullptr; }));
}

TEST(CashMovementSheet, WithoutAnOpenShiftNothingIsSavedAndItSaysSo) {
    SignedIn s;
    // An empty widget is enough of a host: the sheet does not depend on the shift page, which
    // would not offer it without a shift.
    auto *host = s.rig.show(new QWidget);
    // Detached and not waited for, so that the test can go on and work the sheet while it is open.
    ovra::detach(showCashMovementSheet(host, s.rig.context(), u"DOP"_s, u"out"_s), u"test"_s);
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"cash-movement"_s) != nullptr; }));
    s.pressKeys(u"cash-movement-keypad"_s, {u"9"_s});
    s.rig.click(u"cash-movement-chip-1"_s);
    s.rig.click(u"cash-movement-save"_s);
    ASSERT_TRUE(s.rig.waitUntil([&] { return !s.rig.toasts().isEmpty(); }));
    EXPECT_EQ(s.rig.toasts(), QStringList{u"No shift is open: the movement was not saved."_s});
    EXPECT_NE(s.rig.find(u"cash-movement"_s), nullptr);  // the sheet stays with what was typed
    // The movement is not put in the outbox either, since there is no shift it could belong to
    // later.
    EXPECT_TRUE(test::waitFor(s.db->unfinished()).empty());
    // After a save that did not go through the sheet is still up, so the test has to put it away
    // itself.
    dismissSheet(s.rig.find(u"cash-movement"_s));
    s.rig.finishAnimations();
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"cash-movement"_s) == nullptr; }));
}

// A typed text that is not one clean amount, whoever put it in the flow, is refused with a sentence and sends
// nothing: never read as 0, nor as another amount.
TEST(CashMovementSheet, AnUncleanAmountIsRefusedWithASentenceAndNothingIsSent) {
    SignedIn s;
    s.openShift(0);
    auto *host = s.rig.show(new QWidget);
    ovra::detach(showCashMovementSheet(host, s.rig.context(), u"DOP"_s, u"in"_s), u"test"_s);
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"cash-movement"_s) != nullptr; }));
    auto flow = s.rig.scope->read(cashMovementFlowProvider.notifier());
    auto *save = s.rig.find<AppButton>(u"cash-movement-save"_s);
    // Forgets the requests made so far, so that the check after the loop sees only what the sheet
    // and its flow send.
    s.rig.api.clearRequests();
    // In turn: a comma that does not group thousands, a third decimal, a negative amount, letters,
    // and a number too large for 64 bits.
    for (const QString &unclean : {u"12,50"_s, u"150.555"_s, u"-5"_s, u"abc"_s, u"99999999999999999999"_s}) {
        // The state is set directly, past the keypad, which would not take a third decimal, for
        // one. The reason is filled in so that the amount is the only thing wrong.
        flow->setState(CashMovementState{.typed = unclean, .reason = u"Cambio"_s});
        s.rig.settle();
        ASSERT_NE(s.rig.find(u"cash-movement-amount-error"_s), nullptr) << unclean.toStdString();
        EXPECT_EQ(s.text(u"cash-movement-amount-error"_s), u"Write the amount as one number, such as 250.00."_s);
        EXPECT_FALSE(save->isEnabled()) << unclean.toStdString();
        // Called past the disabled button: the flow has to refuse by itself, so another caller
        // cannot send the amount either.
        EXPECT_THROW(test::waitFor(flow->save(u"in"_s)), FormNotReady) << unclean.toStdString();
    }
    for (const auto &r : s.rig.api.requests()) EXPECT_FALSE(r.path.contains(u"cash"_s)) << r.path.toStdString();
    EXPECT_TRUE(s.serverShift()->at("cash_movements").empty());
    // Here the comma stands before three digits and is plain grouping, unlike in 12,50, so the
    // text is read as 1250.00 and the error goes away.
    flow->setState(CashMovementState{.typed = u"1,250.00"_s, .reason = u"Cambio"_s});  // grouped: one clean amount
    s.rig.settle();
    EXPECT_EQ(s.rig.find(u"cash-movement-amount-error"_s), nullptr);
    EXPECT_EQ(save->text(), u"Add RD$1,250.00"_s);
    dismissSheet(s.rig.find(u"cash-movement"_s));
    s.rig.finishAnimations();
}

// The opening float the same: a shift never opens with 0 in place of what was typed.
TEST(OpenShiftPage, AnUncleanFloatIsRefusedWithASentenceAndNoShiftOpens) {
    SignedIn s;
    s.rig.show(new OpenShiftPage(s.rig.context()));
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"open-shift-amount"_s) != nullptr; }));
    auto flow = s.rig.scope->read(openShiftFlowProvider.notifier());
    // Works on a copy of the current state and changes only the typed text, so whatever else the
    // page has put there stays as it was.
    OpenShiftState typed = flow->state();
    // Three decimals: neither 1.00 nor 1.01 is what was typed, so it must not be rounded to
    // either.
    typed.typed = u"1.005"_s;
    flow->setState(typed);
    s.rig.settle();
    // The line that otherwise explains the suggestion carries the refusal here.
    EXPECT_EQ(s.text(u"open-shift-hint"_s), u"Write the amount as one number, such as 250.00."_s);
    EXPECT_FALSE(s.rig.find<AppButton>(u"open-shift-submit"_s)->isEnabled());
    EXPECT_THROW(test::waitFor(flow->open()), FormNotReady);
    EXPECT_FALSE(s.rig.scope->read(shiftProvider).has_value());
}

TEST(ShiftPage, TheXReportListsTheShiftAndPrintingWithoutAPrinterSaysSo) {
    SignedIn s;
    s.openShift(50000);
    s.rig.show(new ShiftPage(s.rig.context()));
    // Waits for the button to be enabled and not just to exist, because a click on a disabled
    // button does nothing.
    ASSERT_TRUE(s.rig.waitUntil([&] {
        auto *b = s.rig.find<AppButton>(u"shift-x-report"_s);
        return b && b->isEnabled();
    }));
    s.rig.click(u"shift-x-report"_s);
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"x-report"_s) != nullptr; }));
    QStringList rows;
    // The rows are read through their accessible names, which hold label and value in one text, so
    // the check also covers what a screen reader is given.
    for (QWidget *row : s.rig.findAll(u"x-report-row"_s)) rows << row->accessibleName();
    EXPECT_EQ(rows.first(), u"Opening float: RD$500.00"_s);
    // Without sales or movements the expected cash is just the float, 50000 minor units.
    EXPECT_TRUE(rows.contains(u"Expected cash: RD$500.00"_s));
    s.rig.click(u"x-report-print"_s);
    ASSERT_TRUE(s.rig.waitUntil([&] { return !s.rig.toasts().isEmpty(); }));
    EXPECT_EQ(s.rig.toasts(), QStringList{u"There is no printer set up. Go to Settings → Printer."_s});
    EXPECT_NE(s.rig.find(u"x-report"_s), nullptr);  // the sheet stays open

    dismissSheet(s.rig.find(u"x-report"_s));
    s.rig.finishAnimations();
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"x-report"_s) == nullptr; }));
}

TEST(CountCashPage, ClosesWithTheCountPrintsAndEndsTheStaffSession) {
    SignedIn s;
    s.openShift(100000);
    s.rig.show(new CountCashPage(s.rig.context()));
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"count-cash-expected"_s) != nullptr; }));
    EXPECT_EQ(s.text(u"count-cash-expected"_s), u"Expected: RD$1,000.00"_s);
    auto *submit = s.rig.find<AppButton>(u"count-cash-submit"_s);
    // The number in the name is the note's value in minor units. One RD$500.00 note against
    // RD$1,000.00 expected leaves RD$500.00 missing.
    s.rig.click(u"count-cash-bill-50000"_s);
    EXPECT_EQ(s.text(u"count-cash-difference"_s), u"RD$500.00 missing"_s);
    EXPECT_FALSE(submit->isEnabled());  // more than 100.00 short: a note is needed
    auto *note = s.rig.find<PosTextField>(u"count-cash-note"_s);
    ASSERT_NE(note, nullptr);
    s.rig.type(note->lineEdit(), u"Faltan 500"_s);
    EXPECT_TRUE(submit->isEnabled());
    // The second note brings the count to 2 x 50000 = 100000, equal to the expected cash, so no
    // note is asked for any more.
    s.rig.click(u"count-cash-bill-50000"_s);
    EXPECT_EQ(s.text(u"count-cash-difference"_s), u"It adds up exactly!"_s);
    EXPECT_EQ(s.rig.find(u"count-cash-note"_s), nullptr);  // hidden, the text kept
    EXPECT_EQ(submit->text(), u"Close register with RD$1,000.00"_s);
    // The page was shown directly and not reached by navigation, so the rig is told its location
    // by hand before the close navigates away.
    s.rig.nav.here = u"/shift/count"_s;
    s.rig.click(submit);
    // The roster phase means that the staff session has ended, so what the close did is checked
    // after this point.
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.scope->read(authProvider).phase == AuthPhase::roster; }));
    const Json *server = s.serverShift();
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->at("status"), "closed");
    // The whole object is compared, so an extra or missing field fails. Two clicks become one
    // entry with count 2, notes that were not counted are left out, and the hidden note is sent
    // all the same.
    EXPECT_EQ(server->at("close"), Json::parse(R"({"counted_cash_minor":100000,
        "counted_denominations":[{"value_minor":50000,"count":2}],"close_note":"Faltan 500"})"));
    EXPECT_FALSE(s.rig.scope->read(shiftProvider).has_value());
    // The count is stored in minor units under the key from which the opening page takes its
    // suggestion for the next shift.
    EXPECT_EQ(test::waitFor(s.db->getKv(u"last_counted_cash"_s)), std::optional<QString>(u"100000"_s));
    EXPECT_TRUE(s.rig.toasts().contains(u"Register closed"_s));
    EXPECT_EQ(s.rig.nav.log().last(), u"pop"_s);
}

TEST(CountCashPage, ACloseWhoseAnswerIsLostIsAskedAgainUnderItsKeyAndShownClosed) {
    // Two ways to lose the answer after the server has done the work; both must end the same for
    // the cashier.
    for (const FakeFault &lost : {FakeFault::dropAfterCommit(), FakeFault::closeAfterCommit()}) {
        SignedIn s;
        const Shift shift = s.openShift(20000);
        s.rig.show(new CountCashPage(s.rig.context()));
        ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"count-cash-expected"_s) != nullptr; }));
        // One RD$200.00 note matches the float of 20000 exactly, so the close needs no note.
        s.rig.click(u"count-cash-bill-20000"_s);
        // Without this the opening's requests would still be in the list read below.
        s.rig.api.clearRequests();
        // The server closes the shift, and its answer never reaches the register.
        s.rig.api.failNext(lost.on(u"POST"_s, u"/pos/shifts/"_s));
        s.rig.nav.here = u"/shift/count"_s;
        s.rig.click(u"count-cash-submit"_s);
        ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.scope->read(authProvider).phase == AuthPhase::roster; }));
        EXPECT_EQ(s.serverShift()->at("status"), "closed");
        EXPECT_FALSE(s.rig.scope->read(shiftProvider).has_value());
        EXPECT_EQ(s.rig.toasts(), QStringList{u"Register closed"_s});  // and no failure before it
        QList<QByteArray> keys;
        // Gathers the key of each close request in the order sent, so both the number of attempts
        // and their keys can be checked.
        for (const FakeRequest &r : s.rig.api.requests())
            if (r.method == u"POST"_s && r.path.endsWith(u"/close"_s)) keys << r.header("Idempotency-Key");
        // Exactly two attempts, both under the shift's id. The same key is what lets the server
        // take the second as a repeat of the first; a new one would make it a second close of a
        // closed shift.
        EXPECT_EQ(keys, (QList<QByteArray>{shift.id.toUtf8(), shift.id.toUtf8()}));
    }
}

TEST(CountCashPage, ARefusedCloseKeepsTheCountAndOfflineTheCountWaits) {
    SignedIn s;
    s.openShift(0);
    s.rig.show(new CountCashPage(s.rig.context()));
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"count-cash-expected"_s) != nullptr; }));
    // One note of 500 minor units, RD$5.00, counted over a float of zero. The difference is small
    // enough to submit without a note.
    s.rig.click(u"count-cash-bill-500"_s);
    // The trailing slash aims the fault at requests below a shift, such as its close, and not at
    // the opening on /pos/shifts.
    s.rig.api.failNext(FakeFault::error(u"SHIFT_HAS_PENDING_SALES"_s, 409).on(u"POST"_s, u"/pos/shifts/"_s));
    s.rig.click(u"count-cash-submit"_s);
    ASSERT_TRUE(s.rig.waitUntil([&] { return !s.rig.toasts().isEmpty(); }));
    // A refused close must leave both in place: the cashier stays signed in and the shift stays
    // open.
    EXPECT_EQ(s.rig.scope->read(authProvider).phase, AuthPhase::shift);
    EXPECT_TRUE(s.rig.scope->read(shiftProvider).has_value());
    s.rig.finishAnimations();
    // The count survives the refusal, and the button comes back, so the close can be tried again
    // without counting anew.
    EXPECT_EQ(s.text(u"count-cash-counted"_s), u"RD$5.00"_s);
    EXPECT_TRUE(s.rig.waitUntil([&] { return s.rig.find<AppButton>(u"count-cash-submit"_s)->isEnabled(); }));

    s.rig.online->set(false);
    // A request still under way may report the server reachable once more: the link is lost until the page says so.
    ASSERT_TRUE(s.rig.waitUntil([&] {
        s.rig.scope->read(onlineProvider.notifier())->reportUnreachable();
        return s.rig.find(u"count-cash-offline"_s) != nullptr;
    }));
    // Off the network the way to submit is taken away altogether: unlike an opening, a close is
    // not put aside for later here.
    EXPECT_EQ(s.rig.find(u"count-cash-submit"_s), nullptr);
}

TEST(CountCashPage, WritesOfTheShiftStillWaitingKeepItOpenAndCanBeSentAtOnce) {
    SignedIn s;
    s.openShift(0);
    // A cash movement the server does not take yet: it waits in the outbox.
    s.rig.api.failNext(FakeFault::error(u"SERVER_ERROR"_s, 503).on(u"POST"_s, u"/pos/shifts/"_s), 20);
    // The call ends normally although the server answers with an error, because the movement is
    // kept for later. Twenty faults are armed so that repeated sends are turned away as well and
    // it is still waiting at the close.
    test::waitFor(s.shifts->addCashMovement(5000, u"in"_s, u"Cambio"_s));
    s.rig.show(new CountCashPage(s.rig.context()));
    // A refused send may count the server as out of reach until its next probe (on the test's still clock): the
    // server answers everything else, so the link is back before the count is read.
    ASSERT_TRUE(s.rig.waitUntil([&] {
        s.rig.scope->read(onlineProvider.notifier())->reportReachable();
        return s.rig.find(u"count-cash-expected"_s) != nullptr;
    }));
    // Submitted with no banknote counted: what matters here is the waiting movement, not the
    // count.
    s.rig.click(u"count-cash-submit"_s);
    ASSERT_TRUE(s.rig.waitUntil([&] { return !s.rig.toasts().isEmpty(); }, 20000));
    EXPECT_TRUE(s.rig.scope->read(shiftProvider).has_value());
    AppButton *sendNow = nullptr;
    // The button is looked for by its text among all buttons on screen, so the test does not
    // depend on where it is shown.
    for (auto *b : s.rig.findAll<AppButton>())
        if (b->text() == u"Send now"_s) sendNow = b;
    EXPECT_NE(sendNow, nullptr);
}

// ---- the keyboard on the shift keypads ----

// Keys as the keyboard sends them: to the focused widget, or to the window when nothing has the focus.
void keyboardTypes(ScreenRig &rig, const QString &text) {
    for (const QChar c : text) {
        // The focus is read anew for each character, because a key may move it and the next one
        // must follow.
        QWidget *to = QApplication::focusWidget() ? QApplication::focusWidget() : rig.navigator->window();
        QTest::keyClick(to, c.toLatin1());
    }
    rig.settle();
}

// The same routing for keys that have no character, such as Return, Delete and Backspace.
void keyboardPresses(ScreenRig &rig, Qt::Key key) {
    QWidget *to = QApplication::focusWidget() ? QApplication::focusWidget() : rig.navigator->window();
    QTest::keyClick(to, key);
    rig.settle();
}

// The movement's own rules stand whatever its caller: no amount, no reason or another kind sends nothing.
TEST(CashMovementFlow, ChecksItsOwnRulesBeforeSending) {
    SignedIn s;
    s.openShift(0);
    // No sheet listens to the flow here, so the test holds a subscription of its own until it
    // ends.
    auto keep = s.rig.scope->listen(cashMovementFlowProvider, [](const auto &, const auto &) {});
    auto flow = s.rig.scope->read(cashMovementFlowProvider.notifier());
    s.rig.api.clearRequests();
    EXPECT_THROW(test::waitFor(flow->save(u"in"_s)), StateError);  // nothing typed
    flow->pressKey(u"5"_s);
    EXPECT_THROW(test::waitFor(flow->save(u"in"_s)), StateError);  // no reason
    flow->setReason(u"Cambio"_s);
    // Amount and reason are both valid by now, so the unknown kind is the only thing left to
    // refuse.
    EXPECT_THROW(test::waitFor(flow->save(u"sideways"_s)), StateError);
    for (const auto &r : s.rig.api.requests()) EXPECT_FALSE(r.path.contains(u"cash"_s)) << r.path.toStdString();
    // The same state goes through with a proper kind, which shows that the refusals did not lose
    // what was typed: 5 becomes 500 minor units.
    test::waitFor(flow->save(u"in"_s));
    ASSERT_EQ(s.serverShift()->at("cash_movements").size(), 1u);
    EXPECT_EQ(s.serverShift()->at("cash_movements")[0].at("amount_minor"), 500);
}

TEST(ShiftKeypads, TheKeyboardTypesTheOpeningFloatAndEnterOpens) {
    SignedIn s;
    s.rig.show(new OpenShiftPage(s.rig.context()));
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"open-shift-amount"_s) != nullptr; }));
    // A click on a key moves the focus onto it; the keyboard still types.
    s.pressKeys(u"open-shift-keypad"_s, {u"9"_s});
    keyboardPresses(s.rig, Qt::Key_Delete);  // empties, as a long press of the backspace key
    EXPECT_EQ(s.text(u"open-shift-amount"_s), u"RD$0.00"_s);
    keyboardTypes(s.rig, u"123,456"_s);  // the comma is the decimal point; a third decimal is refused
    // The 6 was refused, so the text stood at 123.45; one step back leaves 123.4, shown as
    // RD$123.40 and opened as 12340.
    keyboardPresses(s.rig, Qt::Key_Backspace);
    EXPECT_EQ(s.text(u"open-shift-amount"_s), u"RD$123.40"_s);
    keyboardPresses(s.rig, Qt::Key_Return);
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.scope->read(shiftProvider).has_value(); }));
    EXPECT_EQ(s.rig.scope->read(shiftProvider)->openingFloatMinor, 12340);
}

TEST(ShiftKeypads, TheKeyboardTypesACashMovementAndTheReasonFieldKeepsItsOwnTyping) {
    SignedIn s(u"es"_s);
    s.openShift(100000);
    auto *host = s.rig.show(new QWidget);
    ovra::detach(showCashMovementSheet(host, s.rig.context(), u"DOP"_s, u"in"_s), u"test"_s);
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"cash-movement"_s) != nullptr; }));
    // The sheet has to be fully in before keys are sent, since they go to whatever holds the focus
    // at that moment.
    s.rig.finishAnimations();
    keyboardTypes(s.rig, u"250"_s);
    EXPECT_EQ(s.text(u"cash-movement-amount"_s), u"RD$250.00"_s);
    // In the reason field the digits are the reason's.
    auto *reason = s.rig.find<PosTextField>(u"cash-movement-reason"_s);
    // Focus decides who gets the keys: with the field focused, the 2 of the reason must not turn
    // 250 into 2502.
    reason->lineEdit()->setFocus();
    keyboardTypes(s.rig, u"Caja 2"_s);
    EXPECT_EQ(reason->text(), u"Caja 2"_s);
    EXPECT_EQ(s.text(u"cash-movement-amount"_s), u"RD$250.00"_s);
    SheetRoute::of(reason)->setFocus();  // out of the field, onto the sheet
    // From the sheet, Return saves like the button, with the amount from the keypad and the reason
    // from the field.
    keyboardPresses(s.rig, Qt::Key_Return);
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.toasts().contains(u"Movimiento guardado"_s); }));
    const Json &movements = s.serverShift()->at("cash_movements");
    ASSERT_EQ(movements.size(), 1u);
    EXPECT_EQ(movements[0].at("amount_minor"), 25000);
    EXPECT_EQ(movements[0].at("reason"), "Caja 2");
}

TEST(ShiftKeypads, TheKeyboardTypesABanknoteCountAndEnterTakesIt) {
    SignedIn s;
    s.openShift(0);
    s.rig.show(new CountCashPage(s.rig.context()));
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"count-cash-bill-500"_s) != nullptr; }));
    // The signal is emitted directly in place of holding the note down; it opens the pad for
    // typing how many there are.
    emit s.rig.find<BillNote>(u"count-cash-bill-500"_s)->longPressed();
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"amount-pad-sheet-value"_s) != nullptr; }));
    s.rig.finishAnimations();
    keyboardTypes(s.rig, u"1.2"_s);  // a count has no decimals: the point is no key of this pad
    EXPECT_EQ(s.text(u"amount-pad-sheet-value"_s), u"12"_s);
    // Qt has separate codes for this key and the main Return, so it is tried on its own. It takes
    // the 12 typed: 12 x 500 = 6000 minor units, RD$60.00.
    keyboardPresses(s.rig, Qt::Key_Enter);  // the keypad's Enter
    s.rig.finishAnimations();
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.text(u"count-cash-counted"_s) == u"RD$60.00"_s; }));
}

}  // namespace
}  // namespace ovra::test

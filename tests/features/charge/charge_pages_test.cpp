// The charge page's rules (change, missing amount, split payments and their limit, primary button), the QR
// payment page against the fake API (only "completed" completes, polls never pile up, closing an expired charge
// cancels it first), the QR read back by zbarimg, transfer proofs and the WhatsApp link.

#include "core/api/api_error.h"
#include "core/state/providers.h"
#include "core/state/sales/qr_charge.h"
#include "core/state/session_context.h"
#include "core/ticket/ticket_controller.h"
#include "core/theme/theme_state.h"
#include "core/ticket/ticket_totals.h"
#include "features/charge/charge_flow.h"
#include "features/charge/charge_page.h"
#include "features/charge/ovra_pay_qr_page.h"
#include "features/charge/proof_attach.h"
#include "features/charge/proof_picker.h"
#include "features/charge/sale_done_page.h"
#include "features/checkout/tip_section.h"
#include "widgets/kit/banknotes.h"
#include "widgets/kit/key_chips.h"
#include "widgets/kit/pill_row.h"
#include "features/sale_actions/whatsapp.h"
#include "l10n/app_localizations.h"
#include "support/screen_rig/screen_rig.h"
#include "support/screen_rig/signed_in_rig.h"
#include "support/wait.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_text.h"
#include "widgets/cards/cards.h"
#include "widgets/kit/kit_sheets.h"
#include "widgets/kit/receipt_paper.h"
#include "widgets/navigation/overlay_result.h"
#include "core/async/detach.h"

#include <algorithm>
#include <stdexcept>

#include <QBoxLayout>
#include <QBuffer>
#include <QSet>
#include <QPaintEvent>
#include <QTest>
#include <QVariantAnimation>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ovra::test {
namespace {

using namespace Qt::StringLiterals;

// ---- Charge rules ----

PosContext contextWith(std::function<void(Bootstrap &)> change = {}) {
    // Builds a context in Dominican pesos with two receipt types and the permission to sell on
    // credit. Everything else keeps its default, so a rule that needs a setting, such as tips or
    // credit, has to be given it through the change callback.
    PosContext c;
    c.bootstrap.business.currencyCode = u"DOP"_s;
    c.bootstrap.ncfTypes = {NcfType::b02, NcfType::b01};
    c.permissions = {u"pos.credit.sell"_s};
    // Runs after the defaults are in place, so a test can overwrite them as well as add to them.
    // An empty callback is skipped, because calling an empty std::function throws.
    if (change) change(c.bootstrap);
    return c;
}

// One line carries the whole price. A deposit comes as a pair: a line priced at zero and a deposit
// of 1000 minor units (RD$10.00) under the same appointment id, ap0 with ap0 and so on. With 10000
// due and two deposits the amount left to pay is 8000, because the extra lines add nothing to the
// price.
TicketState ticketOf(std::int64_t unitMinor, int deposits = 0) {
    TicketLines lines;
    lines.push_back(TicketLine{.key = u"l1"_s, .name = u"Corte"_s, .unitPriceMinor = unitMinor, .quantity = 1});
    std::vector<AppointmentDeposit> kept;
    for (int i = 0; i < deposits; ++i) {
        lines.push_back(TicketLine{.key = u"a%1"_s.arg(i),
                                   .name = u"Cita"_s,
                                   .unitPriceMinor = 0,
                                   .quantity = 1,
                                   .appointmentId = u"ap%1"_s.arg(i)});
        kept.push_back(AppointmentDeposit{.appointmentId = u"ap%1"_s.arg(i), .amountMinor = 1000});
    }
    return TicketState::empty().copyWith({.lines = lines, .deposits = kept});
}

// Sets the total and leaves the rest of the figures at their defaults. deriveCharge takes the
// totals apart from the ticket and nothing here ties the two together, so a caller has to pass the
// same amount to ticketOf and totalsOf.
PosTotals totalsOf(std::int64_t totalMinor) {
    PosTotals t;
    t.totalMinor = totalMinor;
    return t;
}

// Exercises deriveCharge as a plain function: a typed entry goes in and a ChargeView comes out,
// with no page, clock or API. The labels come from the English texts, which is why the expected
// sentences are written in English.
class ChargeRules : public ::testing::Test {
public:
    // The due amount feeds both the ticket's price and the totals, so the two agree. It is in
    // minor units: the default 12500 is the RD$125.00 seen in the expected labels. With deposits,
    // the view's own due amount comes out lower than the figure passed here.
    ChargeView derive(const ChargeEntry &entry, std::int64_t due = 12500, int deposits = 0, bool online = true,
                      std::function<void(Bootstrap &)> change = {}) {
        return deriveCharge(contextWith(std::move(change)), ticketOf(due, deposits), totalsOf(due), online, entry,
                            *l10n);
    }
    std::shared_ptr<const AppLocalizations> l10n = lookupAppLocalizations(u"en"_s);
};

// The typed text is in whole pesos as a cashier would enter it, while change and missing are in
// minor units: "130" against RD$125.00 gives 13000 - 12500 = 500 of change.
struct CashCase {
    const char *name;
    const char *typed;
    bool enabled;
    std::int64_t change;
    std::int64_t missing;
};

class CashEntry : public ChargeRules, public ::testing::WithParamInterface<CashCase> {};

// With nothing typed the button is disabled, yet the missing amount is 0 and not 12500: a
// shortfall is reported once there is an amount to compare. The label names the amount due in all
// four cases, whatever was received.
TEST_P(CashEntry, ChangeMissingAndTheChargeButtonFollowWhatWasReceived) {
    const auto &c = GetParam();
    const ChargeView v = derive(ChargeEntry{.cashText = QString::fromLatin1(c.typed)});
    EXPECT_EQ(v.primaryLabel, u"Charge RD$125.00"_s);
    EXPECT_EQ(v.primaryEnabled, c.enabled);
    EXPECT_EQ(v.changeMinor, c.change);
    EXPECT_EQ(v.shortfallMinor, c.missing);
}

// The lambda turns the case's name into the suffix of the test's name. GoogleTest accepts letters,
// digits and underscores there and needs the names to be unique, so a new case must follow the
// same form.
INSTANTIATE_TEST_SUITE_P(Charge, CashEntry,
                         ::testing::Values(CashCase{"nothing_typed", "", false, 0, 0},
                                           CashCase{"short", "100", false, 0, 2500},
                                           CashCase{"exact", "125", true, 0, 0}, CashCase{"more", "130", true, 500, 0}),
                         [](const auto &info) { return std::string(info.param.name); });

// A split amount or cash received that is not one clean amount is refused with a sentence on the charge button:
// never the whole remaining, never 0.
TEST_F(ChargeRules, AnUncleanTypedAmountIsRefusedWithASentence) {
    const QString sentence = u"Write each amount as one number, such as 150.00"_s;
    // Four ways to be unclean: a comma that does not group three digits, three decimals, no number
    // at all, and twenty digits, which is more than a 64-bit integer holds. Each goes through the
    // cash field and then through the split field, since both texts must be refused alike.
    for (const QString &unclean : {u"12,50"_s, u"1.005"_s, u"abc"_s, u"99999999999999999999"_s}) {
        const ChargeView cash = derive(ChargeEntry{.cashText = unclean});
        EXPECT_EQ(cash.primaryLabel, sentence) << unclean.toStdString();
        EXPECT_FALSE(cash.primaryEnabled);
        const ChargeView split =
            derive(ChargeEntry{.chosenMethod = PayMethod::card, .splitText = unclean, .split = true}, 10000);
        EXPECT_EQ(split.primaryLabel, sentence) << unclean.toStdString();
        EXPECT_FALSE(split.primaryEnabled);
    }
    // Cash typed and then left for a card is not what is charged: the card is not held back by it.
    EXPECT_TRUE(derive(ChargeEntry{.chosenMethod = PayMethod::card, .cashText = u"12,50"_s}).primaryEnabled);
    EXPECT_TRUE(derive(ChargeEntry{.cashText = u"1,250"_s}).primaryEnabled);  // grouped thousands: one amount
}

// A split amount below what remains adds a payment; one equal to it turns the button back into the
// charge. With 10000 due, "40" plans 4000 and leaves 6000, and "60" then covers the rest, so the
// label names the full RD$100.00 and not the last RD$60.00.
TEST_F(ChargeRules, SplitAddsPaymentsUntilTheRestIsChargedWithTheWholeAmountDue) {
    ChargeEntry e{.chosenMethod = PayMethod::card, .splitText = u"40"_s, .split = true};
    ChargeView v = derive(e, 10000);
    EXPECT_EQ(v.primary, PrimaryAction::addPayment);
    EXPECT_EQ(v.primaryLabel, u"Add payment of RD$40.00"_s);
    EXPECT_TRUE(v.primaryEnabled);
    // draftOf makes the payment from the view and the entry it was derived from, and add returns
    // the longer plan, which has to be stored back into the entry. The typed text is cleared by
    // hand because the entry is plain data: left at "40", it would count as a second payment being
    // typed.
    e.splitPlan = v.plan.add(draftOf(v, e));
    e.splitText.clear();
    v = derive(e, 10000);
    EXPECT_EQ(v.remainingMinor, 6000);
    e.splitText = u"60"_s;  // the rest: the charge button again, for the whole amount due
    v = derive(e, 10000);
    EXPECT_EQ(v.primary, PrimaryAction::charge);
    EXPECT_EQ(v.primaryLabel, u"Charge RD$100.00"_s);
}

// Deposits take up places among the four payments: two deposits and two planned card payments of
// RD$10.00 fill them. The refusal at the end is therefore about the count and not the money, as
// 8000 - 2000 = 6000 is still to be paid.
TEST_F(ChargeRules, AtMostFourPaymentsCountingDepositsAndCashOnce) {
    ChargeEntry e{.chosenMethod = PayMethod::card, .splitText = u"10"_s, .split = true};
    // Two active deposits: after two planned payments nothing more can be added.
    ChargeView v = derive(e, 10000, 2);
    EXPECT_EQ(v.dueMinor, 8000);  // deposits counted off the amount due
    // The view is derived again after each addition because the next payment is added to v.plan. A
    // view from before the addition would hold the older plan, and the first payment would be
    // lost.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(v.primaryEnabled) << i;
        e.splitPlan = v.plan.add(draftOf(v, e));
        v = derive(e, 10000, 2);
    }
    EXPECT_EQ(v.primary, PrimaryAction::addPayment);
    EXPECT_FALSE(v.primaryEnabled);

    // Cash once: after a planned cash payment, cash cannot be added again.
    ChargeEntry c{.cashText = u"50"_s, .splitText = u"20"_s, .split = true};
    ChargeView cv = derive(c, 10000);
    c.splitPlan = cv.plan.add(draftOf(cv, c));
    // The cash received still covers the RD$20.00 part, so short cash is not what disables the
    // button; the cash payment already in the plan is.
    c.cashText = u"50"_s;
    cv = derive(c, 10000);
    EXPECT_FALSE(cv.primaryEnabled);
}

// The entry keeps the method that was chosen while the view's method says which one applies now.
// The same constant entry gives ovraPay online and cash offline, so the choice returns by itself
// when the connection does; writing the fallback into the entry would lose it.
TEST_F(ChargeRules, UnavailableMethodsFallBackToCashAndComeBackWhenPossible) {
    const ChargeEntry e{.chosenMethod = PayMethod::ovraPay};
    EXPECT_EQ(derive(e, 12500, 0, true, [](Bootstrap &b) { b.ovraPayAvailable = true; }).method, PayMethod::ovraPay);
    EXPECT_EQ(derive(e, 12500, 0, false, [](Bootstrap &b) { b.ovraPayAvailable = true; }).method, PayMethod::cash);
    const ChargeEntry credit{.chosenMethod = PayMethod::credit};
    EXPECT_EQ(derive(credit, 12500, 0, true, [](Bootstrap &b) { b.settings.creditEnabled = true; }).method,
              PayMethod::cash);  // no customer on the ticket
    // Being offered and being usable are separate: credit is in the list once the setting is on,
    // although the case above shows that choosing it without a customer falls back to cash.
    // ovraPay is absent here because this bootstrap does not turn it on.
    const ChargeView offered = derive({}, 12500, 0, true, [](Bootstrap &b) { b.settings.creditEnabled = true; });
    EXPECT_EQ(offered.offered,
              (std::vector<PayMethod>{PayMethod::cash, PayMethod::card, PayMethod::transfer, PayMethod::credit}));
}

// The tip is added on top of the ticket's total, which stays 12500. 1000 basis points are 10 %, so
// the tip is 1250 and the amount due 13750; a fixed tip of 2000 gives 14500. The plan must carry
// the same 13750, or split payments would be measured against the amount without the tip.
TEST_F(ChargeRules, TheTipJoinsTheAmountDueOnlyWhereTipsAreOnAndAProfessionalServed) {
    const auto tipsOn = [](Bootstrap &b) { b.settings.tipsEnabled = true; };
    // Replaces the ticket's line with one at the same price that names a service and the person
    // who did it. The price has to stay 12500 to agree with the totals passed beside it.
    const auto served = [](const TicketState &ticket) {
        TicketLines lines;
        lines.push_back(TicketLine{.key = u"l1"_s,
                                   .name = u"Corte"_s,
                                   .unitPriceMinor = 12500,
                                   .quantity = 1,
                                   .serviceId = u"svc_cut"_s,
                                   .staffId = u"emp_pedro"_s,
                                   .staffName = u"Pedro"_s});
        return ticket.copyWith({.lines = lines});
    };
    const ChargeEntry tenPercent{.tip = TipChoice{.bp = 1000}};
    const ChargeView v =
        deriveCharge(contextWith(tipsOn), served(ticketOf(12500)), totalsOf(12500), true, tenPercent, *l10n);
    EXPECT_TRUE(v.tipsOn);
    EXPECT_EQ(v.tipMinor, 1250);
    EXPECT_EQ(v.dueMinor, 13750);
    EXPECT_EQ(v.plan.dueMinor, 13750);
    EXPECT_EQ(v.primaryLabel, u"Charge RD$137.50"_s);
    const ChargeEntry fixed{.tip = TipChoice{.amountMinor = 2000}};
    EXPECT_EQ(deriveCharge(contextWith(tipsOn), served(ticketOf(12500)), totalsOf(12500), true, fixed, *l10n).dueMinor,
              14500);
    // Tips off in the business, or nobody who served: the choice adds nothing.
    EXPECT_EQ(deriveCharge(contextWith(), served(ticketOf(12500)), totalsOf(12500), true, tenPercent, *l10n).dueMinor,
              12500);
    EXPECT_EQ(deriveCharge(contextWith(tipsOn), ticketOf(12500), totalsOf(12500), true, tenPercent, *l10n).dueMinor,
              12500);
}

TEST_F(ChargeRules, OfflineWithOfflineSalesOffOnlyThePauseIsShown) {
    EXPECT_EQ(derive({}, 12500, 0, false, [](Bootstrap &b) { b.settings.allowOfflineSales = false; }).screen,
              ChargeScreen::paused);
    // An empty ticket has its own screen even when online, so there is no charge of RD$0.00 to
    // press.
    EXPECT_EQ(deriveCharge(contextWith(), TicketState::empty(), totalsOf(0), true, {}, *l10n).screen,
              ChargeScreen::empty);
}

// The cents are dropped when they are zero and padded to two digits otherwise: 15050 gives
// "150.50", 15000 gives "150" and 5 gives "0.05", not "0.5".
TEST(ChargeTexts, TenderTextsKeepCentsOnlyWhenThereAreSome) {
    EXPECT_EQ(minorToText(15050), u"150.50"_s);
    EXPECT_EQ(minorToText(15000), u"150"_s);
    EXPECT_EQ(minorToText(5), u"0.05"_s);
}

// ---- QR page ----

TEST(QrFigures, CountdownAndRing) {
    // 9 * 60 + 5 is 545 seconds, shown as minutes and two-digit seconds. A negative count stays at
    // 0:00, which matters because time goes on after the charge has expired.
    EXPECT_EQ(qrCountdownText(9 * 60 + 5), u"9:05"_s);
    EXPECT_EQ(qrCountdownText(30), u"0:30"_s);
    EXPECT_EQ(qrCountdownText(-4), u"0:00"_s);
    // The ring is full at 600 seconds: 300 gives a half, and the 720 seconds of a longer charge
    // are held at 1.0 so the arc never goes past a whole turn.
    EXPECT_DOUBLE_EQ(qrRingFraction(12 * 60), 1.0);
    EXPECT_DOUBLE_EQ(qrRingFraction(300), 0.5);
}

// A null status stands for a sale that has no status key at all, not for a key holding null.
// Completed and closed are never both expected true; with both false the page goes on waiting.
struct StatusCase {
    const char *name;
    Json status;
    bool completed;
    bool closed;
};

class QrStatus : public ::testing::TestWithParam<StatusCase> {};

// The reading is strict on purpose of the two outcomes: one exact text completes, and two close.
// An unknown word, a number, a missing key or even "refunded" does neither, so an answer that
// cannot be read is never taken for a payment nor for an end of the wait.
TEST_P(QrStatus, OnlyAnExplicitCompletedCompletes) {
    const auto &c = GetParam();
    Json sale{{"id", "S1"}};
    if (!c.status.is_null()) sale["status"] = c.status;
    const QrPaymentStatus s = readQrPaymentStatus(sale);
    EXPECT_EQ(s.completed, c.completed);
    EXPECT_EQ(s.closed, c.closed);
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, QrStatus,
    ::testing::Values(StatusCase{"completed", "completed", true, false},
                      StatusCase{"awaiting", "awaiting_payment", false, false},
                      StatusCase{"missing", nullptr, false, false}, StatusCase{"unknown", "settling", false, false},
                      StatusCase{"not_text", 3, false, false}, StatusCase{"refunded", "refunded", false, false},
                      StatusCase{"cancelled", "cancelled", false, true}, StatusCase{"voided", "voided", false, true}),
    [](const auto &info) { return std::string(info.param.name); });

// A sale as the API would send it: RD$150.00 by payment link, with an optional cash part listed
// after it. The total is the sum of both, so cashMinor of 50000 gives 65000. The expiry is written
// in UTC with milliseconds, whatever zone the given time is in.
Json qrSale(const QDateTime &expires, const char *status = "awaiting_payment", std::int64_t cashMinor = 0) {
    Json payments = Json::array({{{"method", "ovra_pay"}, {"amount_minor", 15000}}});
    if (cashMinor > 0) payments.push_back({{"method", "cash"}, {"amount_minor", cashMinor}});
    return Json{{"id", "S1"},
                {"code", "V-00001"},
                {"status", status},
                {"totals", {{"total_minor", 15000 + cashMinor}}},
                {"currency_code", "DOP"},
                {"payments", payments},
                {"change_minor", 0},
                {"ovra_pay",
                 {{"payment_url", "https://pay.ovra.invalid/c/S1"},
                  {"expires_at", expires.toUTC().toString(Qt::ISODateWithMs).toStdString()}}}};
}

// The canned answers for the sale are given with their content under "data", so a body passed to
// respondWith without this wrapper would not have the shape used throughout these tests.
Json envelope(const Json &data) {
    return Json{{"data", data}};
}

class QrPage : public ::testing::Test {
public:
    // The fake clock is set before signing in and the page's expiry is later counted from that
    // same clock. Signing in sends requests of its own, so the log is cleared last; the counters
    // below then start from zero. A failed assertion here keeps the test's body from running.
    void SetUp() override {
        rig.clock.setNow(QDateTime::currentDateTime());
        test::waitFor(rig.scope->read(authProvider.notifier())->controller().openSession(u"emp_cashier"_s, u"4826"_s));
        ASSERT_TRUE(rig.waitUntil([&] { return rig.scope->read(authProvider).phase == AuthPhase::shift; }));
        rig.api.clearRequests();
    }
    // Both answers are registered before the page is shown, so a poll or a cancel never meets an
    // unprepared address. A test may call respondWith again later to change what the next poll
    // reads. The arguments stay in the fixture so that a test can see whether args.result was
    // answered after the page is gone.
    OvraPayQrPage *open(int secondsLeft = 600, std::int64_t cashMinor = 0) {
        const Json sale = qrSale(rig.clock.now().addSecs(secondsLeft), "awaiting_payment", cashMinor);
        rig.api.respondWith(u"GET"_s, u"/pos/sales/S1"_s, 200, envelope(sale));
        Json cancelled = sale;
        cancelled["status"] = "cancelled";
        rig.api.respondWith(u"POST"_s, u"/pos/sales/S1/cancel-payment"_s, 200, envelope(cancelled));
        args.outcome = SaleOutcome{.sale = Sale::fromJson(sale), .customerPhone = u"8095550101"_s};
        return rig.show(new OvraPayQrPage(rig.context(), args));
    }
    // Counts the polls by method and path, because the cancel request lives under a longer path of
    // the same sale. Requests that hang or fail are counted too, since they are in the log once
    // sent.
    int statusRequests() const {
        int n = 0;
        for (const auto &r : rig.api.requests())
            if (r.method == u"GET"_s && r.path == u"/pos/sales/S1"_s) ++n;
        return n;
    }
    int cancelRequests() const {
        int n = 0;
        for (const auto &r : rig.api.requests())
            if (r.path == u"/pos/sales/S1/cancel-payment"_s) ++n;
        return n;
    }
    // Moves the clock in steps of one second, so timers fall due one after another as they would
    // in use, and settles once after the last step. An answer may still be on its way afterwards;
    // tests that depend on it follow with waitUntil.
    void tick(int seconds) {
        for (int i = 0; i < seconds; ++i) rig.clock.advance(std::chrono::seconds(1));
        rig.settle();
    }

    ScreenRig rig{{.paired = true}};
    QrPageArgs args;
};

// The poll interval is three seconds: nothing is asked after two, and the third brings the first
// request. An unknown status and then a missing one are each answered and leave the page where it
// is; the third poll reads "completed" and moves on.
TEST_F(QrPage, WaitsOnUnknownAndMissingStatusesAndCompletesOnlyOnCompleted) {
    auto *page = open();
    tick(2);
    EXPECT_EQ(statusRequests(), 0);  // the first request goes out one interval after opening
    Json sale = qrSale(rig.clock.now().addSecs(600), "settling");
    rig.api.respondWith(u"GET"_s, u"/pos/sales/S1"_s, 200, envelope(sale));
    tick(1);
    // Waiting for the request alone is not enough. Until polling() is false the answer has not
    // been taken in, and the next turn would be skipped, which would upset the count in the
    // following step.
    ASSERT_TRUE(rig.waitUntil([&] { return statusRequests() == 1 && !page->polling(); }));
    sale.erase("status");
    rig.api.respondWith(u"GET"_s, u"/pos/sales/S1"_s, 200, envelope(sale));
    tick(3);
    ASSERT_TRUE(rig.waitUntil([&] { return statusRequests() == 2 && !page->polling(); }));
    EXPECT_TRUE(rig.nav.steps.empty()) << rig.nav.log().join(u", "_s).toStdString();

    sale["status"] = "completed";
    sale["change_minor"] = 0;
    rig.api.respondWith(u"GET"_s, u"/pos/sales/S1"_s, 200, envelope(sale));
    // Something has to be on the ticket before the payment arrives, or the last check, that
    // completing the sale empties it, would pass without proving anything.
    rig.scope->read(ticketProvider.notifier())->addFree(u"Agua"_s, 15000, false);
    tick(3);
    ASSERT_TRUE(rig.waitUntil([&] { return !rig.nav.steps.empty(); }));
    EXPECT_EQ(rig.nav.log(), QStringList{u"go /done/S1"_s});
    // The pointer form of any_cast gives null when the route carries another type, so a wrong
    // extra fails the test instead of throwing. The phone number was in the page's arguments and
    // not in the polled sale, so it shows that the outcome was carried over.
    const auto *outcome = std::any_cast<SaleOutcome>(&rig.nav.steps.back().extra);
    ASSERT_NE(outcome, nullptr);
    EXPECT_FALSE(outcome->queued);
    EXPECT_EQ(outcome->customerPhone, u"8095550101"_s);
    EXPECT_TRUE(rig.scope->read(ticketProvider).isEmpty());
}

// The first poll is made to hang, and nine seconds later, three intervals on, there is still one
// request. Were polls sent regardless of the one under way, the count would be four.
TEST_F(QrPage, APollIsSkippedWhileTheLastOneIsStillOnItsWay) {
    open();
    rig.api.failNext(test::FakeFault::hang().on(u"GET"_s, u"/pos/sales/S1"_s));
    tick(3);
    ASSERT_TRUE(rig.waitUntil([&] { return statusRequests() == 1; }));
    tick(9);  // three more ticks of the poll while the first request hangs
    EXPECT_EQ(statusRequests(), 1);
}

// The charge lasts five seconds and six go by. Closing then sends one cancel, and only after its
// answer does the page pop and its result count as done. The other way round, a customer could
// still pay a charge that the till had already let go.
TEST_F(QrPage, ClosingAnExpiredChargeCancelsItOnTheServerFirst) {
    auto *page = open(5);
    tick(6);
    ASSERT_TRUE(page->expired());
    ASSERT_NE(rig.find(u"qr-another"_s), nullptr);
    rig.click(u"qr-close"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return !rig.nav.steps.empty(); }));
    EXPECT_EQ(cancelRequests(), 1);
    EXPECT_EQ(rig.nav.log(), QStringList{u"pop"_s});
    ASSERT_TRUE(args.result.done());
}

// A cancel refused, or whose answer is lost twice (asked again at once under the same key): the page keeps waiting
// and says which, and a payment that comes meanwhile still completes the sale.
struct FailedCancelCase {
    const char *name;
    test::FakeFault fault;
    // How many answers in a row fail, and also how many cancel requests are expected. A refusal
    // (409) is final and asked once; a server error (500) leaves the result unknown and is asked a
    // second time, so that case has to fail twice before the page says so.
    int times;
    const char *said;
};
class QrPageFailedCancel : public QrPage, public ::testing::WithParamInterface<FailedCancelCase> {};

TEST_P(QrPageFailedCancel, KeepsWaitingSaysSoAndALatePaymentStillCompletes) {
    const FailedCancelCase &c = GetParam();
    // A mixed sale: RD$150.00 by link and RD$500.00 in cash. It has expired by the time the
    // cashier asks for another method, which needs the cancel to succeed before the page may be
    // left.
    auto *page = open(5, 50000);
    tick(6);
    ASSERT_TRUE(page->expired());
    rig.api.failNext(c.fault.on(u"POST"_s, u"/pos/sales/S1/cancel-payment"_s), c.times);
    rig.click(u"qr-change-method"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return !rig.toasts().isEmpty(); }));
    EXPECT_TRUE(rig.toasts().front().contains(QString::fromUtf8(c.said))) << rig.toasts().front().toStdString();
    // The toast is waited for first, so the count is taken once the page has given up. Having no
    // navigation and an unanswered result shows that the page is still holding the charge.
    EXPECT_EQ(cancelRequests(), c.times);
    EXPECT_TRUE(rig.nav.steps.empty());
    EXPECT_FALSE(args.result.done());

    Json paid = qrSale(rig.clock.now(), "completed");
    rig.api.respondWith(u"GET"_s, u"/pos/sales/S1"_s, 200, envelope(paid));
    // Any three seconds contain one turn of the poll, so this is enough to show that the polls
    // survived both the expiry and the failed cancel.
    tick(3);
    ASSERT_TRUE(rig.waitUntil([&] { return !rig.nav.steps.empty(); }));
    EXPECT_EQ(rig.nav.log(), QStringList{u"go /done/S1"_s});
}

INSTANTIATE_TEST_SUITE_P(
    QrCancel, QrPageFailedCancel,
    ::testing::Values(FailedCancelCase{"refused", test::FakeFault::error(u"SALE_NOT_CANCELLABLE"_s, 409), 1,
                                       "still open"},
                      FailedCancelCase{"answer_lost_twice", test::FakeFault::error(u"SERVER_ERROR"_s, 500), 2,
                                       "may already be recorded"}),
    [](const auto &info) { return std::string(info.param.name); });

// The wait alone, without a page: its cell kept alive as the page would, driven by the fake clock.
TEST_F(QrPage, TheFlowCountsDownPollsAndKnowsThePaymentOnTheFakeClockAlone) {
    // The times are chosen to interlock: the charge expires at second 4 and polls go out at
    // seconds 3 and 6. The first poll finds it unpaid before the expiry, the second finds it paid
    // after it.
    const Json sale = qrSale(rig.clock.now().addSecs(4));
    rig.api.respondWith(u"GET"_s, u"/pos/sales/S1"_s, 200, envelope(sale));
    auto keep = rig.scope->listen(qrPayFlowProvider, [](const auto &, const auto &) {});
    auto flow = rig.scope->read(qrPayFlowProvider.notifier());
    flow->begin(SaleOutcome{.sale = Sale::fromJson(sale), .customerPhone = u"8095550101"_s}, std::chrono::seconds(3));
    EXPECT_EQ(flow->state().secondsLeft(), 4);
    EXPECT_FALSE(flow->state().expired);
    // Second 3: the first poll. The wait includes polling going back to false, so the answer is
    // known to have been handled before over() is read.
    tick(3);
    ASSERT_TRUE(rig.waitUntil([&] { return statusRequests() == 1 && !flow->state().polling; }));
    EXPECT_EQ(flow->state().pollsStarted, 1);
    EXPECT_FALSE(flow->state().over());
    tick(2);
    EXPECT_TRUE(flow->state().expired);  // a late payment still counts: the polls go on

    Json paid = sale;
    paid["status"] = "completed";
    // At second 5 the answer changes, between the two polls, so the single second that follows is
    // enough to bring the payment in.
    rig.api.respondWith(u"GET"_s, u"/pos/sales/S1"_s, 200, envelope(paid));
    rig.scope->read(ticketProvider.notifier())->addFree(u"Agua"_s, 15000, false);
    tick(1);
    ASSERT_TRUE(rig.waitUntil([&] { return flow->state().paid.has_value(); }));
    EXPECT_EQ(flow->state().paid->customerPhone, u"8095550101"_s);
    EXPECT_TRUE(rig.scope->read(ticketProvider).isEmpty());
    // Two more intervals, up to second 12. The count of 2 is the polls at seconds 3 and 6, so the
    // timer no longer asks after the payment.
    tick(6);
    EXPECT_EQ(statusRequests(), 2);  // nothing is asked once it is paid
    // A cancel after the payment asks the server nothing.
    EXPECT_FALSE(test::waitFor(flow->cancelCharge(u"cancelled"_s)).has_value());
    EXPECT_EQ(cancelRequests(), 0);
}

// Checks the code as drawn, with its real colours, size and margin, by grabbing the widget and
// having a separate program read it. The test is skipped where that program is not installed, so a
// pass there says nothing about the code.
TEST_F(QrPage, TheQrOnScreenReadsBackAsThePaymentLink) {
    if (QStandardPaths::findExecutable(u"zbarimg"_s).isEmpty()) GTEST_SKIP() << "zbarimg is not installed";
    open();
    QWidget *code = rig.find(u"qr-code"_s);
    ASSERT_NE(code, nullptr);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"qr.png"_s);
    ASSERT_TRUE(code->grab().toImage().save(file));
    QProcess zbar;
    // With --raw the tool prints the decoded text without its type in front. It ends the line with
    // a newline, which is trimmed before comparing.
    zbar.start(u"zbarimg"_s, {u"--raw"_s, u"-q"_s, file});
    ASSERT_TRUE(zbar.waitForFinished(20000));
    EXPECT_EQ(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(), u"https://pay.ovra.invalid/c/S1"_s);
}

// ---- Tip section ----

std::vector<Professional> threePros() {
    // The order matters to the tests: the first of the three receives the remainder of a shared
    // tip, and the recipient pills follow the same order after the one for sharing.
    return {Professional{.id = u"pro_ana"_s, .name = u"Ana"_s}, Professional{.id = u"pro_luis"_s, .name = u"Luis"_s},
            Professional{.id = u"pro_pedro"_s, .name = u"Pedro"_s}};
}

class TipSectionTest : public ::testing::Test {
public:
    // Puts the section at the top of a holder whose stretch takes the spare height, then sizes the
    // window, so width is the window's and not exactly the section's. The callbacks record what
    // they are told and do not feed it back; to change what the section shows, a test calls
    // setValues itself.
    TipSection *show(const TipSectionValues &values, int width = 1000) {
        auto *holder = new QWidget;
        auto *v = new QVBoxLayout(holder);
        section = new TipSection(rig.context());
        section->onChoice = [this](TipChoice c) { choices.push_back(c); };
        section->onRecipient = [this](std::optional<QString> id) { recipients.push_back(id); };
        section->setValues(rig.texts(), values);
        v->addWidget(section);
        v->addStretch(1);
        rig.show(holder);
        rig.navigator->window()->resize(width, 760);
        rig.settle();
        return section;
    }
    // Finds the chosen cards by the "selected" property on the section's descendants. A widget
    // without that property yields an invalid QVariant, which reads as false, so it is simply left
    // out.
    QStringList selected() {
        QStringList out;
        for (QWidget *w : section->findChildren<QWidget *>())
            if (w->property("selected").toBool()) out << w->objectName();
        return out;
    }

    ScreenRig rig{{.paired = true}};
    TipSection *section = nullptr;
    std::vector<TipChoice> choices;
    std::vector<std::optional<QString>> recipients;
};

// The percentages are taken of RD$1,234.56: 10 % is 12,345.6 minor units, rounded to 12346 and
// shown as RD$123.46. The value is read from the accessible name, so the amount is also there for
// a screen reader. Choosing no tip reports an empty TipChoice.
TEST_F(TipSectionTest, EachPresetSaysItsWorthAndTheChosenOneHeadsTheSection) {
    show({.choice = TipChoice{.bp = 1000}, .presetsBp = {1000, 1500, 2000}, .baseMinor = 123456});
    EXPECT_EQ(rig.find(u"tip-1000"_s)->accessibleName(), u"10 %, RD$123.46"_s);
    EXPECT_EQ(rig.find(u"tip-1500"_s)->accessibleName(), u"15 %, RD$185.18"_s);  // 18,518.4 half up
    EXPECT_EQ(rig.find<AppText>(u"tip-amount"_s)->text(), u"+RD$123.46"_s);
    EXPECT_EQ(selected(), QStringList{u"tip-1000"_s});
    rig.click(u"tip-2000"_s);
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_EQ(choices.back().bp, std::optional<std::int64_t>(2000));
    rig.click(u"tip-none"_s);
    EXPECT_EQ(choices.back(), TipChoice{});
}

// 12 % is neither one of the presets nor a typed amount. It must not light up the "other" card or
// the nearest preset, since either would show a tip that was not chosen.
TEST_F(TipSectionTest, APercentageNoLongerAmongThePresetsSelectsNothing) {
    show({.choice = TipChoice{.bp = 1200}, .presetsBp = {1000, 1500, 2000}, .baseMinor = 50000});
    EXPECT_TRUE(selected().isEmpty());
}

TEST_F(TipSectionTest, TheFiveChoicesWrapInANarrowColumnAndStayInside) {
    show({.presetsBp = {1000, 1500, 2000}, .baseMinor = 123456}, 380);
    const QStringList keys{u"tip-none"_s, u"tip-1000"_s, u"tip-1500"_s, u"tip-2000"_s, u"tip-other"_s};
    // How many rows the choices take: a row's cards share their vertical centre.
    const auto rowsOf = [&] {
        std::vector<int> centres;
        // Positions are mapped to the section because a card's own position is relative to its
        // direct parent. Two centres within 2 pixels count as the same row, which tolerates
        // rounding in the layout. The check on the right edge catches a card that runs out of the
        // section instead of wrapping.
        for (const QString &key : keys) {
            QWidget *b = rig.find(key);
            EXPECT_NE(b, nullptr) << key.toStdString();
            if (!b) continue;
            const QRect r(b->mapTo(section, QPoint(0, 0)), b->size());
            EXPECT_LE(r.right(), section->width()) << key.toStdString();
            const int centre = r.center().y();
            if (std::none_of(centres.begin(), centres.end(), [&](int c) { return std::abs(c - centre) <= 2; }))
                centres.push_back(centre);
        }
        return centres.size();
    };
    EXPECT_GE(rowsOf(), 2u);
    // The same section is widened, not a new one built, so this also shows that the cards go back
    // to one row after having wrapped.
    rig.navigator->window()->resize(1000, 760);
    rig.settle();
    EXPECT_EQ(rowsOf(), 1u);
}

TEST_F(TipSectionTest, OtherAmountReadsTheTypedAmountAndZeroMeansNoTip) {
    show({.choice = TipChoice{.amountMinor = 150000}, .presetsBp = {1000}, .baseMinor = 50000});
    EXPECT_EQ(selected(), QStringList{u"tip-other"_s});
    EXPECT_EQ(rig.find(u"tip-other"_s)->accessibleName(), u"Other amount, RD$1,500.00"_s);
    // Opens the pad, empties it, types the keys and presses Done. Eight presses of the back key
    // are enough to clear the amount the pad may open with, "1500" here. The assertions inside the
    // lambda leave the lambda and not the test, so the callers wait for the reported choice before
    // reading it.
    const auto typeInPad = [&](const QString &keys) {
        rig.click(u"tip-other"_s);
        ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"keypad-key-1"_s) != nullptr; }));
        for (int i = 0; i < 8; ++i)
            if (QWidget *back = rig.find(u"keypad-key-back"_s)) rig.click(back);
        for (const QChar k : keys) rig.click(u"keypad-key-"_s + k);
        AppButton *done = nullptr;
        for (AppButton *b : rig.findAll<AppButton>())
            if (b->text() == u"Done"_s) done = b;
        ASSERT_NE(done, nullptr);
        rig.click(done);
    };
    // The pad takes whole pesos, so "1500" is reported as 150000 minor units.
    typeInPad(u"1500"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return !choices.empty(); }));
    EXPECT_EQ(choices.back(), TipChoice{.amountMinor = 150000});
    // The first pad is left to finish closing; otherwise its keys or its Done button could be
    // found in place of those of the second one.
    rig.finishAnimations();
    rig.settle();
    typeInPad(u"0"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return choices.size() == 2; }));
    // A typed zero comes back as the empty choice and not as an amount of 0, so no tip has a
    // single form and compares equal to pressing the "none" card.
    EXPECT_EQ(choices.back(), TipChoice{});
}

// 1000 minor units among three is 333 each with 1 left over, which goes to the first: 334 + 333 +
// 333 = 1000. The shares must add up to the tip exactly.
TEST_F(TipSectionTest, ASplitTipIsSharedEquallyWithTheRemainderToTheFirst) {
    show({.choice = TipChoice{.amountMinor = 1000}, .presetsBp = {1000}, .baseMinor = 50000, .staff = threePros()});
    EXPECT_EQ(rig.find<AppText>(u"tip-shares"_s)->text(), u"Ana RD$3.34 · Luis RD$3.33 · Pedro RD$3.33"_s);
    auto *pills = rig.find<PosPillRowView>(u"tip-recipient"_s);
    ASSERT_NE(pills, nullptr);
    EXPECT_EQ(pills->selectedIndex(), 0);  // split among all
    // Pill 0 is the one that shares the tip, so the professionals start at 1 and pill 2 is the
    // second of them, Luis.
    rig.click(pills->pill(2));
    ASSERT_FALSE(recipients.empty());
    EXPECT_EQ(recipients.back(), std::optional<QString>(u"pro_luis"_s));
}

TEST_F(TipSectionTest, RecipientRowsFollowTheTipAndTheStaff) {
    // No tip: nothing about who gets it, whoever worked.
    show({.presetsBp = {1000}, .baseMinor = 50000, .staff = threePros()});
    // The same section then goes through the next two states with setValues, so the test also
    // proves that rows from the state before are taken away or replaced, not left behind.
    EXPECT_EQ(rig.find(u"tip-recipient"_s), nullptr);
    EXPECT_EQ(rig.find(u"tip-shares"_s), nullptr);
    // One professional: it goes in full to them.
    section->setValues(
        rig.texts(),
        {.choice = TipChoice{.bp = 1000}, .presetsBp = {1000}, .baseMinor = 50000, .staff = {threePros().front()}});
    rig.settle();
    EXPECT_EQ(rig.find<AppText>(u"tip-shares"_s)->text(), u"Goes in full to Ana."_s);
    EXPECT_EQ(rig.find(u"tip-recipient"_s), nullptr);
    // A recipient who is not among them: no pill chosen, no shares line.
    section->setValues(rig.texts(), {.choice = TipChoice{.bp = 1000},
                                     .presetsBp = {1000},
                                     .baseMinor = 50000,
                                     .staff = threePros(),
                                     .recipientId = u"pro_gone"_s});
    rig.settle();
    ASSERT_NE(rig.find<PosPillRowView>(u"tip-recipient"_s), nullptr);
    // -1 means no pill is chosen. Falling back to pill 0 would say that the tip is shared while
    // the recipient held is someone else.
    EXPECT_EQ(rig.find<PosPillRowView>(u"tip-recipient"_s)->selectedIndex(), -1);
    EXPECT_EQ(rig.find(u"tip-shares"_s), nullptr);
}

// ---- Sale done page ----

TEST(SaleDone, TheChangeIsTheOutcomesElseTheSales) {
    // A zero in the outcome counts as not given, and the sale's own 2500 is shown. Any other value
    // in the outcome wins over the sale's, as 15000 does here.
    Sale sale;
    sale.changeMinor = 2500;
    EXPECT_EQ(changeToShow(SaleOutcome{.sale = sale, .changeMinor = 0}), 2500);
    EXPECT_EQ(changeToShow(SaleOutcome{.sale = sale, .changeMinor = 15000}), 15000);
}

// The ten seconds start over with a touch: 9 + 9 seconds pass without leaving the page, and 2 more
// make 11 since the touch. The change of RD$150.00 is drawn as two bills, a 100 and a 50; just the
// direct children are counted, so widgets inside a bill do not add to the number.
TEST(SaleDonePage, ShowsTheChangeWithItsBillsAndGoesBackToSellingAfterTenQuietSeconds) {
    ScreenRig rig({.paired = true});
    Sale sale;
    sale.id = u"S9"_s;
    sale.code = u"V-00009"_s;
    sale.totalMinor = 35000;
    rig.show(new SaleDonePage(rig.context(), SaleOutcome{.sale = sale, .queued = true, .changeMinor = 15000}));
    ASSERT_NE(rig.find(u"done-change"_s), nullptr);
    EXPECT_EQ(rig.find<AppText>(u"done-change"_s)->text(), u"RD$150.00"_s);
    EXPECT_EQ(rig.find(u"done-bills"_s)->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).size(), 2);
    EXPECT_NE(rig.find(u"done-offline"_s), nullptr);
    rig.clock.advance(std::chrono::seconds(9));
    rig.click(u"done-receipt"_s);  // a touch starts the count again
    rig.clock.advance(std::chrono::seconds(9));
    rig.settle();
    EXPECT_TRUE(rig.nav.steps.empty());
    rig.clock.advance(std::chrono::seconds(2));
    rig.settle();
    EXPECT_EQ(rig.nav.log(), QStringList{u"go /sell"_s});
}

// A printer that keeps the sales it was handed.
class SalePaper final : public PrinterService {
public:
    // Reports a printer as set up, so that the page prints instead of offering the printer
    // settings.
    [[nodiscard]] bool configured() const override { return true; }
    // The order of the steps matters to the tests. The sale is kept first, so its arrival shows
    // that a print has begun, even one that later jams or is held. Then comes the wait, if there
    // is one, and after it the jam is thrown as an exception.
    QCoro::Task<PrintOutcome> printSale(Sale sale) override {
        sales.push_back(std::move(sale));
        if (held) (void)co_await *held;  // the paper goes out when the test says
        if (jams) throw std::runtime_error("paper jam");
        co_return PrintOutcome::ok;
    }
    QCoro::Task<PrintOutcome> printRefund(Sale, std::int64_t) override { co_return PrintOutcome::ok; }
    QCoro::Task<PrintOutcome> printCreditPayment(std::shared_ptr<const CreditPaymentReceipt>) override {
        co_return PrintOutcome::ok;
    }
    QCoro::Task<PrintOutcome> printShiftReport(Shift, ShiftSummary, bool) override { co_return PrintOutcome::ok; }
    // Counts the openings, so a test can tell one opening from two and not merely that the drawer
    // was opened.
    QCoro::Task<PrintOutcome> openDrawer() override {
        ++drawers;
        co_return PrintOutcome::ok;
    }
    std::vector<Sale> sales;
    int drawers = 0;
    bool jams = false;
    // Empty by default, and then printing does not wait. A test fills it before the print begins
    // and calls complete on it to let the paper go.
    std::optional<OverlayResult<bool>> held;
};

// The paper gives the change the page shows, also when the server's record of the sale leaves it out.
TEST(SaleDonePage, ThePaperSaysTheChangeThePageShows) {
    // The test keeps its own shared pointer to the printer that the provider hands out, so it can
    // read what was printed from the same object.
    auto paper = std::make_shared<SalePaper>();
    ScreenRig rig({.paired = true,
                   .overrides = {overrideWithValue(printerServiceProvider, std::shared_ptr<PrinterService>(paper))}});
    Sale sale;
    sale.id = u"S9"_s;
    sale.totalMinor = 88000;
    // RD$900.00 received for RD$880.00. The sale's own change is left unset and the outcome alone
    // carries the 2000, so the printed sale can have it only if the page puts it in before handing
    // the sale over.
    sale.payments = {SalePayment{.method = PayMethod::cash, .amountMinor = 88000, .cashReceivedMinor = 90000}};
    rig.show(new SaleDonePage(rig.context(), SaleOutcome{.sale = sale, .changeMinor = 2000}));
    EXPECT_EQ(rig.find<AppText>(u"done-change"_s)->text(), u"RD$20.00"_s);
    rig.click(u"done-print"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return !paper->sales.empty(); }));
    EXPECT_EQ(paper->sales.back().changeMinor, 2000);
}

// With the receipt printed by itself, the drawer opens for a cash sale after the print, printed or not, and only
// while the page is still there.
TEST(SaleDonePage, TheDrawerOpensAfterAFailedPrintButNotForAPageLeftMidPrint) {
    auto paper = std::make_shared<SalePaper>();
    // Automatic printing is switched on in the fake server's settings before the cashier signs in,
    // so the session starts with it. From then on showing the page is enough to start a print; no
    // button is pressed.
    SignedInRig s(u"en"_s, u"emp_cashier"_s, u"4826"_s, [](FakeApi &api) { api.data().settings["auto_print"] = true; },
                  {overrideWithValue(printerServiceProvider, std::shared_ptr<PrinterService>(paper))});
    Sale sale;
    sale.id = u"S7"_s;
    sale.totalMinor = 50000;
    sale.payments = {SalePayment{.method = PayMethod::cash, .amountMinor = 50000, .cashReceivedMinor = 50000}};
    paper->jams = true;
    s.rig.show(new SaleDonePage(s.rig.context(), SaleOutcome{.sale = sale}));
    // The print threw and the drawer still opened once: the cashier needs the drawer for the cash,
    // with or without paper.
    ASSERT_TRUE(s.rig.waitUntil([&] { return paper->drawers == 1; }));
    EXPECT_FALSE(s.rig.toasts().isEmpty());  // the jam is said

    paper->jams = false;
    // The second print works but is held halfway. The jam is cleared first, so the drawer staying
    // shut can be put down to the page having left and not to the printer.
    paper->held.emplace();
    s.rig.show(new SaleDonePage(s.rig.context(), SaleOutcome{.sale = sale}));
    // Two sales: the jammed print was kept as well. Reaching 2 means that the second print has
    // begun and is now waiting, which is the moment when the page is popped.
    ASSERT_TRUE(s.rig.waitUntil([&] { return paper->sales.size() == 2; }));
    s.rig.navigator->pop();  // the cashier leaves while the paper is still going out
    s.rig.settle();
    // Lets the held print end after its page is gone. The count stays at the 1 from the first
    // page; a second opening would mean that the code after the print ran on for a page no longer
    // there.
    paper->held->complete(true);
    s.rig.settle();
    EXPECT_EQ(paper->drawers, 1);
}

TEST(SaleDonePage, PrintAndWhatsAppStandSideBySideWhenThereIsRoomElseStacked) {
    ScreenRig rig({.paired = true});
    Sale sale;
    sale.id = u"S9"_s;
    sale.totalMinor = 35000;
    QWidget *page = rig.show(new SaleDonePage(rig.context(), SaleOutcome{.sale = sale}));
    QWidget *print = rig.find(u"done-print"_s);
    QWidget *whatsapp = rig.find(u"done-whatsapp"_s);
    QWidget *pair = rig.find(u"done-share"_s);
    ASSERT_TRUE(print && whatsapp && pair);
    // The last width repeats the first, so the pair has to go back to standing side by side after
    // having been stacked. The limit is 420 pixels of the share row itself; the next check makes
    // sure that these window widths really fall on either side of it.
    for (const int width : {1024, 380, 1024}) {
        page->window()->resize(width, 760);
        rig.settle();
        const bool sideBySide = pair->width() >= 420;
        EXPECT_EQ(sideBySide, width == 1024) << "the share row is " << pair->width() << " wide";
        EXPECT_EQ(whatsapp->y() == print->y() && whatsapp->x() > print->x(), sideBySide) << width;
        EXPECT_EQ(whatsapp->y() > print->y(), !sideBySide) << width;
    }
}

// Covers two ways of not playing the entrance to its end: hiding the page stops it and sets the
// progress to 1.0, and reduced motion shows the page finished from the start. A page left halfway
// would come back with its receipt partly out.
TEST(SaleDonePage, TheReceiptComesOutOfTheSlotAndStopsWhenHiddenOrAtOnceWithMotionReduced) {
    ScreenRig rig({.paired = true});
    Sale sale;
    sale.id = u"S8"_s;
    sale.totalMinor = 10000;
    auto *page = rig.show(new SaleDonePage(rig.context(), SaleOutcome{.sale = sale}));
    auto *enter = page->findChild<QVariantAnimation *>(u"done-enter"_s);
    ASSERT_NE(enter, nullptr);
    EXPECT_EQ(enter->state(), QAbstractAnimation::Running);
    EXPECT_LT(page->entranceProgress(), 1.0);
    page->hide();  // another page on top: the entrance ends in place
    EXPECT_EQ(enter->state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(page->entranceProgress(), 1.0);

    // ThemeState is one instance shared by the whole process, so it is set before the page is
    // built and reset at the end. Without the reset, later tests would run with motion reduced and
    // see no entrance.
    ThemeState::instance().setReducedMotion(true);
    auto *still = rig.show(new SaleDonePage(rig.context(), SaleOutcome{.sale = sale}));
    EXPECT_NE(still->findChild<QVariantAnimation *>(u"done-enter"_s)->state(), QAbstractAnimation::Running);
    EXPECT_EQ(still->entranceProgress(), 1.0);
    ThemeState::instance().reset();
}

TEST(SaleDonePage, OnceInPlaceTheReceiptAndItsStampAreDrawnWithoutTheEntrancesEffects) {
    ScreenRig rig({.paired = true});
    Sale sale;
    sale.id = u"S9"_s;
    sale.totalMinor = 10000;
    // The effects have to be removed on both ways out of the entrance, hidden midway or played to
    // its end. An effect left on makes Qt render the widget into a separate image whenever it is
    // painted.
    for (const bool hiddenMidway : {false, true}) {
        auto *page = rig.show(new SaleDonePage(rig.context(), SaleOutcome{.sale = sale}));
        QWidget *receipt = page->findChild<QWidget *>(u"done-receipt"_s);
        QWidget *stamp = page->findChild<QWidget *>(u"done-stamp"_s);
        ASSERT_TRUE(receipt && stamp);
        EXPECT_NE(receipt->graphicsEffect(), nullptr);
        EXPECT_NE(stamp->graphicsEffect(), nullptr);
        if (hiddenMidway)
            page->hide();
        else
            rig.finishAnimations();
        EXPECT_EQ(page->entranceProgress(), 1.0) << hiddenMidway;
        EXPECT_EQ(receipt->graphicsEffect(), nullptr) << hiddenMidway;
        EXPECT_EQ(stamp->graphicsEffect(), nullptr) << hiddenMidway;
        EXPECT_FALSE(page->grab().isNull());
    }
}

// What the receipt on the page says: the sale's own figures, as the paper has them.
Sale discountedSale() {
    // 20 % off the dye (RD$125.00 -> RD$100.00), then 15 % off the ticket: RD$932.87 charged, ITBIS included.
    Sale sale;
    // The figures agree with one another. The lines add up to 10000 + 99750 = 109750; 15 % of that
    // is 16462.5, rounded to 16463; 109750 - 16463 = 93287 is the total. The same total is 79057
    // plus 14230 of tax at 18 %. Changing one of them means working out the others again.
    sale.id = u"S7"_s;
    sale.code = u"V-00007"_s;
    sale.lines = {
        SaleLine{.name = u"Tinte"_s, .quantity = 1, .unitPriceMinor = 12500, .lineTotalMinor = 10000},
        SaleLine{.name = u"Corte de pelo"_s, .quantity = 2, .unitPriceMinor = 49875, .lineTotalMinor = 99750}};
    sale.lineDiscountsMinor = 2500;
    sale.ticketDiscountMinor = 16463;
    sale.subtotalMinor = 79057;
    sale.taxMinor = 14230;
    sale.totalMinor = 93287;
    sale.ncfType = NcfType::b02;
    sale.ncf = u"B0200000042"_s;
    return sale;
}

// An absent row gives an empty string, so a comparison fails with a readable message where reading
// the text of a null pointer would crash.
QString amountOf(ScreenRig &rig, const QString &row) {
    auto *t = rig.find<AppText>(row + u"-amount"_s);
    return t ? t->text() : QString();
}

QStringList allTexts(ScreenRig &rig) {
    QStringList out;
    for (AppText *t : rig.findAll<AppText>()) out << t->text();
    return out;
}

TEST(SaleDonePage, TheReceiptShowsWhatWasChargedWithItsDiscountsAndItbisInBothLanguages) {
    for (const QString &language : {u"en"_s, u"es"_s}) {
        ScreenRig rig({.language = language, .paired = true});
        rig.show(new SaleDonePage(rig.context(), SaleOutcome{.sale = discountedSale()}));
        const bool es = language == u"es"_s;
        EXPECT_EQ(amountOf(rig, u"done-line-0"_s), u"RD$100.00"_s);
        EXPECT_EQ(amountOf(rig, u"done-line-1"_s), u"RD$997.50"_s);
        EXPECT_EQ(amountOf(rig, u"done-subtotal"_s), u"RD$790.57"_s);
        // The row joins the discounts on lines and on the ticket: 2500 + 16463 = 18963.
        EXPECT_EQ(amountOf(rig, u"done-discounts"_s), u"-RD$189.63"_s);
        EXPECT_EQ(amountOf(rig, u"done-itbis"_s), u"RD$142.30"_s);
        EXPECT_EQ(amountOf(rig, u"done-total"_s), u"RD$932.87"_s);
        const QStringList texts = allTexts(rig);
        EXPECT_TRUE(texts.contains(es ? u"Descuentos"_s : u"Discounts"_s)) << texts.join(u" | "_s).toStdString();
        EXPECT_TRUE(texts.contains(u"2 × Corte de pelo"_s));
        EXPECT_TRUE(texts.contains(u"Tinte"_s));  // one of it: no count
        EXPECT_TRUE(texts.contains(u"B02 · B0200000042"_s));
        // RD$1,122.50 is what the lines would cost with no discount: 12500 + 2 * 49875 = 112250.
        // It must not appear anywhere, because the lines are shown at what was charged for them.
        for (const QString &t : texts) EXPECT_FALSE(t.contains(u"1,122.50"_s)) << t.toStdString();
        // The text has further parts after the first separator; section keeps what stands before
        // it, so the rest does not enter the comparison.
        EXPECT_EQ(rig.find<AppText>(u"done-code"_s)->text().section(u" · "_s, 0, 0),
                  es ? u"Venta V-00007"_s : u"Sale V-00007"_s);
    }
}

TEST(SaleDonePage, ASaleWithoutDiscountsOrTaxShowsNeitherRowAndALongOneShowsItsFirstFourLines) {
    ScreenRig rig({.paired = true});
    Sale sale;
    sale.id = u"S8"_s;
    for (int i = 0; i < 10; ++i)
        sale.lines.push_back(SaleLine{.name = u"Item %1"_s.arg(i), .unitPriceMinor = 1000, .lineTotalMinor = 1000});
    // With the subtotal equal to the total and no tax, a subtotal row would repeat the total, so
    // it is left out along with the rows for discounts and tax.
    sale.subtotalMinor = sale.totalMinor = 10000;
    sale.tips = {TipEntry{.staffName = u"Pedro"_s, .amountMinor = 1000}, TipEntry{.amountMinor = 500}};
    rig.show(new SaleDonePage(rig.context(), SaleOutcome{.sale = sale}));
    EXPECT_EQ(rig.find(u"done-subtotal"_s), nullptr);
    EXPECT_EQ(rig.find(u"done-discounts"_s), nullptr);
    EXPECT_EQ(rig.find(u"done-itbis"_s), nullptr);
    EXPECT_EQ(rig.find(u"done-ncf"_s), nullptr);
    EXPECT_NE(rig.find(u"done-line-3"_s), nullptr);
    EXPECT_EQ(rig.find(u"done-line-4"_s), nullptr);
    // Ten lines, of which 0 to 3 are shown, leave six. The tips are not in the sale's total: 10000
    // + 1000 + 500 gives the RD$115.00 paid. The tip with no name on it is labelled as shared.
    EXPECT_EQ(rig.find<AppText>(u"done-more"_s)->text(), u"and 6 more"_s);
    const QStringList texts = allTexts(rig);
    EXPECT_TRUE(texts.contains(u"Tip · Pedro"_s));
    EXPECT_TRUE(texts.contains(u"Tip · shared"_s));
    EXPECT_EQ(amountOf(rig, u"done-total-paid"_s), u"RD$115.00"_s);
}

struct DoneCreditCase {
    const char *name;
    // The credit details of the sale, apart from its payments. They may be absent while a credit
    // payment exists; the sale is then still on credit, but there is no new balance or due date to
    // show.
    std::optional<SaleCredit> credit;
    std::int64_t creditPaymentMinor;  // a payment on credit, beside the credit part or instead of it
    QStringList stamps;
    // The right margin that the receipt's heading keeps free for the stamps: 92 for one stamp and
    // 150 for two, so that the business's name does not run under them.
    int stampRoom;
    QString creditLine;  // empty: no credit card
    QString due;
    bool customerRow;
};

// GoogleTest finds this by the type's namespace and uses it to name a parameter in its messages.
// Without it, a struct it cannot print is shown as raw bytes.
void PrintTo(const DoneCreditCase &c, std::ostream *os) {
    *os << c.name;
}

class SaleDoneCredit : public ::testing::TestWithParam<DoneCreditCase> {};

TEST_P(SaleDoneCredit, StampsCreditLineAndCustomerRow) {
    const DoneCreditCase &c = GetParam();
    ScreenRig rig({.paired = true});
    Sale sale;
    sale.id = u"S5"_s;
    sale.totalMinor = sale.subtotalMinor = 60000;
    sale.customerName = u"Yolanda Reyes"_s;
    sale.credit = c.credit;
    // Builds payments that add up to the 60000 of the sale: a credit payment of 20000 is joined by
    // 40000 in cash, while one of 60000 stands alone. Zero leaves the list empty, and such a sale
    // is stamped as paid.
    if (c.creditPaymentMinor > 0) {
        if (c.creditPaymentMinor < 60000)
            sale.payments.push_back(
                SalePayment{.method = PayMethod::cash, .amountMinor = 60000 - c.creditPaymentMinor});
        sale.payments.push_back(SalePayment{.method = PayMethod::credit, .amountMinor = c.creditPaymentMinor});
    }
    rig.show(new SaleDonePage(rig.context(), SaleOutcome{.sale = sale}));
    QStringList stamps;
    for (PaidStamp *stamp : rig.find(u"done-stamp"_s)->findChildren<PaidStamp *>()) stamps << stamp->options().label;
    EXPECT_EQ(stamps, c.stamps);
    QWidget *head = rig.find(u"done-business"_s)->parentWidget();
    EXPECT_EQ(head->layout()->contentsMargins().right(), c.stampRoom);
    QWidget *line = rig.find(u"done-credit"_s);
    // The credit card must be there exactly when the case has a text for it; the two sides compare
    // as booleans, so both a missing card and an unwanted one fail.
    ASSERT_EQ(line != nullptr, !c.creditLine.isEmpty());
    if (line) {
        EXPECT_EQ(line->accessibleName(), c.creditLine);
    }
    auto *due = rig.find<AppText>(u"done-credit-due"_s);
    EXPECT_EQ(due ? due->text() : QString(), c.due);
    EXPECT_EQ(rig.find(u"done-customer"_s) != nullptr, c.customerRow);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaleDoneCredit,
    ::testing::Values(DoneCreditCase{"AllOnCreditWithItsNewBalanceAndDueDate",
                                     SaleCredit{.amountMinor = 60000,
                                                .dueDate = QDateTime(QDate(2024, 4, 14), QTime(12, 0)),
                                                .balanceAfterMinor = 185000},
                                     60000,
                                     {u"On credit"_s},
                                     92,
                                     u"Yolanda Reyes's new balance: RD$1,850.00"_s,
                                     u"due Apr 14"_s,
                                     false},
                      DoneCreditCase{"PartlyOnCreditIsPaidAndOnCredit",
                                     SaleCredit{.amountMinor = 20000, .balanceAfterMinor = 145000},
                                     20000,
                                     {u"Paid"_s, u"On credit"_s},
                                     150,
                                     u"Yolanda Reyes's new balance: RD$1,450.00"_s,
                                     {},
                                     false},
                      DoneCreditCase{"ACreditPaymentWithoutItsCreditPartIsStillOnCredit",
                                     std::nullopt,
                                     60000,
                                     {u"On credit"_s},
                                     92,
                                     u"On their account"_s,
                                     {},
                                     false},
                      DoneCreditCase{"APaidSaleNamesItsCustomer", std::nullopt, 0, {u"Paid"_s}, 92, {}, {}, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SaleDonePage, TheCountdownWaitsWhileASheetIsOpenOrAButtonIsHeldAndStartsOverAfterwards) {
    ScreenRig rig({.paired = true});
    Sale sale;
    sale.id = u"S6"_s;
    sale.totalMinor = 10000;
    auto *page = rig.show(new SaleDonePage(rig.context(), SaleOutcome{.sale = sale}));
    EXPECT_TRUE(page->countdownRunning());

    // A sheet above the page: nothing counts however long it stays.
    QCoro::Task<std::optional<QString>> sheet = showAmountPadSheet(page, rig.context(), AmountPadRequest{});
    // Starts the sheet without waiting for its answer. The task is handed over as a parameter and
    // so lives in the coroutine's own frame; as a capture it would be destroyed with the temporary
    // lambda while the coroutine was still suspended.
    detach(
        [](QCoro::Task<std::optional<QString>> t) -> QCoro::Task<> { (void)co_await std::move(t); }(std::move(sheet)),
        u"sheet"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.navigator->topRoute() != nullptr; }));
    // Thirty seconds are three whole counts. A countdown that merely ran unseen under the sheet
    // would have left the page by now.
    rig.clock.advance(std::chrono::seconds(30));
    rig.settle();
    EXPECT_FALSE(page->countdownRunning());
    EXPECT_TRUE(rig.nav.steps.empty());
    for (OverlayEntry *e : rig.navigator->entries()) e->removeNow();
    rig.settle();
    // Free again: a whole count from now.
    rig.clock.advance(std::chrono::seconds(9));
    // Nine seconds after the sheet is gone the page is still there, so the count began again from
    // ten and did not resume from what was left before.
    rig.settle();
    EXPECT_TRUE(page->countdownRunning());
    EXPECT_TRUE(rig.nav.steps.empty());

    // A button held down on the page keeps it waiting; letting go starts the count over.
    QWidget *print = rig.find(u"done-print"_s);
    // Pressed without a release, so the button stays down for twice the length of the count. The
    // release comes inside the button and therefore counts as a click, which is why the navigation
    // it causes is cleared afterwards.
    QTest::mousePress(print, Qt::LeftButton, {}, print->rect().center());
    rig.clock.advance(std::chrono::seconds(20));
    rig.settle();
    EXPECT_TRUE(rig.nav.steps.empty());
    QTest::mouseRelease(print, Qt::LeftButton, {}, print->rect().center());
    rig.settle();
    rig.nav.clear();  // the print button opened the printer settings (nothing is configured)

    // The keyboard used on the page starts the count over as well.
    rig.clock.advance(std::chrono::seconds(9));
    QTest::keyClick(page, Qt::Key_Shift);
    // 9 + 9 seconds with a key in between: the page stays, so the Shift key on its own was enough
    // to start over. The last 2 seconds bring the count since the key to 11, and the page leaves.
    rig.clock.advance(std::chrono::seconds(9));
    rig.settle();
    EXPECT_TRUE(rig.nav.steps.empty());
    rig.clock.advance(std::chrono::seconds(2));
    rig.settle();
    EXPECT_EQ(rig.nav.log(), QStringList{u"go /sell"_s});
    EXPECT_FALSE(page->countdownRunning());
}

// Counts the paints a widget gets.
class PaintCount final : public QObject {
public:
    // Watches from outside through an event filter, so the widget needs no change. Returning false
    // lets the event go on to the widget, which is still painted as usual. Qt drops the filter by
    // itself when this object is destroyed.
    explicit PaintCount(QWidget *w) { w->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
    int paints = 0;
};

// Gathers what a widget is asked to paint.
class PaintedRegion final : public QObject {
public:
    explicit PaintedRegion(QWidget *w) { w->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override {
        // The cast rests on the type just checked: Qt sends this event type as a QPaintEvent. The
        // region is in the watched widget's coordinates and adds up over several events, so a test
        // can ask later whether a place was ever painted.
        if (event->type() == QEvent::Paint) region += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
    QRegion region;
};

// The page has the keyboard until a tap on one of its buttons takes it: the button is painted pressed, the page
// around it is not painted again.
TEST(SaleDonePage, ATapOnAButtonPaintsTheButtonNotThePage) {
    ScreenRig rig({.paired = true});
    Sale sale;
    sale.id = u"S6"_s;
    sale.totalMinor = 55900;
    auto *page = rig.show(new SaleDonePage(rig.context(), SaleOutcome{.sale = sale, .changeMinor = 4100}));
    // The entrance has to be over and its paints delivered before watching starts, or they would
    // be taken for paints caused by the tap. The page is given the focus so that pressing the
    // button really takes it away.
    rig.finishAnimations();
    page->setFocus();
    rig.settle();
    QCoreApplication::processEvents();
    ASSERT_TRUE(page->hasFocus());
    QWidget *print = rig.find(u"done-print"_s);
    QWidget *receipt = rig.find(u"done-receipt"_s);
    ASSERT_NE(print, nullptr);
    ASSERT_NE(receipt, nullptr);
    PaintedRegion painted(page);
    QTest::mousePress(print, Qt::LeftButton, {}, print->rect().center());
    rig.settle();
    QCoreApplication::processEvents();
    EXPECT_FALSE(page->hasFocus());
    // The receipt's rectangle is mapped to the page because the gathered region is in the page's
    // coordinates. The centre of the page is checked too, so a repaint of the whole page fails
    // even where the receipt is not.
    EXPECT_FALSE(painted.region.intersects(QRect(receipt->mapTo(page, QPoint()), receipt->size())));
    EXPECT_FALSE(painted.region.contains(page->rect().center()));
    QTest::mouseRelease(print, Qt::LeftButton, {}, QPoint(-8, -8));  // let go away from it: nothing is pressed
    rig.settle();
}

// The change's bills wrap in a row that learns its width only as the page is first laid out: the page is shown with
// the heights it keeps, so its first frame is not laid out and painted again on the next turn.
TEST(SaleDonePage, IsShownLaidOutAsItStays) {
    ScreenRig rig({.paired = true});
    Sale sale;
    sale.id = u"S8"_s;
    sale.totalMinor = 55900;
    auto *page = new SaleDonePage(rig.context(), SaleOutcome{.sale = sale, .changeMinor = 4100});
    rig.navigator->push(page);  // shown as the navigator shows a page, before the loop turns
    QWidget *bills = rig.find(u"done-bills"_s);
    ASSERT_NE(bills, nullptr);
    ASSERT_GE(bills->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).size(), 2);
    QWidget *column = bills->parentWidget();
    // Both rectangles are taken before the event loop runs and compared after it has. A difference
    // would mean that the first frame was shown with one layout and then corrected.
    const QRect shownColumn = column->geometry();
    const QRect shownBills = bills->geometry();
    rig.settle();
    QCoreApplication::processEvents();
    EXPECT_EQ(bills->geometry(), shownBills);
    EXPECT_EQ(column->geometry(), shownColumn);
    EXPECT_EQ(bills->height(), bills->heightForWidth(bills->width()));  // the bills on one row, as wide as it is
}

TEST(SaleDonePage, EachStepOfTheCountdownRepaintsTheRingAloneOverTheButtonAsItLooks) {
    ScreenRig rig({.paired = true});
    Sale sale;
    sale.id = u"S7"_s;
    sale.totalMinor = 10000;
    auto *page = rig.show(new SaleDonePage(rig.context(), SaleOutcome{.sale = sale}));
    rig.finishAnimations();
    rig.settle();
    auto *button = rig.find<AppButton>(u"done-new-sale"_s);
    QWidget *ring = rig.find(u"done-countdown-ring"_s);
    ASSERT_NE(button, nullptr);
    ASSERT_NE(ring, nullptr);
    // Taken before the counters are installed, as grabbing paints the button too. For the same
    // reason the second grab further down comes after the counts have been checked.
    const QImage before = button->grab().toImage();
    PaintCount pagePaints(page);
    PaintCount buttonPaints(button);
    PaintCount ringPaints(ring);
    // The ring takes about five steps a second, each painted as the clock reaches it, with no turn of the event
    // loop in between.
    for (int i = 0; i < 10; ++i) rig.clock.advance(std::chrono::milliseconds(100));
    EXPECT_GE(ringPaints.paints, 4);
    EXPECT_LE(ringPaints.paints, 6);
    // Three seconds more: four tenths of the count gone, the arc runs from the top counter-clockwise past the bottom.
    rig.clock.advance(std::chrono::seconds(3));
    // These turns of the loop deliver any paints still pending, so the zero counts below cover
    // them as well.
    rig.settle();
    QCoreApplication::processEvents();
    EXPECT_EQ(buttonPaints.paints, 0);
    EXPECT_EQ(pagePaints.paints, 0);
    const QImage look = button->grab().toImage();
    const qreal dpr = look.devicePixelRatio();
    const QRect r = ring->geometry();
    // The grabbed image is in device pixels while the points are in the button's coordinates, so
    // they are scaled by the ratio; without it, a screen at twice the density would be read in the
    // wrong place.
    const auto at = [&](const QImage &image, QPoint p) { return image.pixelColor(p * dpr); };
    const QPoint left(r.left() + 1, r.center().y()), right(r.right() - 1, r.center().y());
    const QPoint bottom(r.center().x(), r.bottom() - 1);
    EXPECT_EQ(at(look, left), at(before, left));      // still under the arc
    EXPECT_EQ(at(look, bottom), at(before, bottom));  // ... as is the bottom
    // With 0.6 of the count left the arc covers 216 degrees. Going counter-clockwise from the top,
    // the left is at 90 and the bottom at 180, both still covered, while the right is at 270 and
    // has lost its arc.
    EXPECT_NE(at(look, right), at(before, right));    // the track alone
    // Under the ring is the button's own fill: the ring's corner, outside its stroke, is the colour beside the ring.
    EXPECT_EQ(look.pixelColor(r.topLeft() * dpr), look.pixelColor(QPoint(r.left() - 4, r.center().y()) * dpr));
    EXPECT_EQ(look.pixelColor(r.topLeft() * dpr), before.pixelColor(r.topLeft() * dpr));
}

// ---- Transfer proofs ----

QByteArray pngBytes(int w, int h) {
    // The picture is fully transparent, something a JPEG cannot hold, so converting it also has to
    // cope with the alpha channel.
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "PNG");
    return out;
}

// Returns the reason for which a file was refused. If it is accepted, the failure is recorded
// here; the value returned after that serves only to return something, and the test fails even
// when the caller expected badType.
ProofProblem problemOf(QByteArray bytes, const QString &name) {
    try {
        (void)test::waitFor(buildProofFile(std::move(bytes), name));
    } catch (const ProofException &e) {
        return e.problem();
    }
    ADD_FAILURE() << "accepted " << name.toStdString();
    return ProofProblem::badType;
}

TEST(Proofs, PicturesBecomeJpegsAndPdfsMustLookLikePdfs) {
    const ProofFile png = test::waitFor(buildProofFile(pngBytes(3200, 800), u"a.b.png"_s));
    EXPECT_EQ(png.mime, u"image/jpeg"_s);
    EXPECT_EQ(png.name, u"a.b.jpg"_s);
    QImage back;
    ASSERT_TRUE(back.loadFromData(png.bytes));
    // The longer side is brought down to 1600 and the other in proportion: 3200 x 800 becomes 1600
    // x 400. In the name the last ending alone is replaced, so "a.b.png" keeps its "a.b".
    EXPECT_EQ(back.size(), QSize(1600, 400));

    QByteArray pdf("%PDF-1.4\n");
    // The heading is 9 bytes, so the file has 1025, one more than a kilobyte. The description
    // rounds up, hence 2 KB. A PDF keeps its bytes and its name, capitals included, unlike a
    // picture.
    pdf.append(QByteArray(1016, 'x'));
    const ProofFile kept = test::waitFor(buildProofFile(pdf, u"RECIBO.PDF"_s));
    EXPECT_EQ(kept.bytes, pdf);
    EXPECT_EQ(kept.name, u"RECIBO.PDF"_s);
    EXPECT_EQ(proofDescription(kept), u"PDF · 2 KB"_s);

    EXPECT_EQ(problemOf("not a pdf at all", u"recibo.pdf"_s), ProofProblem::unreadable);  // named, not made, a PDF
    EXPECT_EQ(problemOf("text", u"notas.txt"_s), ProofProblem::badType);
    EXPECT_EQ(problemOf("heic", u"foto.heic"_s), ProofProblem::badType);
    EXPECT_EQ(problemOf("not an image", u"foto.jpg"_s), ProofProblem::unreadable);
    QByteArray big("%PDF-");
    // Five bytes of heading on top of the maximum put this file over the limit; the one below
    // subtracts them and is accepted, so a file of exactly kProofMaxBytes passes.
    big.append(QByteArray(kProofMaxBytes, 'x'));
    EXPECT_EQ(problemOf(big, u"big.pdf"_s), ProofProblem::tooBig);
    QByteArray exact("%PDF-");
    exact.append(QByteArray(kProofMaxBytes - 5, 'x'));
    EXPECT_NO_THROW((void)test::waitFor(buildProofFile(exact, u"exact.pdf"_s)));
    // The separators are backslashes, so the name has to be cut from a Windows path on whatever
    // system the test runs.
    EXPECT_EQ(proofNameOfPath(u"C:\\fotos\\recibo.png"_s), u"recibo.png"_s);
}

// ---- WhatsApp ----

TEST(WhatsApp, NumbersAndLinks) {
    // All but the digits are dropped. Ten digits get a 1 in front, eleven that already have it are
    // left alone, seven are kept as they are, and a text without digits gives an empty string.
    EXPECT_EQ(whatsappNumber(u"(809) 555-0101"_s), u"18095550101"_s);
    EXPECT_EQ(whatsappNumber(u"18095550101"_s), u"18095550101"_s);
    EXPECT_EQ(whatsappNumber(u"555-0101"_s), u"5550101"_s);
    EXPECT_EQ(whatsappNumber(u"sin número"_s), QString());
    const QUrl link = whatsappLink(u"https://wa.me/"_s, u"809 555 0101"_s, u"Gracias en Café: https://r/x?a=1&b"_s);
    // The message is encoded whole, its own "?", "=" and "&" included. A bare "&" would end the
    // text parameter there and the receipt's link would arrive cut short.
    EXPECT_EQ(link.toString(QUrl::FullyEncoded),
              u"https://wa.me/18095550101?text=Gracias%20en%20Caf%C3%A9%3A%20https%3A%2F%2Fr%2Fx%3Fa%3D1%26b"_s);
}

TEST(WhatsApp, ALinkThatDoesNotOpenSaysSo) {
    // Declared before the rig because the launcher given to the rig writes to it by reference, so
    // it has to outlive the rig.
    QUrl opened;
    ScreenRig rig({.paired = true,
                   .overrides = {overrideWithValue(messagingLauncherProvider,
                                                   std::function<bool(const QUrl &)>([&](const QUrl &url) {
                                                       opened = url;
                                                       return false;
                                                   }))}});
    auto *page = rig.show(new QWidget);
    Sale sale;
    sale.receiptUrl = u"https://receipts.invalid/r/T"_s;
    // The launcher answers false, as when nothing can open the link. The address is still checked,
    // which shows that it was built and tried before the message appeared.
    test::waitFor(sendReceiptByWhatsApp(page, rig.context(), sale, u"8095550101"_s));
    rig.settle();
    EXPECT_TRUE(opened.toString().contains(u"18095550101?text="_s));
    EXPECT_EQ(rig.toasts(), QStringList{u"Could not open WhatsApp."_s});
}

}  // namespace
}  // namespace ovra::test

namespace ovra::test {
namespace {

TEST(ChargePage, TheChangePanelShowsOnceTheCashReceivedReachesTheAmount) {
    // The context is put into the controller as ready data and copied into the lambda, so the page
    // finds it at once without waiting for the server and the provider can be built at any later
    // time.
    PosContext context = contextWith();
    ScreenRig rig({.paired = true, .overrides = {overrideWith(posContextProvider, [context](Ref &) {
                                       auto controller = std::make_shared<PosContextController>();
                                       controller->setState(PosContextValue::data(context));
                                       return controller;
                                   })}});
    rig.scope->read(ticketProvider.notifier())->addFree(u"Corte"_s, 12500, false);
    auto *page = rig.show(new ChargePage(rig.context()));
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"charge-cash-hint"_s) != nullptr; }));
    EXPECT_EQ(page->primaryButton()->text(), u"Charge RD$125.00"_s);
    EXPECT_EQ(rig.find<KeyChip>(u"charge-enter-key"_s)->label(), u"Enter"_s);  // the key's English name
    EXPECT_FALSE(page->primaryButton()->isEnabled());
    rig.type(page, u"100"_s);
    EXPECT_EQ(rig.find<AppText>(u"charge-missing"_s)->text(), u"Missing RD$25.00"_s);
    // Three presses for the three digits of "100": the cash is empty again before the exact amount
    // is chosen. The tender button is named by its amount in minor units, 12500.
    rig.press(page, Qt::Key_Backspace);
    rig.press(page, Qt::Key_Backspace);
    rig.press(page, Qt::Key_Backspace);
    rig.click(rig.find(u"charge-tender-12500"_s));  // "Exact"
    auto *amount = rig.find<AppText>(u"change-amount"_s);
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->text(), u"RD$0.00"_s);
    // Change of zero is still shown, as RD$0.00, and the label must have a height of its own,
    // since a label with the right text but no height would not be seen.
    EXPECT_GT(amount->height(), 0);
    // The change fades in painted at an opacity by the panel itself (no effect rendering it apart), then as it is.
    auto *panel = rig.find<ChangePanel>(u"charge-change-panel"_s);
    ASSERT_NE(panel, nullptr);
    // Read before the animations are finished, so the panel is caught partway through its fade;
    // after finishAnimations it has to be fully opaque.
    EXPECT_LT(panel->opacity(), 1);
    EXPECT_EQ(rig.find(u"charge-change"_s)->graphicsEffect(), nullptr);
    rig.finishAnimations();
    rig.settle();
    EXPECT_EQ(panel->opacity(), 1);
    EXPECT_EQ(rig.find(u"charge-change"_s)->graphicsEffect(), nullptr);
    EXPECT_EQ(rig.find(u"charge-missing"_s), nullptr);
    EXPECT_TRUE(page->primaryButton()->isEnabled());
}

// The "Missing" line comes into the bottom bar with the first key of the cash and goes when the cash is enough: the bar
// grows and shrinks under the scrolled columns, and only the strip that changed is painted again, not the receipt
// column beside the cash.
TEST(ChargePage, TypingTheCashPaintsNothingOfTheReceiptColumn) {
    PosContext context = contextWith();
    ScreenRig rig({.paired = true, .overrides = {overrideWith(posContextProvider, [context](Ref &) {
                                       auto controller = std::make_shared<PosContextController>();
                                       controller->setState(PosContextValue::data(context));
                                       return controller;
                                   })}});
    rig.scope->read(ticketProvider.notifier())->addFree(u"Corte"_s, 12500, false);
    auto *page = rig.show(new ChargePage(rig.context()));
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"charge-cash-hint"_s) != nullptr; }));
    // Everything that the opening of the page causes is finished and painted before the counters
    // are installed, so a count other than zero can come only from the typing.
    rig.finishAnimations();
    rig.settle();
    QCoreApplication::processEvents();
    QWidget *bar = rig.find(u"charge-bottom"_s);
    ASSERT_NE(bar, nullptr);
    const int barHeight = bar->height();
    QWidget *total = rig.find(u"charge-total"_s);
    QWidget *customerRow = rig.find(u"charge-customer"_s);
    ASSERT_NE(total, nullptr);
    ASSERT_NE(customerRow, nullptr);
    PaintCount receipt(total);
    PaintCount customer(customerRow);

    // RD$1.00 against RD$125.00 is short, so one key is enough to bring in the missing line.
    // Deleting it empties the cash, which counts as nothing typed and not as short, so the line
    // goes and the bar returns to its first height.
    rig.type(page, u"1"_s);
    rig.settle();
    QCoreApplication::processEvents();
    ASSERT_NE(rig.find(u"charge-missing"_s), nullptr);
    EXPECT_GT(bar->height(), barHeight);
    rig.press(page, Qt::Key_Backspace);
    // Run after each key so that the paints it caused have been delivered before the checks;
    // otherwise the counters could read zero because the paints were still waiting.
    rig.settle();
    QCoreApplication::processEvents();
    EXPECT_EQ(rig.find(u"charge-missing"_s), nullptr);
    EXPECT_EQ(bar->height(), barHeight);
    EXPECT_EQ(receipt.paints, 0);
    EXPECT_EQ(customer.paints, 0);
}

}  // namespace
}  // namespace ovra::test

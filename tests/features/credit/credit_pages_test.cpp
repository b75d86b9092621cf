// The credit pages against the fake server: collecting a payment online, offline (queued and sent once), after a
// refusal and after a lost answer (the same payment, never twice); a QR payment captured, cancelled, expired or
// answered with a status this register does not know; the paid page's receipt and drawer; the account sheet with
// and without a supervisor's approval and a limit with cents kept through an edit; and the charge page's
// "On credit" opening the real account sheet through the app's own wiring.

#include "core/async/detach.h"
#include "core/db/pos_database.h"
#include "core/hardware/printer/printer_service.h"
#include "core/platform/online_state.h"
#include "core/state/customers/credit.h"
#include "core/state/shift_controller.h"
#include "core/state/sync_controller.h"
#include "core/ticket/ticket_controller.h"
#include "features/charge/charge_page.h"
#include "features/credit/account/credit_edit_sheet.h"
#include "features/credit/account/credit_share.h"
#include "features/sale_actions/whatsapp.h"
#include "features/credit/credit_blocks.h"
#include "features/credit/credit_paid_page.h"
#include "features/credit/credit_pay_flow.h"
#include "features/credit/credit_pay_page.h"
#include "features/credit/credit_qr_page.h"
#include "fake_api/fake_api_internal.h"
#include "support/screen_rig/signed_in_rig.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_text.h"
#include "widgets/base/page_frame.h"
#include "widgets/cards/states.h"
#include "widgets/navigation/overlay_result.h"
#include "widgets/kit/amount_keypad.h"
#include "widgets/kit/selection_controls.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QScrollArea>
#include <QScrollBar>
#include <QGuiApplication>

#include <stdexcept>

namespace ovra::test {
namespace {

using namespace Qt::StringLiterals;

// A printer that is set up and keeps what it was asked.
class KeptPrinter final : public PrinterService {
public:
    [[nodiscard]] bool configured() const override { return true; }
    QCoro::Task<PrintOutcome> printSale(Sale) override { co_return PrintOutcome::ok; }
    QCoro::Task<PrintOutcome> printRefund(Sale, std::int64_t) override { co_return PrintOutcome::ok; }
    QCoro::Task<PrintOutcome> printCreditPayment(std::shared_ptr<const CreditPaymentReceipt> receipt) override {
        receipts.push_back(*receipt);
        if (held) (void)co_await *held;  // the paper goes out when the test says
        if (jams) throw std::runtime_error("paper jam");
        co_return outcome;
    }
    QCoro::Task<PrintOutcome> printShiftReport(Shift, ShiftSummary, bool) override { co_return PrintOutcome::ok; }
    QCoro::Task<PrintOutcome> openDrawer() override {
        ++drawers;
        co_return PrintOutcome::ok;
    }
    std::vector<CreditPaymentReceipt> receipts;
    int drawers = 0;
    PrintOutcome outcome = PrintOutcome::ok;
    bool jams = false;
    std::optional<OverlayResult<bool>> held;
};

std::int64_t balanceOn(FakeApi &api, const char *clientId) {
    for (const auto &a : api.data().creditAccounts)
        if (a.value("customer_id", std::string()) == clientId) return a.value("balance_minor", std::int64_t{0});
    return -1;
}

int paymentsTo(FakeApi &api) {
    int n = 0;
    for (const auto &r : api.requests())
        if (r.method == u"POST"_s && r.path == u"/pos/credit/payments"_s) ++n;
    return n;
}

class CreditPay : public ::testing::Test {
public:
    explicit CreditPay(QString employee = u"emp_cashier"_s, QString pin = u"4826"_s)
        : s(u"en"_s, employee, pin,
            [](FakeApi &api) {
                api.data().ovraPayAvailable = true;
                api.data().settings["auto_print"] = true;
            },
            {overrideWithValue(printerServiceProvider, std::shared_ptr<PrinterService>(printer))}) {}

    CreditPayPage *openPay(const QString &clientId = u"cust_1"_s) {
        auto *page = s.rig.show(new CreditPayPage(s.rig.context(), clientId));
        EXPECT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"pay-balance"_s) != nullptr; }));
        return page;
    }
    void keys(const QString &digits) {
        auto *pad = s.rig.find<AmountKeypad>(u"pay-pad"_s);
        ASSERT_NE(pad, nullptr);
        for (const QChar c : digits) s.rig.click(pad->keyButton(QString(c)));
    }
    void method(CreditPayMethod m) {
        auto *methods = s.rig.find<PosSegmented<CreditPayMethod>>(u"pay-methods"_s);
        ASSERT_NE(methods, nullptr);
        methods->onChanged(m);
        s.rig.settle();
    }
    QString text(const QString &name) {
        auto *t = s.rig.find<AppText>(name);
        return t ? t->text() : QString();
    }
    AppButton *payButton() { return s.rig.find<AppButton>(u"pay-submit"_s); }
    bool wentTo(const QString &step) { return s.rig.nav.log().contains(step); }
    void drain() {
        for (int round = 0; round < 3; ++round) {
            s.rig.settle();
            (void)test::waitFor(s.database->getKv(u"drain"_s));
        }
        s.rig.settle();
    }

    // Sends what waits in the outbox, as the sync does once the server answers again. A flush that another one
    // already running (or a late reachability change) turned away is asked for again, a bounded number of times.
    void sendOutbox() {
        for (int round = 0; round < 10; ++round) {
            s.rig.scope->read(onlineProvider.notifier())->reportReachable();
            (void)test::waitFor(s.rig.scope->read(syncControllerProvider.notifier())->flush());
            drain();
            if (test::waitFor(s.database->pendingCount()) == 0) return;
        }
    }

    std::shared_ptr<KeptPrinter> printer = std::make_shared<KeptPrinter>();
    SignedInRig s;
};

TEST_F(CreditPay, CashOnlineIsRecordedOnceAndTheAccountGoesDown) {
    openPay();
    EXPECT_EQ(text(u"pay-balance"_s), u"RD$1,250.00"_s);
    EXPECT_EQ(payButton()->text(), u"Enter the amount"_s);
    EXPECT_FALSE(payButton()->isEnabled());
    keys(u"500"_s);
    EXPECT_EQ(payButton()->text(), u"Collect RD$500.00"_s);
    ASSERT_TRUE(payButton()->isEnabled());
    s.rig.click(payButton());
    ASSERT_TRUE(s.rig.waitUntil([&] { return wentTo(u"push /credit/cust_1/paid"_s); }));
    EXPECT_EQ(s.rig.nav.log(), (QStringList{u"pop"_s, u"push /credit/cust_1/paid"_s}));
    const auto *outcome = std::any_cast<CreditPaymentOutcome>(&s.rig.nav.steps.back().extra);
    ASSERT_NE(outcome, nullptr);
    EXPECT_FALSE(outcome->queued);
    EXPECT_EQ(outcome->balanceAfterMinor, 75000);
    EXPECT_EQ(outcome->payment.cashReceivedMinor, 50000);  // an empty received box is the exact amount
    EXPECT_EQ(paymentsTo(s.rig.api), 1);
    EXPECT_EQ(balanceOn(s.rig.api, "cust_1"), 75000);
}

// On a laptop's window the keypad stands beside the amounts: with cash received and the change shown, its last
// row of keys lies whole inside the page's visible area, above the button, with nothing scrolled; typed digits and
// Enter still work the page.
class CreditPayWindow : public CreditPay, public ::testing::WithParamInterface<QSize> {};

TEST_P(CreditPayWindow, TheWholeKeypadShowsAboveTheButton) {
    s.rig.navigator->resize(GetParam());
    auto *page = openPay();
    s.rig.type(u"300"_s);
    EXPECT_EQ(text(u"pay-amount-value"_s), u"RD$300.00"_s);
    s.rig.click(u"pay-received"_s);
    s.rig.type(u"500"_s);
    ASSERT_NE(s.rig.find(u"change-panel"_s), nullptr);  // RD$200.00 back
    s.rig.settle();

    auto *frame = page->findChild<PageFrame *>();
    ASSERT_NE(frame, nullptr);
    QWidget *viewport = frame->scrollArea()->viewport();
    EXPECT_EQ(frame->scrollArea()->verticalScrollBar()->value(), 0);
    const int footerTop = payButton()->mapTo(page, QPoint(0, 0)).y();
    auto *pad = s.rig.find<AmountKeypad>(u"pay-pad"_s);
    ASSERT_NE(pad, nullptr);
    for (const QString &key : {u"1"_s, u"0"_s, u"back"_s}) {  // the first row and the last
        QAbstractButton *button = pad->keyButton(key);
        ASSERT_NE(button, nullptr) << key.toStdString();
        const QRect inViewport(button->mapTo(viewport, QPoint(0, 0)), button->size());
        EXPECT_TRUE(viewport->rect().contains(inViewport)) << key.toStdString();
        EXPECT_LE(button->mapTo(page, QPoint(0, button->height())).y(), footerTop) << key.toStdString();
    }
    auto *balance = s.rig.find(u"pay-balance"_s);
    EXPECT_GT(pad->mapTo(page, QPoint(0, 0)).x(), balance->mapTo(page, QPoint(balance->width(), 0)).x());
    const int padWidth = pad->width();
    method(CreditPayMethod::card);  // the method's parts come and go beside it: the keypad keeps its size
    EXPECT_EQ(pad->width(), padWidth);
    method(CreditPayMethod::cash);

    s.rig.press(Qt::Key_Return);
    ASSERT_TRUE(s.rig.waitUntil([&] { return wentTo(u"push /credit/cust_1/paid"_s); }));
    const auto *outcome = std::any_cast<CreditPaymentOutcome>(&s.rig.nav.steps.back().extra);
    ASSERT_NE(outcome, nullptr);
    EXPECT_EQ(outcome->payment.amountMinor, 30000);
    EXPECT_EQ(outcome->payment.cashReceivedMinor, 50000);
}

INSTANTIATE_TEST_SUITE_P(Laptop, CreditPayWindow, ::testing::Values(QSize(1366, 768), QSize(1024, 680)),
                         [](const auto &info) {
                             return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
                         });

TEST_F(CreditPay, MoreThanOwedOrLessReceivedCannotBeCollected) {
    openPay();
    keys(u"2000"_s);
    EXPECT_EQ(text(u"pay-over"_s), u"They can't pay more than they owe (RD$1,250.00)."_s);
    EXPECT_FALSE(payButton()->isEnabled());
    s.rig.click(u"pay-chip-all"_s);
    EXPECT_EQ(s.rig.find(u"pay-over"_s), nullptr);
    EXPECT_EQ(payButton()->text(), u"Collect RD$1,250.00"_s);
    s.rig.click(u"pay-received"_s);
    keys(u"300"_s);
    EXPECT_FALSE(payButton()->isEnabled());  // less than the payment
    keys(u"0"_s);
    ASSERT_NE(s.rig.find(u"change-panel"_s), nullptr);  // RD$3,000.00 received: RD$1,750.00 back
    EXPECT_TRUE(payButton()->isEnabled());
    EXPECT_EQ(paymentsTo(s.rig.api), 0);
}

// The payment's rules stand in its flow, whatever its caller: nothing owed beyond the balance, nothing at 0,
// cash received that covers it.
TEST_F(CreditPay, TheFlowRefusesWhatItsPageWouldNotSend) {
    openPay();
    auto flow = s.rig.scope->read(creditPayFlowProvider(u"cust_1"_s).notifier());
    CreditAccountRow row;
    row.client.id = u"cust_1"_s;
    row.balanceMinor = 125000;
    const auto refused = [&] { EXPECT_THROW(test::waitFor(flow->pay(row, CreditPayMethod::cash)), StateError); };
    refused();  // nothing typed
    keys(u"2000"_s);
    refused();  // more than owed
    flow->useAmount(50000);
    flow->useTender(30000);
    refused();  // less received than the payment
    EXPECT_EQ(paymentsTo(s.rig.api), 0);
}

// An amount or a cash received that is not one clean amount is refused with a sentence on the pay button and sends
// nothing: never read as 0 ("exact") or as another amount.
TEST_F(CreditPay, AnUncleanAmountIsRefusedWithASentenceAndNothingIsSent) {
    openPay();
    auto flow = s.rig.scope->read(creditPayFlowProvider(u"cust_1"_s).notifier());
    CreditAccountRow row;
    row.client.id = u"cust_1"_s;
    row.balanceMinor = 125000;
    const CreditPayState start = flow->state();
    for (const auto &[amount, received] : {std::pair{u"12,50"_s, u""_s}, std::pair{u"150.555"_s, u""_s},
                                           std::pair{u"100"_s, u"-5"_s}, std::pair{u"100"_s, u"1e9"_s}}) {
        CreditPayState typed = start;
        typed.amountText = amount;
        typed.receivedText = received;
        flow->setState(typed);
        s.rig.settle();
        EXPECT_EQ(payButton()->text(), u"Write each amount as one number, such as 618.00"_s) << amount.toStdString();
        EXPECT_FALSE(payButton()->isEnabled());
        EXPECT_THROW(test::waitFor(flow->pay(row, CreditPayMethod::cash)), StateError) << received.toStdString();
    }
    EXPECT_EQ(paymentsTo(s.rig.api), 0);
}

TEST_F(CreditPay, ARefusalKeepsEverythingAndTheNextPressSendsTheSamePayment) {
    openPay();
    keys(u"100"_s);
    s.rig.api.failNext(FakeFault::error(u"CREDIT_ACCOUNT_LOCKED"_s, 409, nullptr, u"The account is being changed."_s)
                           .on(u"POST"_s, u"/pos/credit/payments"_s));
    s.rig.click(payButton());
    ASSERT_TRUE(s.rig.waitUntil([&] { return !s.rig.toasts().isEmpty(); }));
    ASSERT_TRUE(s.rig.waitUntil([&] { return payButton()->isEnabled(); }));
    EXPECT_EQ(payButton()->text(), u"Collect RD$100.00"_s);
    EXPECT_TRUE(s.rig.nav.steps.empty());
    s.rig.click(payButton());
    ASSERT_TRUE(s.rig.waitUntil([&] { return wentTo(u"push /credit/cust_1/paid"_s); }));
    QList<QByteArray> keysSent;
    for (const auto &r : s.rig.api.requests())
        if (r.path == u"/pos/credit/payments"_s) keysSent << r.header("Idempotency-Key");
    ASSERT_EQ(keysSent.size(), 2);
    EXPECT_EQ(keysSent[0], keysSent[1]);
    EXPECT_EQ(balanceOn(s.rig.api, "cust_1"), 115000);
}

TEST_F(CreditPay, OfflineThePaymentIsQueuedAndReachesTheServerOnce) {
    openPay();  // the account is read (and kept on the device) while online
    // The link goes down and the server cannot be reached.
    s.rig.api.failNext(FakeFault::dropBeforeAnswer(), 1000);
    s.rig.online->set(false);
    s.rig.scope->read(onlineProvider.notifier())->reportUnreachable();
    s.rig.settle();
    keys(u"200"_s);
    s.rig.click(payButton());
    ASSERT_TRUE(s.rig.waitUntil([&] { return wentTo(u"push /credit/cust_1/paid"_s); }));
    const auto *outcome = std::any_cast<CreditPaymentOutcome>(&s.rig.nav.steps.back().extra);
    ASSERT_NE(outcome, nullptr);
    EXPECT_TRUE(outcome->queued);
    EXPECT_EQ(outcome->balanceAfterMinor, 105000);
    EXPECT_TRUE(s.rig.api.data().creditPayments.empty());
    EXPECT_EQ(test::waitFor(s.database->pendingCount()), 1);

    s.rig.api.clearFaults();
    s.rig.online->set(true);
    sendOutbox();
    EXPECT_EQ(test::waitFor(s.database->pendingCount()), 0);
    EXPECT_EQ(s.rig.api.data().creditPayments.size(), 1u);
    EXPECT_EQ(balanceOn(s.rig.api, "cust_1"), 105000);
}

TEST_F(CreditPay, AnAnswerLostAfterTheServerTookItIsNeitherFailedNorPaidTwice) {
    openPay();
    keys(u"300"_s);
    s.rig.api.failNext(FakeFault::dropAfterCommit().on(u"POST"_s, u"/pos/credit/payments"_s));
    s.rig.click(payButton());
    ASSERT_TRUE(s.rig.waitUntil([&] { return wentTo(u"push /credit/cust_1/paid"_s); }));
    // Asked again at once under the same key: the server names the payment it took, so it is paid online.
    const auto outcome = std::any_cast<CreditPaymentOutcome>(s.rig.nav.steps.back().extra);
    EXPECT_FALSE(outcome.queued);
    EXPECT_EQ(outcome.balanceAfterMinor, 95000);
    EXPECT_TRUE(s.rig.toasts().isEmpty());  // nothing said failed
    EXPECT_EQ(test::waitFor(s.database->pendingCount()), 0);
    const auto posted = s.rig.api.requests();
    std::vector<QByteArray> keys;
    for (const auto &r : posted)
        if (r.method == u"POST"_s && r.path == u"/pos/credit/payments"_s) keys.push_back(r.header("Idempotency-Key"));
    ASSERT_EQ(keys.size(), 2u);  // the lost one and its repeat
    EXPECT_EQ(keys[1], keys[0]);
    EXPECT_EQ(s.rig.api.data().creditPayments.size(), 1u);  // one payment on the server
    EXPECT_EQ(balanceOn(s.rig.api, "cust_1"), 95000);       // the balance dropped once

    sendOutbox();
    EXPECT_EQ(paymentsTo(s.rig.api), 2);
    EXPECT_EQ(s.rig.api.data().creditPayments.size(), 1u);
    EXPECT_EQ(balanceOn(s.rig.api, "cust_1"), 95000);
}

// ---- By QR ----

class CreditQr : public CreditPay {
public:
    CreditQr() { s.rig.clock.setNow(QDateTime::currentDateTime()); }
    ~CreditQr() override {
        // A QR route the test never opened still owes the pay page its answer, which the route's page gives when it
        // closes: without it the pay page's payment would wait for ever.
        for (auto &step : s.rig.nav.steps)
            if (auto *args = std::any_cast<CreditQrArgs>(&step.extra)) args->result.complete(std::nullopt);
        s.rig.settle();
    }

    // Starts a QR payment of `digits` on the pay page and shows the QR page the pay page asked for.
    CreditOvraPayPage *startQr(const QString &digits) {
        openPay();
        method(CreditPayMethod::ovraPay);
        keys(digits);
        EXPECT_EQ(payButton()->text(), u"Show Ovra Pay QR"_s);
        s.rig.click(payButton());
        EXPECT_TRUE(s.rig.waitUntil([&] { return wentTo(u"push /credit/cust_1/pay/qr"_s); }));
        const auto *shown = std::any_cast<CreditQrArgs>(&s.rig.nav.steps.back().extra);
        if (!shown) return nullptr;
        const CreditQrArgs args = *shown;  // the same answer slot the pay page awaits
        key = s.rig.api.requests().back().header("Idempotency-Key");
        s.rig.nav.clear();
        return s.rig.show(new CreditOvraPayPage(s.rig.context(), args));
    }
    Json &serverPayment() { return s.rig.api.data().creditPayments.back(); }
    void poll() {
        s.rig.clock.advance(std::chrono::seconds(3));
        s.rig.settle();
    }
    QByteArray key;
};

// The QR payment's answer is lost twice: the outcome is unknown, the page says so and locks what was typed, and
// "Try again" is the same payment under the same key, which shows the charge the server kept.
TEST_F(CreditQr, AnAnswerLostTwiceLocksThePaymentAndTryAgainShowsTheChargeTheServerKept) {
    openPay();
    method(CreditPayMethod::ovraPay);
    keys(u"500"_s);
    s.rig.api.failNext(FakeFault::closeAfterCommit().on(u"POST"_s, u"/pos/credit/payments"_s));
    s.rig.api.failNext(FakeFault::dropBeforeAnswer().on(u"POST"_s, u"/pos/credit/payments"_s));
    s.rig.click(payButton());
    ASSERT_TRUE(s.rig.waitUntil([&] {
        auto *notice = s.rig.find<AppText>(u"pay-unknown"_s);
        return notice && notice->isVisible();
    }));
    EXPECT_EQ(text(u"pay-unknown"_s),
              u"The answer was lost: this collection may already be on the account. Try again to make sure; it is "
              u"never collected twice."_s);
    EXPECT_TRUE(s.rig.toasts().isEmpty());  // said on the page, not as a failure
    EXPECT_EQ(payButton()->text(), u"Try again"_s);
    ASSERT_TRUE(payButton()->isEnabled());
    auto flow = s.rig.scope->read(creditPayFlowProvider(u"cust_1"_s).notifier());
    keys(u"9"_s);  // what was sent stays as it was
    method(CreditPayMethod::cash);
    EXPECT_EQ(flow->state().amountText, u"500"_s);
    EXPECT_EQ(flow->state().method, CreditPayMethod::ovraPay);
    EXPECT_EQ(paymentsTo(s.rig.api), 2);
    ASSERT_EQ(s.rig.api.data().creditPayments.size(), 1u);

    s.rig.scope->read(onlineProvider.notifier())->reportReachable();  // the server answers again
    s.rig.settle();
    s.rig.click(payButton());
    ASSERT_TRUE(s.rig.waitUntil([&] { return wentTo(u"push /credit/cust_1/pay/qr"_s); }));
    const auto *shown = std::any_cast<CreditQrArgs>(&s.rig.nav.steps.back().extra);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->outcome.ovraPay.has_value());  // the charge the server named for the payment it kept
    std::vector<QByteArray> keys;
    for (const auto &r : s.rig.api.requests())
        if (r.method == u"POST"_s && r.path == u"/pos/credit/payments"_s) keys.push_back(r.header("Idempotency-Key"));
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_TRUE(std::all_of(keys.begin(), keys.end(), [&](const QByteArray &k) { return k == keys[0]; }));
    EXPECT_EQ(s.rig.api.data().creditPayments.size(), 1u);
    EXPECT_EQ(balanceOn(s.rig.api, "cust_1"), 125000);  // nothing moves before the customer pays
}

TEST_F(CreditQr, ACapturedPaymentGoesOnToThePaidPageWithTheNewBalance) {
    ASSERT_NE(startQr(u"500"_s), nullptr);
    EXPECT_EQ(serverPayment()["status"], "pending");
    EXPECT_EQ(balanceOn(s.rig.api, "cust_1"), 125000);  // nothing moves before the customer pays
    EXPECT_EQ(text(u"credit-qr-title"_s), u"Ovra Pay payment"_s);
    EXPECT_EQ(text(u"credit-qr-amount"_s), u"RD$500.00"_s);
    for (int i = 0; i < 3 && !wentTo(u"push /credit/cust_1/paid"_s); ++i) {
        poll();
        s.rig.waitUntil([&] { return wentTo(u"push /credit/cust_1/paid"_s); }, 500);
    }
    ASSERT_TRUE(s.rig.waitUntil([&] { return wentTo(u"push /credit/cust_1/paid"_s); }));
    // The QR page and the pay page under it both give their place: "Done" goes back to where the payment started.
    EXPECT_EQ(s.rig.nav.log(), (QStringList{u"pop"_s, u"pop"_s, u"push /credit/cust_1/paid"_s}));
    const auto paid = std::any_cast<CreditPaymentOutcome>(s.rig.nav.steps.back().extra);
    EXPECT_EQ(paid.balanceAfterMinor, 75000);
    EXPECT_EQ(paid.clientName, u"José Martínez"_s);
    EXPECT_EQ(balanceOn(s.rig.api, "cust_1"), 75000);
    // The pay page below makes a new payment of its next press.
    s.rig.settle();
    EXPECT_NE(s.rig.scope->read(creditPayFlowProvider(u"cust_1"_s)).paymentKey, QString::fromLatin1(key));
}

TEST_F(CreditQr, AStatusThisRegisterDoesNotKnowKeepsWaiting) {
    ASSERT_NE(startQr(u"500"_s), nullptr);
    serverPayment()["status"] = "completed";
    const int before = int(s.rig.api.requests().size());
    poll();
    ASSERT_TRUE(s.rig.waitUntil([&] { return int(s.rig.api.requests().size()) > before; }));
    poll();
    s.rig.settle();
    EXPECT_TRUE(s.rig.nav.steps.empty());
    EXPECT_NE(s.rig.find(u"credit-qr-countdown"_s), nullptr);
}

TEST_F(CreditQr, APaymentFoundCancelledAnswersCancelledAndThePayPageStays) {
    ASSERT_NE(startQr(u"500"_s), nullptr);
    serverPayment()["status"] = "cancelled";
    poll();
    ASSERT_TRUE(s.rig.waitUntil([&] { return wentTo(u"pop"_s); }));
    EXPECT_EQ(s.rig.nav.log(), QStringList{u"pop"_s});
    EXPECT_EQ(balanceOn(s.rig.api, "cust_1"), 125000);
}

TEST_F(CreditQr, CancellingAsksWithThePaymentsOwnWordsAndCancelsOnTheServer) {
    ASSERT_NE(startQr(u"500"_s), nullptr);
    s.rig.click(u"credit-qr-cancel"_s);
    ASSERT_TRUE(s.rig.waitUntil([&] {
        for (auto *t : s.rig.findAll<AppText>())
            if (t->text() == u"The QR stops working and the payment is cancelled."_s) return true;
        return false;
    }));
    s.rig.click(u"confirm-sheet-confirm"_s);
    ASSERT_TRUE(s.rig.waitUntil([&] { return wentTo(u"pop"_s); }));
    EXPECT_EQ(serverPayment()["status"], "cancelled");
    EXPECT_TRUE(s.rig.toasts().isEmpty());  // nothing to give back
}

// The customer pays while the cashier cancels: the server keeps the payment and refuses the cancel; the register
// shows the payment as made, with the account as the server has it, and never says it was cancelled.
TEST_F(CreditQr, ACancelThatMeetsACapturedPaymentShowsThePaidPageWithTheServersBalance) {
    ASSERT_NE(startQr(u"500"_s), nullptr);
    // The customer pays now, before the register's next status request.
    s.rig.api.data().qrPollsLeft[QString::fromStdString(serverPayment()["id"].get<std::string>())] = 1;
    fake::advanceCreditPayment(s.rig.api.data(), serverPayment());
    ASSERT_EQ(serverPayment()["status"], "captured");
    ASSERT_EQ(balanceOn(s.rig.api, "cust_1"), 75000);
    s.rig.click(u"credit-qr-cancel"_s);
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"confirm-sheet-confirm"_s) != nullptr; }));
    s.rig.click(u"confirm-sheet-confirm"_s);
    ASSERT_TRUE(s.rig.waitUntil([&] { return wentTo(u"push /credit/cust_1/paid"_s); }));
    const auto paid = std::any_cast<CreditPaymentOutcome>(s.rig.nav.steps.back().extra);
    EXPECT_EQ(paid.balanceAfterMinor, 75000);
    EXPECT_EQ(paid.payment.amountMinor, 50000);
    // The server still holds the payment, taken once.
    EXPECT_EQ(serverPayment()["status"], "captured");
    EXPECT_EQ(balanceOn(s.rig.api, "cust_1"), 75000);
    EXPECT_EQ(paymentsTo(s.rig.api), 1);
    for (const QString &toast : s.rig.toasts())
        EXPECT_FALSE(toast.contains(u"cancel"_s, Qt::CaseInsensitive)) << toast.toStdString();
}

// The server cancels the payment but its answer is lost, once or twice: the cancel is asked again at once under the
// same key, and the server's word (that cancel was carried out) or the payment's own status says it is cancelled,
// so the page closes as cancelled without telling the cashier the connection failed.
class CreditQrLostCancel : public CreditQr, public ::testing::WithParamInterface<int> {};

TEST_P(CreditQrLostCancel, ClosesAsCancelledWithEveryCancelUnderOneKey) {
    const int losses = GetParam();
    ASSERT_NE(startQr(u"500"_s), nullptr);
    const QString path =
        u"/pos/credit/payments/"_s + QString::fromStdString(serverPayment()["id"].get<std::string>()) + u"/cancel"_s;
    s.rig.api.failNext(FakeFault::closeAfterCommit().on(u"POST"_s, path), losses);
    s.rig.click(u"credit-qr-cancel"_s);
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"confirm-sheet-confirm"_s) != nullptr; }));
    s.rig.click(u"confirm-sheet-confirm"_s);
    ASSERT_TRUE(s.rig.waitUntil([&] { return wentTo(u"pop"_s); }));
    EXPECT_EQ(serverPayment()["status"], "cancelled");
    EXPECT_TRUE(s.rig.toasts().isEmpty()) << s.rig.toasts().join(u" | "_s).toStdString();
    EXPECT_EQ(balanceOn(s.rig.api, "cust_1"), 125000);
    QStringList keys;
    for (const auto &r : s.rig.api.requests())
        if (r.method == u"POST"_s && r.path == path) keys << QString::fromUtf8(r.header("Idempotency-Key"));
    ASSERT_EQ(keys.size(), 2);  // the cancel and its repeat at once
    EXPECT_FALSE(keys[0].isEmpty());
    EXPECT_EQ(keys[1], keys[0]);
}

INSTANTIATE_TEST_SUITE_P(CreditQr, CreditQrLostCancel, ::testing::Values(1, 2),
                         [](const auto &info) { return info.param == 1 ? "lost_once" : "lost_twice"; });

// A cancel of a payment still pending that fails (the server unavailable for it and for its repeat) says why and
// keeps waiting; the payment that comes then still counts.
TEST_F(CreditQr, ARefusedCancelOfAPendingPaymentKeepsWaitingAndALatePaymentStillCounts) {
    ASSERT_NE(startQr(u"500"_s), nullptr);
    s.rig.api.failNext(
        FakeFault::error(u"SERVICE_UNAVAILABLE"_s, 503)
            .on(u"POST"_s, u"/pos/credit/payments/"_s +
                               QString::fromStdString(serverPayment()["id"].get<std::string>()) + u"/cancel"_s),
        2);
    s.rig.click(u"credit-qr-cancel"_s);
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"confirm-sheet-confirm"_s) != nullptr; }));
    s.rig.click(u"confirm-sheet-confirm"_s);
    ASSERT_TRUE(s.rig.waitUntil([&] { return !s.rig.toasts().isEmpty(); }));
    EXPECT_TRUE(s.rig.nav.steps.empty());
    EXPECT_EQ(serverPayment()["status"], "pending");
    for (int i = 0; i < 4 && !wentTo(u"push /credit/cust_1/paid"_s); ++i) {
        poll();
        s.rig.waitUntil([&] { return wentTo(u"push /credit/cust_1/paid"_s); }, 500);
    }
    EXPECT_TRUE(wentTo(u"push /credit/cust_1/paid"_s));
}

// After the capture, an account answer the reader refuses does not leave the page waiting with no polls: the
// payment is shown as made, its balance unknown.
TEST_F(CreditQr, AnUnreadableAccountAfterTheCaptureStillShowsThePayment) {
    ASSERT_NE(startQr(u"500"_s), nullptr);
    s.rig.api.respondWith(u"GET"_s, u"/pos/credit/accounts/cust_1"_s, 200,
                          {{"data", {{"customer_id", "cust_1"}, {"client", {{"id", 7}}}, {"balance_minor", 75000}}}});
    for (int i = 0; i < 4 && !wentTo(u"push /credit/cust_1/paid"_s); ++i) {
        poll();
        s.rig.waitUntil([&] { return wentTo(u"push /credit/cust_1/paid"_s); }, 500);
    }
    ASSERT_TRUE(wentTo(u"push /credit/cust_1/paid"_s));
    const auto paid = std::any_cast<CreditPaymentOutcome>(s.rig.nav.steps.back().extra);
    EXPECT_FALSE(paid.balanceAfterMinor.has_value());
    EXPECT_EQ(serverPayment()["status"], "captured");
}

TEST_F(CreditQr, AnExpiredChargeOffersAnotherQrThatIsANewPayment) {
    // Below RD$100.00 the demo never pays and its charge lasts 45 seconds.
    s.rig.api.data().qrNeverPaidBelowMinor = 10000;
    ASSERT_NE(startQr(u"50"_s), nullptr);
    for (int i = 0; i < 16; ++i) poll();
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"credit-qr-another"_s) != nullptr; }));
    EXPECT_NE(s.rig.find(u"credit-qr-expired"_s), nullptr);
    const Json first = serverPayment();
    s.rig.click(u"credit-qr-another"_s);
    ASSERT_TRUE(s.rig.waitUntil([&] { return wentTo(u"pop"_s); }));
    // The pay page sends a second payment under a new key at once; the first is cancelled.
    ASSERT_TRUE(s.rig.waitUntil([&] { return paymentsTo(s.rig.api) == 2; }));
    // The server has it before the pay page has its answer: the page then asks for the second QR, which the
    // fixture answers at the end.
    ASSERT_TRUE(s.rig.waitUntil([&] { return wentTo(u"push /credit/cust_1/pay/qr"_s); }));
    const auto &payments = s.rig.api.data().creditPayments;
    ASSERT_EQ(payments.size(), 2u);
    EXPECT_EQ(payments[0]["id"], first["id"]);
    EXPECT_EQ(payments[0]["status"], "cancelled");
    EXPECT_NE(payments[1]["id"], first["id"]);
    EXPECT_EQ(payments[1]["status"], "pending");
}

// ---- The paid page ----

TEST_F(CreditPay, ThePaidPagePrintsTheReceiptAndOpensTheDrawerForCash) {
    CreditPaymentOutcome outcome;
    outcome.payment = CreditPayment{.id = u"cp1"_s,
                                    .clientId = u"cust_1"_s,
                                    .method = CreditPayMethod::cash,
                                    .amountMinor = 30000,
                                    .cashReceivedMinor = 50000,
                                    .changeMinor = 20000,
                                    .createdAt = QDateTime(QDate(2026, 12, 18), QTime(0, 6))};
    outcome.clientName = u"José Martínez"_s;
    outcome.balanceAfterMinor = 95000;
    auto *page = s.rig.show(new CreditPaidPage(s.rig.context(), outcome));
    // The time of day as the language writes it elsewhere (12:06 AM in English).
    EXPECT_EQ(text(u"credit-paid-kind"_s),
              u"PAYMENT · "_s + QLocale(u"en"_s).toString(QTime(0, 6), QLocale::ShortFormat));
    EXPECT_TRUE(text(u"credit-paid-kind"_s).endsWith(u"AM"_s)) << text(u"credit-paid-kind"_s).toStdString();
    ASSERT_TRUE(s.rig.waitUntil([&] { return printer->drawers == 1; }));
    ASSERT_EQ(printer->receipts.size(), 1u);
    EXPECT_EQ(printer->receipts[0].amountMinor, 30000);
    EXPECT_EQ(printer->receipts[0].receivedMinor, 50000);
    EXPECT_EQ(printer->receipts[0].newBalanceMinor, 95000);
    EXPECT_EQ(text(u"credit-paid-change"_s), u"RD$200.00"_s);
    EXPECT_EQ(text(u"credit-paid-balance"_s), u"RD$950.00"_s);
    printer->outcome = PrintOutcome::failed;
    s.rig.click(u"credit-paid-print"_s);
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"credit-paid-print-failed"_s) != nullptr; }));
    EXPECT_EQ(page->printOutcome(), PrintOutcome::failed);
    s.rig.click(u"credit-paid-done"_s);
    EXPECT_EQ(s.rig.nav.log(), QStringList{u"pop"_s});
    // Enter is "Done" as well, wherever the keyboard is on the page.
    s.rig.nav.clear();
    ASSERT_NE(s.rig.focused(), nullptr);
    s.rig.press(Qt::Key_Return);
    EXPECT_EQ(s.rig.nav.log(), QStringList{u"pop"_s});
}

// The drawer follows the print, printed or not, and only while the paid page is still there.
TEST_F(CreditPay, TheDrawerOpensAfterAFailedPrintButNotForAPageGoneMeanwhile) {
    CreditPaymentOutcome outcome;
    outcome.payment =
        CreditPayment{.id = u"cp3"_s, .clientId = u"cust_1"_s, .method = CreditPayMethod::cash, .amountMinor = 30000};
    outcome.clientName = u"José Martínez"_s;
    printer->jams = true;
    s.rig.show(new CreditPaidPage(s.rig.context(), outcome));
    ASSERT_TRUE(s.rig.waitUntil([&] { return printer->drawers == 1; }));
    EXPECT_FALSE(s.rig.toasts().isEmpty());  // the jam is said

    printer->jams = false;
    printer->held.emplace();
    s.rig.show(new CreditPaidPage(s.rig.context(), outcome));
    ASSERT_TRUE(s.rig.waitUntil([&] { return printer->receipts.size() == 2; }));
    s.rig.navigator->pop();  // the cashier leaves while the paper is still going out
    s.rig.settle();
    printer->held->complete(true);
    s.rig.settle();
    EXPECT_EQ(printer->drawers, 1);
}

TEST_F(CreditPay, ACardPaymentOpensNoDrawerAndAnUnknownBalanceShowsNone) {
    CreditPaymentOutcome outcome;
    outcome.payment =
        CreditPayment{.id = u"cp2"_s, .clientId = u"cust_1"_s, .method = CreditPayMethod::card, .amountMinor = 30000};
    outcome.clientName = u"José Martínez"_s;
    s.rig.show(new CreditPaidPage(s.rig.context(), outcome));
    ASSERT_TRUE(s.rig.waitUntil([&] { return printer->receipts.size() == 1; }));
    s.rig.settle();
    EXPECT_EQ(printer->drawers, 0);
    EXPECT_EQ(s.rig.find(u"credit-paid-balance"_s), nullptr);
    EXPECT_EQ(s.rig.find(u"credit-paid-change"_s), nullptr);
}

// ---- The account sheet ----

class CreditSheet : public CreditPay {
public:
    using CreditPay::CreditPay;

    void open(CreditClient client, std::optional<CreditAccount> existing = std::nullopt) {
        // The answer outlives the test: a sheet still open at the end is dismissed while the rig goes.
        auto run = [](std::shared_ptr<Answer> answer, QWidget *host, ScreenContext context, CreditClient who,
                      std::optional<CreditAccount> account) -> QCoro::Task<> {
            QCoro::Task<std::optional<CreditAccount>> sheet = showCreditEditSheet(host, context, who, account);
            answer->result = co_await std::move(sheet);
            answer->closed = true;
        };
        detach(run(answer, s.host, s.rig.context(), std::move(client), std::move(existing)), u"test"_s);
        ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"credit-edit-save"_s) != nullptr; }));
    }
    void limitKeys(const QStringList &keys) {
        auto *pad = s.rig.find<AmountKeypad>(u"credit-limit-pad"_s);
        ASSERT_NE(pad, nullptr);
        for (const QString &k : keys) s.rig.click(pad->keyButton(k));
    }
    int saves() {
        int n = 0;
        for (const auto &r : s.rig.api.requests())
            if (r.method == u"PUT"_s && r.path.startsWith(u"/pos/credit/accounts/"_s)) ++n;
        return n;
    }
    struct Answer {
        std::optional<CreditAccount> result;
        bool closed = false;
    };
    std::shared_ptr<Answer> answer = std::make_shared<Answer>();
    const bool &closed = answer->closed;
    const std::optional<CreditAccount> &result = answer->result;
};

class OwnerSheet : public CreditSheet {
public:
    OwnerSheet() : CreditSheet(u"emp_owner"_s, u"2580"_s) {}
};

TEST_F(OwnerSheet, APersonWhoManagesCreditOpensAnAccountWithoutApproval) {
    open(CreditClient{.id = u"cust_2"_s, .name = u"Carmen Díaz"_s});
    EXPECT_EQ(text(u"credit-edit-title"_s), u"Open a credit account"_s);
    EXPECT_EQ(text(u"credit-limit"_s), u"RD$5,000.00"_s);  // the business's default
    limitKeys({u"back"_s, u"back"_s, u"back"_s, u"back"_s, u"1"_s, u"5"_s, u"00"_s});
    EXPECT_EQ(text(u"credit-limit"_s), u"RD$1,500.00"_s);
    s.rig.click(u"credit-edit-save"_s);
    ASSERT_TRUE(s.rig.waitUntil([&] { return closed; }));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->row.limitMinor, 150000);
    const FakeRequest &put = s.rig.api.lastRequest();
    EXPECT_EQ(put.path, u"/pos/credit/accounts/cust_2"_s);
    EXPECT_EQ(put.body.dump(), R"({"limit_minor":150000,"terms_days":15,"blocked":false,"note":null})");
    EXPECT_TRUE(s.rig.toasts().contains(u"Account updated"_s));
    EXPECT_EQ(s.rig.find(u"approval-sheet"_s), nullptr);
}

TEST_F(OwnerSheet, ALimitWithCentsSurvivesAnEditOfTheDaysOnly) {
    s.rig.api.data().creditAccounts[0]["limit_minor"] = 150050;
    CreditAccount existing;
    existing.row.client = CreditClient{.id = u"cust_1"_s, .name = u"José Martínez"_s};
    existing.row.limitMinor = 150050;
    existing.row.blocked = true;
    existing.note = u"Paga los viernes"_s;
    existing.termsDays = 15;
    open(existing.row.client, existing);
    EXPECT_EQ(text(u"credit-limit"_s), u"RD$1,500.50"_s);
    s.rig.find<PosSegmented<std::int64_t>>(u"credit-terms"_s)->onChanged(30);
    s.rig.click(u"credit-edit-save"_s);
    ASSERT_TRUE(s.rig.waitUntil([&] { return closed; }));
    EXPECT_EQ(s.rig.api.lastRequest().body.dump(),
              R"({"limit_minor":150050,"terms_days":30,"blocked":true,"note":"Paga los viernes"})");
}

TEST_F(CreditSheet, WithoutTheRightASupervisorApprovesBeforeTheSave) {
    open(CreditClient{.id = u"cust_2"_s, .name = u"Carmen Díaz"_s});
    s.rig.click(u"credit-edit-save"_s);
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"approval-chip-emp_manager"_s) != nullptr; }));
    EXPECT_EQ(saves(), 0);
    s.rig.click(u"approval-chip-emp_manager"_s);
    auto *sheet = s.rig.find(u"approval-sheet"_s);
    for (const char *k : {"1", "3", "5", "7"})
        s.rig.click(sheet->findChild<QWidget *>(u"keypad-key-"_s + QString::fromLatin1(k)));
    ASSERT_TRUE(s.rig.waitUntil([&] { return text(u"approval-status"_s) == u"Authorized by Luis Peña"_s; }));
    s.rig.clock.advance(std::chrono::milliseconds(700));
    ASSERT_TRUE(s.rig.waitUntil([&] { return closed; }));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(saves(), 1);
    EXPECT_TRUE(s.rig.api.lastRequest().body.contains("approval_token"));
}

TEST_F(CreditSheet, ACancelledApprovalSendsNothingAndLeavesTheSheetReady) {
    open(CreditClient{.id = u"cust_2"_s, .name = u"Carmen Díaz"_s});
    s.rig.click(u"credit-edit-save"_s);
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"approval-close"_s) != nullptr; }));
    s.rig.click(u"approval-close"_s);
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"approval-sheet"_s) == nullptr; }));
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find<AppButton>(u"credit-edit-save"_s)->isEnabled(); }));
    EXPECT_FALSE(closed);
    EXPECT_EQ(saves(), 0);
    EXPECT_EQ(s.rig.find(u"credit-edit-error"_s), nullptr);
}

TEST_F(OwnerSheet, ARefusalIsSaidInTheSheetAndKeepsWhatWasTyped) {
    open(CreditClient{.id = u"cust_2"_s, .name = u"Carmen Díaz"_s});
    limitKeys({u"back"_s});
    s.rig.api.failNext(FakeFault::error(u"CREDIT_LIMIT_TOO_HIGH"_s, 422, nullptr, u"That limit is too high."_s)
                           .on(u"PUT"_s, u"/pos/credit/accounts/"_s));
    s.rig.click(u"credit-edit-save"_s);
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"credit-edit-error"_s) != nullptr; }));
    EXPECT_FALSE(closed);
    EXPECT_EQ(text(u"credit-limit"_s), u"RD$500.00"_s);
    EXPECT_TRUE(s.rig.toasts().isEmpty());
}

// ---- Blocking and unblocking ----

CreditAccount accountOf(const char *id, const char *name, bool blocked, std::optional<CreditBlockReason> reason) {
    CreditAccount a;
    a.row.client = CreditClient{.id = QString::fromUtf8(id), .name = QString::fromUtf8(name)};
    a.row.limitMinor = 500000;
    a.row.balanceMinor = 125000;
    a.row.blocked = blocked;
    a.row.blockReason = reason;
    a.termsDays = 15;
    return a;
}

TEST_F(OwnerSheet, ABlockByHandIsUndoneAtOnce) {
    detach(toggleCreditBlock(s.host, s.rig.context(),
                             accountOf("cust_1", "José Martínez", true, CreditBlockReason::manual)),
           u"test"_s);
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.toasts().contains(u"Account unblocked"_s); }));
    EXPECT_EQ(s.rig.api.lastRequest().body.dump(),
              R"({"limit_minor":500000,"terms_days":15,"blocked":false,"note":null})");
}

TEST_F(OwnerSheet, AnAccountBlockedForLatenessIsBlockedByHandAfterTheYes) {
    detach(toggleCreditBlock(s.host, s.rig.context(),
                             accountOf("cust_1", "José Martínez", true, CreditBlockReason::overdue)),
           u"test"_s);
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"confirm-sheet-confirm"_s) != nullptr; }));
    EXPECT_EQ(saves(), 0);
    s.rig.click(u"confirm-sheet-confirm"_s);
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.toasts().contains(u"Account blocked"_s); }));
    EXPECT_EQ(s.rig.api.lastRequest().body["blocked"], true);
}

TEST_F(CreditSheet, BlockingWithoutTheRightAsksASupervisorAndACancelSendsNothing) {
    detach(toggleCreditBlock(s.host, s.rig.context(), accountOf("cust_1", "José Martínez", false, std::nullopt)),
           u"test"_s);
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"confirm-sheet-confirm"_s) != nullptr; }));
    s.rig.click(u"confirm-sheet-confirm"_s);
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"approval-close"_s) != nullptr; }));
    s.rig.click(u"approval-close"_s);
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"approval-sheet"_s) == nullptr; }));
    s.rig.settle();
    EXPECT_EQ(saves(), 0);
    EXPECT_TRUE(s.rig.toasts().isEmpty());
}

TEST_F(CreditPay, AStatementLinkIsCopiedOrItsAbsenceSaid) {
    CreditAccount account = accountOf("cust_1", "José Martínez", false, std::nullopt);
    copyCreditStatement(s.host, account, s.rig.texts());
    EXPECT_TRUE(s.rig.toasts().contains(u"There is no statement link yet."_s));
    account.statementUrl = u"https://ovra.invalid/estado/cust_1"_s;
    copyCreditStatement(s.host, account, s.rig.texts());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"https://ovra.invalid/estado/cust_1"_s);
    EXPECT_TRUE(s.rig.toasts().contains(u"Link copied"_s));
}

TEST_F(CreditPay, ACustomerWithoutAnAccountHasNothingToPay) {
    s.rig.show(new CreditPayPage(s.rig.context(), u"cust_2"_s));
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"credit-pay-empty"_s) != nullptr; }));
    EXPECT_EQ(s.rig.find(u"pay-submit"_s), nullptr);
}

TEST_F(CreditPay, OfflineWithoutTheAccountOnTheDeviceSaysSoAndTriesAgain) {
    s.rig.api.failNext(FakeFault::dropBeforeAnswer(), 1000);
    s.rig.online->set(false);
    s.rig.scope->read(onlineProvider.notifier())->reportUnreachable();
    s.rig.show(new CreditPayPage(s.rig.context(), u"cust_1"_s));
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"credit-pay-error"_s) != nullptr; }));
    s.rig.api.clearFaults();
    s.rig.online->set(true);
    s.rig.scope->read(onlineProvider.notifier())->reportReachable();
    s.rig.click(s.rig.find<ErrorState>(u"credit-pay-error"_s)->retryButton());
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"pay-balance"_s) != nullptr; }));
}

TEST(CreditShare, TheMessageGoesToTheClientsNumberOrIsAskedFor) {
    QUrl opened;
    ScreenRig rig({.paired = true,
                   .config = [](AppConfig &config) { config.messagingUrl = u"https://wa.me"_s; },
                   .overrides = {overrideWithValue(messagingLauncherProvider,
                                                   std::function<bool(const QUrl &)>([&](const QUrl &url) {
                                                       opened = url;
                                                       return true;
                                                   }))}});
    auto *host = rig.show(new QWidget);
    CreditAccount account;
    account.row.client = CreditClient{.id = u"cust_1"_s, .name = u"José Martínez"_s, .phone = u"(809) 555-0111"_s};
    test::waitFor(shareCreditWhatsApp(host, rig.context(), account));
    EXPECT_EQ(opened.toString(QUrl::FullyEncoded), u"https://wa.me/18095550111?text=Jos%C3%A9%20Mart%C3%ADnez"_s);
    EXPECT_TRUE(rig.toasts().isEmpty());
    account.statementUrl = u"https://ovra.invalid/e/1"_s;
    EXPECT_EQ(creditShareMessage(account), u"https://ovra.invalid/e/1"_s);
    account.whatsappText = u"Hola José"_s;
    EXPECT_EQ(creditShareMessage(account), u"Hola José"_s);
}

// ---- The charge page's "On credit", through the app's own wiring ----

TEST_F(OwnerSheet, OnCreditForACustomerWithoutAnAccountOpensTheAccountSheet) {
    auto ticket = s.rig.scope->read(ticketProvider.notifier());
    ticket->addFree(u"Arroz"_s, 12500, false);
    ticket->setCustomer(PosCustomer{.id = u"cust_2"_s, .name = u"Carmen Díaz"_s});
    auto *page = s.rig.show(new ChargePage(s.rig.context()));
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"charge-cash-hint"_s) != nullptr; }));
    s.rig.press(page, Qt::Key_5, Qt::ControlModifier);  // credit, the last method
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"credit-edit-sheet"_s) != nullptr; }));
    EXPECT_EQ(text(u"credit-edit-title"_s), u"Open a credit account"_s);
    s.rig.click(u"credit-edit-save"_s);
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"credit-available-line"_s) != nullptr; }));
    EXPECT_EQ(text(u"credit-available-line"_s), u"Available RD$5,000.00 · Owes RD$0.00"_s);
}

}  // namespace
}  // namespace ovra::test

// The charge loop against the fake staff API: the sale recorded online and queued offline, each refusal and its
// repair, the approval rounds and their caps, the QR hand-off, and one client sale id for every attempt of one
// charge so the server can never record it twice.

#include "features/charge/charge_submit.h"

#include "features/charge/charge_flow.h"

#include "core/api/api_error.h"
#include "core/ticket/ticket_controller.h"
#include "core/ticket/ticket_totals.h"
#include "features/checkout/go_to_charge.h"
#include "l10n/app_localizations.h"
#include "sales_fixture.h"

#include <gtest/gtest.h>

namespace ovra {
namespace {

using test::FakeFault;
using namespace Qt::StringLiterals;

class ChargeLoop : public test::SalesFixture {
public:
    void SetUp() override {
        SalesFixture::SetUp();
        if (HasFatalFailure()) return;
        scope->set(ticketTaxProvider, std::optional<TicketTax>(TicketTax{}));
        ticket()->addFree(u"Agua"_s, 10000, false);
        ticket()->addFree(u"Pan"_s, 5000, false);
        settle(2);
        flow = std::make_shared<ChargeFlow>();
        ids = flow->ids();
    }

    std::shared_ptr<TicketNotifier> ticket() { return scope->read(ticketProvider.notifier()); }

    ChargePorts ports() {
        ChargePorts p;
        p.alive = [this] { return shown; };
        // The flow's busy flag, each time it flips.
        p.refresh = [this] {
            if (flow->state().busy == busy) return;
            busy = flow->state().busy;
            log << (busy ? u"busy"_s : u"idle"_s);
        };
        p.errorToast = [this](const QString &t) { log << u"error: "_s + t; };
        p.infoToast = [this](const QString &t) { log << u"info: "_s + t; };
        p.askApproval = [this](std::vector<ApprovalContext> infos,
                               std::optional<Json> extra) -> QCoro::Task<std::optional<Approval>> {
            log << u"approval"_s;
            asked.push_back(infos);
            extras.push_back(extra);
            if (!approve) co_return std::nullopt;
            ++approvals;
            co_return Approval{.approvalToken = u"T%1"_s.arg(approvals), .expiresAt = clock.now().addSecs(600)};
        };
        p.openQr = [this](SaleOutcome outcome) -> QCoro::Task<std::optional<QString>> {
            log << u"qr "_s + outcome.sale.id;
            std::optional<QString> answer;
            if (!qrAnswers.empty()) {
                answer = qrAnswers.front();
                qrAnswers.erase(qrAnswers.begin());
            }
            co_return answer;
        };
        p.showDone = [this](const SaleOutcome &outcome) {
            log << u"done"_s;
            done = outcome;
        };
        p.close = [this] { log << u"close"_s; };
        p.clearTransfer = [this] { log << u"clear transfer"_s; };
        return p;
    }

    ChargePlan cashPlan() {
        const std::int64_t due = scope->read(ticketTotalsProvider).totals.totalMinor;
        return ChargePlan{.dueMinor = due, .payments = {cash(due, due)}};
    }

    void charge(ChargePlan plan) {
        const auto l10n = lookupAppLocalizations(u"en"_s);
        test::waitFor(runCharge(*scope, *l10n, flow, std::move(plan), ChargeChoices{}, ports()));
        settle(2);
    }

    [[nodiscard]] std::vector<QString> saleIdsSent() const {
        std::vector<QString> out;
        for (const auto &r : posts(u"/pos/sales"_s)) out.push_back(QString::fromUtf8(r.header("Idempotency-Key")));
        return out;
    }

    std::shared_ptr<ChargeFlow> flow;
    std::shared_ptr<ChargeIds> ids;
    bool busy = false;
    QStringList log;
    bool shown = true;
    bool approve = true;
    int approvals = 0;
    std::vector<std::vector<ApprovalContext>> asked;
    std::vector<std::optional<Json>> extras;
    std::vector<QString> qrAnswers;
    std::optional<SaleOutcome> done;
};

TEST_F(ChargeLoop, OnlineTheSaleIsRecordedOnceTheTicketClearedAndTheDonePageShown) {
    charge(cashPlan());
    EXPECT_EQ(log, (QStringList{u"busy"_s, u"clear transfer"_s, u"done"_s}));
    ASSERT_TRUE(done.has_value());
    EXPECT_FALSE(done->queued);
    EXPECT_EQ(saleIdsSent(), std::vector<QString>{ids->clientSaleId});
    EXPECT_EQ(api.data().sales.size(), 1u);
    EXPECT_TRUE(ticket()->state().isEmpty());
}

TEST_F(ChargeLoop, OfflineTheSaleIsQueuedAndStillEndsOnTheDonePage) {
    loseServer();
    charge(cashPlan());
    EXPECT_EQ(log, (QStringList{u"busy"_s, u"clear transfer"_s, u"done"_s}));
    ASSERT_TRUE(done.has_value());
    EXPECT_TRUE(done->queued);
    EXPECT_TRUE(api.data().sales.empty());
    EXPECT_TRUE(ticket()->state().isEmpty());
}

// ---- Refusals and their repairs ----

struct RefusalCase {
    const char *name;
    const char *code;
    Json details;
    QStringList expected;  // the loop's log after "busy"
};

class ChargeRefusal : public ChargeLoop, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ChargeRefusal, RepairsWhatItCanSaysSoAndStaysOrGoesBackToTheTicket) {
    const auto &c = GetParam();
    ticket()->setCoupon(u"PROMO"_s);
    flow->setTip(TipChoice{.bp = 1000});
    const QString firstKey = ticket()->state().lines.front().key;
    Json details = c.details;
    if (details.is_object() && details.contains("lines"))
        details["lines"][0]["key"] = firstKey.toStdString();  // the ticket's own line
    api.failNext(FakeFault::error(QString::fromLatin1(c.code), 409, details).on(u"POST"_s, u"/pos/sales"_s));
    charge(cashPlan());
    QStringList expected{u"busy"_s};
    expected << c.expected;
    EXPECT_EQ(log, expected);
    EXPECT_FALSE(ticket()->state().isEmpty());  // nothing was sold

    const QString code = QString::fromLatin1(c.code);
    EXPECT_FALSE(flow->state().busy);
    EXPECT_EQ(flow->state().tip == TipChoice{}, code == u"POS_TIPS_DISABLED"_s);  // the tip was dropped
    if (code == u"DISCOUNT_INVALID"_s) {
        EXPECT_FALSE(ticket()->state().couponCode.has_value());
    } else {
        EXPECT_EQ(ticket()->state().couponCode, u"PROMO"_s);
    }
    if (code == u"PRICE_CHANGED"_s) {
        EXPECT_EQ(ticket()->state().lines.front().unitPriceMinor, 12000);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Codes, ChargeRefusal,
    ::testing::Values(
        RefusalCase{"price_changed",
                    "PRICE_CHANGED",
                    Json{{"lines", Json::array({{{"key", "x"}, {"unit_price_minor", 12000}}, {{"key", 5}}})}},
                    {u"idle"_s, u"info: The price of 1 product changed"_s, u"close"_s}},
        RefusalCase{
            "total_mismatch",
            "TOTAL_MISMATCH",
            nullptr,
            {u"idle"_s, u"error: The total does not match the server. The catalog was reloaded."_s, u"close"_s}},
        RefusalCase{"tips_disabled",
                    "POS_TIPS_DISABLED",
                    nullptr,
                    {u"idle"_s, u"error: Tips are turned off for this business. The tip was removed."_s}},
        RefusalCase{
            "coupon", "DISCOUNT_INVALID", nullptr, {u"idle"_s, u"error: That coupon is not valid."_s, u"close"_s}},
        RefusalCase{"credit", "CREDIT_BLOCKED", nullptr, {u"idle"_s, u"error: This customer's account is blocked."_s}},
        RefusalCase{"qr_unavailable",
                    "OVRA_PAY_UNAVAILABLE",
                    nullptr,
                    {u"idle"_s, u"error: Ovra Pay is not available for this business."_s}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ChargeLoop, AnUnknownRefusalIsSaidInTheGenericWayAndAnotherTapSendsTheSameSale) {
    api.failNext(FakeFault::error(u"SOMETHING_NEW"_s, 409, nullptr, u"nope"_s).on(u"POST"_s, u"/pos/sales"_s));
    charge(cashPlan());
    ASSERT_EQ(log.size(), 3);
    EXPECT_TRUE(log[2].startsWith(u"error: "_s));
    EXPECT_GT(log[2].size(), 7);  // a sentence, never an empty toast
    log.clear();
    charge(cashPlan());  // the cashier taps again
    EXPECT_EQ(log, (QStringList{u"busy"_s, u"clear transfer"_s, u"done"_s}));
    EXPECT_EQ(saleIdsSent(), (std::vector<QString>{ids->clientSaleId, ids->clientSaleId}));
    EXPECT_EQ(api.data().sales.size(), 1u);
}

TEST_F(ChargeLoop, AStaffRefusalMarksTheServiceLinesWithoutTheirProfessional) {
    api.failNext(FakeFault::error(u"POS_STAFF_REQUIRED"_s, 409).on(u"POST"_s, u"/pos/sales"_s));
    charge(cashPlan());
    EXPECT_EQ(log.back(), u"close"_s);
    EXPECT_TRUE(scope->read(missingStaffProvider).empty());  // free lines need nobody
}

TEST_F(ChargeLoop, ALostAnswerIsQueuedUnderTheSameIdAndTheServerKeepsOneSale) {
    api.failNext(FakeFault::dropAfterCommit().on(u"POST"_s, u"/pos/sales"_s));
    charge(cashPlan());
    ASSERT_TRUE(done.has_value());
    EXPECT_TRUE(done->queued);
    scope->read(onlineProvider.notifier())->reportReachable();
    test::waitFor(sync()->flush());
    settle();
    EXPECT_EQ(api.data().sales.size(), 1u);
    for (const QString &key : saleIdsSent()) EXPECT_EQ(key, ids->clientSaleId);
}

// ---- Approvals ----

TEST_F(ChargeLoop, AnApprovalIsKeptOnTheTicketAndTheSameSaleIsSentAgainWithItsToken) {
    api.failNext(FakeFault::error(u"APPROVAL_REQUIRED"_s, 403, Json{{"action", "price_override"}})
                     .on(u"POST"_s, u"/pos/sales"_s));
    charge(cashPlan());
    EXPECT_EQ(log, (QStringList{u"busy"_s, u"approval"_s, u"clear transfer"_s, u"done"_s}));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].front().action, ApprovalAction::priceOverride);
    EXPECT_EQ(saleIdsSent(), (std::vector<QString>{ids->clientSaleId, ids->clientSaleId}));
    const auto sent = posts(u"/pos/sales"_s);
    EXPECT_EQ(sent.back().body["approval_tokens"], Json::array({"T1"}));
    EXPECT_EQ(api.data().sales.size(), 1u);
}

TEST_F(ChargeLoop, TheFourthDemandForTheSameApprovalStopsWithTheServersReason) {
    api.failNext(
        FakeFault::error(u"APPROVAL_REQUIRED"_s, 403, Json{{"actions", {"discount"}}}).on(u"POST"_s, u"/pos/sales"_s),
        4);
    charge(cashPlan());
    EXPECT_EQ(log, (QStringList{u"busy"_s, u"approval"_s, u"approval"_s, u"approval"_s,
                                u"error: A supervisor must authorize this."_s, u"idle"_s}));
    EXPECT_EQ(posts(u"/pos/sales"_s).size(), 4u);
    EXPECT_FALSE(ticket()->state().isEmpty());
}

TEST_F(ChargeLoop, AlternatingApprovalsStopAfterTenSubmissionsAndSayWhy) {
    for (int i = 0; i < 12; ++i)
        api.failNext(FakeFault::error(u"APPROVAL_REQUIRED"_s, 403, Json{{"action", i % 2 ? "discount" : "refund"}})
                         .on(u"POST"_s, u"/pos/sales"_s));
    charge(cashPlan());
    EXPECT_EQ(posts(u"/pos/sales"_s).size(), 10u);
    EXPECT_EQ(approvals, 10);
    EXPECT_EQ(log.last(), u"error: A supervisor must authorize this."_s);  // never a silent stop
    EXPECT_EQ(log[log.size() - 2], u"idle"_s);
    for (const QString &key : saleIdsSent()) EXPECT_EQ(key, ids->clientSaleId);
}

TEST_F(ChargeLoop, ADismissedSheetEndsTheChargeQuietlyAndLeavesTheApprovalsAsTheyWere) {
    approve = false;
    api.failNext(FakeFault::error(u"APPROVAL_REQUIRED"_s, 403).on(u"POST"_s, u"/pos/sales"_s));
    charge(cashPlan());
    EXPECT_EQ(log, (QStringList{u"busy"_s, u"approval"_s, u"idle"_s}));
    EXPECT_TRUE(ticket()->state().approvals.empty());
}

TEST_F(ChargeLoop, UnknownActionNamesAskForADiscountAndSelfAssignmentSendsTheSaleId) {
    api.failNext(
        FakeFault::error(u"APPROVAL_REQUIRED"_s, 403, Json{{"actions", {"x", "y"}}}).on(u"POST"_s, u"/pos/sales"_s));
    api.failNext(FakeFault::error(u"POS_APPROVAL_REQUIRED"_s, 403,
                                  Json{{"action", "pos.staff.self_assign"},
                                       {"line_keys", Json::array({ticket()->state().lines.front().key.toStdString()})}})
                     .on(u"POST"_s, u"/pos/sales"_s));
    charge(cashPlan());
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].front().action, ApprovalAction::discount);
    EXPECT_FALSE(asked[0].front().detail.has_value());  // no discount on the ticket
    EXPECT_FALSE(extras[0].has_value());
    EXPECT_EQ(asked[1].front().detail, u"For the cashier: Agua"_s);
    ASSERT_TRUE(extras[1].has_value());
    EXPECT_EQ((*extras[1])["client_sale_id"], ids->clientSaleId.toStdString());
}

// ---- The QR hand-off ----

TEST_F(ChargeLoop, AQrRetrySubmitsANewSaleAndACancelLeavesNewIdsForTheNextCharge) {
    const std::int64_t due = scope->read(ticketTotalsProvider).totals.totalMinor;
    const ChargePlan qr{.dueMinor = due, .payments = {PaymentDraft{.method = PayMethod::ovraPay, .amountMinor = due}}};
    const ChargeIds first = *ids;
    qrAnswers = {u"retry"_s, u"cancelled"_s};
    charge(qr);
    const auto sent = saleIdsSent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], first.clientSaleId);
    EXPECT_NE(sent[1], first.clientSaleId);
    EXPECT_NE(ids->clientSaleId, sent[1]);  // after "cancelled" the next charge is another sale
    EXPECT_NE(ids->receiptToken, first.receiptToken);
    EXPECT_EQ(log.filter(u"qr "_s).size(), 2);
    EXPECT_FALSE(ticket()->state().isEmpty());  // paying is the QR page's business
}

// A QR sale is never queued: when its answer is lost after the server made the charge, the register asks again
// under the same key with the same body, and the cashier sees the QR page, not a failure.
class QrLostAnswer : public ChargeLoop {
public:
    ChargePlan qrPlan() {
        const std::int64_t due = scope->read(ticketTotalsProvider).totals.totalMinor;
        return ChargePlan{.dueMinor = due,
                          .payments = {PaymentDraft{.method = PayMethod::ovraPay, .amountMinor = due}}};
    }
    // Every sale request carried the charge's key and one body.
    void expectOneKeyAndOneBody() {
        const auto sent = posts(u"/pos/sales"_s);
        ASSERT_FALSE(sent.empty());
        for (const auto &r : sent) {
            EXPECT_EQ(QString::fromUtf8(r.header("Idempotency-Key")), ids->clientSaleId);
            EXPECT_EQ(r.body, sent.front().body);
        }
    }
};

TEST_F(QrLostAnswer, IsAskedForAgainUnderTheSameKeyBeforeTheCashierIsTold) {
    api.failNext(FakeFault::dropAfterCommit().on(u"POST"_s, u"/pos/sales"_s));
    const QString key = ids->clientSaleId;
    qrAnswers = {u"cancelled"_s};
    charge(qrPlan());
    ASSERT_EQ(api.data().sales.size(), 1u);
    const QString saleId = QString::fromStdString(api.data().sales.front()["id"].get<std::string>());
    EXPECT_EQ(log, (QStringList{u"busy"_s, u"idle"_s, u"qr "_s + saleId}));
    ids->clientSaleId = key;  // the QR page's answer made a new pair; the requests carried the old one
    EXPECT_EQ(posts(u"/pos/sales"_s).size(), 2u);
    expectOneKeyAndOneBody();
}

TEST_F(QrLostAnswer, APressLaterSendsTheSameBodyAndOpensTheChargeTheServerHolds) {
    api.failNext(FakeFault::dropAfterCommit().on(u"POST"_s, u"/pos/sales"_s));
    api.failNext(FakeFault::dropBeforeAnswer().on(u"POST"_s, u"/pos/sales"_s));  // the second ask is lost too
    const QString key = ids->clientSaleId;
    charge(qrPlan());
    ASSERT_EQ(log.size(), 3);
    EXPECT_TRUE(log[2].startsWith(u"error: "_s)) << log.join(u" | "_s).toStdString();
    ASSERT_EQ(api.data().sales.size(), 1u);  // the server holds a live QR charge

    // Half a minute later the cashier presses again: same key, same body (the sale time was fixed once).
    clock.advance(std::chrono::seconds(30));
    log.clear();
    qrAnswers = {u"cancelled"_s};
    charge(qrPlan());
    const QString saleId = QString::fromStdString(api.data().sales.front()["id"].get<std::string>());
    EXPECT_EQ(log, (QStringList{u"busy"_s, u"idle"_s, u"qr "_s + saleId}));
    EXPECT_EQ(api.data().sales.size(), 1u);
    ids->clientSaleId = key;
    expectOneKeyAndOneBody();
}

// ---- What the supervisor reads when the server asks ----

struct AskedCase {
    const char *name;
    const char *language;
    Json details;
    std::function<void(TicketNotifier &)> ticket;  // what the ticket carries besides its two lines
    const char *detail;                            // of the first context
    std::optional<std::int64_t> totalMinor;
};

class ServerAsks : public ChargeLoop, public ::testing::WithParamInterface<AskedCase> {};

TEST_P(ServerAsks, TheSheetReadsTheCaseInTheCashiersLanguage) {
    const auto &c = GetParam();
    if (c.ticket) c.ticket(*ticket());
    settle(2);
    api.failNext(FakeFault::error(u"APPROVAL_REQUIRED"_s, 403, c.details).on(u"POST"_s, u"/pos/sales"_s));
    const auto l10n = lookupAppLocalizations(QString::fromLatin1(c.language));
    test::waitFor(runCharge(*scope, *l10n, flow, cashPlan(), ChargeChoices{}, ports()));
    ASSERT_EQ(asked.size(), 1u);
    ASSERT_FALSE(asked[0].empty());
    EXPECT_EQ(asked[0].front().detail, QString::fromUtf8(c.detail));
    EXPECT_EQ(asked[0].front().totalMinor, c.totalMinor);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ServerAsks,
    ::testing::Values(
        // Agua 100.00 and Pan 50.00: a 50.00 discount is a third of the gross.
        AskedCase{"discount_with_its_percent", "en", Json{{"action", "discount"}},
                  [](TicketNotifier &t) {
                      t.setLineDiscount(t.state().lines.back().key, Discount{DiscountType::fixed, 5000});
                  },
                  "33.3 % · RD$50.00 off", std::nullopt},
        AskedCase{"discount_in_spanish", "es", Json{{"action", "discount"}},
                  [](TicketNotifier &t) {
                      t.setTicketDiscount(Discount{DiscountType::percent, 15});
                  },
                  "15 % · RD$22.50 de descuento", std::nullopt},
        AskedCase{"price_from_to", "en", Json{{"action", "price_override"}},
                  [](TicketNotifier &t) {
                      t.addFree(u"Tinte"_s, 12500, false);
                      t.setPriceOverride(t.state().lines.back().key, 9900);
                  },
                  "Tinte · from RD$125.00 to RD$99.00", std::nullopt},
        AskedCase{"price_de_a", "es", Json{{"action", "price_override"}},
                  [](TicketNotifier &t) {
                      t.addFree(u"Tinte"_s, 12500, false);
                      t.setPriceOverride(t.state().lines.back().key, 9900);
                  },
                  "Tinte · de RD$125.00 a RD$99.00", std::nullopt},
        AskedCase{"credit_over_the_limit", "en",
                  Json{{"action", "credit_over_limit"}, {"credit_minor", 15000}, {"available_minor", 7000}}, nullptr,
                  "Over by RD$80.00", 15000},
        AskedCase{"credit_overdue", "es",
                  Json{{"action", "credit_over_limit"},
                       {"credit_minor", 15000},
                       {"available_minor", 20000},
                       {"reason", "overdue"}},
                  nullptr, "Cuenta con saldo vencido", 15000}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ChargeLoop, ThePageClosingMeanwhileStopsEverythingSilently) {
    api.failNext(FakeFault::error(u"APPROVAL_REQUIRED"_s, 403).on(u"POST"_s, u"/pos/sales"_s));
    ChargePorts p = ports();
    p.askApproval = [this](std::vector<ApprovalContext>, std::optional<Json>) -> QCoro::Task<std::optional<Approval>> {
        shown = false;  // the page went away while the sheet was open
        co_return Approval{.approvalToken = u"T"_s, .expiresAt = clock.now().addSecs(600)};
    };
    const auto l10n = lookupAppLocalizations(u"en"_s);
    test::waitFor(runCharge(*scope, *l10n, flow, cashPlan(), ChargeChoices{}, p));
    EXPECT_EQ(log, QStringList{u"busy"_s});
    EXPECT_EQ(posts(u"/pos/sales"_s).size(), 1u);
}

}  // namespace
}  // namespace ovra

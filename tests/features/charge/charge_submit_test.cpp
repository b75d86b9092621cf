// The charge loop of the charge flow against the fake staff API: the sale recorded online and queued offline, each
// refusal and its repair, the approval rounds and their caps, the QR hand-off, and one client sale id for every
// attempt of one charge so the server can never record it twice. A stand-in for the page follows the flow's state
// as the page does (its step once per number) and answers its questions.

#include "features/charge/charge_submit.h"

#include "features/charge/charge_flow.h"
#include "features/charge/charge_texts.h"

#include "core/api/api_error.h"
#include "core/models/json.h"
#include "core/state/cells/cell_watcher.h"
#include "core/ticket/ticket_controller.h"
#include "core/ticket/ticket_totals.h"
#include "features/checkout/go_to_charge.h"
#include "l10n/app_localizations.h"
#include "sales_fixture.h"

#include <gtest/gtest.h>

#include <array>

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
        page = std::make_unique<QObject>();
        auto *watcher = new CellWatcher(page.get());
        watcher->watch(*scope, chargeFlowProvider, [this](const ChargeEntry &entry) { follow(entry); });
        flow = scope->read(chargeFlowProvider.notifier());
        ids = flow->ids();
    }
    void TearDown() override {
        if (flow) flow->pageGone();
        page.reset();
        flow.reset();
        settle(2);
        SalesFixture::TearDown();
    }

    std::shared_ptr<TicketNotifier> ticket() { return scope->read(ticketProvider.notifier()); }

    // What the page does with the flow's state: the busy flag each time it flips, then the newest step once.
    void follow(const ChargeEntry &entry) {
        if (entry.busy != busy) {
            busy = entry.busy;
            log << (busy ? u"busy"_s : u"idle"_s);
        }
        if (entry.stepNumber == followed) return;
        followed = entry.stepNumber;
        steps.push_back(entry.step);
        if (!answer) return;
        if (const auto *asked = std::get_if<ChargeNeedsApproval>(&entry.step)) {
            log << u"approval"_s;
            asked_.push_back(asked->infos);
            extras.push_back(approvalRequestFor(*asked).extra);
            onApproval();
        } else if (const auto *qr = std::get_if<ChargeNeedsQr>(&entry.step)) {
            log << u"qr "_s + qr->outcome.sale.id;
            std::optional<QString> next;
            if (!qrAnswers.empty()) {
                next = qrAnswers.front();
                qrAnswers.erase(qrAnswers.begin());
            }
            flow->qrAnswered(next);
        } else if (const auto *done = std::get_if<ChargeDone>(&entry.step)) {
            log << u"done"_s;
            this->done = done->outcome;
        } else if (const auto *changed = std::get_if<ChargePricesChanged>(&entry.step)) {
            const auto l10n = lookupAppLocalizations(u"en"_s);
            log << u"info: "_s + l10n->tr(charge_texts::priceChanged, changed->count) << u"close"_s;
        } else if (const auto *closed = std::get_if<ChargeClosed>(&entry.step)) {
            log << u"error: "_s + closed->message << u"close"_s;
        } else if (const auto *says = std::get_if<ChargeSays>(&entry.step)) {
            log << u"error: "_s + says->message;
        } else if (std::holds_alternative<ChargeUnknown>(entry.step)) {
            log << u"unknown"_s;
        }
    }

    // The supervisor sheet's answer: an approval, or dismissed.
    std::function<void()> onApproval = [this] {
        if (!approve) {
            flow->cancel();
            return;
        }
        ++approvals;
        flow->approve(Approval{.approvalToken = u"T%1"_s.arg(approvals), .expiresAt = clock.now().addSecs(600)});
    };

    ChargePlan cashPlan() {
        const std::int64_t due = scope->read(ticketTotalsProvider).totals.totalMinor;
        return ChargePlan{.dueMinor = due, .payments = {cash(due, due)}};
    }
    ChargePlan qrPlan() {
        const std::int64_t due = scope->read(ticketTotalsProvider).totals.totalMinor;
        return ChargePlan{.dueMinor = due,
                          .payments = {PaymentDraft{.method = PayMethod::ovraPay, .amountMinor = due}}};
    }

    void charge(ChargePlan plan, const QString &language = u"en"_s) {
        const auto l10n = lookupAppLocalizations(language);
        test::waitFor(flow->charge(*scope, *l10n, std::move(plan), ChargeChoices{}));
        settle(2);
    }

    [[nodiscard]] std::vector<QString> saleIdsSent() const {
        std::vector<QString> out;
        for (const auto &r : posts(u"/pos/sales"_s)) out.push_back(QString::fromUtf8(r.header("Idempotency-Key")));
        return out;
    }

    std::unique_ptr<QObject> page;
    std::shared_ptr<ChargeFlow> flow;
    std::shared_ptr<ChargeIds> ids;
    bool answer = true;  // the stand-in answers the questions
    bool busy = false;
    int followed = 0;
    std::vector<ChargeStep> steps;
    QStringList log;
    bool approve = true;
    int approvals = 0;
    std::vector<std::vector<ApprovalContext>> asked_;
    std::vector<std::optional<Json>> extras;
    std::vector<QString> qrAnswers;
    std::optional<SaleOutcome> done;
};

TEST_F(ChargeLoop, OnlineTheSaleIsRecordedOnceTheTicketClearedAndTheDonePageShown) {
    charge(cashPlan());
    EXPECT_EQ(log, (QStringList{u"busy"_s, u"done"_s}));
    ASSERT_TRUE(done.has_value());
    EXPECT_FALSE(done->queued);
    EXPECT_EQ(saleIdsSent(), std::vector<QString>{ids->clientSaleId});
    EXPECT_EQ(api.data().sales.size(), 1u);
    EXPECT_TRUE(ticket()->state().isEmpty());
}

TEST_F(ChargeLoop, OfflineTheSaleIsQueuedAndStillEndsOnTheDonePage) {
    loseServer();
    charge(cashPlan());
    EXPECT_EQ(log, (QStringList{u"busy"_s, u"done"_s}));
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
    EXPECT_EQ(log, (QStringList{u"busy"_s, u"done"_s}));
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
    EXPECT_EQ(log, (QStringList{u"busy"_s, u"approval"_s, u"done"_s}));
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0].front().action, ApprovalAction::priceOverride);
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
    EXPECT_EQ(log, (QStringList{u"busy"_s, u"approval"_s, u"approval"_s, u"approval"_s, u"idle"_s,
                                u"error: A supervisor must authorize this."_s}));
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
    ASSERT_EQ(asked_.size(), 2u);
    EXPECT_EQ(asked_[0].front().action, ApprovalAction::discount);
    EXPECT_FALSE(asked_[0].front().detail.has_value());  // no discount on the ticket
    EXPECT_FALSE(extras[0].has_value());
    EXPECT_EQ(asked_[1].front().detail, u"For the cashier: Agua"_s);
    ASSERT_TRUE(extras[1].has_value());
    EXPECT_EQ((*extras[1])["client_sale_id"], ids->clientSaleId.toStdString());
}

// ---- The QR hand-off ----

TEST_F(ChargeLoop, AQrRetrySubmitsANewSaleAndACancelLeavesNewIdsForTheNextCharge) {
    const ChargeIds first = *ids;
    qrAnswers = {u"retry"_s, u"cancelled"_s};
    charge(qrPlan());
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
    EXPECT_EQ(log, (QStringList{u"busy"_s, u"idle"_s, u"unknown"_s}));
    ASSERT_EQ(api.data().sales.size(), 1u);  // the server holds a live QR charge
    EXPECT_TRUE(flow->state().unknown);
    EXPECT_EQ(ids->clientSaleId, key);

    // While unknown nothing that goes into the sale changes.
    const ChargeEntry locked = flow->state();
    flow->selectMethod(PayMethod::cash);
    flow->cashKey(u"5"_s);
    flow->setTip(TipChoice{});
    flow->toggleSplit();
    EXPECT_EQ(flow->state(), locked);

    // Half a minute later the cashier tries again: same key, same body (the sale time was fixed once), even when
    // the page hands another plan.
    clock.advance(std::chrono::seconds(30));
    log.clear();
    qrAnswers = {u"cancelled"_s};
    charge(cashPlan());
    EXPECT_FALSE(flow->state().unknown);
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
    charge(cashPlan(), QString::fromLatin1(c.language));
    ASSERT_EQ(asked_.size(), 1u);
    ASSERT_FALSE(asked_[0].empty());
    EXPECT_EQ(asked_[0].front().detail, QString::fromUtf8(c.detail));
    EXPECT_EQ(asked_[0].front().totalMinor, c.totalMinor);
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
    onApproval = [this] {
        flow->approve(Approval{.approvalToken = u"T"_s, .expiresAt = clock.now().addSecs(600)});
        flow->pageGone();  // the page went away while the answer was on its way
    };
    charge(cashPlan());
    EXPECT_EQ(log, (QStringList{u"busy"_s, u"approval"_s}));
    EXPECT_EQ(posts(u"/pos/sales"_s).size(), 1u);
    EXPECT_FALSE(ticket()->state().isEmpty());
}

// The page went while the sale was on its way (the router replaced it, the register locked, the cashier signed out)
// and the server recorded it: the ticket is over, so a later charge of it cannot be a second sale.
TEST_F(ChargeLoop, ASaleRecordedAfterThePageWentClearsItsTicket) {
    const auto l10n = lookupAppLocalizations(u"en"_s);
    QCoro::Task<> running = flow->charge(*scope, *l10n, cashPlan(), ChargeChoices{});
    flow->pageGone();  // the sale is on its way
    test::waitFor(std::move(running));
    settle(2);
    EXPECT_EQ(api.data().sales.size(), 1u);
    EXPECT_TRUE(ticket()->state().isEmpty());
    EXPECT_EQ(log, (QStringList{u"busy"_s}));  // nothing shown for a page that is gone
}

TEST_F(ChargeLoop, TheTextsThePageGaveMayGoWhileTheServerAnswers) {
    api.failNext(FakeFault::error(u"OVRA_PAY_UNAVAILABLE"_s, 409).on(u"POST"_s, u"/pos/sales"_s));
    std::shared_ptr<const AppLocalizations> l10n = lookupAppLocalizations(u"es"_s);
    QCoro::Task<> running = flow->charge(*scope, *l10n, cashPlan(), ChargeChoices{});
    l10n.reset();  // a language switch replaced the page's texts
    test::waitFor(std::move(running));
    settle(2);
    ASSERT_EQ(log.size(), 3);
    EXPECT_TRUE(log[2].startsWith(u"error: "_s));
    EXPECT_NE(log[2], u"error: Ovra Pay is not available for this business."_s);  // in the language it started in
}

// ---- One step for each outcome of the session ----

struct StepCase {
    const char *name;
    std::function<void(ChargeLoop &)> server;  // what happens to the sale on its way
    bool qr = false;                           // charged by QR
    const char *step = "";                     // the step's name
    bool busy = false;                         // with the step
    bool waits = false;                        // the step waits for the page's answer
};

const char *stepName(const ChargeStep &step) {
    constexpr std::array<const char *, std::variant_size_v<ChargeStep>> names{
        "none", "approval", "qr", "prices changed", "done", "closed", "says", "unknown"};
    return names[step.index()];
}

class ChargeSteps : public ChargeLoop, public ::testing::WithParamInterface<StepCase> {};

// The page answers nothing: each outcome of the session leaves the flow on one step, under one new number; an
// answer the step does not ask is ignored; a question stays open until the page answers or goes.
TEST_P(ChargeSteps, EachOutcomeIsOneStepForThePage) {
    const auto &c = GetParam();
    answer = false;
    if (c.server) c.server(*this);
    const auto l10n = lookupAppLocalizations(u"en"_s);
    QCoro::Task<> running = flow->charge(*scope, *l10n, c.qr ? qrPlan() : cashPlan(), ChargeChoices{});
    ASSERT_TRUE(settleUntil([&] { return flow->state().stepNumber > 0; }));
    settle(2);
    const ChargeEntry at = flow->state();
    EXPECT_EQ(at.stepNumber, 1);
    EXPECT_STREQ(stepName(at.step), c.step);
    EXPECT_EQ(at.busy, c.busy);
    EXPECT_EQ(steps.size(), 1u);  // the page saw it once
    const std::size_t sent = posts(u"/pos/sales"_s).size();

    // Answers to questions the step does not ask change nothing.
    if (!std::holds_alternative<ChargeNeedsApproval>(at.step)) {
        flow->approve(Approval{.approvalToken = u"T"_s, .expiresAt = clock.now().addSecs(600)});
        flow->cancel();
    }
    if (!std::holds_alternative<ChargeNeedsQr>(at.step)) flow->qrAnswered(u"retry"_s);
    settle(2);
    EXPECT_EQ(flow->state(), at);
    EXPECT_EQ(posts(u"/pos/sales"_s).size(), sent);

    if (c.waits) {
        // The page goes with the question open: the charge ends without another request.
        flow->pageGone();
    }
    test::waitFor(std::move(running));
    settle(2);
    EXPECT_EQ(posts(u"/pos/sales"_s).size(), sent);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, ChargeSteps,
    ::testing::Values(
        StepCase{"recorded", nullptr, false, "done", true},
        StepCase{"kept_here", [](ChargeLoop &t) { t.loseServer(); }, false, "done", true},
        StepCase{"needs_approval",
                 [](ChargeLoop &t) {
                     t.api.failNext(FakeFault::error(u"APPROVAL_REQUIRED"_s, 403).on(u"POST"_s, u"/pos/sales"_s));
                 },
                 false, "approval", true, true},
        StepCase{"needs_qr", nullptr, true, "qr", false, true},
        StepCase{"prices_changed",
                 [](ChargeLoop &t) {
                     const std::string key = t.ticket()->state().lines.front().key.toStdString();
                     t.api.failNext(
                         FakeFault::error(u"PRICE_CHANGED"_s, 409,
                                          Json{{"lines", Json::array({{{"key", key}, {"unit_price_minor", 12000}}})}})
                             .on(u"POST"_s, u"/pos/sales"_s));
                 },
                 false, "prices changed", false},
        StepCase{"closed",
                 [](ChargeLoop &t) {
                     t.api.failNext(FakeFault::error(u"TOTAL_MISMATCH"_s, 409).on(u"POST"_s, u"/pos/sales"_s));
                 },
                 false, "closed", false},
        StepCase{"says",
                 [](ChargeLoop &t) {
                     t.api.failNext(FakeFault::error(u"CREDIT_BLOCKED"_s, 409).on(u"POST"_s, u"/pos/sales"_s));
                 },
                 false, "says", false},
        StepCase{"unknown",
                 [](ChargeLoop &t) {
                     t.api.failNext(FakeFault::dropAfterCommit().on(u"POST"_s, u"/pos/sales"_s));
                     t.api.failNext(FakeFault::dropAfterCommit().on(u"POST"_s, u"/pos/sales"_s));
                 },
                 true, "unknown", false}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ovra

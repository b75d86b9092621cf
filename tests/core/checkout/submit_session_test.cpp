// The submit session against the fake staff API: each outcome, the cashier's answers to each question, the
// approval rounds and their caps, and the slow-server notice on the fake clock.

#include "core/state/checkout/submit_session.h"

#include "sales_fixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace ovra {
namespace {

using test::FakeFault;
using namespace Qt::StringLiterals;

class SubmitSessionTest : public test::SalesFixture {
public:
    // A session over one 150.00 sale; the approvals kept go with every later submission.
    std::shared_ptr<SubmitSession> session(std::vector<PaymentDraft> payments = {}, QString id = u"S1"_s) {
        SubmitRules rules;
        rules.submit = [this, payments, id]() -> QCoro::Task<SaleOutcome> {
            SaleSubmission s = saleOf(id, 15000, payments);
            s.approvalTokens = tokens;
            return sales()->submit(std::move(s));
        };
        rules.keepApproval = [this](const Approval &approval, const SubmitNeedsApproval &asked) {
            tokens.push_back(approval.approvalToken);
            keptFor.push_back(asked.key);
        };
        rules.applyPrices = [this](const SubmitPricesChanged &changed) { applied = changed.changes; };
        return std::make_shared<SubmitSession>(clock, std::move(rules));
    }
    SubmitOutcome start(const std::shared_ptr<SubmitSession> &s) { return test::waitFor(s->start()); }
    SubmitOutcome approve(const std::shared_ptr<SubmitSession> &s, const QString &token) {
        return test::waitFor(s->approve(Approval{.approvalToken = token, .expiresAt = clock.now().addSecs(600)}));
    }
    void askFor(const char *action, int times = 1) {
        api.failNext(
            FakeFault::error(u"APPROVAL_REQUIRED"_s, 403, Json{{"action", action}}).on(u"POST"_s, u"/pos/sales"_s),
            times);
    }
    [[nodiscard]] std::size_t sent() const { return posts(u"/pos/sales"_s).size(); }

    std::vector<QString> tokens;
    std::vector<QString> keptFor;
    std::optional<std::map<QString, std::int64_t>> applied;
};

TEST_F(SubmitSessionTest, ASaleTheServerTakesIsDoneAndTheSessionIsOver) {
    auto s = session();
    const SubmitOutcome out = start(s);
    const auto *done = std::get_if<SubmitDone>(&out);
    ASSERT_NE(done, nullptr);
    EXPECT_FALSE(done->outcome.queued);
    EXPECT_EQ(s->state().phase, SubmitPhase::over);
    EXPECT_FALSE(s->pending().has_value());
    EXPECT_EQ(api.data().sales.size(), 1u);
}

TEST_F(SubmitSessionTest, OfflineTheSaleIsKeptHereAndDone) {
    loseServer();
    const SubmitOutcome out = start(session());
    const auto *done = std::get_if<SubmitDone>(&out);
    ASSERT_NE(done, nullptr);
    EXPECT_TRUE(done->outcome.queued);
    EXPECT_TRUE(api.data().sales.empty());
}

struct RefusedCase {
    const char *name;
    const char *code;
    int status;
};

class SubmitRefusal : public SubmitSessionTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(SubmitRefusal, IsRefusedWithTheServersAnswerAndNothingIsSentAgain) {
    const auto &c = GetParam();
    api.failNext(FakeFault::error(QString::fromLatin1(c.code), c.status).on(u"POST"_s, u"/pos/sales"_s));
    auto s = session();
    const SubmitOutcome out = start(s);
    const auto *refused = std::get_if<SubmitRefused>(&out);
    ASSERT_NE(refused, nullptr);
    ASSERT_TRUE(refused->refusal.has_value());
    EXPECT_EQ(refused->refusal->code(), QString::fromLatin1(c.code));
    EXPECT_TRUE(refused->error);
    EXPECT_FALSE(refused->gaveUp);
    EXPECT_EQ(s->state().phase, SubmitPhase::over);
    // No question is open: answers change nothing.
    EXPECT_TRUE(std::holds_alternative<SubmitCancelled>(approve(s, u"T"_s)));
    EXPECT_TRUE(std::holds_alternative<SubmitCancelled>(s->acceptPrices()));
    EXPECT_EQ(sent(), 1u);
    EXPECT_TRUE(tokens.empty());
    EXPECT_TRUE(api.data().sales.empty());
}

INSTANTIATE_TEST_SUITE_P(Codes, SubmitRefusal,
                         ::testing::Values(RefusedCase{"credit_blocked", "CREDIT_BLOCKED", 409},
                                           RefusedCase{"total_mismatch", "TOTAL_MISMATCH", 409},
                                           RefusedCase{"forbidden", "FORBIDDEN", 403}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(SubmitSessionTest, AFailureBeforeSendingIsRefusedWithoutAServerAnswer) {
    SubmitRules rules;
    rules.submit = []() -> QCoro::Task<SaleOutcome> { throw std::runtime_error("proof not stored"); };
    auto s = std::make_shared<SubmitSession>(clock, std::move(rules));
    const SubmitOutcome out = start(s);
    const auto *refused = std::get_if<SubmitRefused>(&out);
    ASSERT_NE(refused, nullptr);
    EXPECT_FALSE(refused->refusal.has_value());
    EXPECT_TRUE(refused->error);
    EXPECT_EQ(s->state().phase, SubmitPhase::over);
}

// ---- Approvals ----

TEST_F(SubmitSessionTest, AnApprovalRoundKeepsTheApprovalAndTheSameSaleLands) {
    askFor("price_override");
    auto s = session();
    const SubmitOutcome first = start(s);
    const auto *asked = std::get_if<SubmitNeedsApproval>(&first);
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->key, u"price_override"_s);
    EXPECT_EQ(asked->error.code(), u"APPROVAL_REQUIRED"_s);
    EXPECT_EQ(s->state().phase, SubmitPhase::asking);
    ASSERT_TRUE(s->pending().has_value());

    const SubmitOutcome second = approve(s, u"T1"_s);
    ASSERT_TRUE(std::holds_alternative<SubmitDone>(second));
    EXPECT_EQ(keptFor, std::vector<QString>{u"price_override"_s});
    EXPECT_EQ(s->state().rounds, 1);
    const auto bodies = posts(u"/pos/sales"_s);
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[0].header("Idempotency-Key"), bodies[1].header("Idempotency-Key"));
    EXPECT_EQ(bodies[1].body["approval_tokens"], Json::array({"T1"}));
    EXPECT_EQ(api.data().sales.size(), 1u);
}

TEST_F(SubmitSessionTest, ACancelledApprovalEndsThePaymentAndKeepsNothing) {
    askFor("discount");
    auto s = session();
    ASSERT_TRUE(std::holds_alternative<SubmitNeedsApproval>(start(s)));
    EXPECT_TRUE(std::holds_alternative<SubmitCancelled>(s->cancel()));
    EXPECT_EQ(s->state().phase, SubmitPhase::over);
    // A late approval after the cancel is not sent.
    EXPECT_TRUE(std::holds_alternative<SubmitCancelled>(approve(s, u"T1"_s)));
    EXPECT_TRUE(tokens.empty());
    EXPECT_EQ(sent(), 1u);
}

TEST_F(SubmitSessionTest, TheSameApprovalAskedAFourthTimeInARowGivesUpWithTheServersReason) {
    askFor("discount", 4);
    auto s = session();
    SubmitOutcome out = start(s);
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(std::holds_alternative<SubmitNeedsApproval>(out)) << i;
        out = approve(s, u"T%1"_s.arg(i));
    }
    const auto *refused = std::get_if<SubmitRefused>(&out);
    ASSERT_NE(refused, nullptr);
    EXPECT_TRUE(refused->gaveUp);
    ASSERT_TRUE(refused->refusal.has_value());
    EXPECT_EQ(refused->refusal->code(), u"APPROVAL_REQUIRED"_s);
    EXPECT_EQ(sent(), 4u);
    EXPECT_TRUE(api.data().sales.empty());
}

TEST_F(SubmitSessionTest, AlternatingApprovalsStopAfterTenRounds) {
    for (int i = 0; i < 12; ++i) askFor(i % 2 ? "discount" : "refund");
    auto s = session();
    SubmitOutcome out = start(s);
    int rounds = 0;
    while (std::holds_alternative<SubmitNeedsApproval>(out) && rounds < 20) out = approve(s, u"T%1"_s.arg(++rounds));
    EXPECT_EQ(rounds, 10);
    const auto *refused = std::get_if<SubmitRefused>(&out);
    ASSERT_NE(refused, nullptr);
    EXPECT_TRUE(refused->gaveUp);
    EXPECT_EQ(sent(), 10u);
}

// ---- New prices ----

TEST_F(SubmitSessionTest, NewPricesAreTakenOnlyWhenTheCashierAcceptsThem) {
    const Json lines = Json::array({{{"key", "l1"}, {"unit_price_minor", 16000}}, {{"key", 5}}});
    for (const bool accept : {false, true}) {
        applied.reset();
        api.failNext(FakeFault::error(u"PRICE_CHANGED"_s, 409, Json{{"lines", lines}}).on(u"POST"_s, u"/pos/sales"_s));
        auto s = session();
        const SubmitOutcome out = start(s);
        const auto *changed = std::get_if<SubmitPricesChanged>(&out);
        ASSERT_NE(changed, nullptr);
        EXPECT_EQ(changed->changes, (std::map<QString, std::int64_t>{{u"l1"_s, 16000}}));
        EXPECT_EQ(s->state().phase, SubmitPhase::asking);
        const SubmitOutcome end = accept ? s->acceptPrices() : s->cancel();
        EXPECT_TRUE(std::holds_alternative<SubmitCancelled>(end));
        EXPECT_EQ(applied.has_value(), accept);
        if (accept) EXPECT_EQ(applied->at(u"l1"_s), 16000);
        EXPECT_EQ(s->state().phase, SubmitPhase::over);
    }
    EXPECT_TRUE(api.data().sales.empty());
}

// ---- QR ----

TEST_F(SubmitSessionTest, AQrSaleWaitsForItsPaymentAndThePaidSaleIsDone) {
    const std::vector<PaymentDraft> qr{PaymentDraft{.method = PayMethod::ovraPay, .amountMinor = 15000}};
    for (const bool paid : {true, false}) {
        auto s = session(qr, paid ? u"S1"_s : u"S2"_s);
        const SubmitOutcome out = start(s);
        const auto *waiting = std::get_if<SubmitNeedsQr>(&out);
        ASSERT_NE(waiting, nullptr);
        EXPECT_EQ(waiting->outcome.sale.status, SaleStatus::awaitingPayment);
        EXPECT_EQ(s->state().phase, SubmitPhase::asking);
        SaleOutcome settled = waiting->outcome;
        settled.sale.status = SaleStatus::completed;
        const SubmitOutcome end = paid ? s->qrPaid(settled) : s->qrClosed();
        if (paid) {
            const auto *done = std::get_if<SubmitDone>(&end);
            ASSERT_NE(done, nullptr);
            EXPECT_EQ(done->outcome.sale.status, SaleStatus::completed);
        } else {
            EXPECT_TRUE(std::holds_alternative<SubmitCancelled>(end));
        }
        EXPECT_EQ(s->state().phase, SubmitPhase::over);
    }
}

// ---- A slow server ----

TEST_F(SubmitSessionTest, ASubmissionUnansweredForFiveSecondsIsSlowUntilItEnds) {
    api.failNext(FakeFault::hang().on(u"POST"_s, u"/pos/sales"_s));
    auto s = session();
    std::vector<bool> slowSeen;
    s->observe([&slowSeen](const SubmitState &state) { slowSeen.push_back(state.slow); });
    std::optional<SubmitOutcome> out;
    auto run = [](std::shared_ptr<SubmitSession> s, std::optional<SubmitOutcome> *out) -> QCoro::Task<> {
        QCoro::Task<SubmitOutcome> starting = s->start();
        *out = co_await starting;
    };
    QCoro::Task<> running = run(s, &out);
    ASSERT_TRUE(settleUntil([&] { return sent() == 1; }));
    clock.advance(std::chrono::seconds(4));
    settle(2);
    EXPECT_FALSE(s->state().slow);
    clock.advance(std::chrono::seconds(1));
    ASSERT_TRUE(settleUntil([&] { return s->state().slow; }));
    EXPECT_EQ(s->state().phase, SubmitPhase::submitting);
    api.dropHungConnections();
    ASSERT_TRUE(settleUntil([&] { return out.has_value(); }));
    test::waitFor(std::move(running));
    const auto *done = std::get_if<SubmitDone>(&*out);
    ASSERT_NE(done, nullptr);
    EXPECT_TRUE(done->outcome.queued);  // no answer: kept here
    EXPECT_FALSE(s->state().slow);
    ASSERT_FALSE(slowSeen.empty());
    EXPECT_FALSE(slowSeen.back());
}

}  // namespace
}  // namespace ovra

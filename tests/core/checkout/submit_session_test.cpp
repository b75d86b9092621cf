// The submit session against the fake staff API: each outcome, the cashier's answers to each question, the
// approval rounds and their caps, and the slow-server notice on the fake clock.

#include "core/state/checkout/submit_session.h"

#include "core/data/pos_repository.h"
#include "core/state/providers.h"

#include "sales_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace ovra {
namespace {

using test::FakeFault;
using namespace Qt::StringLiterals;

// GoogleTest builds a new fixture object for every test, so the lists below start empty in each
// one. The rules built in `session` capture `this`, so a session must not run after its fixture is
// gone.
class SubmitSessionTest : public test::SalesFixture {
public:
    // A session over one 150.00 sale; the approvals kept go with every later submission.
    std::shared_ptr<SubmitSession> session(std::vector<PaymentDraft> payments = {}, QString id = u"S1"_s) {
        SubmitRules rules;
        // The payments and the id are copied into the rule, but `tokens` is read through `this`
        // when the rule runs. A submission made after an approval therefore carries the token kept
        // a moment before. The lambda has no `co_await`: it hands back the task of `submit`, so
        // its captures need not survive a suspension.
        rules.submit = [this, payments, id]() -> QCoro::Task<SaleOutcome> {
            SaleSubmission s = saleOf(id, 15000, payments);
            s.approvalTokens = tokens;
            return sales()->submit(std::move(s));
        };
        // The token has to be in `tokens` before the sale is sent again, because the submit rule
        // above reads the list at that time. The key is noted beside it so a test can tell which
        // question the approval answered.
        rules.keepApproval = [this](const Approval &approval, const SubmitNeedsApproval &asked) {
            tokens.push_back(approval.approvalToken);
            keptFor.push_back(asked.key);
        };
        rules.applyPrices = [this](const SubmitPricesChanged &changed) { applied = changed.changes; };
        return std::make_shared<SubmitSession>(clock, std::move(rules));
    }
    SubmitOutcome start(const std::shared_ptr<SubmitSession> &s) { return test::waitFor(s->start()); }
    // The approval expires ten minutes ahead of the fake clock, and no test here moves the clock
    // after approving, so expiry plays no part in the outcomes.
    SubmitOutcome approve(const std::shared_ptr<SubmitSession> &s, const QString &token) {
        return test::waitFor(s->approve(Approval{.approvalToken = token, .expiresAt = clock.now().addSecs(600)}));
    }
    // Makes the next `times` sale posts fail with a 403 whose details name `action`. That action
    // comes back as the key of the question, which is what the limit on repeated approvals
    // compares.
    void askFor(const char *action, int times = 1) {
        api.failNext(
            FakeFault::error(u"APPROVAL_REQUIRED"_s, 403, Json{{"action", action}}).on(u"POST"_s, u"/pos/sales"_s),
            times);
    }
    // Counts the posts that reached the fake server, refused or dropped ones included, so it can
    // be higher than the number of sales stored.
    [[nodiscard]] std::size_t sent() const { return posts(u"/pos/sales"_s).size(); }

    std::vector<QString> tokens;
    std::vector<QString> keptFor;
    // Empty means the price rule did not run, which is different from a run with no changes.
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
    // The server has to be gone before the session starts. Being offline then ends as done with
    // `queued` set, not as a refusal, and the fake server holds no sale.
    loseServer();
    const SubmitOutcome out = start(session());
    const auto *done = std::get_if<SubmitDone>(&out);
    ASSERT_NE(done, nullptr);
    EXPECT_TRUE(done->outcome.queued);
    EXPECT_TRUE(api.data().sales.empty());
}

struct RefusedCase {
    // Becomes the end of the test's name, so it must be unique in the list and hold just letters,
    // digits and underscores.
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
    // Still the one post from `start`: neither late answer sent anything, and the empty `tokens`
    // shows that the keep rule did not run for the late approval either.
    EXPECT_EQ(sent(), 1u);
    EXPECT_TRUE(tokens.empty());
    EXPECT_TRUE(api.data().sales.empty());
}

// The rows share their statuses with answers that do open a question: 403 also comes with
// APPROVAL_REQUIRED and 409 with PRICE_CHANGED. They hold the session to judging by the code, not
// by the status alone.
INSTANTIATE_TEST_SUITE_P(Codes, SubmitRefusal,
                         ::testing::Values(RefusedCase{"credit_blocked", "CREDIT_BLOCKED", 409},
                                           RefusedCase{"total_mismatch", "TOTAL_MISMATCH", 409},
                                           RefusedCase{"forbidden", "FORBIDDEN", 403}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(SubmitSessionTest, AFailureBeforeSendingIsRefusedWithoutAServerAnswer) {
    SubmitRules rules;
    // Without `co_return` this lambda is a plain function, so it throws while being called, before
    // any task exists. The session has to catch around the call as well as around the await. The
    // other two rules stay unset because this path does not reach them.
    rules.submit = []() -> QCoro::Task<SaleOutcome> { throw std::runtime_error("proof not stored"); };
    auto s = std::make_shared<SubmitSession>(clock, std::move(rules));
    const SubmitOutcome out = start(s);
    const auto *refused = std::get_if<SubmitRefused>(&out);
    ASSERT_NE(refused, nullptr);
    // `refusal` is for what the server answered, and nothing was sent here; the thrown exception
    // is found in `error` alone.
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
    // While the phase is `asking`, the open question is also readable from `pending`, so it can be
    // found without holding on to the returned outcome.
    ASSERT_TRUE(s->pending().has_value());

    const SubmitOutcome second = approve(s, u"T1"_s);
    ASSERT_TRUE(std::holds_alternative<SubmitDone>(second));
    EXPECT_EQ(keptFor, std::vector<QString>{u"price_override"_s});
    EXPECT_EQ(s->state().rounds, 1);
    const auto bodies = posts(u"/pos/sales"_s);
    ASSERT_EQ(bodies.size(), 2u);
    // Both posts carry one idempotency key, so the second is a repeat of the same sale and not a
    // new one. The token kept between them is what differs in the body.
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
    // The late approval above was dropped before the keep rule and before the submit rule: no
    // token was stored and the first post is still the sole one.
    EXPECT_EQ(sent(), 1u);
}

TEST_F(SubmitSessionTest, TheSameApprovalAskedAFourthTimeInARowGivesUpWithTheServersReason) {
    // Four faults cover every post: `start` sends the first, and approvals T1, T2 and T3 send the
    // second to the fourth. The fourth answer asks for "discount" once more, and the session turns
    // that question into a refusal instead of returning it.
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
    // Giving up still hands on the server's last answer, so the caller has a reason to show beside
    // `gaveUp`.
    EXPECT_EQ(refused->refusal->code(), u"APPROVAL_REQUIRED"_s);
    EXPECT_EQ(sent(), 4u);
    EXPECT_TRUE(api.data().sales.empty());
}

TEST_F(SubmitSessionTest, AlternatingApprovalsStopAfterTenRounds) {
    // Neighbouring questions differ, so the limit on the same approval in a row is not met and the
    // total cap must end the loop. Twelve faults are more than the ten posts made, so the loop
    // cannot end early because a sale went through.
    for (int i = 0; i < 12; ++i) askFor(i % 2 ? "discount" : "refund");
    auto s = session();
    SubmitOutcome out = start(s);
    int rounds = 0;
    while (std::holds_alternative<SubmitNeedsApproval>(out) && rounds < 20) out = approve(s, u"T%1"_s.arg(++rounds));
    // `start` makes the first post and approvals 1 to 9 make posts 2 to 10. The tenth approval is
    // one too many and is turned down without a post, which gives 10 rounds and 10 posts.
    EXPECT_EQ(rounds, 10);
    const auto *refused = std::get_if<SubmitRefused>(&out);
    ASSERT_NE(refused, nullptr);
    EXPECT_TRUE(refused->gaveUp);
    EXPECT_EQ(sent(), 10u);
}

// ---- New prices ----

TEST_F(SubmitSessionTest, NewPricesAreTakenOnlyWhenTheCashierAcceptsThem) {
    // The second entry has a number as its key and no price. It must be left out of the changes
    // without spoiling the good entry, so the map below holds just l1 at 16000.
    const Json lines = Json::array({{{"key", "l1"}, {"unit_price_minor", 16000}}, {{"key", 5}}});
    for (const bool accept : {false, true}) {
        // Cleared on each turn, so what one answer applied cannot pass for the effect of the next.
        applied.reset();
        api.failNext(FakeFault::error(u"PRICE_CHANGED"_s, 409, Json{{"lines", lines}}).on(u"POST"_s, u"/pos/sales"_s));
        auto s = session();
        const SubmitOutcome out = start(s);
        const auto *changed = std::get_if<SubmitPricesChanged>(&out);
        ASSERT_NE(changed, nullptr);
        EXPECT_EQ(changed->changes, (std::map<QString, std::int64_t>{{u"l1"_s, 16000}}));
        EXPECT_EQ(s->state().phase, SubmitPhase::asking);
        const SubmitOutcome end = accept ? s->acceptPrices() : s->cancel();
        // Accepting ends the session as cancelled too: the new prices go to `applyPrices` and this
        // sale is not sent again. `applied` is what tells the two answers apart.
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
        // The first turn leaves its sale on the fake server, so the second needs another id; under
        // S1 it would meet the stored sale instead of making a new one.
        auto s = session(qr, paid ? u"S1"_s : u"S2"_s);
        const SubmitOutcome out = start(s);
        const auto *waiting = std::get_if<SubmitNeedsQr>(&out);
        ASSERT_NE(waiting, nullptr);
        EXPECT_EQ(waiting->outcome.sale.status, SaleStatus::awaitingPayment);
        EXPECT_EQ(s->state().phase, SubmitPhase::asking);
        // A copy of the waiting outcome with its status changed stands for the payment having
        // arrived. The session passes the outcome given to `qrPaid` on as the done one.
        SaleOutcome settled = waiting->outcome;
        settled.sale.status = SaleStatus::completed;
        // Closing the question without a payment ends the session as cancelled, not as refused.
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

// A QR sale whose answer is lost is asked again at once under its key (the rule every keyed write follows); still
// lost, the session says the outcome is unknown, and the same ids then find the sale the server kept.
TEST_F(SubmitSessionTest, AQrSaleWhoseAnswerIsLostTwiceIsUnknownAndTheSameIdsFindIt) {
    const std::vector<PaymentDraft> qr{PaymentDraft{.method = PayMethod::ovraPay, .amountMinor = 15000}};
    // The faults are used in order. The first post is stored and its answer lost; the repeat is
    // dropped with no answer. The session has then heard nothing, although the server holds one
    // sale.
    api.failNext(FakeFault::closeAfterCommit().on(u"POST"_s, u"/pos/sales"_s));
    api.failNext(FakeFault::dropBeforeAnswer().on(u"POST"_s, u"/pos/sales"_s));
    const SubmitOutcome out = start(session(qr));
    const auto *refused = std::get_if<SubmitRefused>(&out);
    ASSERT_NE(refused, nullptr);
    // `unknown` sets this apart from a real refusal: the sale may exist, so it must not be made
    // again under new ids. Unlike the offline sale above, it does not come back as done and
    // queued.
    EXPECT_TRUE(refused->unknown);
    EXPECT_EQ(sent(), 2u);
    EXPECT_EQ(api.data().sales.size(), 1u);
    // This is a new session object, but `session` gives it the same default id S1. The sale is
    // found by its ids and not by anything the first session remembered.
    const SubmitOutcome again = start(session(qr));
    ASSERT_NE(std::get_if<SubmitNeedsQr>(&again), nullptr);
    EXPECT_EQ(api.data().sales.size(), 1u);  // the one the server kept
}

// ---- A slow server ----

TEST_F(SubmitSessionTest, ASubmissionUnansweredForFiveSecondsIsSlowUntilItEnds) {
    api.failNext(FakeFault::hang().on(u"POST"_s, u"/pos/sales"_s));
    auto s = session();
    std::vector<bool> slowSeen;
    s->observe([&slowSeen](const SubmitState &state) { slowSeen.push_back(state.slow); });
    std::optional<SubmitOutcome> out;
    // The coroutine takes its session and result as parameters, which are copied into its frame
    // and so last through the suspension. The shared pointer keeps the session alive while it
    // runs.
    auto run = [](std::shared_ptr<SubmitSession> s, std::optional<SubmitOutcome> *out) -> QCoro::Task<> {
        QCoro::Task<SubmitOutcome> starting = s->start();
        *out = co_await starting;
    };
    QCoro::Task<> running = run(s, &out);
    // The clock stays still until the post has reached the server, so the five seconds are counted
    // with a request really in flight.
    ASSERT_TRUE(settleUntil([&] { return sent() == 1; }));
    clock.advance(std::chrono::seconds(4));
    // Lets pending events run before the check, so a notice raised too early, at 4 seconds, would
    // show here.
    settle(2);
    EXPECT_FALSE(s->state().slow);
    clock.advance(std::chrono::seconds(1));
    ASSERT_TRUE(settleUntil([&] { return s->state().slow; }));
    EXPECT_EQ(s->state().phase, SubmitPhase::submitting);
    // Ends the hung request without an answer. The session then finishes by keeping the sale here,
    // so being slow by itself neither cancels nor fails a submission.
    api.dropHungConnections();
    ASSERT_TRUE(settleUntil([&] { return out.has_value(); }));
    test::waitFor(std::move(running));
    const auto *done = std::get_if<SubmitDone>(&*out);
    ASSERT_NE(done, nullptr);
    EXPECT_TRUE(done->outcome.queued);  // no answer: kept here
    EXPECT_FALSE(s->state().slow);
    ASSERT_FALSE(slowSeen.empty());
    // Observers must also hear that the notice ended; a listener that keeps the last state it was
    // given would otherwise go on showing a slow server.
    EXPECT_FALSE(slowSeen.back());
}

// ---- Keyed writes: a customer create, the simplest keyed write, against the fake server ----

class KeyedWriteTest : public test::SalesFixture {
public:
    using Write = KeyedWrite<PosCustomer>;
    // Creates the customer the inputs name, under the write's key (which is also the customer's id).
    static Write::Write create(std::shared_ptr<PosApi> api, QString name) {
        // The write passes its key in on every attempt, so a repeat goes out with the same key and
        // customer id. The shared pointer is held by value because the write may call this more
        // than once.
        return [api, name](QString key) -> QCoro::Task<PosCustomer> {
            return api->createCustomer(NewCustomer{.id = key, .name = name});
        };
    }
    template <typename T>
    static bool is(const WriteOutcome<PosCustomer> &outcome) {
        return std::holds_alternative<T>(outcome);
    }
    WriteOutcome<PosCustomer> send(Write &write, const QString &name) {
        auto api = scope->read(posApiProvider);
        // The name goes in twice for two purposes: the Json is what the write can compare to tell
        // whether the inputs changed, and the closure is what does the sending. They must agree,
        // or a changed customer could go out under an old key.
        return test::waitFor(write.send(Json{{"name", name.toStdString()}}, create(api, name)));
    }
    // The keys are in the order the posts arrived, failed ones included, so index 0 is the first
    // attempt and the size is the number of attempts.
    [[nodiscard]] std::vector<QByteArray> keysSent() const {
        std::vector<QByteArray> keys;
        for (const auto &r : posts(u"/pos/customers"_s)) keys.push_back(r.header("Idempotency-Key"));
        return keys;
    }
    [[nodiscard]] std::size_t customersNamed(const QString &name) {
        // The default passed to `value` lets a customer without a name count as no match instead
        // of raising an error.
        return std::count_if(api.data().customers.begin(), api.data().customers.end(),
                             [&](const Json &c) { return c.value("name", std::string()) == name.toStdString(); });
    }
};

// A lost answer is asked again at once under the same key; what the server answers then ends the write.
struct LostCase {
    const char *name;
    // Used up one per attempt, in order. Once the list is empty the fake server answers normally,
    // so a row with one fault describes a second attempt that gets through.
    std::vector<FakeFault> faults;
    bool done;           // else unknown
    bool already;        // the second answer was "ALREADY_EXISTS"
    std::size_t stored;  // customers the server holds
};
class KeyedWriteLost : public KeyedWriteTest, public ::testing::WithParamInterface<LostCase> {};

TEST_P(KeyedWriteLost, IsAskedAgainAtOnceUnderTheSameKey) {
    const LostCase &c = GetParam();
    for (const auto &f : c.faults) api.failNext(f.on(u"POST"_s, u"/pos/customers"_s));
    // Supplies the record when the second answer says the customer already exists, since that
    // answer does not bring one. Without this rule the write is still done, but its `record` is
    // empty.
    Write write({.recorded = [](const ApiException &) -> QCoro::Task<PosCustomer> {
        co_return PosCustomer{.id = u"named"_s, .name = u"Ana"_s};
    }});
    const auto out = send(write, u"Ana"_s);
    const std::vector<QByteArray> keys = keysSent();
    // Two in every row: a lost answer gets one repeat, and a second loss ends the write as unknown
    // instead of leading to a third post.
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0], write.key().toUtf8());
    EXPECT_EQ(keys[1], keys[0]);
    EXPECT_EQ(customersNamed(u"Ana"_s), c.stored);
    if (c.done) {
        const auto *done = std::get_if<WriteDone<PosCustomer>>(&out);
        ASSERT_NE(done, nullptr);
        EXPECT_EQ(done->already, c.already);
        ASSERT_TRUE(done->record.has_value());
        EXPECT_EQ(write.phase(), WritePhase::done);
    } else {
        ASSERT_NE(std::get_if<WriteUnknown>(&out), nullptr);
        // The inputs stay locked because the server may hold the write under this key.
        EXPECT_TRUE(write.locked());
        EXPECT_EQ(unknownOutcomeError(std::get<WriteUnknown>(out)).code(), QString::fromLatin1(kWriteOutcomeUnknown));
    }
}

// In the first row the customer is stored and the answer lost, so the repeat meets ALREADY_EXISTS:
// done, `already` set, one stored. The two unknown rows end alike with 0 and 1 stored, which is
// why the outcome cannot be reported as a failure.
INSTANTIATE_TEST_SUITE_P(
    Writes, KeyedWriteLost,
    ::testing::Values(
        LostCase{"lost_after_commit_then_already_recorded", {FakeFault::closeAfterCommit()}, true, true, 1},
        LostCase{"cut_after_commit_then_already_recorded", {FakeFault::dropAfterCommit()}, true, true, 1},
        LostCase{"server_503_then_made", {FakeFault::error(u"SERVICE_UNAVAILABLE"_s, 503)}, true, false, 1},
        LostCase{"dropped_twice_is_unknown",
                 {FakeFault::dropBeforeAnswer(), FakeFault::dropBeforeAnswer()},
                 false,
                 false,
                 0},
        LostCase{"lost_after_commit_then_503_is_unknown",
                 {FakeFault::closeAfterCommit(), FakeFault::error(u"SERVICE_UNAVAILABLE"_s, 503)},
                 false,
                 false,
                 1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(KeyedWriteTest, AnUnknownOutcomeLocksTheInputsUntilTheSameInputsAreAskedAgain) {
    api.failNext(FakeFault::closeAfterCommit().on(u"POST"_s, u"/pos/customers"_s));
    api.failNext(FakeFault::dropBeforeAnswer().on(u"POST"_s, u"/pos/customers"_s));
    Write write;
    const QString key = write.key();
    ASSERT_TRUE(is<WriteUnknown>(send(write, u"Ana"_s)));
    // Edited inputs are never sent under the key whose outcome is unknown.
    ASSERT_TRUE(is<WriteUnknown>(send(write, u"Ana María"_s)));
    // Still the two posts of the first send: the edited name got the unknown outcome back without
    // a request.
    EXPECT_EQ(keysSent().size(), 2u);
    // The same inputs again: the server had it; done without a second customer, under the same key.
    const auto again = send(write, u"Ana"_s);
    const auto *done = std::get_if<WriteDone<PosCustomer>>(&again);
    ASSERT_NE(done, nullptr);
    EXPECT_TRUE(done->already);
    EXPECT_FALSE(done->record.has_value());  // no `recorded` rule: the caller reloads
    EXPECT_EQ(write.key(), key);
    EXPECT_EQ(customersNamed(u"Ana"_s), 1u);
    EXPECT_EQ(customersNamed(u"Ana María"_s), 0u);
}

TEST_F(KeyedWriteTest, ARefusalFreesTheInputsAndChangedInputsTakeANewKey) {
    // The first two sends are refused and the third goes through, so the keys arrive as first,
    // first, new.
    api.failNext(FakeFault::error(u"INVALID_REQUEST"_s, 400).on(u"POST"_s, u"/pos/customers"_s), 2);
    Write write;
    const QString first = write.key();
    const auto refused = send(write, u"Ana"_s);
    ASSERT_NE(std::get_if<WriteRefused>(&refused), nullptr);
    EXPECT_FALSE(write.locked());
    (void)send(write, u"Ana"_s);
    EXPECT_EQ(write.key(), first);  // the same inputs keep their key
    const auto done = send(write, u"Ana María"_s);
    ASSERT_NE(std::get_if<WriteDone<PosCustomer>>(&done), nullptr);
    // A new key is taken because the inputs differ from those last sent and the outcome before was
    // a clear refusal. After an unknown outcome the same edit would be held back instead.
    EXPECT_NE(write.key(), first);
    const std::vector<QByteArray> keys = keysSent();
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[2], write.key().toUtf8());
}

// `run` drives the approval rounds: the flow's question is asked through the callback and the same key goes again,
// until the same approval was asked once too often in a row.
TEST_F(KeyedWriteTest, RunAsksTheQuestionAndStopsWhenTheSameApprovalIsAskedOnceTooOften) {
    // `run` sends, asks and sends again: posts 1 to 3 each lead to a question, and the answer to
    // post 4 would ask a fourth time in a row, so the write gives up. That uses four of the five
    // faults, so no success could have ended the loop.
    api.failNext(
        FakeFault::error(u"APPROVAL_REQUIRED"_s, 403, Json{{"action", "refund"}}).on(u"POST"_s, u"/pos/customers"_s),
        5);
    Write write;
    int asked = 0;
    AskApproval ask = [&asked](const ApiException &error) -> QCoro::Task<bool> {
        // An ASSERT would not compile here: it leaves with a plain `return`, which a coroutine may
        // not contain.
        EXPECT_EQ(error.code(), u"APPROVAL_REQUIRED"_s);
        ++asked;
        co_return true;
    };
    auto api_ = scope->read(posApiProvider);
    const auto out = test::waitFor(write.run(Json{{"name", "Ana"}}, create(api_, u"Ana"_s), ask));
    ASSERT_TRUE(out.has_value());
    const auto *refused = std::get_if<WriteRefused>(&*out);
    ASSERT_NE(refused, nullptr);
    EXPECT_TRUE(refused->gaveUp);
    EXPECT_EQ(asked, 3);
    EXPECT_FALSE(write.locked());
    const std::vector<QByteArray> keys = keysSent();
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_TRUE(std::all_of(keys.begin(), keys.end(), [&](const QByteArray &k) { return k == keys[0]; }));
    EXPECT_EQ(customersNamed(u"Ana"_s), 0u);
}

TEST_F(KeyedWriteTest, RunWithTheQuestionDismissedRecordsNothingAndFreesTheInputs) {
    api.failNext(
        FakeFault::error(u"APPROVAL_REQUIRED"_s, 403, Json{{"action", "refund"}}).on(u"POST"_s, u"/pos/customers"_s));
    Write write;
    const QString first = write.key();
    AskApproval dismiss = [](const ApiException &) -> QCoro::Task<bool> { co_return false; };
    auto api_ = scope->read(posApiProvider);
    const auto out = test::waitFor(write.run(Json{{"name", "Ana"}}, create(api_, u"Ana"_s), dismiss));
    // An empty result means the question was dismissed; giving up, as in the test above, returns a
    // refused outcome instead.
    EXPECT_FALSE(out.has_value());
    EXPECT_FALSE(write.locked());
    // Other inputs are another write, under a new key; the server has that one only.
    const auto done = send(write, u"Ana María"_s);
    ASSERT_NE(std::get_if<WriteDone<PosCustomer>>(&done), nullptr);
    EXPECT_NE(write.key(), first);
    EXPECT_EQ(customersNamed(u"Ana María"_s), 1u);
    EXPECT_EQ(customersNamed(u"Ana"_s), 0u);
}

TEST_F(KeyedWriteTest, AnApprovalIsAskedAndTheSameKeyGoesAgainUpToItsCap) {
    api.failNext(
        FakeFault::error(u"APPROVAL_REQUIRED"_s, 403, Json{{"action", "refund"}}).on(u"POST"_s, u"/pos/customers"_s),
        3);
    // With a cap of two, sends 2 and 3 count as the first and second approval. Send 4 would be the
    // third and is refused before anything is posted, so there are four sends but three keys.
    Write write({.maxApprovals = 2});
    ASSERT_TRUE(is<WriteNeedsApproval>(send(write, u"Ana"_s)));
    // An open question locks the inputs too, since the approval is asked for exactly these.
    EXPECT_TRUE(write.locked());
    ASSERT_TRUE(is<WriteNeedsApproval>(send(write, u"Ana"_s)));
    ASSERT_TRUE(is<WriteNeedsApproval>(send(write, u"Ana"_s)));
    const auto out = send(write, u"Ana"_s);  // a third approval is one too many
    const auto *refused = std::get_if<WriteRefused>(&out);
    ASSERT_NE(refused, nullptr);
    EXPECT_TRUE(refused->gaveUp);
    ASSERT_TRUE(refused->refusal.has_value());
    EXPECT_EQ(refused->refusal->code(), u"APPROVAL_REQUIRED"_s);
    const std::vector<QByteArray> keys = keysSent();
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_TRUE(std::all_of(keys.begin(), keys.end(), [&](const QByteArray &k) { return k == keys[0]; }));
}

// ---- The rules every write shares, the payment's included ----

// One scripted attempt: the answer at `made` (none: the record, 7), counted.
QCoro::Task<int> scripted(const std::vector<std::optional<ApiException>> &script, int &made) {
    // The count goes up before the throw, so failed attempts are counted as well. `at` turns an
    // attempt beyond the script into an exception instead of a read past its end. Both parameters
    // are references, so the caller must keep them alive until the task ends.
    const std::optional<ApiException> answer = script.at(static_cast<std::size_t>(made++));
    if (answer) throw *answer;
    co_return 7;
}

struct LostRuleCase {
    const char *name;
    std::vector<std::optional<ApiException>> answers;
    int attempts;
    bool answered;
    bool unknown;           // the server may hold the write
    // Needed in every row that is not answered, where it is compared with the failure; answered
    // rows leave it null and it is not read.
    const char *failure{};  // the failure handed on, when not answered
};
class LostAnswerRule : public ::testing::TestWithParam<LostRuleCase> {};

TEST_P(LostAnswerRule, AsksAgainAtOnceOnlyWhileTheAnswerIsLost) {
    const LostRuleCase &c = GetParam();
    int made = 0;
    const Attempted<int> out =
        test::waitFor(askAgainWhileLost<int>(kLostAnswerRounds, [&]() { return scripted(c.answers, made); }));
    EXPECT_EQ(made, c.attempts);
    EXPECT_EQ(out.answer.has_value(), c.answered);
    EXPECT_EQ(out.unknown(), c.unknown);
    if (!c.answered) {
        ASSERT_TRUE(out.failure.has_value());
        EXPECT_EQ(out.failure->code(), QString::fromLatin1(c.failure));
    }
}

const ApiException kOffline(u"OFFLINE"_s, QString(), 0);
const ApiException kUnavailable(u"UNAVAILABLE"_s, QString(), 503);
// A success status with a body that cannot be read counts as a lost answer: the server may well
// have done the write.
const ApiException kUnreadable(u"INVALID_RESPONSE"_s, QString(), 200);
const ApiException kAlready(u"ALREADY_EXISTS"_s, QString(), 409);
const ApiException kInvalid(u"INVALID_REQUEST"_s, QString(), 400);
// The server did answer, so this is not asked again at once, unlike the 503 above.
const ApiException kBusy(u"RATE_LIMITED"_s, QString(), 429);

// The failure handed on is the last one: offline and then 503 gives UNAVAILABLE. After an
// unreadable success, ALREADY_EXISTS settles the doubt, so that row is not unknown even though its
// first answer was lost.
INSTANTIATE_TEST_SUITE_P(
    Answers, LostAnswerRule,
    ::testing::Values(
        LostRuleCase{"lost_once_then_answered", {kOffline, std::nullopt}, 2, true, false},
        LostRuleCase{"lost_twice_is_unknown", {kOffline, kUnavailable}, 2, false, true, "UNAVAILABLE"},
        LostRuleCase{
            "unreadable_success_then_already_recorded", {kUnreadable, kAlready}, 2, false, false, "ALREADY_EXISTS"},
        LostRuleCase{"a_refusal_is_not_asked_again", {kInvalid}, 1, false, false, "INVALID_REQUEST"},
        LostRuleCase{"busy_is_a_refusal_not_a_lost_answer", {kBusy}, 1, false, false, "RATE_LIMITED"}),
    [](const auto &info) { return std::string(info.param.name); });

// The approval rounds: a question per entry, an approval given after each one the rounds allow.
struct RoundsCase {
    const char *name;
    int maxApprovals;
    int maxSameInARow;
    std::vector<const char *> asked;
    // Questions are counted from 1, and a question that is refused counts too.
    int stopsAt;         // the question (1-based) at which the write gives up
    bool atTheQuestion;  // else at the approval given for it
};
class ApprovalRoundsRule : public ::testing::TestWithParam<RoundsCase> {};

TEST_P(ApprovalRoundsRule, StopsAtTheRoundTheRuleSays) {
    const RoundsCase &c = GetParam();
    ApprovalRounds rounds(c.maxApprovals, c.maxSameInARow);
    int question = 0;
    for (const char *asked : c.asked) {
        ++question;
        // `ask` applies the limit on the same approval in a row and `give` the total cap. Each
        // question must be asked before its approval is given, as in a real write.
        if (!rounds.ask(QString::fromLatin1(asked))) {
            EXPECT_EQ(question, c.stopsAt);
            EXPECT_TRUE(c.atTheQuestion);
            return;
        }
        if (!rounds.give()) {
            EXPECT_EQ(question, c.stopsAt);
            EXPECT_FALSE(c.atTheQuestion);
            return;
        }
    }
    // Reached when the script runs out before either limit stops it, so a rule that has become too
    // lenient fails instead of passing quietly.
    ADD_FAILURE() << "never stopped";
}

// Alternating with a cap of 9: question 10 may still be asked, but the approval for it would be
// the tenth, so it stops there. In the last row "b" restarts the count, so the "a" at questions 5
// to 7 makes three in a row and question 8 is refused.
INSTANTIATE_TEST_SUITE_P(Rounds, ApprovalRoundsRule,
                         ::testing::Values(RoundsCase{"same_asked_a_fourth_time", 9, 3, {"a", "a", "a", "a"}, 4, true},
                                           RoundsCase{"alternating_until_the_cap",
                                                      9,
                                                      3,
                                                      {"a", "b", "a", "b", "a", "b", "a", "b", "a", "b", "a"},
                                                      10,
                                                      false},
                                           RoundsCase{"a_write_of_two_approvals", 2, 3, {"a", "a", "a"}, 3, false},
                                           RoundsCase{"another_approval_between_starts_the_count_again",
                                                      20,
                                                      3,
                                                      {"a", "a", "a", "b", "a", "a", "a", "a"},
                                                      8,
                                                      true}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ovra

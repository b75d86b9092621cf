/*
 * Checks cached credit rows, the account and totals cells, and credit payments against a fake API
 * and a local database. The cache tests open their own database in a temporary directory; the rest
 * run signed in, prepare an answer or a failure, and then read a cell or submit a payment. One
 * cached row per client links the groups: an account fetched online writes it, an offline account
 * is built from it, and a payment moves its balance. A failure must be queued before the call that
 * should meet it, and held subscriptions are released where a cell has to be read afresh.
 */
#include "core/state/customers/credit.h"

#include "core/state/shift_controller.h"
#include "core/state/providers.h"

#include "signed_in_fixture.h"

#include <gtest/gtest.h>

namespace ovra {
namespace {

using test::FakeFault;

// Balance and available are passed separately and need not add up to the fixed limit, so a test
// can choose each figure freely. Overdue, block and last payment get non-default values, so that a
// round trip or an adjustment that loses one of them fails a whole-row comparison.
CreditAccountRow cachedRow(const QString &id, std::int64_t balance, std::int64_t available) {
    CreditAccountRow r;
    r.client = CreditClient{.id = id, .name = "José Martínez", .phone = QString("809-555-0111")};
    r.limitMinor = 500000;
    r.balanceMinor = balance;
    r.availableMinor = available;
    r.overdueMinor = 100;
    r.blocked = true;
    r.blockReason = CreditBlockReason::overdue;
    r.lastPaymentAt = QDateTime(QDate(2024, 4, 2), QTime(10, 0), Qt::UTC);
    return r;
}

// The server's account of cust_1 as the account endpoint answers it.
Json serverAccount(std::int64_t balance) {
    // Available follows from the fixed limit: a balance of 125000 leaves 375000. The 30 days of
    // terms differ from the 15 an offline account reports, which lets a test tell the two sources
    // apart.
    return Json{{"client", {{"id", "cust_1"}, {"name", "José Martínez"}, {"phone", "809-555-0111"}}},
                {"limit_minor", 500000},
                {"balance_minor", balance},
                {"available_minor", 500000 - balance},
                {"terms_days", 30},
                {"note", "Paga los viernes"},
                {"payments", Json::array({{{"id", "cp_1"}, {"amount_minor", 1000}, {"method", "cash"}}})}};
}

// ---- Cached rows ----

class CreditCacheTest : public ::testing::Test {
public:
    // A failed ASSERT here ends the set-up before a database path is derived from an unusable
    // directory, and the test body is then skipped.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        db = std::make_unique<PosDatabase>(
            PosDatabase::Options{.path = dir.filePath("ovra_pos.sqlite"), .tempDirectory = dir.filePath("tmp")});
    }
    // Declared before db and therefore destroyed after it: the database object is gone before its
    // directory is removed.
    QTemporaryDir dir;
    std::unique_ptr<PosDatabase> db;
};

TEST_F(CreditCacheTest, RowRoundTripsUnderTheClientsKey) {
    const auto row = cachedRow("cust_1", 125000, 375000);
    test::waitFor(saveCreditRow(*db, row));
    EXPECT_EQ(test::waitFor(loadCreditRow(*db, "cust_1")), row);
    // Pins the stored key, the prefix credit_row: followed by the client id. Tests further down
    // look under that key to prove that nothing was written.
    EXPECT_TRUE(test::waitFor(db->getJson("credit_row:cust_1")).has_value());
    EXPECT_FALSE(test::waitFor(loadCreditRow(*db, "cust_2")).has_value());
}

// A sale adds the amount to the balance and takes it from available; a payment does the reverse.
// Each case saves its own starting row, so no case builds on the one before.
TEST_F(CreditCacheTest, LocalAdjustmentsMoveBalanceAndAvailable) {
    struct Case {
        const char *name;
        bool payment;  // else a sale on credit
        std::int64_t balance, available, amount;
        std::int64_t balanceAfter, availableAfter;
    };
    // The sale of 5000 with 1000 available leaves -4000: available is not held at zero. The last
    // payment of 5000 on a balance of 1000 stops the balance at 0, yet available still grows by
    // the full 5000, from 499000 to 504000, which is above the 500000 limit.
    const Case cases[] = {
        {"sale_unbounded", false, 125000, 1000, 5000, 130000, -4000},
        {"payment", true, 125000, 375000, 25000, 100000, 400000},
        {"payment_above_balance_stops_at_zero", true, 1000, 499000, 5000, 0, 504000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = cachedRow("cust_1", c.balance, c.available);
        test::waitFor(saveCreditRow(*db, before));
        const auto after = c.payment ? test::waitFor(applyPaymentToCache(*db, "cust_1", c.amount))
                                     : test::waitFor(applyCreditToCache(*db, "cust_1", c.amount));
        ASSERT_TRUE(after.has_value());
        EXPECT_EQ(after->balanceMinor, c.balanceAfter);
        EXPECT_EQ(after->availableMinor, c.availableAfter);
        // copyWith takes available first and balance second, the reverse of cachedRow. Both are
        // 64-bit integers, so swapped arguments would still compile.
        EXPECT_EQ(*after, before.copyWith(c.availableAfter, c.balanceAfter));  // nothing else changes
        EXPECT_EQ(test::waitFor(loadCreditRow(*db, "cust_1")), after);
    }
}

// An adjustment needs a row to start from. Without one the result is empty and the key stays
// absent, so a later offline lookup cannot find a row with an invented limit or holder.
TEST_F(CreditCacheTest, AdjustmentsWithoutACachedRowWriteNothing) {
    EXPECT_FALSE(test::waitFor(applyCreditToCache(*db, "cust_9", 100)).has_value());
    EXPECT_FALSE(test::waitFor(applyPaymentToCache(*db, "cust_9", 100)).has_value());
    EXPECT_FALSE(test::waitFor(db->getKv("credit_row:cust_9")).has_value());
}

// ---- Account and totals cells ----

class CreditCellsTest : public test::SignedInFixture {};

// Reads the same cell twice: first answered by the API, which also fills the cache, then offline
// from the row that the first read left behind.
TEST_F(CreditCellsTest, AccountOnlineIsCachedForOfflineUse) {
    api.respondWith("GET", "/pos/credit/accounts/cust_1", 200, Json{{"data", serverAccount(125000)}});
    const auto account = settled(creditAccountProvider("cust_1"));
    ASSERT_TRUE(account.has_value());
    EXPECT_EQ(account->row.balanceMinor, 125000);
    EXPECT_EQ(account->termsDays, 30);
    EXPECT_EQ(test::waitFor(loadCreditRow(*db, "cust_1")), account->row);

    // Releases the subscription that settled keeps on the cell, so that the second read is not
    // held to the account fetched online.
    keep.clear();
    goOfflineFlag();
    const auto offline = settled(creditAccountProvider("cust_1"));
    ASSERT_TRUE(offline.has_value());
    EXPECT_EQ(offline->row, account->row);
    // Only the row is known offline; the rest is the fixed stand-in.
    EXPECT_EQ(offline->termsDays, 15);
    EXPECT_FALSE(offline->note.has_value());
    EXPECT_TRUE(offline->payments.empty());
    EXPECT_EQ(offline->aging, CreditAging{});
}

// The answer names no holder, so the client id has to come from the request. Taken from the answer
// it would be empty, and the row would land under the bare prefix, which the last check rules out.
TEST_F(CreditCellsTest, AccountWithoutAHolderIsCachedUnderTheRequestedClient) {
    Json reply = serverAccount(7000);
    reply.erase("client");
    api.respondWith("GET", "/pos/credit/accounts/cust_5", 200, Json{{"data", reply}});
    ASSERT_TRUE(settled(creditAccountProvider("cust_5")).has_value());
    const auto cached = test::waitFor(loadCreditRow(*db, "cust_5"));
    ASSERT_TRUE(cached.has_value());
    EXPECT_EQ(cached->client.id, "cust_5");
    EXPECT_EQ(cached->balanceMinor, 7000);
    EXPECT_FALSE(test::waitFor(db->getKv("credit_row:")).has_value());
}

TEST_F(CreditCellsTest, AccountFallsBackToTheCacheOnlyForTransientFailures) {
    // The balance of 9000 differs from the 125000 that the fake server holds for cust_1, so
    // finding 9000 below proves that the cached row was used.
    test::waitFor(saveCreditRow(*db, cachedRow("cust_1", 9000, 1000)));
    struct Case {
        const char *name;
        FakeFault fault;
        const char *clientId;
        const char *errorCode;  // "" when the cached row is given
    };
    // A 503 or a 429 says nothing about the account, so the cached row may stand in. A 403 is the
    // server's decision and is passed on although cust_1 has a row. For cust_2 there is no row to
    // fall back on, and the 503 then surfaces as OFFLINE.
    const Case cases[] = {
        {"server_down_uses_cache", FakeFault::error("UNAVAILABLE", 503), "cust_1", ""},
        {"rate_limited_uses_cache", FakeFault::error("RATE_LIMITED", 429), "cust_1", ""},
        {"server_down_without_cache", FakeFault::error("UNAVAILABLE", 503), "cust_2", "OFFLINE"},
        {"refused_never_uses_cache", FakeFault::error("FORBIDDEN", 403), "cust_1", "FORBIDDEN"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The case is const, so a copy is narrowed to the endpoint. The path ends at the slash and
        // so covers both cust_1 and cust_2.
        api.failNext(FakeFault(c.fault).on("GET", "/pos/credit/accounts/"));
        // Invalidated only after the failure is queued, so that the fetch this causes is the one
        // that meets it.
        scope->invalidate(creditAccountProvider(c.clientId));
        // An empty code is recognised by its first character being the terminator.
        if (*c.errorCode) {
            EXPECT_EQ(failureCode(scope->future(creditAccountProvider(c.clientId))), c.errorCode);
        } else {
            const auto account = settled(creditAccountProvider(c.clientId));
            ASSERT_TRUE(account.has_value());
            EXPECT_EQ(account->row.balanceMinor, 9000);
        }
        // Releasing and settling inside the loop keeps a cell watched in one case from refetching
        // during the next and using up its failure.
        keep.clear();
        settle();
    }
}

// Having no account is a result, not a transient failure: the cell gives an empty value instead of
// the stale row, and it neither changes nor removes that row.
TEST_F(CreditCellsTest, NoAccountGivesNoneAndLeavesTheCacheAlone) {
    const auto stale = cachedRow("cust_2", 500, 100);
    test::waitFor(saveCreditRow(*db, stale));
    EXPECT_FALSE(settled(creditAccountProvider("cust_2")).has_value());  // the fake has no account for cust_2
    EXPECT_EQ(test::waitFor(loadCreditRow(*db, "cust_2")), stale);
}

// The register's own flag is enough to skip the request. The code is the same one the cell gives
// when a transient failure finds no cached row.
TEST_F(CreditCellsTest, OfflineWithoutACachedRowFailsOffline) {
    goOfflineFlag();
    EXPECT_EQ(failureCode(scope->future(creditAccountProvider("cust_1"))), "OFFLINE");
    EXPECT_EQ(lastRequestTo("/pos/credit/accounts/cust_1").path, "");  // not even asked
}

TEST_F(CreditCellsTest, TotalsOfTheOwingAccounts) {
    // The demo business: cust_1 owes 125,000, 25,000 of it past due; cust_4 has an account and owes nothing.
    const auto totals = settled(creditTotalsProvider);
    EXPECT_EQ(totals, (CreditTotals{.balanceMinor = 125000, .overdueMinor = 25000, .accounts = 1}));
    EXPECT_EQ(lastRequestTo("/pos/credit/accounts").queryValue("filter"), "owing");

    keep.clear();
    settle();
    api.failNext(FakeFault::error("UNAVAILABLE", 503).on("GET", "/pos/credit/accounts"));
    EXPECT_EQ(failureCode(scope->future(creditTotalsProvider)), "UNAVAILABLE");
}

// ---- Payments ----

class CreditPaymentTest : public test::SignedInFixture {
public:
    std::shared_ptr<CreditPaymentService> service() { return scope->read(creditPaymentServiceProvider); }
    // The account as the caller hands it to submit. It is not in the cache unless a test saves it
    // there, which lets tests separate what comes from the argument from what comes from the
    // cache.
    CreditAccountRow account() {
        auto r = cachedRow("cust_1", 125000, 375000);
        r.blocked = false;
        r.blockReason.reset();
        return r;
    }
    // The paid amount is derived from the starting balance of 125000, so a balanceAfter of 100000
    // describes a payment of 25000.
    void answerPayment(std::int64_t balanceAfter, Json extra = Json::object()) {
        Json data = {{"payment",
                      {{"id", "pay_1"},
                       {"client_id", "cust_1"},
                       {"amount_minor", 125000 - balanceAfter},
                       {"method", "cash"},
                       {"status", "captured"},
                       {"employee", {{"name", "Luisa"}}}}},
                     {"account", serverAccount(balanceAfter)}};
        // Merged at the top level of data, where an entry with the same key replaces the default
        // one; the QR test adds ovra_pay this way.
        data.update(extra);
        api.respondWith("POST", "/pos/credit/payments", 201, Json{{"data", data}});
    }
    QStringList outbox() {
        QStringList out;
        for (const auto &item : test::waitFor(db->pending())) out << item.kind + " " + item.id;
        return out;
    }
};

// No row is saved first, so the balance of 100000 read from the cache afterwards can only come
// from the account in the answer.
TEST_F(CreditPaymentTest, OnlinePaymentUpdatesTheCacheAndCarriesTheServersAccount) {
    answerPayment(100000);
    const auto outcome = test::waitFor(
        service()->submit(account(), 25000, std::int64_t{30000}, "pay_1", CreditPayMethod::cash, QString(" ref ")));
    EXPECT_FALSE(outcome.queued);
    EXPECT_EQ(outcome.payment.id, "pay_1");
    EXPECT_EQ(outcome.payment.employeeName, "Luisa");
    EXPECT_EQ(outcome.clientName, "José Martínez");
    EXPECT_EQ(outcome.clientPhone, "809-555-0111");
    EXPECT_EQ(outcome.balanceAfterMinor, 100000);
    ASSERT_TRUE(outcome.account.has_value());
    EXPECT_EQ(outcome.account->note, "Paga los viernes");
    EXPECT_EQ(test::waitFor(loadCreditRow(*db, "cust_1"))->balanceMinor, 100000);
    const auto request = lastRequestTo("/pos/credit/payments");
    EXPECT_EQ(request.header("Idempotency-Key"), "pay_1");
    EXPECT_EQ(request.body.at("cash_received_minor"), 30000);
    // Submitted with blanks around it and sent trimmed.
    EXPECT_EQ(request.body.at("reference"), "ref");
    EXPECT_FALSE(request.body.contains("shift_id"));  // no shift is open
    EXPECT_FALSE(request.body.contains("offline"));
    EXPECT_TRUE(outbox().isEmpty());
}

// No prepared answer here: the fake API processes the request itself, so the body must hold what
// it needs to record the payment and lower the balance from 125000 to 100000.
TEST_F(CreditPaymentTest, ServerRecordsThePaymentOnTheAccount) {
    const auto outcome =
        test::waitFor(service()->submit(account(), 25000, std::nullopt, "pay_2", CreditPayMethod::card, {}));
    EXPECT_FALSE(outcome.queued);
    EXPECT_EQ(outcome.balanceAfterMinor, 100000);
    ASSERT_EQ(api.data().creditPayments.size(), 1u);
    EXPECT_EQ(api.data().creditPayments[0].at("id"), "pay_2");
    const auto cached = test::waitFor(loadCreditRow(*db, "cust_1"));
    ASSERT_TRUE(cached.has_value());
    EXPECT_EQ(cached->balanceMinor, 100000);
    EXPECT_EQ(cached->client.name, "José Martínez");
}

TEST_F(CreditPaymentTest, OpenShiftIsNamedInTheBody) {
    // submit takes no shift argument and has to find the open one itself, so the shift is opened
    // and settled before the payment.
    const Shift opened = test::waitFor(shifts()->open(50000));
    settle();
    answerPayment(100000);
    (void)test::waitFor(service()->submit(account(), 25000, std::nullopt, "pay_1", CreditPayMethod::card, {}));
    const Json body = lastRequestTo("/pos/credit/payments").body;
    EXPECT_EQ(body.at("shift_id"), opened.id.toStdString());
    // "shift_id" comes right after "created_at".
    EXPECT_EQ(std::prev(body.end()).key(), "shift_id");
    // The body keeps the order in which its keys were written, so stepping back from end() gives
    // the last ones added.
    EXPECT_EQ(std::prev(body.end(), 2).key(), "created_at");
}

// Nothing is sent: the payment goes to the outbox, and the cached row moves by the same 500 as the
// balance reported to the caller.
TEST_F(CreditPaymentTest, OfflinePaymentIsQueuedAndAppliedToTheCache) {
    test::waitFor(saveCreditRow(*db, account()));
    goOfflineFlag();
    api.clearRequests();
    const auto outcome = test::waitFor(
        service()->submit(account(), 500, std::int64_t{1000}, "pay_7", CreditPayMethod::cash, std::nullopt));
    EXPECT_EQ(lastRequestTo("/pos/credit/payments").path, "");
    EXPECT_TRUE(outcome.queued);
    EXPECT_FALSE(outcome.account.has_value());
    EXPECT_FALSE(outcome.ovraPay.has_value());
    EXPECT_EQ(outcome.balanceAfterMinor, 124500);
    EXPECT_EQ(outcome.payment.id, "pay_7");
    EXPECT_EQ(outcome.payment.clientId, "cust_1");
    EXPECT_EQ(outcome.payment.amountMinor, 500);
    EXPECT_EQ(outcome.payment.cashReceivedMinor, 1000);
    // Change is the cash received less the amount paid: 1000 - 500 = 500.
    EXPECT_EQ(outcome.payment.changeMinor, 500);
    // Reported as captured although the server has not seen the payment yet; only the queued flag
    // tells the two situations apart.
    EXPECT_EQ(outcome.payment.status, CreditPayStatus::captured);
    EXPECT_EQ(outcome.payment.createdAt, clock.now());
    EXPECT_FALSE(outcome.payment.employeeName.has_value());

    const auto queued = test::waitFor(db->pending());
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].id, "pay_7");
    EXPECT_EQ(queued[0].kind, "credit_payment.create");
    // The payload is what an online payment would send, built from the same clock time, with the
    // offline mark added on top.
    Json expected = buildCreditPaymentBody(500, std::int64_t{1000}, "cust_1", clock.now(), "pay_7",
                                           CreditPayMethod::cash, std::nullopt);
    expected["offline"] = true;
    EXPECT_EQ(queued[0].payload, expected);
    const auto cached = test::waitFor(loadCreditRow(*db, "cust_1"));
    EXPECT_EQ(cached->balanceMinor, 124500);
    EXPECT_EQ(cached->availableMinor, 375500);
}

// The row passed to submit supplies the balance when the cache has none: 125000 - 25000 gives
// 100000, while paying 200000 stops at 0 instead of -75000.
TEST_F(CreditPaymentTest, OfflinePaymentWithoutACachedRowStillGivesABalance) {
    goOfflineFlag();
    struct Case {
        const char *name;
        std::int64_t amount;
        std::int64_t balanceAfter;
    };
    const Case cases[] = {{"part", 25000, 100000}, {"more_than_owed", 200000, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto outcome = test::waitFor(
            service()->submit(account(), c.amount, std::nullopt, QString("pay_") + c.name, CreditPayMethod::card, {}));
        EXPECT_TRUE(outcome.queued);
        EXPECT_EQ(outcome.balanceAfterMinor, c.balanceAfter);
        EXPECT_EQ(outcome.payment.changeMinor, 0);
    }
    // The passed row is used for the result only and is not stored as a new cache entry.
    EXPECT_FALSE(test::waitFor(db->getKv("credit_row:cust_1")).has_value());
}

TEST_F(CreditPaymentTest, TransientFailureQueuesUnderTheSameIdAndMarksTheServerUnreachable) {
    // A lost answer is asked once more under the same key; lost again, the payment is queued under that key.
    api.failNext(FakeFault::error("UNAVAILABLE", 503).on("POST", "/pos/credit/payments"), 2);
    // Both failures are needed: with a single one the repeated request would reach the fake server
    // and the payment would not be queued.
    const auto outcome =
        test::waitFor(service()->submit(account(), 500, std::nullopt, "pay_8", CreditPayMethod::transfer, {}));
    EXPECT_TRUE(outcome.queued);
    EXPECT_FALSE(online());
    const auto queued = test::waitFor(db->pending());
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].id, "pay_8");
    // From here on this local hides the fixture's online(), so the check of the flag has to stand
    // above it.
    Json online = queued[0].payload;
    online.erase("offline");
    EXPECT_EQ(online,
              lastRequestTo("/pos/credit/payments").body);  // the queued payload is the sent body plus "offline"
    EXPECT_EQ(lastRequestTo("/pos/credit/payments").header("Idempotency-Key"), "pay_8");
}

// A 409 is an answer, so it goes to the caller and the register still counts as online. Had the
// payment been applied before the answer, the cached balance would read 124500 instead of 125000.
TEST_F(CreditPaymentTest, RefusalRisesAndNothingIsQueuedOrCached) {
    test::waitFor(saveCreditRow(*db, account()));
    api.failNext(FakeFault::error("CREDIT_OVERPAY", 409).on("POST", "/pos/credit/payments"));
    EXPECT_EQ(failureCode(service()->submit(account(), 500, std::nullopt, "pay_9", CreditPayMethod::cash, {})),
              "CREDIT_OVERPAY");
    EXPECT_TRUE(outbox().isEmpty());
    EXPECT_EQ(test::waitFor(loadCreditRow(*db, "cust_1")), account());
    EXPECT_TRUE(online());
}

TEST_F(CreditPaymentTest, QrPaymentNeedsTheServer) {
    // A balance left at 125000 makes the prepared payment amount 0 rather than the 500 submitted;
    // the checks below do not look at it.
    answerPayment(125000, Json{{"ovra_pay", {{"payment_url", "https://pay.example/q/1"}}}});
    const auto outcome =
        test::waitFor(service()->submit(account(), 500, std::nullopt, "pay_q", CreditPayMethod::ovraPay, {}));
    EXPECT_FALSE(outcome.queued);
    ASSERT_TRUE(outcome.ovraPay.has_value());
    EXPECT_EQ(outcome.ovraPay->paymentUrl, "https://pay.example/q/1");
    EXPECT_EQ(lastRequestTo("/pos/credit/payments").body.at("method"), "ovra_pay");
    EXPECT_FALSE(test::waitFor(db->getKv("credit_row:cust_1")).has_value());  // the QR road leaves the cache

    // A lost answer is not queued either: asked once more, then the caller hears the outcome is unknown.
    api.failNext(FakeFault::error("UNAVAILABLE", 503).on("POST", "/pos/credit/payments"), 2);
    // After two lost answers the payment may or may not exist on the server. Where other methods
    // queue it under the same key, this one reports the doubt to the caller.
    EXPECT_EQ(failureCode(service()->submit(account(), 500, std::nullopt, "pay_r", CreditPayMethod::ovraPay, {})),
              "WRITE_OUTCOME_UNKNOWN");

    goOfflineFlag();
    api.clearRequests();
    // Caught by hand because the status is checked as well, and failureCode gives only the code.
    try {
        (void)test::waitFor(service()->submit(account(), 500, std::nullopt, "pay_s", CreditPayMethod::ovraPay, {}));
        ADD_FAILURE() << "an offline QR payment must fail";
    } catch (const ApiException &error) {
        EXPECT_EQ(error.code(), "OVRA_PAY_UNAVAILABLE");
        EXPECT_EQ(error.status(), 409);
    }
    EXPECT_EQ(lastRequestTo("/pos/credit/payments").path, "");
    // Holds for all three submissions above: answered, lost and offline.
    EXPECT_TRUE(outbox().isEmpty());
}

}  // namespace
}  // namespace ovra

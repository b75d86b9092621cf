// End to end, over real loopback HTTP and a real SQLite file: sales charged through the sale service, sent by the
// outbox, and the ways the server and the network fail them. Whatever happens, a charged sale ends on the server
// exactly once or stays in the queue, and its local copy and its transfer proof follow it.

#include "core/api/api_error.h"
#include "core/state/sales/sale_service.h"
#include "core/state/sync_controller.h"
#include "core/sync/sync_engine.h"

#include "sales_fixture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <map>
#include <ostream>

namespace ovra {
namespace {

using test::FakeFault;

class ReliabilityTest : public test::SalesFixture {
public:
    FlushResult flush() { return test::waitFor(scope->read(syncEngineProvider)->flush()); }

    // How many sales the server holds for this client sale id.
    int onServer(const QString &clientSaleId) {
        int n = 0;
        for (const auto &sale : api.data().sales)
            if (sale.value("client_sale_id", Json()) == toJson(clientSaleId)) ++n;
        return n;
    }
    const Json &serverSale(const QString &clientSaleId) {
        for (const auto &sale : api.data().sales)
            if (sale.value("client_sale_id", Json()) == toJson(clientSaleId)) return sale;
        throw std::logic_error("no such sale on the server");
    }
    Json localCopy(const QString &id) {
        const auto copy = test::waitFor(db->localSale(id));
        return copy ? *copy : Json();
    }
    QString proofFile(const QString &id) { return QDir(dir.filePath("data/proofs")).filePath(id + ".jpg"); }
};

// ---- 1. Charged offline, sent when the connection returns ----

TEST_F(ReliabilityTest, OfflineSaleReachesTheServerOnceWhenTheConnectionReturns) {
    (void)sync();  // the app's sync controller, which flushes when the register comes back online
    landSignInWork();
    loseServer();
    const SaleOutcome outcome = submit(saleOf("OFF1", 10000));
    ASSERT_TRUE(outcome.queued);
    EXPECT_EQ(onServer("OFF1"), 0);

    scope->read(onlineProvider.notifier())->reportReachable();
    ASSERT_TRUE(settleUntil([&] { return onServer("OFF1") == 1 && syncState().pending == 0; }));
    settle();

    EXPECT_EQ(onServer("OFF1"), 1);
    const auto sent = posts("/pos/sales");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].header("Idempotency-Key"), "OFF1");
    EXPECT_EQ(sent[0].body.at("local_code"), toJson(outcome.sale.code));
    EXPECT_FALSE(sent[0].body.contains("_proof"));

    // The pending copy became the server's sale.
    const Json copy = localCopy("OFF1");
    EXPECT_EQ(copy.at("pending_sync"), false);
    EXPECT_EQ(copy.at("id"), serverSale("OFF1").at("id"));
    EXPECT_TRUE(test::waitFor(db->unfinished()).empty());
    EXPECT_EQ(test::waitFor(db->localSales()).size(), 1u);
}

// ---- 2. The server commits, its reply is lost ----

TEST_F(ReliabilityTest, LostReplyOnlineEndsWithOneSaleItsServerCopyAndItsProof) {
    // The proof upload fails, then the sale commits on the server and its reply is cut short.
    api.failNext(FakeFault::error("UNAVAILABLE", 503).on("POST", "/pos/receipts"));
    api.failNext(FakeFault::dropAfterCommit().on("POST", "/pos/sales"));
    const SaleOutcome outcome = submit(saleOf("LOST1", 10000, {cash(4000), transfer(6000, jpeg())}));
    ASSERT_TRUE(outcome.queued);  // the register could not know the server had it
    EXPECT_FALSE(online());
    EXPECT_EQ(onServer("LOST1"), 1);
    EXPECT_EQ(localCopy("LOST1").at("pending_sync"), true);

    // Retried with the same key: the server answers that it has the sale, and names it.
    const FlushResult first = flush();
    EXPECT_EQ(first.sent, 1);
    EXPECT_EQ(first.failed, 0);
    EXPECT_EQ(onServer("LOST1"), 1);
    const Json &server = serverSale("LOST1");
    const Json copy = localCopy("LOST1");
    EXPECT_EQ(copy.at("pending_sync"), false);
    EXPECT_EQ(copy.at("id"), server.at("id"));

    // Its proof follows: queued for the transfer the server recorded, then uploaded and attached.
    const auto queued = test::waitFor(db->pending());
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].id, "LOST1-proof");
    EXPECT_EQ(queued[0].payload.at("payment_id"), server.at("payments").at(1).at("id"));
    EXPECT_EQ(flush(), (FlushResult{.sent = 1, .allSent = true}));
    EXPECT_TRUE(serverSale("LOST1").at("payments").at(1).contains("proof"));
    EXPECT_FALSE(QFile::exists(proofFile("LOST1")));  // uploaded, so the device lets it go
    EXPECT_EQ(posts("/pos/sales").size(), 2u);
    EXPECT_EQ(api.data().sales.size(), 1u);
}

TEST_F(ReliabilityTest, LostReplyWhileFlushingEndsWithOneSaleItsServerCopyAndItsProof) {
    loseServer();
    ASSERT_TRUE(submit(saleOf("LOST2", 10000, {transfer(10000, jpeg())})).queued);
    scope->read(onlineProvider.notifier())->reportReachable();

    api.failNext(FakeFault::dropAfterCommit().on("POST", "/pos/sales"));
    EXPECT_EQ(flush().stop, FlushStop::network);
    EXPECT_EQ(onServer("LOST2"), 1);
    EXPECT_EQ(localCopy("LOST2").at("pending_sync"), true);

    const FlushResult retried = flush();
    EXPECT_EQ(retried.sent, 1);
    EXPECT_EQ(localCopy("LOST2").at("id"), serverSale("LOST2").at("id"));
    EXPECT_EQ(localCopy("LOST2").at("pending_sync"), false);
    EXPECT_EQ(flush(), (FlushResult{.sent = 1, .allSent = true}));  // the proof
    EXPECT_TRUE(serverSale("LOST2").at("payments").at(0).contains("proof"));
    EXPECT_EQ(api.data().sales.size(), 1u);
    EXPECT_TRUE(test::waitFor(db->unfinished()).empty());
}

// ---- 4. What the server answers instead of a sale ----

struct FaultCase {
    const char *name;
    FakeFault fault;
    bool transient;    // the sale waits in the queue
    const char *code;  // the error code the register records or shows
    int times = 1;     // requests that fail so
};

void PrintTo(const FaultCase &c, std::ostream *os) {
    *os << c.name;
}

const FaultCase kFaults[] = {
    {"server_error", FakeFault::error("INTERNAL", 500), true, "INTERNAL"},
    {"bad_gateway_html_page", FakeFault::raw(502, "<html><body>Bad gateway</body></html>"), true, "SERVER_ERROR"},
    {"too_many_requests", FakeFault::error("RATE_LIMITED", 429), true, "RATE_LIMITED"},
    {"connection_dropped", FakeFault::dropBeforeAnswer(), true, "OFFLINE"},
    {"html_page_with_ok_status", FakeFault::raw(200, "<html>Sign in to the Wi-Fi</html>"), false, "INVALID_RESPONSE"},
    {"malformed_json", FakeFault::raw(201, R"({"data": {"id": "sale_)", "application/json"), false, "INVALID_RESPONSE"},
    {"approval_required", FakeFault::error("APPROVAL_REQUIRED", 403, Json{{"actions", Json::array({"discount"})}}),
     false, "APPROVAL_REQUIRED"},
    {"price_changed", FakeFault::error("PRICE_CHANGED", 409, Json{{"lines", Json::array()}}), false, "PRICE_CHANGED"},
};

class ServerFaults : public ReliabilityTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(ServerFaults, OnlineSubmitQueuesTransientFailuresAndShowsTheRest) {
    const FaultCase &c = GetParam();
    api.failNext(FakeFault(c.fault).on("POST", "/pos/sales"), c.times);
    std::optional<SaleOutcome> outcome;
    std::optional<ApiException> shown;
    try {
        outcome = submit(saleOf("F1", 10000));
    } catch (const ApiException &e) {
        shown = e;
    }
    api.clearFaults();
    if (c.transient) {
        ASSERT_TRUE(outcome.has_value());
        EXPECT_TRUE(outcome->queued);
        EXPECT_FALSE(online());
        EXPECT_EQ(localCopy("F1").at("pending_sync"), true);
        ASSERT_EQ(test::waitFor(db->pending()).size(), 1u);
        scope->read(onlineProvider.notifier())->reportReachable();
        EXPECT_EQ(flush(), (FlushResult{.sent = 1, .allSent = true}));
    } else {
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(shown->code(), c.code);
        EXPECT_FALSE(shown->message().isEmpty());
        EXPECT_TRUE(online());
        EXPECT_TRUE(localCopy("F1").is_null());
        EXPECT_TRUE(test::waitFor(db->unfinished()).empty());
        // The ticket stays on the charge screen; the next attempt carries the same id and goes through.
        EXPECT_FALSE(submit(saleOf("F1", 10000)).queued);
    }
    EXPECT_EQ(onServer("F1"), 1);
    EXPECT_EQ(localCopy("F1").at("pending_sync"), false);
}

TEST_P(ServerFaults, FlushKeepsTransientFailuresQueuedAndFailsTheRest) {
    const FaultCase &c = GetParam();
    loseServer();
    ASSERT_TRUE(submit(saleOf("Q1", 10000)).queued);
    ASSERT_TRUE(submit(saleOf("Q2", 500)).queued);
    api.failNext(FakeFault(c.fault).on("POST", "/pos/sales"), c.times);
    const FlushResult result = flush();
    api.clearFaults();
    const auto q1 = [&] {
        for (const auto &item : test::waitFor(db->unfinished()))
            if (item.id == "Q1") return std::optional<OutboxItem>(item);
        return std::optional<OutboxItem>();
    }();
    ASSERT_TRUE(q1.has_value());
    EXPECT_EQ(q1->lastErrorCode.value_or(QString()), c.transient ? QString() : QString::fromLatin1(c.code));
    if (c.transient) {
        EXPECT_EQ(result, (FlushResult{.stop = FlushStop::network}));
        EXPECT_EQ(q1->status, "pending");
        EXPECT_EQ(q1->attempts, 1);
        EXPECT_EQ(onServer("Q2"), 0);  // the queue keeps its order
    } else {
        EXPECT_EQ(result, (FlushResult{.sent = 1, .failed = 1}));
        EXPECT_TRUE(q1->failed());
        EXPECT_EQ(onServer("Q2"), 1);
        // Nothing is lost: the failed item stays, and the cashier's retry sends it.
        test::waitFor(db->retryFailed("Q1"));
    }
    EXPECT_EQ(localCopy("Q1").at("pending_sync"), true);
    EXPECT_EQ(onServer("Q1"), 0);

    const FlushResult again = flush();
    EXPECT_TRUE(again.allSent);
    EXPECT_EQ(onServer("Q1"), 1);
    EXPECT_EQ(onServer("Q2"), 1);
    EXPECT_EQ(localCopy("Q1").at("pending_sync"), false);
    EXPECT_TRUE(test::waitFor(db->unfinished()).empty());
}

INSTANTIATE_TEST_SUITE_P(Reliability, ServerFaults, ::testing::ValuesIn(kFaults),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ovra

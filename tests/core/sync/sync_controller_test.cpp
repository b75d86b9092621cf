#include "core/state/sync_controller.h"

#include "scope_fixture.h"

#include "core/async/detach.h"
#include "core/data/pos_repository.h"
#include "core/sync/sync_engine.h"

#include <gtest/gtest.h>

#include <chrono>

namespace ovra {
namespace {

using namespace std::chrono_literals;
using test::FakeFault;

class SyncControllerTest : public test::ScopeFixture {
public:
    void SetUp() override {
        ScopeFixture::SetUp();
        (void)scope->read(syncControllerProvider);
        settle();
    }
    // Requests of one kind the server got: "GET /pos/catalog", "POST /pos/sales A" ...
    QStringList seen(const QString &prefix) const {
        QStringList out;
        for (const auto &r : api.requests()) {
            const QString line = QStringLiteral("%1 %2").arg(r.method, r.path);
            if (line.startsWith(prefix)) out << line;
        }
        return out;
    }
};

// A flush still on its way when the register's cells are torn down goes on by itself (its engine lives with it);
// what it stores must not be dated by the torn-down scope's clock, which may be gone by then.
TEST_F(SyncControllerTest, AFlushOutlivingItsScopeDoesNotReadTheScopesClock) {
    client.setStaffToken(api.addSession(QStringLiteral("emp_cashier")));
    auto clockOfScope = std::make_unique<test::FakeClock>();
    auto torn = std::make_unique<Scope>(std::vector<Override>{
        overrideWithValue(posApiProvider, std::shared_ptr<PosApi>(std::make_shared<PosRepository>(client))),
        overrideWithValue(databaseProvider, db),
        overrideWithValue(clockProvider, static_cast<Clock *>(clockOfScope.get()))});
    queueSale(QStringLiteral("A"));
    std::optional<FlushResult> result;
    auto flush = [](std::shared_ptr<SyncEngine> engine, std::optional<FlushResult> *out) -> QCoro::Task<> {
        *out = co_await engine->flush();
    };
    detach(flush(torn->read(syncEngineProvider), &result), QStringLiteral("flush"));
    torn.reset();
    clockOfScope.reset();
    ASSERT_TRUE(settleUntil([&] { return result.has_value(); }));
    EXPECT_EQ(result->sent, 1);
    EXPECT_EQ(seen(QStringLiteral("POST /pos/sales")).size(), 1);
}

TEST_F(SyncControllerTest, NothingIsSentBeforeSignInAndSignInRefreshesThenFlushes) {
    queueSale("A");
    clock.advance(300s);  // the timers run, but a roster-phase register does not flush or refresh stock
    settle();
    EXPECT_TRUE(seen("POST").isEmpty());
    EXPECT_TRUE(seen("GET /pos/stock").isEmpty());

    signIn();
    // The flush, the catalog and the stock run side by side: each one's end is waited for.
    landSignInWork();
    EXPECT_EQ(syncState().pending, 0);
    EXPECT_EQ(seen("POST /pos/sales"), QStringList({"POST /pos/sales"}));
    EXPECT_FALSE(seen("GET /pos/catalog").isEmpty());
    EXPECT_FALSE(seen("GET /pos/stock").isEmpty());
    EXPECT_TRUE(syncState().catalogReady);
    EXPECT_TRUE(syncState().justSynced);
    sync()->ackSynced();
    settle();
    EXPECT_FALSE(syncState().justSynced);
}

TEST_F(SyncControllerTest, NetworkStopGoesOfflineAndRetriesAfterTheBackoff) {
    signIn();
    landSignInWork();
    queueSale("A");
    queueSale("B");
    queueSale("C");
    api.failNext(FakeFault::error("UNAVAILABLE", 503).on("POST", "/pos/sales"));
    const FlushResult result = test::waitFor(sync()->flush());
    settle();
    EXPECT_EQ(result.stop, FlushStop::network);
    EXPECT_FALSE(online());
    EXPECT_EQ(syncState().waitingFor, FlushStop::network);
    EXPECT_EQ(syncState().pending, 3);
    EXPECT_FALSE(syncState().syncing);

    // A flush while offline changes nothing.
    EXPECT_EQ(test::waitFor(sync()->flush()), FlushResult{});

    clock.advance(3s);
    settle();
    EXPECT_FALSE(online());
    clock.advance(1s);  // the first item has 1 attempt: 4 s
    ASSERT_TRUE(settleUntil([&] { return syncState().pending == 0 && !syncState().syncing; }));
    EXPECT_TRUE(online());
    EXPECT_EQ(syncState().waitingFor, FlushStop::none);
    EXPECT_EQ(api.data().sales.size(), 3u);
}

// A 429 or 503 that says when to come back is asked again then, not after the queue's 2 s and 4 s; a wait far
// too long is cut to 300 s.
TEST_F(SyncControllerTest, ABusyServersRetryAfterIsHonouredWithinBounds) {
    signIn();
    landSignInWork();
    queueSale("A");
    const QByteArray envelope = R"({"error": {"code": "RATE_LIMITED", "message": "Slow down"}})";
    FakeFault busy = FakeFault::raw(429, envelope, "application/json").on("POST", "/pos/sales");
    busy.headers = {{"Retry-After", "30"}};
    api.failNext(busy);
    EXPECT_EQ(test::waitFor(sync()->flush()).retryAfter, std::optional(30s));
    settle();
    EXPECT_FALSE(online());
    clock.advance(29s);
    settle();
    EXPECT_FALSE(online());
    EXPECT_EQ(syncState().pending, 1);
    clock.advance(1s);
    ASSERT_TRUE(settleUntil([&] { return syncState().pending == 0 && !syncState().syncing; }));
    EXPECT_TRUE(online());

    EXPECT_EQ(retryAfterDelay(0s), 2s);
    EXPECT_EQ(retryAfterDelay(45s), 45s);
    EXPECT_EQ(retryAfterDelay(86400s), 300s);
}

TEST_F(SyncControllerTest, RefusedSaleNeverShowsEverythingSynced) {
    signIn();
    landSignInWork();
    queueSale("A");
    queueSale("B");
    api.failNext(FakeFault::error("VALIDATION", 422).on("POST", "/pos/sales"));
    (void)test::waitFor(sync()->flush());
    settle();
    EXPECT_EQ(syncState().failed, 1);
    EXPECT_FALSE(syncState().justSynced);

    // A later flush that sends something still does not say "synced" while the refused sale sits there.
    queueSale("C");
    (void)test::waitFor(sync()->flush());
    settle();
    EXPECT_FALSE(syncState().justSynced);

    test::waitFor(sync()->discard("A", "duplicada"));
    settle();
    EXPECT_EQ(syncState().failed, 0);
}

TEST_F(SyncControllerTest, RetryOfAFailedItemSendsItAgain) {
    signIn();
    landSignInWork();
    queueSale("A");
    api.failNext(FakeFault::error("VALIDATION", 422).on("POST", "/pos/sales"));
    (void)test::waitFor(sync()->flush());
    settle();
    ASSERT_EQ(syncState().failed, 1);
    test::waitFor(sync()->retry("A"));
    ASSERT_TRUE(settleUntil([&] { return syncState().pending == 0 && !syncState().syncing; }));
    EXPECT_EQ(syncState().failed, 0);
    EXPECT_EQ(api.data().sales.size(), 1u);
}

TEST_F(SyncControllerTest, StoreErrorDuringAFlushClearsTheSyncingFlag) {
    signIn();
    landSignInWork();
    queueSale("A");
    sql("ALTER TABLE outbox RENAME TO outbox_away;");
    EXPECT_ANY_THROW(test::waitFor(sync()->flush()));
    settle();
    EXPECT_FALSE(syncState().syncing);
    sql("ALTER TABLE outbox_away RENAME TO outbox;");
}

TEST_F(SyncControllerTest, TwoTriggersAtOnceSendOnce) {
    signIn();
    landSignInWork();
    api.clearRequests();
    queueSale("A");
    auto first = sync()->flush();
    auto second = sync()->flush();
    EXPECT_EQ(test::waitFor(std::move(second)), FlushResult{});
    EXPECT_EQ(test::waitFor(std::move(first)).sent, 1);
    EXPECT_EQ(seen("POST /pos/sales"), QStringList({"POST /pos/sales"}));
}

TEST_F(SyncControllerTest, ReconnectionFlushesAndTimersRefresh) {
    signIn();
    landSignInWork();
    // The server stops answering: for six minutes every request of the register finds nobody (one still under
    // way cannot answer and bring the register back online).
    api.failNext(FakeFault::dropBeforeAnswer(), 1000);
    scope->read(onlineProvider.notifier())->reportUnreachable();
    ASSERT_TRUE(settleUntil([&] { return !online() && clock.pendingTimers() == 3; }));  // catalog, stock, probe
    api.clearRequests();
    queueSale("A");
    for (int i = 0; i < 3; ++i) {
        const auto asked = seen("GET /config").size();
        clock.advance(120s);  // the longest wait between probes
        ASSERT_TRUE(settleUntil([&] { return seen("GET /config").size() > asked && clock.pendingTimers() == 3; }));
    }
    EXPECT_TRUE(seen("POST /pos/sales").isEmpty());  // offline: nothing is sent
    EXPECT_TRUE(seen("GET /pos/catalog").isEmpty());
    EXPECT_FALSE(seen("GET /config").isEmpty());
    EXPECT_FALSE(online());

    api.clearFaults();
    api.clearRequests();
    scope->read(onlineProvider.notifier())->reportReachable();
    ASSERT_TRUE(settleUntil([&] { return !seen("POST /pos/sales").isEmpty() && !seen("GET /pos/catalog").isEmpty(); }));
    EXPECT_EQ(seen("POST /pos/sales").size(), 1);

    settleUntil([&] { return !syncState().syncing; });
    api.clearRequests();
    clock.advance(60s);
    ASSERT_TRUE(settleUntil([&] { return !seen("GET /pos/stock").isEmpty(); }));
    EXPECT_EQ(seen("GET /pos/stock").size(), 1);
    EXPECT_TRUE(seen("GET /pos/catalog").isEmpty());
}

TEST_F(SyncControllerTest, RefreshFailuresAreConsoleLines) {
    signIn();
    landSignInWork();  // the sign-in's own refreshes must not meet the faults below
    static QStringList lines;
    lines.clear();
    const auto previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) { lines << text; });
    api.failNext(FakeFault::error("BOOM", 500).on("GET", "/pos/catalog"));
    test::waitFor(sync()->refreshCatalog());
    api.failNext(FakeFault::error("BOOM", 503).on("GET", "/pos/stock"));
    test::waitFor(sync()->refreshStock());
    api.failNext(FakeFault::error("BOOM", 502).on("GET", "/pos/services"));
    test::waitFor(sync()->refreshServices(true));
    qInstallMessageHandler(previous);
    EXPECT_TRUE(lines.contains("Catalog sync failed: BOOM"));
    EXPECT_TRUE(lines.contains("Stock sync failed: BOOM"));
    EXPECT_TRUE(lines.contains("Services sync failed: BOOM"));
}

}  // namespace
}  // namespace ovra

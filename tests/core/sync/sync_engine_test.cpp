/*
 * Runs a SyncEngine against a fake staff API and a store in a temporary file, and checks three
 * things after a flush: the requests the server received, the items left in the queue and the
 * result reported. A test queues items, arms a fault on the server or in the store's SQL, waits
 * for flush() and reads the outcome through the fixture's writes() and queue(). The queue rules
 * run as a table; separate tests cover back-off, lost replies, overlapping flushes, the hook that
 * stores the server's answer, and store errors. The functions that pick a proof's payment and
 * build a sale's local copy are tested without engine or store.
 */
#include "core/sync/sync_engine.h"

#include "sync_fixture.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace ovra {
namespace {

using test::FakeFault;

class SyncEngineTest : public test::SyncFixture {
public:
    // The base set-up has to run first, because it creates the store that is dereferenced here.
    // The hook gets the clock as a function, so it reads the fixture's now when it runs and not
    // the value at set-up.
    void SetUp() override {
        SyncFixture::SetUp();
        engine = std::make_unique<SyncEngine>(repo, *db, storeSentHook(*db, [this] { return now; }));
    }
    // Declared in the derived class, so it is destroyed before the fixture's repo and db, which it
    // was built on.
    std::unique_ptr<SyncEngine> engine;
};

// ---- Send order and stop rules ----

struct FlushCase {
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters, digits and underscores.
    const char *name;
    // Takes the test as a parameter, since the table is built before a fixture exists that a
    // lambda could capture.
    std::function<void(SyncEngineTest &)> arrange;  // queue items and faults
    QStringList writes;                             // what the server received, in order
    QStringList queue;                              // the unfinished items afterwards
    // Compared as a whole. Fields that a row leaves out take FlushResult's own defaults, so a row
    // names only what matters to it.
    FlushResult result;
};

// Read together, the rows fix how attempts are counted. A lost connection, a 503 or a 429 adds one
// to the item being sent, a 401 adds none, and a refusal marks the item failed at the count it
// had. Items behind a stop keep their state and their count.
const FlushCase kFlushCases[] = {
    {"empty_queue", [](SyncEngineTest &) {}, {}, {}, FlushResult{}},
    {"refused_item_fails_and_the_next_is_sent",
     [](SyncEngineTest &t) {
         t.queueSale("A");
         t.queueSale("B");
         // Without a filter the fault hits the next request, which is A's, and is then spent. B
         // gets a normal answer, so the flush ends with one sent and one failed.
         t.api.failNext(FakeFault::error("VALIDATION", 422, Json{{"field", "lines"}}));
     },
     {"POST /pos/sales A", "POST /pos/sales B"},
     {"A failed 0 VALIDATION"},
     // A refusal is never "all sent", so the banner cannot call everything synced.
     FlushResult{.sent = 1, .failed = 1, .stop = FlushStop::none, .allSent = false}},
    {"offline_stops_and_leaves_the_rest",
     [](SyncEngineTest &t) {
         t.queueSale("A");
         t.queueSale("B");
         // No request arrives, so the list of writes is empty, yet A's attempt still counts. B was
         // not tried and stays at 0.
         t.goOffline();
     },
     {},
     {"A pending 1 -", "B pending 0 -"},
     FlushResult{.stop = FlushStop::network}},
    {"server_error_stops_like_offline",
     [](SyncEngineTest &t) {
         t.queueSale("A");
         t.queueSale("B");
         // Unlike the offline row, the request did reach the server and shows among the writes.
         // The queue and the result are the same as if it had not.
         t.api.failNext(FakeFault::error("UNAVAILABLE", 503));
     },
     {"POST /pos/sales A"},
     {"A pending 1 -", "B pending 0 -"},
     FlushResult{.stop = FlushStop::network}},
    {"too_many_requests_stops_like_offline",
     [](SyncEngineTest &t) {
         t.queueSale("A");
         // A 4xx status that must not count as a refusal: the sale itself is fine and has to stay
         // pending for a later flush.
         t.api.failNext(FakeFault::error("RATE_LIMITED", 429));
     },
     {"POST /pos/sales A"},
     {"A pending 1 -"},
     FlushResult{.stop = FlushStop::network}},
    {"expired_session_touches_nothing",
     [](SyncEngineTest &t) {
         t.queueSale("A");
         t.queueSale("B");
         // The attempt count stays at 0 for A as well. Back-off grows with that count, so an ended
         // session does not make the sale wait longer once someone has signed in again.
         t.api.failNext(FakeFault::error("SESSION_EXPIRED", 401));
     },
     {"POST /pos/sales A"},
     {"A pending 0 -", "B pending 0 -"},
     FlushResult{.stop = FlushStop::session}},
    {"unauthorized_status_is_a_session_stop",
     [](SyncEngineTest &t) {
         t.queueSale("A");
         // The same status with another error code ends in the same stop, so the session rule does
         // not hang on the code SESSION_EXPIRED.
         t.api.failNext(FakeFault::error("UNAUTHORIZED", 401));
     },
     {"POST /pos/sales A"},
     {"A pending 0 -"},
     FlushResult{.stop = FlushStop::session}},
    {"sale_before_its_shift_moves_behind_it",
     [](SyncEngineTest &t) {
         // The sale names shift O but stands ahead of the item that opens it.
         t.queueSale("S", "O");
         t.queueShiftOpen("O");
         // Limited to the sales path, so the shift opening cannot use the fault up. S gets the 404
         // and moves behind O, O is sent, and S is accepted on its second request: three writes
         // for two sent items.
         t.api.failNext(FakeFault::error("SHIFT_NOT_FOUND", 404).on("POST", "/pos/sales"));
     },
     {"POST /pos/sales S", "POST /pos/shifts O", "POST /pos/sales S"},
     {},
     FlushResult{.sent = 2, .stop = FlushStop::none, .allSent = true}},
    {"missing_shift_on_the_last_item_fails",
     [](SyncEngineTest &t) {
         t.queueSale("A");
         // No fault is armed: the fake server has no shift of this name and answers 404 itself. M
         // is the last item, so nothing behind it could still open the shift, and it fails at once
         // with 0 attempts.
         t.queueMovement("M", "shift_gone");
     },
     {"POST /pos/sales A", "POST /pos/shifts/shift_gone/cash-movements M"},
     {"M failed 0 SHIFT_NOT_FOUND"},
     FlushResult{.sent = 1, .failed = 1}},
    {"missing_shift_twice_fails_the_second_time",
     [](SyncEngineTest &t) {
         // The first 404 moves M behind B and counts one attempt, which is the 1 in the expected
         // queue. After B is sent, the second 404 fails M, so the flush ends and does not go round
         // again.
         t.queueMovement("M", "shift_gone");
         t.queueSale("B");
     },
     {"POST /pos/shifts/shift_gone/cash-movements M", "POST /pos/sales B",
      "POST /pos/shifts/shift_gone/cash-movements M"},
     {"M failed 1 SHIFT_NOT_FOUND"},
     FlushResult{.sent = 1, .failed = 1}},
    {"already_on_the_server_counts_as_sent",
     [](SyncEngineTest &t) {
         t.queueSale("A");
         // Plants the sale's idempotency key on the server, as if an earlier request had got
         // through. The item leaves the queue and counts as sent.
         t.api.data().idempotencyKeys.insert("A");
     },
     {"POST /pos/sales A"},
     {},
     FlushResult{.sent = 1, .allSent = true}},
    {"unknown_kind_fails_without_a_request",
     [](SyncEngineTest &t) {
         // No request belongs to this kind, so the item fails locally with 0 attempts. It must not
         // hold up B behind it.
         test::waitFor(t.db->enqueue("X", "gift_card.create", Json::object()));
         t.queueSale("B");
     },
     {"POST /pos/sales B"},
     {"X failed 0 UNKNOWN"},
     FlushResult{.sent = 1, .failed = 1}},
    {"damaged_item_fails_without_a_request_and_the_rest_are_sent",
     [](SyncEngineTest &t) {
         t.queueSale("A");
         t.queueSale("B");
         t.queueSale("C");
         // Cuts the stored JSON off inside an array. It is done in SQL because enqueue() takes a
         // Json value, which cannot be malformed. The row between two good ones shows that the
         // flush goes past it to C.
         t.sql(R"(UPDATE outbox SET payload = '{"client_sale_id": "B", "lines": [' WHERE id = 'B';)");
     },
     {"POST /pos/sales A", "POST /pos/sales C"},
     {"B failed 0 OUTBOX_ITEM_UNREADABLE"},
     FlushResult{.sent = 2, .failed = 1}},
};

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class FlushRules : public SyncEngineTest, public ::testing::WithParamInterface<FlushCase> {};

TEST_P(FlushRules, SendsInOrderAndStopsAsTold) {
    const auto &c = GetParam();
    c.arrange(*this);
    const FlushResult result = test::waitFor(engine->flush());
    EXPECT_EQ(writes(), c.writes);
    EXPECT_EQ(queue(), c.queue);
    EXPECT_EQ(result, c.result);
    // Checked for each kind of ending in the table: an engine that stayed busy would answer later
    // flushes with an empty result and send nothing.
    EXPECT_FALSE(engine->busy());
}

INSTANTIATE_TEST_SUITE_P(SyncEngine, FlushRules, ::testing::ValuesIn(kFlushCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(SyncEngineTest, RefusalKeepsTheDetailsAsTheErrorText) {
    queueSale("A");
    api.failNext(FakeFault::error("VALIDATION", 422, Json{{"field", "lines"}}));
    queueSale("B");
    // Meant for B's request, while the fault above takes A's. The fault carries no details.
    api.failNext(FakeFault::error("NOT_ALLOWED", 403).on("POST", "/pos/sales"), 1);
    (void)test::waitFor(engine->flush());
    const auto failed = test::waitFor(db->failed());
    ASSERT_EQ(failed.size(), 2u);
    // Reads the column directly and sorts by seq, so the texts come in queue order: A's first,
    // then B's.
    const auto errors = test::waitFor(db->run([](SqlConnection &c) {
        QStringList out;
        auto q = c.query("SELECT last_error FROM outbox WHERE status = 'failed' ORDER BY seq");
        while (q.step()) out << q.text(0);
        return out;
    }));
    // Details are kept as compact JSON text. An error without details is stored as the word null,
    // so the column still holds valid JSON.
    EXPECT_EQ(errors, QStringList({R"({"field":"lines"})", "null"}));
}

// ---- Back-off ----

TEST(Backoff, DoublesFromTwoSecondsUpToTwoMinutes) {
    // The delay is 2 seconds doubled once for each attempt and capped at 120: 5 attempts give 64,
    // and 6 would give 128 and are cut to 120. A negative count is treated as 0, and a count as
    // large as 1000 must reach the cap without overflowing.
    const std::vector<std::pair<std::int64_t, std::int64_t>> table = {
        {-1, 2}, {0, 2}, {1, 4}, {2, 8}, {3, 16}, {4, 32}, {5, 64}, {6, 120}, {7, 120}, {1000, 120}};
    for (const auto &[attempts, seconds] : table) {
        EXPECT_EQ(backoffFor(attempts).count(), seconds) << "attempts " << attempts;
    }
}

TEST_F(SyncEngineTest, NextDelayFollowsTheFirstPendingItem) {
    // With nothing pending the delay is the shortest one, 2 seconds.
    EXPECT_EQ(test::waitFor(engine->nextDelay()).count(), 2);
    queueSale("A");
    queueSale("B");
    // Three attempts on A give 2 doubled three times, 16 seconds. B still has none and would give
    // 2, so the answer shows that the head of the queue decides.
    for (int i = 0; i < 3; ++i) test::waitFor(db->bumpAttempt("A", QStringLiteral("OFFLINE")));
    EXPECT_EQ(test::waitFor(engine->nextDelay()).count(), 16);
}

// ---- Lost replies, overlapping flushes ----

TEST_F(SyncEngineTest, ReplyLostAfterTheServerCommittedIsSentOnceAndEndsDone) {
    queueSale("S");
    // The server stores the sale, but the reply is lost. The engine can't tell this from a failed
    // connection, so it stops and keeps the item with one attempt.
    api.failNext(FakeFault::dropAfterCommit());
    const FlushResult first = test::waitFor(engine->flush());
    EXPECT_EQ(first.stop, FlushStop::network);
    EXPECT_EQ(queue(), QStringList({"S pending 1 -"}));

    // The repeat carries the same idempotency key, S, by which the server knows the sale. Two
    // requests therefore leave one sale, and the item ends as sent.
    const FlushResult second = test::waitFor(engine->flush());
    EXPECT_EQ(second, (FlushResult{.sent = 1, .allSent = true}));
    EXPECT_EQ(queue(), QStringList());
    EXPECT_EQ(api.data().sales.size(), 1u);
    EXPECT_EQ(writes(), QStringList({"POST /pos/sales S", "POST /pos/sales S"}));
}

TEST_F(SyncEngineTest, SecondFlushDuringAFlushReturnsEmptyAtOnce) {
    queueSale("A");
    queueSale("B");
    auto first = engine->flush();
    auto second = engine->flush();  // the first one is waiting on the store or the server now
    EXPECT_TRUE(engine->busy());
    // Waited for before the first flush, because it has to finish by itself. It gives an empty
    // result and not a share in the first one's; the writes below show that no sale went out
    // twice.
    EXPECT_EQ(test::waitFor(std::move(second)), FlushResult{});
    EXPECT_EQ(test::waitFor(std::move(first)).sent, 2);
    EXPECT_EQ(writes(), QStringList({"POST /pos/sales A", "POST /pos/sales B"}));
    EXPECT_EQ(api.data().sales.size(), 2u);
}

// ---- The sent hook ----

TEST_F(SyncEngineTest, SentSaleReplacesTheLocalCopyAndQueuesItsProofForTheRightPayment) {
    // The cash payment comes first, so a transfer's place among the transfers differs from its
    // place in the whole list.
    Json body = saleBody("S", "shift_x",
                         Json::array({{{"method", "cash"}, {"amount_minor", 100}},
                                      {{"method", "transfer"}, {"amount_minor", 200}},
                                      {{"method", "transfer"}, {"amount_minor", 300}}}));
    // The two hints disagree here. Index 1 is the first transfer, while number 1 of the transfers,
    // counted from 0, is the second one, at index 2. The payload expected below names the server's
    // payment 2, so method and number win over the index.
    body["_proof"] = {{"file", "/nowhere/proof.jpg"},
                      {"mime", "image/jpeg"},
                      {"payment_index", 1},
                      {"payment_method", "transfer"},
                      {"payment_nth", 1}};
    // The copy and the queue entry share the id S, by which the hook finds the copy to replace
    // once the sale is sent.
    test::waitFor(db->saveLocalSaleAndEnqueue(
        LocalSaleCopy{
            .id = "S", .json = Json{{"id", "S"}, {"pending_sync", true}}, .shiftId = "shift_x", .soldAt = now},
        OutboxEntry{.id = "S", .kind = "sale.create", .payload = body}));

    const FlushResult result = test::waitFor(engine->flush());
    EXPECT_EQ(result.sent, 1);
    EXPECT_FALSE(result.allSent);  // the proof upload is still pending

    const Json &serverSale = api.data().sales.at(0);
    const auto local = test::waitFor(db->localSale("S"));
    ASSERT_TRUE(local.has_value());
    // The copy is still looked up by the local id S, although its content now carries the server's
    // id.
    EXPECT_EQ(local->at("id"), serverSale.at("id"));
    EXPECT_EQ(local->at("pending_sync"), false);
    // Still one sale under the shift: the server's version replaced the pending copy and was not
    // added beside it.
    EXPECT_EQ(test::waitFor(db->localSales(QStringLiteral("shift_x"))).size(), 1u);

    const auto pending = test::waitFor(db->pending());
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].id, "S-proof");
    EXPECT_EQ(pending[0].kind, "proof.attach");
    EXPECT_EQ(pending[0].payload, (Json{{"id", "S-proof"},
                                        {"sale_id", serverSale.at("id")},
                                        {"payment_id", serverSale.at("payments").at(2).at("id")},
                                        {"file", "/nowhere/proof.jpg"},
                                        {"mime", "image/jpeg"}}));

    // The proof file is gone from the device: the upload is answered locally and counts as sent.
    const FlushResult proof = test::waitFor(engine->flush());
    EXPECT_EQ(proof, (FlushResult{.sent = 1, .allSent = true}));
    EXPECT_EQ(queue(), QStringList());
}

TEST_F(SyncEngineTest, ProofIsNotQueuedWhenTheAnswerNamesNoPayment) {
    Json body = saleBody("S");
    body["_proof"] = {{"file", "/nowhere/p.jpg"}, {"mime", "image/jpeg"}, {"payment_nth", 0}};
    test::waitFor(db->enqueue("S", "sale.create", body));
    // Gives a successful answer whose payments are null and not a list. The hook has to take this
    // without an error: the sale counts as sent and no proof item is queued.
    api.respondWith("POST", "/pos/sales", 201, Json{{"data", {{"id", "sale_9"}, {"payments", nullptr}}}});
    EXPECT_EQ(test::waitFor(engine->flush()), (FlushResult{.sent = 1, .allSent = true}));
    EXPECT_TRUE(test::waitFor(db->pending()).empty());
}

TEST_F(SyncEngineTest, AlreadyExistingSaleKeepsItsPendingCopyAndQueuesNoProof) {
    Json body = saleBody("S");
    body["_proof"] = {{"file", "/nowhere/p.jpg"}, {"mime", "image/jpeg"}, {"payment_nth", 0}};
    test::waitFor(db->saveLocalSaleAndEnqueue(
        LocalSaleCopy{
            .id = "S", .json = Json{{"id", "S"}, {"pending_sync", true}}, .shiftId = "shift_x", .soldAt = now},
        OutboxEntry{.id = "S", .kind = "sale.create", .payload = body}));
    // Makes the server treat the sale as one it already has. The item still counts as sent, but
    // the local copy keeps its pending mark, and the empty list of unfinished items shows that no
    // proof was queued.
    api.data().idempotencyKeys.insert("S");
    EXPECT_EQ(test::waitFor(engine->flush()).sent, 1);
    EXPECT_EQ(test::waitFor(db->localSale("S"))->at("pending_sync"), true);
    EXPECT_TRUE(test::waitFor(db->unfinished()).empty());
}

// The proof's payment in the server's sale, as both the sale service and the sync engine find it.
struct ProofAttachCase {
    const char *name;
    Json pending;
    Json sale;
    Json paymentId;  // null: no item
};

// Needs no fixture, because proofAttachPayload works only on the JSON it is given.
class ProofAttach : public ::testing::TestWithParam<ProofAttachCase> {};

TEST_P(ProofAttach, NamesTheProofsPaymentInTheServersSale) {
    const auto &c = GetParam();
    const std::optional<Json> payload = proofAttachPayload(QStringLiteral("S"), c.pending, c.sale);
    if (c.paymentId.is_null()) {
        EXPECT_FALSE(payload.has_value());
        return;
    }
    // Ends the test here if there is no payload, since reading an empty optional below would be
    // undefined.
    ASSERT_TRUE(payload.has_value());
    EXPECT_EQ(*payload, (Json{{"id", "S-proof"},
                              {"sale_id", c.sale.at("id")},
                              {"payment_id", c.paymentId},
                              {"file", "/p/S.jpg"},
                              {"mime", "image/png"}}));
}

// Transfers stand at positions 0 and 2 with cash between them, so counting among transfers and
// counting among all payments lead to different ids.
const Json kMixedPayments = Json::array({{{"id", "p1"}, {"method", "transfer"}},
                                         {{"id", "p2"}, {"method", "cash"}},
                                         {{"id", "p3"}, {"method", "transfer"}}});

// Transfer number 1, counted from 0, is p3, past the cash payment. With only a position, 1 gives
// p2 whatever its method. Number 2 does not exist, and no other payment is taken in its place. A
// payment or a sale without an id gives no item, as the upload has to name both.
INSTANTIATE_TEST_SUITE_P(
    Sync, ProofAttach,
    ::testing::Values(ProofAttachCase{"second_transfer_after_cash", pendingProofJson("/p/S.jpg", "image/png", 0, 1),
                                      Json{{"id", "sale_1"}, {"payments", kMixedPayments}}, "p3"},
                      ProofAttachCase{"position_without_an_nth",
                                      Json{{"file", "/p/S.jpg"}, {"mime", "image/png"}, {"payment_index", 1}},
                                      Json{{"id", "sale_1"}, {"payments", kMixedPayments}}, "p2"},
                      ProofAttachCase{"more_transfers_than_the_sale_has",
                                      pendingProofJson("/p/S.jpg", "image/png", 0, 2),
                                      Json{{"id", "sale_1"}, {"payments", kMixedPayments}}, nullptr},
                      ProofAttachCase{"payment_without_id", pendingProofJson("/p/S.jpg", "image/png", 0, 0),
                                      Json{{"id", "sale_1"}, {"payments", Json::array({{{"method", "transfer"}}})}},
                                      nullptr},
                      ProofAttachCase{"sale_without_id", pendingProofJson("/p/S.jpg", "image/png", 0, 0),
                                      Json{{"payments", kMixedPayments}}, nullptr}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SyncEngineTest, SentShiftOpeningBecomesTheServersShift) {
    // Shares the id O with the queued opening. The number 42 differs from the server's, so a local
    // number left in place would show.
    test::waitFor(db->saveShift(Shift{.id = "O", .number = 42, .openedAt = now, .openingFloatMinor = 50000}));
    queueShiftOpen("O");
    EXPECT_EQ(test::waitFor(engine->flush()).sent, 1);
    const auto shift = test::waitFor(db->openShift());
    ASSERT_TRUE(shift.has_value());
    EXPECT_EQ(shift->id, "O");
    EXPECT_EQ(shift->number, 1);  // the server's number replaces the local guess
}

// Each sent sale's local copy and its done mark commit together: never two commits for one sale (sales sent while
// the store is still busy with the last commit share the next one).
TEST_F(SyncEngineTest, EachSentSaleCostsAtMostOneCommit) {
    for (const char *id : {"A", "B", "C", "D", "E"}) {
        test::waitFor(db->saveLocalSaleAndEnqueue(
            LocalSaleCopy{
                .id = id, .json = Json{{"id", id}, {"pending_sync", true}}, .shiftId = "shift_x", .soldAt = now},
            OutboxEntry{.id = id, .kind = "sale.create", .payload = saleBody(id)}));
    }
    int commits = 0;
    // Takes one tablesChanged signal as one commit. It is connected only after the sales are
    // saved, so those commits are not counted.
    QObject::connect(db.get(), &PosDatabase::tablesChanged, db.get(), [&](DbTables) { ++commits; });
    EXPECT_EQ(test::waitFor(engine->flush()), (FlushResult{.sent = 5, .allSent = true}));
    // Guards the upper bound: if no signal arrived at all, the count of 0 would pass it.
    EXPECT_GE(commits, 1);
    // One commit for each of the five sales at most. Writing copy and done mark separately would
    // give up to ten.
    EXPECT_LE(commits, 5);
    for (const char *id : {"A", "B", "C", "D", "E"})
        EXPECT_EQ(test::waitFor(db->localSale(id))->at("pending_sync"), false);
    EXPECT_EQ(queue(), QStringList());
}

// ---- Local bookkeeping failures after the server accepted ----

TEST_F(SyncEngineTest, FailedBookkeepingAfterASendKeepsTheItemSentAndIsRetried) {
    queueSale("S");
    test::waitFor(db->saveLocalSale("S", Json{{"id", "S"}, {"pending_sync", true}}, QStringLiteral("shift_x"), now));
    // The local copy cannot be written for now.
    sql("CREATE TRIGGER block_copy BEFORE UPDATE ON sales_local BEGIN SELECT RAISE(ABORT, 'disk full'); END;"
        "CREATE TRIGGER block_copy_insert BEFORE INSERT ON sales_local BEGIN SELECT RAISE(ABORT, 'disk full'); END;");

    // The server accepts the sale, then the triggers abort the write of its copy. The done mark
    // has to hold all the same, and the write that failed is kept as one owed piece of
    // bookkeeping.
    const FlushResult result = test::waitFor(engine->flush());
    EXPECT_EQ(result, (FlushResult{.sent = 1, .allSent = true}));
    EXPECT_EQ(queue(), QStringList());  // done, never failed
    EXPECT_TRUE(test::waitFor(db->failed()).empty());
    EXPECT_EQ(engine->owedBookkeeping(), 1u);
    EXPECT_EQ(test::waitFor(db->localSale("S"))->at("pending_sync"), true);

    sql("DROP TRIGGER block_copy; DROP TRIGGER block_copy_insert;");
    // The queue is empty, yet this flush makes up the owed write. The result is empty because
    // nothing was sent, and the server still has one sale.
    EXPECT_EQ(test::waitFor(engine->flush()), FlushResult{});
    EXPECT_EQ(engine->owedBookkeeping(), 0u);
    EXPECT_EQ(test::waitFor(db->localSale("S"))->at("pending_sync"), false);
    EXPECT_EQ(api.data().sales.size(), 1u);
}

TEST_F(SyncEngineTest, FailedMarkDoneAfterASendIsNotAFailedItem) {
    queueSale("S");
    queueSale("T");
    // Blocks only the change of S to done. T's mark goes through, so one item's store error must
    // not stop the items behind it.
    sql("CREATE TRIGGER block_done BEFORE UPDATE OF status ON outbox WHEN NEW.status = 'done' AND NEW.id = 'S' "
        "BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    const FlushResult result = test::waitFor(engine->flush());
    EXPECT_EQ(result.sent, 2);
    EXPECT_EQ(result.failed, 0);
    EXPECT_FALSE(result.allSent);  // S still reads as pending in the store
    EXPECT_TRUE(test::waitFor(db->failed()).empty());

    sql("DROP TRIGGER block_done;");
    (void)test::waitFor(engine->flush());
    // The second flush wrote the owed done mark. S had still read as pending in the store, so the
    // engine had to know by itself that it was already sent.
    EXPECT_EQ(queue(), QStringList());
    EXPECT_EQ(api.data().sales.size(), 2u);  // S was not sent a second time
}

TEST_F(SyncEngineTest, StoreErrorReachesTheCallerAndFreesTheEngine) {
    queueSale("A");
    // Takes the table away, so statements on outbox fail from the first read on.
    sql("ALTER TABLE outbox RENAME TO outbox_away;");
    EXPECT_ANY_THROW(test::waitFor(engine->flush()));
    // The error path has to free the engine too. The flush at the end, on the same engine, sends
    // the sale once the table is back.
    EXPECT_FALSE(engine->busy());
    sql("ALTER TABLE outbox_away RENAME TO outbox;");
    EXPECT_EQ(test::waitFor(engine->flush()).sent, 1);
}

// ---- The local copy of an offline sale ----

TEST(LocalSaleJson, BuildsTheLocalCopyInOrder) {
    const Json body{{"client_sale_id", "cs-1"},
                    {"local_code", "C1-3-007"},
                    {"sold_at", "2024-05-01T15:00:00.000Z"},
                    {"payments", Json::array({{{"method", "cash"}, {"amount_minor", 11800}}})},
                    {"offline", true}};
    // The discounts are left out, and the expected totals show them as 0.
    LocalSaleFacts facts{.changeMinor = 200,
                         .credit = Json{{"account_id", "acc"}},
                         .customerId = "cust_1",
                         .customerName = "José",
                         .sellerName = "Luisa",
                         .grossMinor = 11800,
                         .subtotalMinor = 10000,
                         .taxMinor = 1800,
                         .totalMinor = 11800,
                         .lines = Json::array({{{"name", "Agua"}}}),
                         .ncfType = "B02",
                         .receiptUrl = "https://r/x"};
    const Json out = localSaleJson(body, facts);
    const Json expected = Json::parse(R"({
        "id": "cs-1", "code": "C1-3-007", "local_code": "C1-3-007", "status": "completed",
        "sold_at": "2024-05-01T15:00:00.000Z", "employee": {"name": "Luisa"},
        "customer": {"id": "cust_1", "name": "José", "tax_id": null, "phone": null},
        "lines": [{"name": "Agua"}],
        "totals": {"gross_minor": 11800, "line_discounts_minor": 0, "ticket_discount_minor": 0,
                   "subtotal_minor": 10000, "tax_minor": 1800, "total_minor": 11800, "refunded_minor": 0},
        "payments": [{"method": "cash", "amount_minor": 11800}], "change_minor": 200,
        "fiscal": {"ncf_type": "B02", "ncf": null, "invoice_id": null, "error": null},
        "receipt_url": "https://r/x", "review_flags": [], "warnings": [], "currency_code": "DOP",
        "offline": true, "pending_sync": true, "credit": {"account_id": "acc"}})");
    // Compares the dumped text and not the values, so the order of the keys in the output is
    // checked along with their content.
    EXPECT_EQ(out.dump(), expected.dump());

    // With almost nothing given, the code is an empty string and offline is false, while credit is
    // left out altogether and not written as null.
    const Json plain = localSaleJson(Json{{"client_sale_id", "cs-2"}}, LocalSaleFacts{});
    EXPECT_EQ(plain.at("code"), "");
    EXPECT_EQ(plain.at("offline"), false);
    EXPECT_FALSE(plain.contains("credit"));
}

}  // namespace
}  // namespace ovra

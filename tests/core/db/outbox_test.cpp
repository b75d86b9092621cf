/*
 * Exercises the store's outgoing queue through its public calls: an item is queued under an id,
 * listed while pending, and leaves that list when marked done or failed, while a retry brings a
 * failed one back. Each DbTest case starts on the fixture's fresh file and awaits its calls one by
 * one, so their effects come in the order written. Where the public calls do not show or accept
 * something, a test goes to the outbox table itself through db->run. The last test needs no store
 * and checks only the texts of the queue kinds.
 */
#include "db_fixture.h"

#include <QCoreApplication>

namespace ovra::test {
namespace {

// Keeps the order given, so one comparison checks both which items a list holds and how they are
// sorted.
std::vector<QString> ids(const std::vector<OutboxItem> &items) {
    std::vector<QString> out;
    for (const auto &item : items) out.push_back(item.id);
    return out;
}

// Looks at rows of whatever status. An aggregate over an empty table still yields one row, holding
// NULL, so callers queue an item before they compare numbers.
std::int64_t maxSeq(PosDatabase &db) {
    return await(db.run([](SqlConnection &c) {
        auto st = c.query(R"(SELECT max("seq") FROM "outbox")");
        st.step();
        return st.integer(0);
    }));
}

TEST_F(DbTest, NewItemIsPendingWithNoAttemptsOrErrors) {
    await(db->enqueue("a", "sale.create", {{"total_minor", 500}}));
    const auto items = await(db->pending());
    ASSERT_EQ(items.size(), 1u);
    // The whole item is compared, so createdAt has to be the fixture's clock: the store stamps
    // items with the injected now and not with system time.
    EXPECT_EQ(items[0], (OutboxItem{.id = "a",
                                    .kind = "sale.create",
                                    .payload = {{"total_minor", 500}},
                                    .createdAt = clock,
                                    .attempts = 0,
                                    .status = "pending",
                                    .lastErrorCode = std::nullopt}));
    EXPECT_FALSE(items[0].failed());
}

TEST_F(DbTest, QueuingAnIdTwiceKeepsTheFirstPayloadEvenWhenDone) {
    await(db->enqueue("a", "sale.create", {{"v", 1}}));
    await(db->enqueue("a", "sale.create", {{"v", 2}}));
    // The second call neither fails nor replaces anything: v is still 1.
    EXPECT_EQ(await(db->pending()).at(0).payload, (Json{{"v", 1}}));
    await(db->markDone("a"));
    // The finished row still owns the id, so this adds nothing, and the item shows up neither as
    // pending nor as unfinished.
    await(db->enqueue("a", "sale.create", {{"v", 3}}));
    EXPECT_EQ(await(db->pendingCount()), 0);
    EXPECT_TRUE(await(db->unfinished()).empty());
}

TEST_F(DbTest, MoveToBackMakesTheItemLastWithOneMoreAttempt) {
    for (const char *id : {"a", "b", "c"}) {
        await(db->enqueue(id, "cash_movement", Json::object()));
        // Gives every item its own creation time. The clock stands 15 seconds after a's time when
        // a is moved, so a move that stamped the row anew would show below.
        clock = clock.addSecs(5);
    }
    const QDateTime createdA = await(db->pending()).at(0).createdAt;
    await(db->bumpAttempt("a", QString("timeout")));
    await(db->moveToBack("a"));
    await(db->moveToBack("missing"));
    const auto items = await(db->pending());
    EXPECT_EQ(ids(items), (std::vector<QString>{"b", "c", "a"}));
    // One attempt from bumpAttempt and one from moveToBack make 2. The move also clears the
    // "timeout" code but leaves createdAt alone, so queue order does not follow creation time.
    EXPECT_EQ(items[2].attempts, 2);
    EXPECT_EQ(items[2].createdAt, createdA);
    EXPECT_EQ(items[2].lastErrorCode, std::nullopt);
}

TEST_F(DbTest, FailedItemsAreRetriedWithTheirAttemptsAndWithoutErrors) {
    await(db->enqueue("a", "sale.create", Json::object()));
    // Three attempts are counted here; markFailed adds none and retryFailed does not reset them,
    // so the item is pending again with 3.
    for (int i = 0; i < 3; ++i) await(db->bumpAttempt("a", QString("no network")));
    await(db->markFailed("a", "VALIDATION", "Bad total"));
    auto failed = await(db->failed());
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_TRUE(failed[0].failed());
    EXPECT_EQ(failed[0].lastErrorCode, QString("VALIDATION"));
    EXPECT_EQ(await(db->pendingCount()), 0);

    await(db->retryFailed("a"));
    const auto pending = await(db->pending());
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].attempts, 3);
    EXPECT_EQ(pending[0].lastErrorCode, std::nullopt);
    // The checks above cover the error code; the message lies in a column of its own, so it is
    // read from the row to see that the retry clears it too.
    const auto lastError = await(db->run([](SqlConnection &c) {
        auto st = c.query(R"(SELECT "last_error" FROM "outbox" WHERE "id" = 'a')");
        st.step();
        return st.optionalText(0);
    }));
    EXPECT_EQ(lastError, std::nullopt);
}

TEST_F(DbTest, UnknownIdsChangeNothingAndADoneItemIsNeverRetried) {
    await(db->enqueue("a", "sale.create", Json::object()));
    await(db->markDone("missing"));
    await(db->bumpAttempt("missing", std::nullopt));
    await(db->markFailed("missing", "X", "Y"));
    await(db->retryFailed("missing"));
    // Still 0 attempts and still pending: none of the four calls with an unknown id reached
    // another row.
    EXPECT_EQ(await(db->pending()).at(0).attempts, 0);
    await(db->markDone("a"));
    // Only a failed item goes back to pending; if a done one did as well, the count below would be
    // 1.
    await(db->retryFailed("a"));
    EXPECT_EQ(await(db->pendingCount()), 0);
}

TEST_F(DbTest, UnfinishedListsFailedAndPendingInQueueOrder) {
    await(db->enqueue("p1", "sale.create", Json::object()));
    await(db->enqueue("d", "sale.create", Json::object()));
    await(db->enqueue("f", "sale.create", Json::object()));
    await(db->enqueue("p2", "sale.create", Json::object()));
    await(db->markDone("d"));
    await(db->markFailed("f", "E", "e"));
    // The place in the queue does not depend on status: f stays between p1 and p2, and only the
    // finished d drops out.
    EXPECT_EQ(ids(await(db->unfinished())), (std::vector<QString>{"p1", "f", "p2"}));
    EXPECT_EQ(ids(await(db->failed())), (std::vector<QString>{"f"}));
}

TEST_F(DbTest, SeqKeepsGrowingAfterDeletesAndWipe) {
    await(db->enqueue("a", "sale.create", Json::object()));
    await(db->enqueue("b", "sale.create", Json::object()));
    const auto before = maxSeq(*db);
    await(db->wipe());
    await(db->enqueue("c", "sale.create", Json::object()));
    // If numbering restarted once the table was emptied, c would get a number no higher than b's
    // and this would fail.
    EXPECT_GT(maxSeq(*db), before);
}

TEST_F(DbTest, UnreadablePayloadIsSkipped) {
    await(db->enqueue("a", "sale.create", Json::object()));
    // Written by SQL because db->enqueue takes a Json value and could not store this text. The
    // status is left to the column's default, and the row lies between a and b, so the listing has
    // to step over it.
    await(db->run([](SqlConnection &c) {
        c.exec(
            R"(INSERT INTO "outbox" ("id", "kind", "payload", "created_at") VALUES ('bad', 'sale.create', 'nope', 0))");
    }));
    await(db->enqueue("b", "sale.create", Json::object()));
    EXPECT_EQ(ids(await(db->pending())), (std::vector<QString>{"a", "b"}));
}

TEST_F(DbTest, UnreadablePayloadsAreFailedWithAReasonAndStayInView) {
    // Four ways of not being a readable object: no JSON at all, valid JSON of the wrong type, an
    // object cut off in a string, and well-formed lists nested 3000 deep.
    const std::string deep = std::string(3000, '[') + std::string(3000, ']');
    const std::vector<std::pair<QString, std::string>> damaged = {
        {"not_json", "nope"}, {"list", "[1]"}, {"cut_off", R"({"client_sale_id": "x)"}, {"too_deep", deep}};
    await(db->enqueue("a", "sale.create", {{"n", 1}}));
    for (const auto &row : damaged) {
        await(db->run([row](SqlConnection &c) {
            c.exec(R"(INSERT INTO "outbox" ("id", "kind", "payload", "created_at") VALUES (?1, 'sale.create', ?2, 0))",
                   row.first, row.second);
        }));
    }
    await(db->enqueue("b", "sale.create", {{"n", 2}}));

    // The result counts the rows failed by this very call, so a second call finds nothing left and
    // gives 0.
    EXPECT_EQ(await(db->failUnreadable()), 4);
    EXPECT_EQ(await(db->failUnreadable()), 0);
    EXPECT_EQ(ids(await(db->pending())), (std::vector<QString>{"a", "b"}));
    const auto failed = await(db->failed());
    EXPECT_EQ(ids(failed), (std::vector<QString>{"not_json", "list", "cut_off", "too_deep"}));
    for (const auto &item : failed) {
        EXPECT_EQ(item.lastErrorCode, QString("OUTBOX_ITEM_UNREADABLE"));
        // An unreadable payload is shown as an empty object, which lets the item be listed; the
        // stored text is checked separately below.
        EXPECT_EQ(item.payload, Json::object());
    }
    EXPECT_EQ(ids(await(db->unfinished())),
              (std::vector<QString>{"a", "not_json", "list", "cut_off", "too_deep", "b"}));
    // The rows are kept as they were, with the reason beside them.
    const auto stored = await(db->run([](SqlConnection &c) {
        std::vector<std::string> out;
        auto st = c.query(R"(SELECT "payload", "last_error" FROM "outbox" WHERE "status" = 'failed' ORDER BY "seq")");
        while (st.step()) {
            out.emplace_back(st.bytes(0));
            EXPECT_FALSE(st.isNull(1));
        }
        return out;
    }));
    EXPECT_EQ(stored, (std::vector<std::string>{"nope", "[1]", R"({"client_sale_id": "x)", deep}));

    // Retried, it fails again at the next look rather than being sent.
    await(db->retryFailed("list"));
    // Only "list" was put back, so 1 row fails this time, and the readable a and b make up the 2
    // still pending.
    EXPECT_EQ(await(db->failUnreadable()), 1);
    EXPECT_EQ(await(db->pendingCount()), 2);
}

TEST_F(DbTest, PendingCountWatchFollowsEveryChange) {
    std::vector<std::int64_t> counts;
    QObject context;
    db->watchPendingCount(&context, [&](std::int64_t n) { counts.push_back(n); });
    // Makes a round trip through the store and then runs this thread's waiting events, so the
    // watcher has reported one change before the next is made. Without it the sequence compared
    // below would depend on timing.
    auto settle = [&] {
        await(db->pendingCount());
        QCoreApplication::processEvents();
    };
    settle();
    await(db->enqueue("a", "sale.create", Json::object()));
    settle();
    await(db->enqueue("b", "sale.create", Json::object()));
    settle();
    await(db->markDone("a"));
    settle();
    await(db->markFailed("b", "E", "e"));
    settle();
    await(db->retryFailed("b"));
    settle();
    await(db->setKv("unrelated", "1"));
    settle();
    // The first 0 is the count at the start of the watch, followed by two enqueues, the done, the
    // failure and the retry. The kv entry adds no number, since it does not touch the outbox.
    EXPECT_EQ(counts, (std::vector<std::int64_t>{0, 1, 2, 1, 0, 1}));
}

struct KindCase {
    OutboxKind kind;
    const char *wire;
};

TEST(OutboxKindTest, WireTextsRoundTripAndUnknownTextFails) {
    // Each pair is checked in both directions, because these texts are what a stored row holds as
    // its kind.
    const KindCase cases[] = {
        {OutboxKind::shiftOpen, "shift.open"},    {OutboxKind::cashMovement, "cash_movement"},
        {OutboxKind::saleCreate, "sale.create"},  {OutboxKind::refundCreate, "refund.create"},
        {OutboxKind::shiftClose, "shift.close"},  {OutboxKind::creditPaymentCreate, "credit_payment.create"},
        {OutboxKind::proofAttach, "proof.attach"}};
    for (const auto &c : cases) {
        EXPECT_EQ(toWire(c.kind), c.wire);
        EXPECT_EQ(outboxKindFromWire(c.wire), c.kind);
    }
    // An unknown text throws instead of falling back to one of the kinds.
    EXPECT_THROW((void)outboxKindFromWire("sale.delete"), std::invalid_argument);
}

}  // namespace
}  // namespace ovra::test

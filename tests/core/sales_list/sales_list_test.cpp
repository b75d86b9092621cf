/*
 * Pins down how the list of sales is put together from three sources: the register's stored
 * copies, refused outbox items and the server's sales. Merging and reading one stored copy are
 * tested as plain functions, while the list itself runs through the scope against the fixture's
 * database and fake API. Rows are flattened to short strings, so one comparison covers order,
 * totals and marks. A test of the list opens a shift if it needs one, fills both stores and only
 * then asks for the list.
 */
#include "core/state/sales_list/sales_list.h"

#include "core/platform/online_state.h"
#include "core/state/shift_controller.h"

#include "signed_in_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace ovra {
namespace {

const QDateTime kBase = QDateTime(QDate(2024, 5, 1), QTime(9, 0));

// A larger `minute` means a newer sale, so it alone decides the order among rows of equal rank:
// row("a", 1) was sold at 9:01 and has the code "C1-1-a".
SaleRow row(const char *id, int minute, std::int64_t total = 1000, bool pending = false) {
    return SaleRow{.id = id,
                   .code = QStringLiteral("C1-1-%1").arg(id),
                   .soldAt = kBase.addSecs(minute * 60),
                   .totalMinor = total,
                   .pendingSync = pending};
}

// Marks appear only when set, as in "b 1000 pending" or "a 1000 error=PRICE_CHANGED". A row with
// both marks would show both, which lets the cases prove that a refusal clears the pending mark.
QStringList describe(const std::vector<SaleRow> &rows) {
    QStringList out;
    for (const auto &r : rows)
        out << QStringLiteral("%1 %2%3%4")
                   .arg(r.id)
                   .arg(r.totalMinor)
                   .arg(r.pendingSync ? QStringLiteral(" pending") : QString())
                   .arg(r.syncError ? QStringLiteral(" error=") + *r.syncError : QString());
    return out;
}

// ---- Merging ----

struct MergeCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char *name;
    // Refusal codes by sale id.
    std::map<QString, QString> failed;
    std::vector<SaleRow> local;
    std::vector<SaleRow> server;
    QStringList expected;
};

class MergeSales : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergeSales, RanksAndReplaces) {
    const auto &c = GetParam();
    EXPECT_EQ(describe(mergeSales(c.failed, c.local, c.server)), c.expected);
}

// Refused rows come first, then pending ones, then the rest, each group newest first: "old" from
// minute 1 is pending and so stands above "new" from minute 5. A server row replaces the local one
// with the same id entirely, so "a" goes from 1000 pending to 1500 with no mark.
INSTANTIATE_TEST_SUITE_P(
    SalesList, MergeSales,
    ::testing::Values(
        MergeCase{"newest_first", {}, {row("a", 1), row("b", 3)}, {row("c", 2)}, {"b 1000", "c 1000", "a 1000"}},
        MergeCase{
            "server_values_win", {}, {row("a", 1, 1000, true), row("b", 2)}, {row("a", 1, 1500)}, {"b 1000", "a 1500"}},
        MergeCase{"pending_above_completed",
                  {},
                  {row("old", 1, 1000, true), row("new", 5)},
                  {},
                  {"old 1000 pending", "new 1000"}},
        MergeCase{"refused_on_top_and_no_longer_pending",
                  {{"a", "PRICE_CHANGED"}},
                  {row("a", 1, 1000, true), row("b", 2, 1000, true), row("c", 9)},
                  {},
                  {"a 1000 error=PRICE_CHANGED", "b 1000 pending", "c 1000"}},
        MergeCase{"refused_marks_a_server_row_too", {{"s", "UNKNOWN"}}, {}, {row("s", 1)}, {"s 1000 error=UNKNOWN"}},
        MergeCase{"refused_item_without_a_row_adds_nothing", {{"gone", "X"}}, {row("a", 1)}, {}, {"a 1000"}},
        MergeCase{"duplicate_server_rows_keep_the_last", {}, {}, {row("a", 1, 100), row("a", 1, 200)}, {"a 200"}},
        MergeCase{"empty", {}, {}, {}, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- Reading a local copy ----

TEST(RowFromLocal, ReadsTheStoredCopy) {
    const Json copy = Json::parse(R"({
        "id": "cs_1", "code": "V-88", "local_code": "C1-2-007", "status": "partially_refunded",
        "sold_at": "2024-05-01T14:00:00.000Z", "employee": {"name": "Luisa"},
        "totals": {"total_minor": 2500}, "review_flags": ["tips_review"], "pending_sync": true,
        "payments": [{"method": "transfer", "amount_minor": 2000, "proof_pending": true},
                     {"method": "cash", "amount_minor": 500}]})");
    const SaleRow r = rowFromLocal(copy);
    EXPECT_EQ(r.id, "cs_1");
    // The register's own code wins over the server's "V-88" when the copy has both.
    EXPECT_EQ(r.code, "C1-2-007");
    EXPECT_EQ(r.status, SaleStatus::partiallyRefunded);
    // Date-times compare equal when they name the same instant, whatever their time zone, so the
    // conversion to local time needs the separate check that follows.
    EXPECT_EQ(r.soldAt, QDateTime(QDate(2024, 5, 1), QTime(14, 0), Qt::UTC));
    EXPECT_EQ(r.soldAt.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(r.totalMinor, 2500);
    EXPECT_EQ(r.employeeName, "Luisa");
    EXPECT_EQ(r.methods, (std::vector<PayMethod>{PayMethod::transfer, PayMethod::cash}));
    EXPECT_TRUE(r.pendingSync);
    // One transfer whose proof is still waiting to be sent is enough; the cash payment has none.
    EXPECT_TRUE(r.hasProof);
    EXPECT_TRUE(r.tipsReview);
    // A stored copy knows nothing of a refusal; that mark comes from the failed items during the
    // merge.
    EXPECT_FALSE(r.syncError.has_value());

    struct Case {
        const char *name;
        const char *json;
        const char *code;
        bool pending;
    };
    // The number 1 does not count as pending; only a JSON true does. A missing code gives an empty
    // text rather than an error.
    const Case cases[] = {
        {"server_code_without_local_one", R"({"id":"x","code":"V-1"})", "V-1", false},
        {"no_code", R"({"id":"x"})", "", false},
        {"pending_only_when_true", R"({"id":"x","pending_sync":1})", "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const SaleRow read = rowFromLocal(Json::parse(c.json));
        EXPECT_EQ(read.code, c.code);
        EXPECT_EQ(read.pendingSync, c.pending);
    }
    // The id is the one field a copy cannot do without, since rows are matched by it.
    EXPECT_ANY_THROW((void)rowFromLocal(Json::parse(R"({"code":"no id"})")));
}

// ---- The list cell ----

class SalesListTest : public test::SignedInFixture {
public:
    // Keeps the shift, because `refuse` and `serverSale` read its id and so must come after this
    // call.
    void openShift() {
        shift = test::waitFor(shifts()->open(50000));
        settle();
    }
    // The listeners go first and a running sync gets time to end, so that the scope is not torn
    // down in the middle of it.
    void TearDown() override {
        keep.clear();
        settleUntil([&] { return !syncState().syncing; });
        settle();
        ScopeFixture::TearDown();
    }

    // Stores a copy paid by one cash payment of the total. Without a `shiftId` the sale belongs to
    // no shift.
    void saveCopy(const QString &id, const QString &localCode, int minute, std::int64_t total, bool pending,
                  const std::optional<QString> &shiftId) {
        const QDateTime at = kBase.addSecs(minute * 60);
        Json copy{{"id", id.toStdString()},
                  {"local_code", localCode.toStdString()},
                  {"sold_at", formatTime(at).toStdString()},
                  {"totals", {{"total_minor", total}}},
                  {"payments", Json::array({{{"method", "cash"}, {"amount_minor", total}}})}};
        if (pending) copy["pending_sync"] = true;
        test::waitFor(db->saveLocalSale(id, copy, shiftId, at));
    }
    // The item has to be queued before it can be marked as failed. An empty `code` stands for a
    // refusal without one: the item is first marked with "X", and the column is then set to NULL
    // directly.
    void refuse(const QString &id, const QString &code) {
        test::waitFor(db->enqueue(id, "sale.create", saleBody(id, shift.id)));
        test::waitFor(db->markFailed(id, code.isEmpty() ? QStringLiteral("X") : code, "refused"));
        if (code.isEmpty()) {
            const std::string script =
                "UPDATE outbox SET last_error_code = NULL WHERE id = '" + id.toStdString() + "';";
            sql(script.c_str());
        }
    }
    // Adds a sale of the current shift, paid by card. A null `localCode` leaves the key out, as
    // for W1, instead of sending a null.
    void serverSale(const char *id, const char *code, const char *localCode, int minute, std::int64_t total) {
        Json sale{{"id", id},
                  {"code", code},
                  {"shift_id", shift.id.toStdString()},
                  {"sold_at", formatTime(kBase.addSecs(minute * 60)).toStdString()},
                  {"totals", {{"total_minor", total}}},
                  {"payments", Json::array({{{"method", "card"}, {"amount_minor", total}}})}};
        if (localCode) sale["local_code"] = localCode;
        api.data().sales.push_back(sale);
    }
    // Invalidating makes the list be built again even if the search text is the same as last time,
    // so changes to the database or server made in between are seen. The listener stays in `keep`
    // until teardown.
    QStringList list(const QString &search = {}) {
        scope->set(salesSearchProvider, search);
        scope->invalidate(salesListProvider);
        scope->flush();
        keep.push_back(scope->listen(salesListProvider, [](const auto &, const auto &) {}));
        return describe(test::waitFor(scope->future(salesListProvider)));
    }

    Shift shift;
};

TEST_F(SalesListTest, MergesLocalCopiesRefusedItemsAndTheServersSales) {
    openShift();
    saveCopy("S1", "C1-1-001", 1, 1000, false, shift.id);   // sent; the server's copy has another total
    saveCopy("S2", "C1-1-002", 2, 2000, true, shift.id);    // waiting in the outbox
    saveCopy("S3", "C1-1-003", 3, 3000, true, shift.id);    // refused with a code
    saveCopy("S4", "C1-1-004", 4, 4000, true, shift.id);    // refused without one
    saveCopy("OLD", "C1-0-009", 0, 900, false, "shift_0");  // another shift
    refuse("S3", "PRICE_CHANGED");
    refuse("S4", "");
    serverSale("S1", "V-101", "C1-1-001", 1, 1100);
    serverSale("W1", "C2-1-001", nullptr, 5, 5000);  // made on another register in this shift
    serverSale("Q1", "B-C1-9", "Z-9", 6, 6000);      // the server's code matches "c1-", its local code does not

    // S4 leads S3 because it is newer, and its missing code shows as UNKNOWN. S1 carries the
    // server's 1100 instead of the stored 1000, and OLD is absent because it was stored under
    // another shift.
    EXPECT_EQ(list(), QStringList({"S4 4000 error=UNKNOWN", "S3 3000 error=PRICE_CHANGED", "S2 2000 pending", "Q1 6000",
                                   "W1 5000", "S1 1100"}));
    EXPECT_EQ(lastRequestTo("/pos/sales").queryValue("shift_id"), shift.id);

    // The search runs on the server (whose code of S1 does not match, so the local copy stays) and again over
    // every row, by code and in any case.
    EXPECT_EQ(list("  c1-1 "),
              QStringList({"S4 4000 error=UNKNOWN", "S3 3000 error=PRICE_CHANGED", "S2 2000 pending", "S1 1000"}));
    // Q1 gets past the server through "B-C1-9", but its row goes by the local code "Z-9" and is
    // dropped by the second search. S1 shows 1000 again because the server's row was not returned
    // to replace it.
    EXPECT_EQ(list("c1-"),
              QStringList({"S4 4000 error=UNKNOWN", "S3 3000 error=PRICE_CHANGED", "S2 2000 pending", "S1 1000"}));
    EXPECT_EQ(lastRequestTo("/pos/sales").queryValue("q"), QString("c1-"));

    // Offline: the register's own copies only, with their marks.
    scope->read(onlineProvider.notifier())->reportUnreachable();
    settle();
    // With the search cleared, W1 and Q1 are still missing because only the server knows them, and
    // S1 keeps its stored total.
    EXPECT_EQ(list(),
              QStringList({"S4 4000 error=UNKNOWN", "S3 3000 error=PRICE_CHANGED", "S2 2000 pending", "S1 1000"}));
}

TEST_F(SalesListTest, ServerFailureLeavesTheLocalRows) {
    openShift();
    saveCopy("S1", "C1-1-001", 1, 1000, true, shift.id);
    serverSale("W1", "C2-1-001", nullptr, 5, 5000);
    // Tied to this one request, so that no other call the register makes can use up the failure.
    api.failNext(test::FakeFault::error("UNAVAILABLE", 503).on("GET", "/pos/sales"));
    EXPECT_EQ(list(), QStringList({"S1 1000 pending"}));
}

// With no shift open there is nothing to narrow the local copies by, so those of both shifts and
// the one without a shift are listed together.
TEST_F(SalesListTest, WithoutAShiftEveryLocalCopyAndNoServerRows) {
    saveCopy("A1", "C1-1-001", 1, 1000, false, QString("shift_1"));
    saveCopy("B1", "C1-2-001", 2, 2000, false, QString("shift_2"));
    saveCopy("N1", "C1-0-001", 3, 3000, true, std::nullopt);
    api.data().sales.push_back(Json{{"id", "W1"}, {"code", "C2-1-001"}});
    EXPECT_EQ(list(), QStringList({"N1 3000 pending", "B1 2000", "A1 1000"}));
    // An empty path means that no such request was recorded: the server was not even asked.
    EXPECT_EQ(lastRequestTo("/pos/sales").path, "");
}

// The payload is cut off in the middle of a text, which `enqueue` could not produce from a JSON
// value, so the row is inserted by hand. Once marked as failed, it is matched to the stored copy
// by the id S5.
TEST_F(SalesListTest, SaleWhoseQueuedRequestNoLongerReadsShowsAsRefused) {
    openShift();
    saveCopy("S5", "C1-1-005", 5, 5000, true, shift.id);
    sql(R"(INSERT INTO outbox (id, kind, payload, created_at) VALUES ('S5', 'sale.create', '{"client_sale_id": "S', 0);)");
    (void)test::waitFor(db->failUnreadable());  // as every flush does first
    EXPECT_EQ(list(), QStringList({"S5 5000 error=OUTBOX_ITEM_UNREADABLE"}));
}

// Unlike a server failure, a bad local copy is not skipped: the error reaches whoever awaits the
// list. The id S9 it was stored under does not make up for the one missing inside it.
TEST_F(SalesListTest, UnreadableLocalCopyFailsTheList) {
    openShift();
    test::waitFor(db->saveLocalSale("S9", Json{{"code", "no id"}}, shift.id, kBase));
    scope->invalidate(salesListProvider);
    keep.push_back(scope->listen(salesListProvider, [](const auto &, const auto &) {}));
    EXPECT_ANY_THROW((void)test::waitFor(scope->future(salesListProvider)));
}

}  // namespace
}  // namespace ovra

/*
 * Checks the store from two sides: through PosDatabase's own calls, and through a separate sqlite
 * connection or plain file access that prepares or inspects the file. Tests that touch the file
 * from outside first close the store with db.reset(), and call reopen() when the store has to read
 * what they left. The cases go from the schema and its upgrade, through files that cannot be used,
 * to stored entries, sales, shifts and parked tickets, and end with transactions and the count of
 * unanswered jobs. SQL run through db->run reaches what the public calls do not offer.
 */
#include "db_fixture.h"

#include "core/db/sql_worker.h"
#include "core/db/store_ops.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QSignalSpy>

#include <sqlite3.h>

#include <future>
#include <string>
#include <vector>

namespace ovra::test {
namespace {

// A plain connection of its own, for looking at the file from outside the store.
class RawDb {
public:
    explicit RawDb(const QString &path) { sqlite3_open(path.toUtf8().constData(), &db_); }
    // Closing at the end of the scope is why several tests put a RawDb in braces: its connection
    // is gone before the store opens the same file.
    ~RawDb() { sqlite3_close(db_); }
    // A failing statement is recorded as a test failure and the test goes on. The message is
    // allocated by sqlite, so it has to be given back with sqlite3_free.
    void exec(const std::string &sql) {
        char *error = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            ADD_FAILURE() << sql << ": " << (error ? error : "?");
            sqlite3_free(error);
        }
    }
    // Gives the first column of every row as text, with NULL turned into the word "NULL". Each
    // text is copied at once, because sqlite's pointer holds only until the next step or the
    // finalize.
    std::vector<std::string> column(const std::string &sql) {
        std::vector<std::string> out;
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            const auto *text = sqlite3_column_text(st, 0);
            out.emplace_back(text ? reinterpret_cast<const char *>(text) : "NULL");
        }
        sqlite3_finalize(st);
        return out;
    }
    // Leaves out sqlite's internal tables, such as sqlite_sequence. Sorting by rowid gives the
    // order of creation here, so a comparison with kAllTables checks the order as well as the
    // names.
    std::vector<std::string> tables() {
        return column(
            "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid");
    }
    int version() { return std::stoi(column("PRAGMA user_version").at(0)); }

private:
    sqlite3 *db_ = nullptr;
};

// In order of creation. The first eight are the tables of a version 1 file; catalog_services and
// catalog_staff come with version 2, so they stay last in upgraded files too.
const std::vector<std::string> kAllTables = {
    "catalog_products", "catalog_variants", "catalog_categories", "kv_entries",       "outbox",
    "sales_local",      "shift_local",      "parked_sales",       "catalog_services", "catalog_staff"};

// ---- Schema ----

TEST_F(DbTest, NewFileGetsTheTenTablesInOrderAtVersionTwoWithWalAndFullSync) {
    await(db->setKv("k", "v"));  // the file opens at its first statement
    // Read on the store's own connection, because the synchronous setting belongs to a connection
    // and is not kept in the file; a RawDb would show its own.
    auto mode = await(db->run([](SqlConnection &c) {
        return c.scalarText("PRAGMA journal_mode").value_or("") + "/" + c.scalarText("PRAGMA synchronous").value_or("");
    }));
    EXPECT_EQ(mode, "wal/2");  // synchronous 2 is FULL
    db.reset();
    RawDb raw(path);
    EXPECT_EQ(raw.tables(), kAllTables);
    EXPECT_EQ(raw.version(), 2);
}

TEST_F(DbTest, NothingTouchesTheFileBeforeTheFirstStatement) {
    // The fixture has already constructed the store by now, so this shows that constructing it
    // creates no file, while below a mere read does.
    EXPECT_FALSE(QFile::exists(path));
    await(db->getKv("k"));
    EXPECT_TRUE(QFile::exists(path));
}

TEST_F(DbTest, VersionOneFileGainsTheServicesTablesAndKeepsItsRows) {
    db.reset();
    {
        RawDb raw(path);
        // Indexes 0 to 7 are the version 1 tables; with the version set to 1 below, the store has
        // to add the other two when it opens the file.
        for (std::size_t i = 0; i < 8; ++i) raw.exec(PosSchema::createTableSql(i));
        raw.exec(R"(INSERT INTO kv_entries (key, value) VALUES ('catalog_version', '7'))");
        raw.exec(R"(INSERT INTO outbox (id, kind, payload, created_at) VALUES ('a', 'sale.create', '{}', 1))");
        raw.exec("PRAGMA user_version = 1");
    }
    reopen();
    EXPECT_EQ(await(db->getKv("catalog_version")), QString("7"));
    EXPECT_EQ(await(db->pendingCount()), 1);
    db.reset();
    {
        RawDb raw(path);
        EXPECT_EQ(raw.tables(), kAllTables);
        EXPECT_EQ(raw.version(), 2);
    }
    reopen();  // a second opening changes nothing
    EXPECT_EQ(await(db->pendingCount()), 1);
    db.reset();
    RawDb raw(path);
    EXPECT_EQ(raw.tables(), kAllTables);
}

TEST_F(DbTest, NewerVersionFileIsOpenedWithoutCreatingTables) {
    db.reset();
    {
        RawDb raw(path);
        // One table is enough for the read below to work, and the other nine must still be absent
        // afterwards.
        raw.exec("CREATE TABLE kv_entries (key TEXT NOT NULL PRIMARY KEY, value TEXT NOT NULL)");
        raw.exec("PRAGMA user_version = 3");
    }
    reopen();
    EXPECT_EQ(await(db->getKv("x")), std::nullopt);
    db.reset();
    RawDb raw(path);
    EXPECT_EQ(raw.tables(), std::vector<std::string>{"kv_entries"});
    // The opening sets the version to 2 even when the file carried a higher number, though it
    // creates no tables for it.
    EXPECT_EQ(raw.version(), 2);
}

TEST_F(DbTest, TableConstraintsHold) {
    // The open column is left out, so the read that follows shows its default, 1.
    await(db->run([](SqlConnection &c) { c.exec(R"(INSERT INTO "shift_local" ("id", "json") VALUES ('s1', '{}'))"); }));
    EXPECT_EQ(await(db->run([](SqlConnection &c) {
                  auto st = c.query(R"(SELECT "open" FROM "shift_local" WHERE "id" = 's1')");
                  st.step();
                  return st.integer(0);
              })),
              1);
    // The id s2 is new and the json is the same as in the accepted row, so the refusal can only
    // come from the value 2 in open.
    EXPECT_THROW(await(db->run([](SqlConnection &c) {
                     c.exec(R"(INSERT INTO "shift_local" ("id", "open", "json") VALUES ('s2', 2, '{}'))");
                 })),
                 DbError);
    // A plain insert with a taken id is refused by the table, whereas db->enqueue with a taken id
    // quietly keeps the first row.
    await(db->enqueue("a", "sale.create", Json::object()));
    EXPECT_THROW(
        await(db->run([](SqlConnection &c) {
            c.exec(R"(INSERT INTO "outbox" ("id", "kind", "payload", "created_at") VALUES ('a', 'x', '{}', 0))");
        })),
        DbError);
}

// ---- Files that are not a usable database ----

struct BadFileCase {
    const char *name;
    // Gets the path of a valid store file and gives the bytes to put in its place; it has to be
    // called while that file still exists.
    QByteArray (*contents)(const QString &validDbPath);
};

QByteArray notSqlite(const QString &) {
    // 16 bytes repeated 300 times make 4800, well beyond the 100-byte header that an sqlite file
    // starts with, so the file is not refused merely for being short.
    return QByteArray("Ovra POS export\n").repeated(300);
}

// A real database whose schema page has been overwritten with noise after its header.
QByteArray damagedSchema(const QString &validDbPath) {
    QFile file(validDbPath);
    file.open(QIODevice::ReadOnly);
    QByteArray bytes = file.readAll();
    // Starts at 100 to keep the sqlite header, so the file still passes as a database and only
    // fails when its schema is read. The noise is computed from the position and is therefore the
    // same on every run.
    for (int i = 100; i < 4096 && i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 37) & 0xff);
    return bytes;
}

class BadFile : public DbTest, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(BadFile, GivesAClearErrorAndLeavesTheFileUntouched) {
    // A valid file to damage, made by the store itself.
    await(db->setKv("k", "v"));
    await(db->enqueue("a", "sale.create", Json::object()));
    // Closing the last connection makes sqlite move the write-ahead log into the main file, so the
    // bytes read next from that file alone hold the tables.
    db.reset();
    const QByteArray bytes = GetParam().contents(path);
    QFile::remove(path);
    // A log left from the valid store could be applied to the new bytes, and would also spoil the
    // check at the end that no -wal file has appeared.
    QFile::remove(path + "-wal");
    QFile::remove(path + "-shm");
    {
        // The inner scope closes the file, which flushes the bytes to disk before the store opens
        // it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    reopen();
    std::string first;
    try {
        await(db->getKv("k"));
        ADD_FAILURE() << "the bad file opened";
    } catch (const DbError &error) {
        first = error.what();
    }
    // The message has to name the file and say that it was left as it is; the byte comparison at
    // the end holds the store to that.
    EXPECT_NE(first.find(path.toStdString()), std::string::npos) << first;
    EXPECT_NE(first.find("left untouched"), std::string::npos) << first;
    // Every later statement fails with the same error; nothing is written.
    try {
        await(db->setKv("k", "w"));
        ADD_FAILURE() << "a write went through";
    } catch (const DbError &error) {
        EXPECT_EQ(std::string(error.what()), first);
    }
    // Closed before the comparison, because closing a database can write to its file too.
    db.reset();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
    EXPECT_FALSE(QFile::exists(path + "-wal"));
}

INSTANTIATE_TEST_SUITE_P(Db, BadFile,
                         ::testing::Values(BadFileCase{"not_sqlite", &notSqlite},
                                           BadFileCase{"damaged_schema", &damagedSchema}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- Key-value entries ----

TEST_F(DbTest, KeyValueRoundTrip) {
    EXPECT_EQ(await(db->getKv("catalog_version")), std::nullopt);
    await(db->setKv("catalog_version", "1"));
    await(db->setKv("catalog_version", "2"));
    EXPECT_EQ(await(db->getKv("catalog_version")), QString("2"));
    // The second setKv replaced the value under the same key; a count of 2 would mean that it had
    // added a row.
    EXPECT_EQ(await(db->run([](SqlConnection &c) {
                  auto st = c.query(R"(SELECT count(*) FROM "kv_entries")");
                  st.step();
                  return st.integer(0);
              })),
              1);
    // Nested objects, a number and a letter outside ASCII all have to come back equal.
    const Json bootstrap = {{"business", {{"name", "Colmado Ñico"}}}, {"rate", 18}};
    await(db->setJson("bootstrap", bootstrap));
    EXPECT_EQ(await(db->getJson("bootstrap")), bootstrap);
}

struct JsonValueCase {
    const char *name;
    const char *stored;
    // Empty when the stored text is no JSON object, whether it is valid JSON of another type or
    // does not parse.
    std::optional<Json> expected;
};

class GetJson : public DbTest, public ::testing::WithParamInterface<JsonValueCase> {};

TEST_P(GetJson, GivesOnlyObjects) {
    // Stored as plain text with setKv, so nothing checks the value on the way in and getJson alone
    // has to judge it.
    await(db->setKv("key", GetParam().stored));
    EXPECT_EQ(await(db->getJson("key")), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Db, GetJson,
                         ::testing::Values(JsonValueCase{"empty_object", "{}", Json::object()},
                                           JsonValueCase{"list", "[1,2]", std::nullopt},
                                           JsonValueCase{"number", "12", std::nullopt},
                                           JsonValueCase{"plain_text", "12 cajas", std::nullopt},
                                           JsonValueCase{"cut_off", "{\"items\": [", std::nullopt}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- Local sales and shifts ----

TEST_F(DbTest, LocalSalesFilterByShiftNewestFirstAndSkipUnreadableRows) {
    const QDateTime t0 = clock;
    await(db->saveLocalSale("a", {{"n", 1}}, QString("s1"), t0));
    await(db->saveLocalSale("b", {{"n", 2}}, QString("s2"), t0.addSecs(60)));
    await(db->saveLocalSale("c", {{"n", 3}}, std::nullopt, t0.addSecs(120)));
    await(db->saveLocalSale("d", {{"n", 4}}, QString("s1"), t0.addSecs(180)));
    // Both rows carry a time far later than the real sales, so if they were not skipped they would
    // head the newest-first list. One is cut off, the other is valid JSON but a list.
    await(db->run([](SqlConnection &c) {
        c.exec(
            R"sql(INSERT INTO "sales_local" ("id", "sold_at", "json") VALUES ('broken', 99999999999, '{"n": 5'))sql");
        c.exec(R"(INSERT INTO "sales_local" ("id", "sold_at", "json") VALUES ('list', 99999999999, '[5]'))");
    }));
    auto ns = [](const std::vector<Json> &sales) {
        std::vector<int> out;
        for (const auto &s : sales) out.push_back(s["n"].get<int>());
        return out;
    };
    // The sales lie 60 seconds apart, so newest first gives 4, 3, 2, 1. Sale 3 has no shift and
    // appears only in the unfiltered list; filtering by s1 leaves 4 and 1.
    EXPECT_EQ(ns(await(db->localSales())), (std::vector<int>{4, 3, 2, 1}));
    EXPECT_EQ(ns(await(db->localSales(QString("s1")))), (std::vector<int>{4, 1}));
    EXPECT_EQ(ns(await(db->localSales(QString("none")))), std::vector<int>{});
    EXPECT_EQ(await(db->localSale("b")), (Json{{"n", 2}}));
    // An unreadable row gives the same answer as a missing one, not an error.
    EXPECT_EQ(await(db->localSale("broken")), std::nullopt);
    EXPECT_EQ(await(db->localSale("missing")), std::nullopt);
    // Saving again replaces the copy.
    await(db->saveLocalSale("b", {{"n", 20}}, QString("s2"), t0.addSecs(60)));
    EXPECT_EQ(await(db->localSale("b")), (Json{{"n", 20}}));
}

// A stored value nested thousands of levels deep would overflow the stack of whoever reads it further; it reads as
// a row that no longer reads.
TEST_F(DbTest, DeeplyNestedStoredJsonIsSkippedLikeUnreadableJson) {
    // The outer value is a proper, complete object, so only the 3000 levels inside it can be the
    // reason for leaving it out.
    const std::string deep = R"({"id":"deep","lines":)" + std::string(3000, '[') + std::string(3000, ']') + "}";
    await(db->saveLocalSale("a", {{"n", 1}}, std::nullopt, clock));
    await(db->parkSale("p", {{"n", 1}}, std::nullopt));
    // The same text goes into three tables, since sales, parked tickets and kv entries are each
    // read by a call of their own and all must apply the limit.
    await(db->run([deep](SqlConnection &c) {
        c.exec(R"(INSERT INTO "sales_local" ("id", "sold_at", "json") VALUES ('deep', 0, ?1))", deep);
        c.exec(R"(INSERT INTO "parked_sales" ("id", "created_at", "json") VALUES ('deep', 0, ?1))", deep);
        c.exec(R"(INSERT INTO "kv_entries" ("key", "value") VALUES ('bootstrap', ?1))", deep);
    }));
    EXPECT_EQ(await(db->localSales()), std::vector<Json>{(Json{{"n", 1}})});
    EXPECT_EQ(await(db->localSale("deep")), std::nullopt);
    ASSERT_EQ(await(db->parked()).size(), 1u);
    EXPECT_EQ(await(db->parked()).at(0).id, "p");
    EXPECT_EQ(await(db->getJson("bootstrap")), std::nullopt);
}

TEST_F(DbTest, OpenShiftIsTheOpenRowOnly) {
    await(db->saveShiftJson("s1", false, {{"id", "s1"}}));
    EXPECT_EQ(await(db->openShiftJson()), std::nullopt);
    // Saving under the same id replaces the row, open flag included, so the closed shift from
    // above becomes the open one.
    await(db->saveShiftJson("s1", true, {{"id", "s1"}, {"number", 4}}));
    EXPECT_EQ(await(db->openShiftJson()), (Json{{"id", "s1"}, {"number", 4}}));
    await(db->clearShifts());
    EXPECT_EQ(await(db->openShiftJson()), std::nullopt);
}

TEST_F(DbTest, TimesAreStoredAsWholeSeconds) {
    // 900 milliseconds tell cutting off from rounding: 12:00:00.900 must be stored as 12:00:00,
    // not 12:00:01.
    const QDateTime soldAt(QDate(2024, 5, 1), QTime(12, 0, 0, 900));
    await(db->saveLocalSale("a", Json::object(), std::nullopt, soldAt));
    const auto stored = await(db->run([](SqlConnection &c) {
        // typeof shows how sqlite really holds the value; a fraction would make it "real".
        auto st = c.query(R"(SELECT "sold_at", typeof("sold_at") FROM "sales_local")");
        st.step();
        return std::make_pair(st.integer(0), st.text(1));
    }));
    EXPECT_EQ(stored.first, QDateTime(QDate(2024, 5, 1), QTime(12, 0, 0)).toSecsSinceEpoch());
    EXPECT_EQ(stored.second, "integer");
    // parkSale takes its time from the store's clock rather than from an argument, so the clock is
    // set to the same fraction to check that path too.
    clock = soldAt;
    await(db->parkSale("p", Json::object(), std::nullopt));
    EXPECT_EQ(await(db->parked()).at(0).createdAt, QDateTime(QDate(2024, 5, 1), QTime(12, 0, 0)));
}

// ---- A sale and its queue item together ----

TEST_F(DbTest, SaleCopyAndQueueItemCommitTogether) {
    const LocalSaleCopy sale{.id = "sale-1", .json = {{"local_code", "L-1"}}, .shiftId = "s1", .soldAt = clock};
    await(db->saveLocalSaleAndEnqueue(sale, OutboxEntry{"sale-1", "sale.create", {{"client_sale_id", "sale-1"}}}));
    EXPECT_EQ(await(db->localSale("sale-1")), sale.json);
    ASSERT_EQ(await(db->pending()).size(), 1u);

    // When the queue write fails, the sale copy is not kept either.
    await(db->run([](SqlConnection &c) {
        // A temporary trigger belongs to the store's own connection and is not written to the
        // file. It refuses only inserts into outbox, so the sale copy could be written, and its
        // absence below shows that the whole transaction was rolled back.
        c.execScript(
            "CREATE TEMP TRIGGER refuse_queue BEFORE INSERT ON outbox BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    }));
    const LocalSaleCopy second{.id = "sale-2", .json = {{"local_code", "L-2"}}, .shiftId = "s1", .soldAt = clock};
    EXPECT_THROW(await(db->saveLocalSaleAndEnqueue(
                     second, OutboxEntry{"sale-2", "sale.create", {{"client_sale_id", "sale-2"}}})),
                 DbError);
    EXPECT_EQ(await(db->localSale("sale-2")), std::nullopt);
    // The one item left is sale-1, queued before the trigger was there.
    EXPECT_EQ(await(db->pendingCount()), 1);
}

TEST_F(DbTest, TransactionCommitsAllOrNothingAndTellsWatchersOnlyAfterCommit) {
    QSignalSpy changed(db.get(), &PosDatabase::tablesChanged);
    EXPECT_THROW(await(db->transaction([](SqlConnection &c) {
                     // The store functions work on the connection handed in, so both writes belong
                     // to this transaction and are undone together by the throw.
                     store::setKv(c, "a", "1");
                     store::enqueue(c, "x", "sale.create", "{}", QDateTime::currentDateTime());
                     throw std::runtime_error("stop");
                 })),
                 std::runtime_error);
    EXPECT_EQ(await(db->getKv("a")), std::nullopt);
    EXPECT_EQ(await(db->pendingCount()), 0);
    // Runs the waiting events first, so a signal sent by the failed transaction would have arrived
    // before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 0);

    await(db->transaction([](SqlConnection &c) {
        store::setKv(c, "a", "1");
        store::enqueue(c, "x", "sale.create", "{}", QDateTime::currentDateTime());
    }));
    QCoreApplication::processEvents();
    ASSERT_EQ(changed.count(), 1);
    // Two written tables give a single signal that carries both flags.
    EXPECT_EQ(changed.at(0).at(0).value<DbTables>(), PosTables::kvEntries | PosTables::outbox);
    // Neither table is part of the catalog, so its revision does not move.
    EXPECT_EQ(db->catalogRevision(), 0);
}

// ---- Parked tickets ----

TEST_F(DbTest, ParkedTicketsOldestFirstAndReparkingReplaces) {
    std::vector<std::int64_t> counts;
    QObject context;
    db->watchParkedCount(&context, [&](std::int64_t n) { counts.push_back(n); });
    await(db->parkedCount());  // lets the first count arrive

    await(db->parkSale("a", {{"lines", 1}}, QString("Mesa 1")));
    clock = clock.addSecs(10);
    await(db->parkSale("b", {{"lines", 2}}, std::nullopt));
    clock = clock.addSecs(10);
    // Parking a again replaces its time as well as its content. It now dates from 20 seconds after
    // the start against b's 10, so b becomes the oldest.
    await(db->parkSale("a", {{"lines", 3}}, QString("Mesa 1b")));
    const auto entries = await(db->parked());
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].id, "b");
    EXPECT_EQ(entries[0].label, std::nullopt);
    EXPECT_EQ(entries[1], (ParkedEntry{clock, "a", {{"lines", 3}}, QString("Mesa 1b")}));
    await(db->deleteParked("b"));
    await(db->deleteParked("b"));
    await(db->parkedCount());
    QCoreApplication::processEvents();
    // 0 at the start, 1 and 2 for a and b, 2 again for the replaced a, and 1 after the delete. A
    // write that leaves the count the same is still reported, while the second delete of b, which
    // finds no row, is not.
    EXPECT_EQ(counts, (std::vector<std::int64_t>{0, 1, 2, 2, 1}));
}

// ---- Whole store ----

TEST_F(DbTest, WipeEmptiesEveryTable) {
    await(db->setKv("catalog_version", "3"));
    await(db->enqueue("a", "sale.create", Json::object()));
    await(db->saveLocalSale("s", Json::object(), std::nullopt, clock));
    await(db->saveShiftJson("sh", true, Json::object()));
    await(db->parkSale("p", Json::object(), std::nullopt));
    await(db->wipe());
    EXPECT_EQ(await(db->getKv("catalog_version")), std::nullopt);
    EXPECT_EQ(await(db->pendingCount()), 0);
    EXPECT_TRUE(await(db->localSales()).empty());
    EXPECT_EQ(await(db->openShiftJson()), std::nullopt);
    EXPECT_TRUE(await(db->parked()).empty());
    // Wiping removes the rows but keeps the tables, which the raw look at the closed file
    // confirms.
    db.reset();
    RawDb raw(path);
    EXPECT_EQ(raw.tables(), kAllTables);
}

// What the store still owes an answer, over all its workers: a job counts from its posting until its answer has run
// on the asking thread, and one whose answer is dropped with its worker stops counting too.
TEST_F(DbTest, UnansweredJobsCountUntilTheAnswerRunsOrIsDropped) {
    // The count is the whole process's: an answer of the fixture's own start may still be on its way, so the test
    // starts from a quiet store and reads each step once it has settled.
    const auto settlesTo = [](int count) {
        // Answers run on this thread only while it processes events, so a plain sleep would never
        // see the count fall. The deadline turns a count that never settles into a failed check
        // after 10 seconds instead of an endless loop.
        QDeadlineTimer bound(10000);
        while (ovra_store_jobs_unanswered() != count && !bound.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return ovra_store_jobs_unanswered() == count;
    };
    ASSERT_TRUE(settlesTo(0));
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // The job waits on the future and so cannot finish before the count is read, which makes the
    // check below independent of how fast the worker is.
    QCoro::Task<int> held = db->run([released](SqlConnection &) {
        released.wait();
        return 7;
    });
    EXPECT_GE(ovra_store_jobs_unanswered(), 1);  // a task starts at once: the job is posted
    // Has to come before the await, which would otherwise wait for a job that is itself waiting
    // for this release.
    release.set_value();
    EXPECT_EQ(await(std::move(held)), 7);
    EXPECT_TRUE(settlesTo(0));

    {
        // A worker of its own on another file, so that it can end here without closing the
        // fixture's store. No events are processed inside this block, so the answer cannot run
        // before the worker is gone.
        SqlWorker worker(SqlWorker::Options{.path = dir.filePath(QStringLiteral("other.sqlite"))});
        worker.post([](SqlConnection *, std::exception_ptr) -> std::function<void()> { return [] {}; });
        EXPECT_GE(ovra_store_jobs_unanswered(), 1);
    }  // the worker ends after the job ran; its answer, never delivered, goes with it
    EXPECT_TRUE(settlesTo(0));
}

}  // namespace
}  // namespace ovra::test

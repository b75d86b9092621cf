/*
 * Turns calls on the store into SQL jobs for one background worker and hands the results back as
 * coroutine tasks. A method copies its arguments, or dumps their JSON to text, on the caller's
 * thread; the job then runs later against the worker's connection. The functions in the store
 * namespace take that connection themselves, so a job can put several of them in one transaction.
 * Stored JSON is checked when it is read, and a row that no longer parses is logged and passed
 * over instead of failing the call. Commits come back as a signal, which drives the watches and
 * the catalog revision.
 */
#include "core/db/pos_database.h"

#include "core/db/catalog_memo.h"
#include "core/db/store_ops.h"

#include <QDebug>
#include <QThreadPool>

namespace ovra {

namespace {

// The constructor calls this while it initialises worker_, so options_ and memo_ must stay
// declared before worker_ in the class.
SqlWorker::Options workerOptions(const PosDatabase::Options &options, std::shared_ptr<detail::ProductMemo> memo) {
    // The hook run after each job holds its own reference to the memo, so the memo lives at least
    // as long as the worker's options do.
    return SqlWorker::Options{
        .path = options.path,
        .tempDirectory = options.tempDirectory,
        .trackedTables = PosSchema::tableNames(),
        .prepareSchema = [](SqlConnection &c) { PosSchema::migrate(c); },
        .busyTimeoutMs = options.busyTimeoutMs,
        .afterEachJob = [memo = std::move(memo)](SqlConnection &c) { memo->afterJob(c); },
    };
}

std::string dumpObject(const Json &object) {
    return object.dump();
}

}  // namespace

// ---- Connection-level statements ----

namespace store {

// The table name and row id serve only the log line. The row itself is not touched, so a bad one
// is reported again on each read.
std::optional<Json> readObject(std::string_view text, const char *table, const QString &rowId) {
    Json value = parseJson(text);
    if (value.is_discarded() || !value.is_object()) {
        qWarning().noquote() << "Skipped a stored row of" << table << rowId << "because its JSON no longer reads";
        return std::nullopt;
    }
    return value;
}

std::optional<QString> getKv(SqlConnection &c, const QString &key) {
    auto st = c.query(R"(SELECT "value" FROM "kv_entries" WHERE "key" = ?1)", key);
    if (!st.step()) return std::nullopt;
    return st.text(0);
}

void setKv(SqlConnection &c, const QString &key, const QString &value) {
    c.exec(R"(INSERT INTO "kv_entries" ("key", "value") VALUES (?1, ?2) )"
           R"(ON CONFLICT ("key") DO UPDATE SET "value" = excluded."value")",
           key, value);
}

void saveLocalSale(SqlConnection &c, const QString &id, const std::string &json, const std::optional<QString> &shiftId,
                   const QDateTime &soldAt) {
    // An upsert updates the row in place and keeps its rowid, which localSales uses to order sales
    // with an equal sold_at. INSERT OR REPLACE would give a sale saved again a new rowid and could
    // move it ahead of its neighbours.
    c.exec(R"(INSERT INTO "sales_local" ("id", "shift_id", "sold_at", "json") VALUES (?1, ?2, ?3, ?4) )"
           R"(ON CONFLICT ("id") DO UPDATE SET "shift_id" = excluded."shift_id", "sold_at" = excluded."sold_at", )"
           R"("json" = excluded."json")",
           id, shiftId, toDbSeconds(soldAt), json);
}

void enqueue(SqlConnection &c, const QString &id, const QString &kind, const std::string &payload,
             const QDateTime &createdAt) {
    // A second call with a queued id changes nothing and raises no error: kind, payload and
    // created_at all stay as first written. Columns not named here start from the table's
    // defaults.
    c.exec(R"(INSERT OR IGNORE INTO "outbox" ("id", "kind", "payload", "created_at") VALUES (?1, ?2, ?3, ?4))", id,
           kind, payload, toDbSeconds(createdAt));
}

// Touches only the row with this id; the open flag of other shifts stays as it is.
void saveShift(SqlConnection &c, const QString &id, bool open, const std::string &json) {
    c.exec(R"(INSERT INTO "shift_local" ("id", "open", "json") VALUES (?1, ?2, ?3) )"
           R"(ON CONFLICT ("id") DO UPDATE SET "open" = excluded."open", "json" = excluded."json")",
           id, open, json);
}

}  // namespace store

// ---- PosDatabase ----

PosDatabase::PosDatabase(Options options, QObject *parent)
    : QObject(parent),
      options_(std::move(options)),
      memo_(std::make_shared<detail::ProductMemo>()),
      worker_(std::make_unique<SqlWorker>(workerOptions(options_, memo_))),
      readers_(std::make_unique<QThreadPool>()) {
    // One reader thread, kept for the life of the store: a keystroke's search never waits for a thread to start.
    readers_->setMaxThreadCount(1);
    readers_->setExpiryTimeout(-1);
    // The revision grows after tablesChanged has gone out, so a slot called directly by that
    // signal still reads the old number: with 4 stored, it sees 4, and catalogRevisionChanged then
    // carries 5. A commit outside the catalog tables leaves the revision alone.
    connect(worker_.get(), &SqlWorker::committed, this, [this](DbTables tables) {
        Q_EMIT tablesChanged(tables);
        if (tables & PosTables::catalog) {
            ++catalogRevision_;
            Q_EMIT catalogRevisionChanged(catalogRevision_);
        }
    });
}

// Defined here because the header only forward-declares QThreadPool, and unique_ptr needs the full
// type to delete it. Members go in reverse order, so the reader pool finishes its work before the
// worker and the store's hold on the memo go.
PosDatabase::~PosDatabase() = default;

QDateTime PosDatabase::now() const {
    return options_.now ? options_.now() : QDateTime::currentDateTime();
}

// ---- Key-value entries ----

QCoro::Task<std::optional<QString>> PosDatabase::getKv(const QString &key) {
    // The key is captured by value, since the job can run after the caller's reference is gone.
    return worker_->run([key](SqlConnection &c) { return store::getKv(c, key); });
}

QCoro::Task<> PosDatabase::setKv(const QString &key, const QString &value) {
    return worker_->run([key, value](SqlConnection &c) { store::setKv(c, key, value); });
}

QCoro::Task<std::optional<Json>> PosDatabase::getJson(const QString &key) {
    return worker_->run([key](SqlConnection &c) -> std::optional<Json> {
        auto st = c.query(R"(SELECT "value" FROM "kv_entries" WHERE "key" = ?1)", key);
        if (!st.step()) return std::nullopt;
        // The view points into the statement's own row, so it must be parsed before the statement
        // steps again or ends.
        const std::string_view text = st.bytes(0);
        Json value = parseJson(text);
        if (value.is_discarded()) {
            qWarning().noquote() << "Skipped the stored entry" << key << "because its JSON no longer reads";
            return std::nullopt;
        }
        // Valid JSON of another shape, such as 3 or [1,2], is nothing to report: setKv may have
        // put any text under this key.
        if (!value.is_object()) return std::nullopt;
        return value;
    });
}

QCoro::Task<> PosDatabase::setJson(const QString &key, const Json &object) {
    // Uses the same rows as setKv, so getKv on this key gives the JSON text and a later setKv
    // replaces it.
    return setKv(key, QString::fromStdString(dumpObject(object)));
}

// ---- Local sales ----

QCoro::Task<> PosDatabase::saveLocalSale(const QString &id, const Json &json, const std::optional<QString> &shiftId,
                                         const QDateTime &soldAt) {
    // The JSON is dumped before the job is queued, so what the caller does to its object
    // afterwards does not reach the stored row.
    return worker_->run([id, text = dumpObject(json), shiftId, soldAt](SqlConnection &c) {
        store::saveLocalSale(c, id, text, shiftId, soldAt);
    });
}

QCoro::Task<std::vector<Json>> PosDatabase::localSales(const std::optional<QString> &shiftId) {
    return worker_->run([shiftId](SqlConnection &c) {
        std::vector<Json> out;
        // A sale saved without a shift has a NULL shift_id, which equals no value in SQL, so it
        // shows up only in the unfiltered list. Waiting and discarded copies are listed too;
        // callers tell them apart by the flags in the JSON.
        auto st = shiftId ? c.query(R"(SELECT "id", "json" FROM "sales_local" WHERE "shift_id" = ?1 )"
                                    R"(ORDER BY "sold_at" DESC, rowid DESC)",
                                    *shiftId)
                          : c.query(R"(SELECT "id", "json" FROM "sales_local" ORDER BY "sold_at" DESC, rowid DESC)");
        while (st.step()) {
            if (auto sale = store::readObject(st.bytes(1), "sales_local", st.text(0))) out.push_back(std::move(*sale));
        }
        return out;
    });
}

QCoro::Task<std::optional<Json>> PosDatabase::localSale(const QString &id) {
    return worker_->run([id](SqlConnection &c) -> std::optional<Json> {
        auto st = c.query(R"(SELECT "json" FROM "sales_local" WHERE "id" = ?1)", id);
        if (!st.step()) return std::nullopt;
        // The caller gets the same empty result for a missing row and for an unreadable one; only
        // the latter leaves a log line.
        return store::readObject(st.bytes(0), "sales_local", id);
    });
}

QCoro::Task<> PosDatabase::saveLocalSaleAndEnqueue(const LocalSaleCopy &sale, const OutboxEntry &entry) {
    // The JSON slot of the captured copy stays empty because the sale travels as saleText. The two
    // ids are stored as given; discardLocalSale looks up both the outbox item and the copy by one
    // id, so they must be equal for it to find both.
    return worker_->transaction([sale = LocalSaleCopy{sale.id, {}, sale.shiftId, sale.soldAt},
                                 saleText = dumpObject(sale.json), id = entry.id, kind = entry.kind,
                                 payload = dumpObject(entry.payload), createdAt = now()](SqlConnection &c) {
        store::saveLocalSale(c, sale.id, saleText, sale.shiftId, sale.soldAt);
        store::enqueue(c, id, kind, payload, createdAt);
    });
}

QCoro::Task<> PosDatabase::discardLocalSale(const QString &id, const QString &reason) {
    return worker_->transaction([id, reason, at = now().toUTC().toString(Qt::ISODateWithMs)](SqlConnection &c) {
        // Comes before the copy is looked up, so the outbox item is closed even when the copy is
        // missing or unreadable and the job returns early.
        store::markDone(c, id);
        std::optional<Json> copy;
        {
            // The inner scope ends the SELECT before the UPDATE below writes to the same table.
            auto st = c.query(R"(SELECT "json" FROM "sales_local" WHERE "id" = ?1)", id);
            if (st.step()) copy = store::readObject(st.bytes(0), "sales_local", id);
        }
        if (!copy) return;
        (*copy)["pending_sync"] = false;
        (*copy)["discarded"] = true;
        (*copy)["discard_reason"] = reason.toStdString();
        (*copy)["discarded_at"] = at.toStdString();
        // Only the JSON changes; sold_at and shift_id stay, so the copy keeps its place in
        // localSales.
        c.exec(R"(UPDATE "sales_local" SET "json" = ?2 WHERE "id" = ?1)", id, dumpObject(*copy));
    });
}

QCoro::Task<> PosDatabase::editSentSale(const QString &saleId, std::function<void(Json &)> edit) {
    // Copies are kept under the register's own sale id; the server's id is read from each copy. Only the copies
    // whose text holds that id as a JSON string are read.
    const QString quoted = QString::fromStdString(dumpObject(Json(saleId.toStdString())));
    return worker_->transaction([saleId, quoted, edit = std::move(edit)](SqlConnection &c) {
        // Matches are gathered first and written after the SELECT has ended, so no row is updated
        // while the scan is still running over the table.
        std::vector<std::pair<QString, Json>> found;
        {
            auto st = c.query(R"(SELECT "id", "json" FROM "sales_local" WHERE instr("json", ?1) > 0)", quoted);
            while (st.step()) {
                const QString id = st.text(0);
                std::optional<Json> copy = store::readObject(st.bytes(1), "sales_local", id);
                if (!copy) continue;
                const auto own = copy->find("id");
                // The text search can also hit the id in another field of a copy, so the copy's
                // own id is compared exactly here. The string check has to come before the
                // conversion.
                if (own == copy->end() || !own->is_string() || toQString(*own) != saleId) continue;
                const auto pending = copy->find("pending_sync");
                const auto discarded = copy->find("discarded");
                // Only a literal true means still waiting; a copy with the flag missing or false
                // goes on to the next test.
                if (pending != copy->end() && *pending == Json(true)) continue;
                // Needed beside the test above, because discardLocalSale sets pending_sync to
                // false and a given-up copy would otherwise pass as sent.
                if (discarded != copy->end() && *discarded == Json(true)) continue;
                found.emplace_back(id, std::move(*copy));
            }
        }
        for (auto &[id, copy] : found) {
            // The callback runs on the worker's thread inside the open transaction, so it should
            // be quick and must not touch objects that belong to the caller's thread.
            edit(copy);
            // The id here is the row's key, not saleId, so the row is found even if the callback
            // changed the id inside the JSON.
            c.exec(R"(UPDATE "sales_local" SET "json" = ?2 WHERE "id" = ?1)", id, dumpObject(copy));
        }
    });
}

// ---- Local shift ----

QCoro::Task<> PosDatabase::saveShift(const Shift &shift) {
    return saveShiftJson(shift.id, shift.isOpen, shift.toJson());
}

QCoro::Task<std::optional<Shift>> PosDatabase::openShift() {
    return worker_->run([](SqlConnection &c) -> std::optional<Shift> {
        auto st = c.query(R"(SELECT "id", "json" FROM "shift_local" WHERE "open" = 1 LIMIT 1)");
        if (!st.step()) return std::nullopt;
        const QString id = st.text(0);
        auto json = store::readObject(st.bytes(1), "shift_local", id);
        if (!json) return std::nullopt;
        try {
            // JSON that parses can still lack what a Shift needs. The exception is caught here, so
            // such a row reads as no open shift instead of failing the caller's await.
            return Shift::fromJson(*json);
        } catch (const std::exception &error) {
            qWarning().noquote() << "Skipped the stored shift" << id << "because it no longer reads:" << error.what();
            return std::nullopt;
        }
    });
}

QCoro::Task<> PosDatabase::saveShiftJson(const QString &id, bool open, const Json &json) {
    return worker_->run([id, open, text = dumpObject(json)](SqlConnection &c) { store::saveShift(c, id, open, text); });
}

// Unlike openShift, this does not build a Shift, so it also returns an object that Shift::fromJson
// would reject.
QCoro::Task<std::optional<Json>> PosDatabase::openShiftJson() {
    return worker_->run([](SqlConnection &c) -> std::optional<Json> {
        auto st = c.query(R"(SELECT "id", "json" FROM "shift_local" WHERE "open" = 1 LIMIT 1)");
        if (!st.step()) return std::nullopt;
        return store::readObject(st.bytes(1), "shift_local", st.text(0));
    });
}

QCoro::Task<> PosDatabase::clearShifts() {
    return worker_->run([](SqlConnection &c) { c.exec(R"(DELETE FROM "shift_local")"); });
}

// ---- Parked tickets ----

QCoro::Task<> PosDatabase::parkSale(const QString &id, const Json &json, const std::optional<QString> &label) {
    return worker_->run([id, text = dumpObject(json), label, createdAt = now()](SqlConnection &c) {
        // Parking an id again also renews created_at, so the ticket moves behind the older ones in
        // parked().
        c.exec(R"(INSERT INTO "parked_sales" ("id", "label", "created_at", "json") VALUES (?1, ?2, ?3, ?4) )"
               R"(ON CONFLICT ("id") DO UPDATE SET "label" = excluded."label", )"
               R"("created_at" = excluded."created_at", "json" = excluded."json")",
               id, label, toDbSeconds(createdAt), text);
    });
}

QCoro::Task<std::vector<ParkedEntry>> PosDatabase::parked() {
    return worker_->run([](SqlConnection &c) {
        std::vector<ParkedEntry> out;
        // The rowid settles equal created_at values, keeping tickets with the same stored time in
        // a steady order.
        auto st = c.query(R"(SELECT "id", "label", "created_at", "json" FROM "parked_sales" )"
                          R"(ORDER BY "created_at" ASC, rowid ASC)");
        while (st.step()) {
            const QString id = st.text(0);
            auto json = store::readObject(st.bytes(3), "parked_sales", id);
            if (!json) continue;
            out.push_back(ParkedEntry{.createdAt = fromDbSeconds(st.integer(2)),
                                      .id = id,
                                      .json = std::move(*json),
                                      .label = st.optionalText(1)});
        }
        return out;
    });
}

QCoro::Task<> PosDatabase::deleteParked(const QString &id) {
    return worker_->run([id](SqlConnection &c) { c.exec(R"(DELETE FROM "parked_sales" WHERE "id" = ?1)", id); });
}

QCoro::Task<std::optional<ParkedEntry>> PosDatabase::takeParked(const QString &id,
                                                                std::optional<ParkedEntry> parkFirst) {
    std::optional<std::string> firstText;
    // Has to happen before parkFirst is moved into the job below; afterwards its JSON would be
    // gone.
    if (parkFirst) firstText = dumpObject(parkFirst->json);
    return worker_->transaction([id, parkFirst = std::move(parkFirst), firstText = std::move(firstText),
                                 createdAt = now()](SqlConnection &c) -> std::optional<ParkedEntry> {
        std::optional<ParkedEntry> taken;
        {
            auto st = c.query(R"(SELECT "label", "created_at", "json" FROM "parked_sales" WHERE "id" = ?1)", id);
            // Leaves before any write, so parkFirst is not parked either and the caller still has
            // that ticket in hand.
            if (!st.step()) return std::nullopt;
            auto json = store::readObject(st.bytes(2), "parked_sales", id);
            if (!json) return std::nullopt;  // unreadable: left where it is
            taken = ParkedEntry{.createdAt = fromDbSeconds(st.integer(1)),
                                .id = id,
                                .json = std::move(*json),
                                .label = st.optionalText(0)};
        }
        // Deleting before the insert lets parkFirst carry the same id as the ticket being taken.
        c.exec(R"(DELETE FROM "parked_sales" WHERE "id" = ?1)", id);
        if (parkFirst) {
            // A plain INSERT, unlike the upsert in parkSale: if another parked ticket already has
            // this id, the statement fails and the whole exchange with it, instead of overwriting
            // that ticket.
            c.exec(R"(INSERT INTO "parked_sales" ("id", "label", "created_at", "json") VALUES (?1, ?2, ?3, ?4))",
                   parkFirst->id, parkFirst->label, toDbSeconds(createdAt), *firstText);
        }
        return taken;
    });
}

QCoro::Task<std::int64_t> PosDatabase::parkedCount() {
    return worker_->run([](SqlConnection &c) -> std::int64_t {
        // Counts rows without reading their JSON, so it can exceed the list from parked(): with
        // three rows, one of them unreadable, this gives 3 and parked() gives two entries.
        auto st = c.query(R"(SELECT count("id") FROM "parked_sales")");
        return st.step() ? st.integer(0) : 0;
    });
}

DbWatch *PosDatabase::watchParkedCount(QObject *context, std::function<void(std::int64_t)> onCount) {
    // The value type is spelled out because the compiler cannot deduce it from a lambda.
    return watch<std::int64_t>(
        PosTables::parkedSales, context, [this] { return parkedCount(); }, std::move(onCount));
}

// ---- Whole store ----

QCoro::Task<> PosDatabase::wipe() {
    return worker_->transaction([](SqlConnection &c) {
        for (const auto &table : PosSchema::tableNames()) {
            // A table name cannot be a bound parameter, so it is put into the SQL text; the names
            // come from the schema's own list, not from callers.
            c.execScript(("DELETE FROM \"" + table + "\"").c_str());
        }
    });
}

}  // namespace ovra

/*
 * Runs SQL over one SQLite handle and keeps track of which tables were written. prepare() lends a
 * statement from a cache keyed by SQL text, or compiles one while sqlAuthorizer collects the bits
 * of the tables it writes; the SqlStatement then binds, steps and gives its slot back when
 * destroyed. A finished write passes its bits to noteWrite(), which raises the table epochs at
 * once but, inside a transaction, holds the change marks in pendingByDepth_ until the outermost
 * commit moves them to committed_. prepare(), execScript() and scalarText() open the file on first
 * use. Borrowed statements must be gone before the connection closes, because they point into its
 * cache.
 */
#include "core/db/sql_connection.h"

#include "core/db/private_files.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <utility>

namespace ovra {

// ---- SqlStatement ----

SqlStatement::SqlStatement(SqlStatement &&other) noexcept
    : connection_(other.connection_), stmt_(other.stmt_), writes_(other.writes_), inUse_(other.inUse_) {
    // The destructor returns early on a null stmt_, so the moved-from object neither resets the
    // statement nor frees the cache slot that now belongs to this one.
    other.stmt_ = nullptr;
    other.inUse_ = nullptr;
}

SqlStatement::~SqlStatement() {
    if (!stmt_) return;
    // A cached statement stays compiled. Resetting does not drop bindings in SQLite, so both calls
    // are needed before the busy flag is cleared and the next user may take the slot.
    if (inUse_) {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        *inUse_ = false;
    } else {
        sqlite3_finalize(stmt_);
    }
}

void SqlStatement::bind(int index, std::nullopt_t) {
    const int rc = sqlite3_bind_null(stmt_, index);
    if (rc != SQLITE_OK) connection_->fail(rc, "bind");
}

void SqlStatement::bind(int index, std::int64_t value) {
    const int rc = sqlite3_bind_int64(stmt_, index, value);
    if (rc != SQLITE_OK) connection_->fail(rc, "bind");
}

void SqlStatement::bind(int index, const QString &text) {
    // The UTF-8 copy dies when this method returns; SQLITE_TRANSIENT makes SQLite take its own
    // copy before that.
    const QByteArray utf8 = text.toUtf8();
    const int rc = sqlite3_bind_text64(stmt_, index, utf8.constData(), static_cast<sqlite3_uint64>(utf8.size()),
                                       SQLITE_TRANSIENT, SQLITE_UTF8);
    if (rc != SQLITE_OK) connection_->fail(rc, "bind");
}

void SqlStatement::bind(int index, std::string_view utf8) {
    // A view with a null data pointer binds NULL, not empty text. bytes() returns such a view for
    // a NULL column, so a value passed on from there stays NULL.
    const int rc = sqlite3_bind_text64(stmt_, index, utf8.data(), static_cast<sqlite3_uint64>(utf8.size()),
                                       SQLITE_TRANSIENT, SQLITE_UTF8);
    if (rc != SQLITE_OK) connection_->fail(rc, "bind");
}

bool SqlStatement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) {
        // sqlite3_changes() keeps the count of the last write on the connection, so it is asked
        // only when this statement writes; after a read it would show an earlier statement's rows.
        // A write that matched no row is not noted and leaves caches valid.
        if (writes_ != 0 && sqlite3_changes(sqlite3_db_handle(stmt_)) > 0) connection_->noteWrite(writes_);
        return false;
    }
    connection_->fail(rc, sqlite3_sql(stmt_));
}

std::int64_t SqlStatement::run() {
    while (step()) {
    }
    return sqlite3_changes64(sqlite3_db_handle(stmt_));
}

bool SqlStatement::isNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

std::int64_t SqlStatement::integer(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

std::string_view SqlStatement::bytes(int column) const {
    // The text call comes before the length call: it may convert the value to UTF-8, and
    // sqlite3_column_bytes() then gives the length of that converted form.
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(stmt_, column));
    if (!data) return {};
    return {data, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))};
}

QString SqlStatement::text(int column) const {
    const std::string_view b = bytes(column);
    return QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size()));
}

std::optional<QString> SqlStatement::optionalText(int column) const {
    // text() turns NULL into an empty string, so NULL has to be told apart before it is called.
    if (isNull(column)) return std::nullopt;
    return text(column);
}

// ---- SqlConnection ----

// Records, while a statement is being prepared, which of the tracked tables it inserts into, updates or deletes from.
int sqlAuthorizer(void *self, int action, const char *arg1, const char *, const char *, const char *) {
    auto *connection = static_cast<SqlConnection *>(self);
    if ((action == SQLITE_INSERT || action == SQLITE_UPDATE || action == SQLITE_DELETE) && arg1) {
        const auto it = connection->tableBits_.find(arg1);
        // An UPDATE is reported once for each column it sets; OR-ing the bit makes the repeats
        // harmless. Tables that are not tracked, such as SQLite's own schema table, have no entry
        // and are passed over.
        if (it != connection->tableBits_.end()) connection->preparing_ |= it->second;
    }
    return SQLITE_OK;
}

SqlConnection::SqlConnection(Options options) : options_(std::move(options)) {
    // The position in the list is the bit number. With PosSchema::tableNames() as the list,
    // "outbox" at index 4 gets 1 << 4 = 16, which equals PosTables::outbox. DbTables has 32 bits,
    // so names past the 32nd go untracked.
    for (std::size_t i = 0; i < options_.trackedTables.size() && i < 32; ++i) {
        tableBits_.emplace(options_.trackedTables[i], DbTables{1} << i);
    }
}

SqlConnection::~SqlConnection() {
    close_();
}

void SqlConnection::close_() {
    // Cached statements are finalised before the handle is closed. Setting db_ to null afterwards
    // makes a second call harmless and lets open() start again after a failure.
    for (auto &[sql, cached] : cache_) sqlite3_finalize(cached.stmt);
    cache_.clear();
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

namespace {

static_assert(DbError::kindOf(SQLITE_BUSY) == DbError::Kind::locked &&
              DbError::kindOf(SQLITE_LOCKED) == DbError::Kind::locked);
// This is an extended code: 1544 & 0xff = 8, which is SQLITE_READONLY. open() turns extended codes
// on, so kindOf() has to sort them like their primary code.
static_assert(DbError::kindOf(SQLITE_READONLY_DIRECTORY) == DbError::Kind::readOnly);
static_assert(DbError::kindOf(SQLITE_CORRUPT) == DbError::Kind::damaged &&
              DbError::kindOf(SQLITE_NOTADB) == DbError::Kind::damaged);

// Whether this process may create and write files in `folder`, judged with the rights it acts with now.
bool folderWritable(const QString &folder) {
    return ::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK, AT_EACCESS) == 0;
}

}  // namespace

void SqlConnection::open() {
    if (db_) return;
    const QByteArray path = options_.path.toUtf8();
    const std::string where = path.toStdString();
    const QString folder = QFileInfo(options_.path).absolutePath();
    const auto readOnlyError = [&](int rc, const std::string &message) {
        return DbError(rc,
                       "The data folder " + folder.toStdString() + " (or the database file " + where +
                           " in it) cannot be written: " + message +
                           ". Make it writable, or point OVRA_DATA_DIR to a writable folder.",
                       DbError::Kind::readOnly, folder);
    };
    // A new database file is owner-only from its first byte; SQLite gives its -wal and -shm files the database
    // file's mode. An older file (and its companions) is tightened here too.
    const bool onDisk = !options_.path.isEmpty() && !options_.path.startsWith(QLatin1Char(':'));
    if (onDisk && !QFileInfo::exists(options_.path)) {
        // O_EXCL leaves a file alone that appeared since the check. A failure here is not
        // reported, because sqlite3_open_v2() below meets the same obstacle and its error is the
        // one thrown.
        const int created = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (created >= 0) ::close(created);
    }
    if (onDisk) {
        for (const char *suffix : {"", "-wal", "-shm", "-journal"})
            makePrivateFile(options_.path + QLatin1String(suffix));
    }
    sqlite3 *db = nullptr;
    // NOMUTEX leaves out SQLite's lock around the connection, so two threads must not use it at
    // the same time.
    int rc = sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails. The message is copied first,
        // since it belongs to the handle, and the handle is then closed; closing a null one does
        // nothing.
        const std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        // A file that cannot be created in an existing folder: the folder is read-only for this process.
        if ((rc & 0xff) == SQLITE_CANTOPEN && QFileInfo(folder).isDir() && !folderWritable(folder)) {
            throw readOnlyError(rc, message);
        }
        throw DbError(rc, "Cannot open the database file " + where + ": " + message);
    }
    db_ = db;
    sqlite3_extended_result_codes(db_, 1);
    // Installed before any statement is compiled, so none escapes the table tracking. SQLite keeps
    // the pointer to this object, which therefore must not move while the handle is open.
    sqlite3_set_authorizer(db_, &sqlAuthorizer, this);
    // Before the first read: a file another program holds for a moment is waited for, not taken for damaged.
    sqlite3_busy_timeout(db_, options_.busyTimeoutMs);

    // Read the header and the schema before anything could write: a file that is not SQLite, or whose first page is
    // damaged, fails here and stays exactly as it was.
    rc = sqlite3_exec(db_, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
    // A committed sale or queue item must survive a power cut, not only a crash.
    bool wal = false;
    if (rc == SQLITE_OK) {
        rc = sqlite3_exec(
            db_, "PRAGMA journal_mode=WAL",
            [](void *out, int, char **values, char **) {
                *static_cast<bool *>(out) = values[0] && sqlite3_stricmp(values[0], "wal") == 0;
                return 0;
            },
            &wal, nullptr);
    }
    if (rc != SQLITE_OK) {
        const std::string message = sqlite3_errmsg(db_);
        close_();
        switch (DbError::kindOf(rc)) {
            case DbError::Kind::locked:
                throw DbError(rc,
                              "Another program holds the database file " + where + " (" + message + "; waited " +
                                  std::to_string(options_.busyTimeoutMs) +
                                  " ms). Close the other program using it and try again; the file was left as it was.",
                              DbError::Kind::locked);
            case DbError::Kind::readOnly:
                throw readOnlyError(rc, message);
            case DbError::Kind::damaged:
            case DbError::Kind::other:
                break;
        }
        // Codes sorted as neither locked nor readOnly arrive here. SQLITE_CANTOPEN in a folder
        // without write permission is reported as a folder problem, not as damage to the file.
        if ((rc & 0xff) == SQLITE_CANTOPEN && !folderWritable(folder)) throw readOnlyError(rc, message);
        const bool foreign = (rc & 0xff) == SQLITE_NOTADB;
        throw DbError(rc,
                      "The database file " + where + (foreign ? " is not a SQLite database (" : " is damaged (") +
                          message +
                          "); it was left untouched. It may hold sales not yet sent: keep a copy of it before moving "
                          "it away or restoring a backup.",
                      DbError::Kind::damaged);
    }

    if (!wal) {
        close_();
        throw DbError(0, "The database file " + where + " cannot use write-ahead logging");
    }
    try {
        // In WAL mode FULL syncs the log at each commit, where NORMAL would leave the latest
        // commits exposed to a power cut. The setting belongs to the connection, so it is made at
        // each open.
        execScript("PRAGMA synchronous=FULL");
        // Reads through a memory map and a larger page cache: a search over a large catalog then costs no system
        // call per page.
        execScript("PRAGMA mmap_size=268435456");
        // A negative size counts KiB instead of pages: 32768 KiB is 32 MiB. The map above is given
        // in bytes: 268435456 is 256 MiB.
        execScript("PRAGMA cache_size=-32768");
    } catch (...) {
        close_();
        throw;
    }
}

void SqlConnection::fail(int rc, std::string_view context) const {
    // sqlite3_errmsg() describes the latest call on the handle, so fail() has to be called before
    // any other SQLite call.
    std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    if (!context.empty()) message += " [" + std::string(context) + "]";
    throw DbError(rc, message);
}

void SqlConnection::noteWrite(DbTables tables) {
    // Epochs rise here even inside a transaction, so a cache filled before the write is stale at
    // once for readers on this connection. For example, tables = 18 (bits 1 and 4) raises
    // epochs_[1] and epochs_[4].
    for (int bit = 0; bit < 32; ++bit) {
        if (tables & (DbTables{1} << bit)) ++epochs_[bit];
    }
    if (pendingByDepth_.empty()) {
        committed_ |= tables;
    } else {
        pendingByDepth_.back() |= tables;
    }
}

// Epochs never go down, so the sum changes whenever one of them does: 3 and 5 give 8, and a write
// to either gives 9. Compare only sums taken for the same set of tables.
std::uint64_t SqlConnection::writeEpoch(DbTables tables) const {
    std::uint64_t sum = 0;
    for (int bit = 0; bit < 32; ++bit) {
        if (tables & (DbTables{1} << bit)) sum += epochs_[bit];
    }
    return sum;
}

void SqlConnection::releaseReadMemory() {
    if (!db_) return;
    // The limit in force is read first so that the same value can be restored; setting 0 in
    // between is what drops the map. Without the check above, this call would open a closed
    // database.
    const std::string mapped = scalarText("PRAGMA mmap_size").value_or(QStringLiteral("0")).toStdString();
    execScript("PRAGMA mmap_size=0");
    execScript(("PRAGMA mmap_size=" + std::to_string(std::stoll(mapped))).c_str());
    execScript("PRAGMA shrink_memory");
}

DbTables SqlConnection::takeCommittedChanges() {
    return std::exchange(committed_, 0);
}

std::int64_t SqlConnection::lastInsertRowid() const {
    return sqlite3_last_insert_rowid(db_);
}

SqlStatement SqlConnection::prepare(std::string_view sql) {
    if (!db_) open();
    std::string key(sql);
    auto it = cache_.find(key);
    // The key is the exact SQL text, so texts that differ only in spacing take separate slots. A
    // slot in use is not lent twice, since a second user would reset the first one's position and
    // bindings.
    if (it != cache_.end() && !it->second.inUse) {
        it->second.inUse = true;
        return SqlStatement(this, it->second.stmt, it->second.writes, &it->second.inUse);
    }
    // Starts from zero because the authorizer also runs for scalarText(), which does not clear the
    // bits; leftovers would be charged to this statement.
    preparing_ = 0;
    sqlite3_stmt *stmt = nullptr;
    // Compiles the first statement of the text and ignores the rest; several statements in one
    // string belong in execScript().
    const int rc = sqlite3_prepare_v3(db_, key.data(), static_cast<int>(key.size()),
                                      it == cache_.end() ? SQLITE_PREPARE_PERSISTENT : 0, &stmt, nullptr);
    if (rc != SQLITE_OK) fail(rc, sql);
    const DbTables writes = preparing_;
    if (it != cache_.end()) {
        // The cached copy is busy (a statement used inside a loop over itself): this one lives only for its use.
        return SqlStatement(this, stmt, writes, nullptr);
    }
    auto &slot = cache_[key];
    slot = Cached{stmt, writes, true};
    // The pointer into the slot stays valid as the cache grows: an unordered_map does not move its
    // elements on rehash, and entries are removed only in close_().
    return SqlStatement(this, stmt, writes, &slot.inUse);
}

void SqlConnection::execScript(const char *sql) {
    if (!db_) open();
    preparing_ = 0;
    char *error = nullptr;
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const std::string message = error ? error : sqlite3_errstr(rc);
        sqlite3_free(error);
        throw DbError(rc, message + " [" + sql + "]");
    }
    // Unlike step(), this goes by the tables the script names, not by changed rows. BEGIN, COMMIT
    // and savepoints set no bits, so they note nothing.
    if (preparing_ != 0) noteWrite(preparing_);
}

std::optional<QString> SqlConnection::scalarText(const char *sql) {
    if (!db_) open();
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) fail(rc, sql);
    // The wrapper has no cache slot, so the statement is finalised on each way out, including a
    // throw from step(). No row and a NULL value both give nullopt.
    SqlStatement st(this, stmt, 0, nullptr);
    if (!st.step()) return std::nullopt;
    return st.optionalText(0);
}

void SqlConnection::begin_() {
    if (pendingByDepth_.empty()) {
        // IMMEDIATE takes the write lock at the start, so waiting for another program happens
        // before the body runs and not at its first write.
        execScript("BEGIN IMMEDIATE");
    } else {
        execScript(("SAVEPOINT nested_" + std::to_string(pendingByDepth_.size())).c_str());
    }
    // Pushed only after the statement succeeded: transaction() calls begin_() outside its try
    // block, so a failed begin must leave no level behind.
    pendingByDepth_.push_back(0);
}

void SqlConnection::commit_() {
    const DbTables changed = pendingByDepth_.back();
    if (pendingByDepth_.size() == 1) {
        // The level is popped after COMMIT succeeds. If it throws, the level is still there for
        // rollback_() to undo.
        execScript("COMMIT");
        pendingByDepth_.pop_back();
        committed_ |= changed;
    } else {
        // begin_() named the savepoint by the depth before its push, hence the minus one: at depth
        // 2 this releases nested_1. The changes then pass to the enclosing level, which may still
        // be rolled back.
        execScript(("RELEASE nested_" + std::to_string(pendingByDepth_.size() - 1)).c_str());
        pendingByDepth_.pop_back();
        pendingByDepth_.back() |= changed;
    }
}

void SqlConnection::rollback_() {
    if (pendingByDepth_.empty()) return;
    const std::size_t depth = pendingByDepth_.size();
    // Whatever was cached from rows written in the discarded work is no longer what the tables hold.
    const DbTables discarded = pendingByDepth_.back();
    for (int bit = 0; bit < 32; ++bit) {
        if (discarded & (DbTables{1} << bit)) ++epochs_[bit];
    }
    pendingByDepth_.pop_back();
    // A failed rollback leaves nothing better to do than report the original error, which the caller rethrows.
    if (depth == 1) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    } else {
        const std::string name = "nested_" + std::to_string(depth - 1);
        // ROLLBACK TO undoes the work but keeps the savepoint open; RELEASE removes it, so
        // SQLite's nesting matches pendingByDepth_ again.
        sqlite3_exec(db_, ("ROLLBACK TO " + name + "; RELEASE " + name).c_str(), nullptr, nullptr, nullptr);
    }
}

}  // namespace ovra

#pragma once

// A thin layer over the SQLite C API for the one connection that the database worker owns.
//
// Everything here runs on the worker thread only. Statements are prepared once per text and kept for the life of the
// connection; every value goes in through a bound parameter, so no SQL text is ever built from data. The connection
// also learns, while it prepares a statement, which tables that statement writes, so the store can tell watchers
// which tables a commit touched without anyone listing them by hand.

#include "core/db/db_error.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace ovra {

// A set of tables, one bit each, in the order the store declares them.
using DbTables = std::uint32_t;

class SqlConnection;

// A prepared statement borrowed from the connection's cache. Resets itself and drops its bindings when it goes out
// of scope, so the next user of the same text starts clean.
class SqlStatement {
public:
    // `inUse` is the cache slot's busy flag, or null for a statement of its own that is finalised at the end.
    SqlStatement(SqlConnection *connection, sqlite3_stmt *stmt, DbTables writes, bool *inUse)
        : connection_(connection), stmt_(stmt), writes_(writes), inUse_(inUse) {}
    SqlStatement(const SqlStatement &) = delete;
    SqlStatement &operator=(const SqlStatement &) = delete;
    SqlStatement(SqlStatement &&other) noexcept;
    SqlStatement &operator=(SqlStatement &&) = delete;
    ~SqlStatement();

    // Binding, 1-based like SQLite's own parameters.
    void bind(int index, std::nullopt_t);
    void bind(int index, std::int64_t value);
    void bind(int index, int value) { bind(index, static_cast<std::int64_t>(value)); }
    void bind(int index, bool value) { bind(index, static_cast<std::int64_t>(value ? 1 : 0)); }
    void bind(int index, const QString &text);
    void bind(int index, const char *utf8) { bind(index, std::string_view(utf8)); }
    void bind(int index, std::string_view utf8);
    void bind(int index, const std::string &utf8) { bind(index, std::string_view(utf8)); }
    void bind(int index, const QByteArray &utf8) { bind(index, std::string_view(utf8.constData(), utf8.size())); }
    template <typename T>
    void bind(int index, const std::optional<T> &value) {
        if (value) {
            bind(index, *value);
        } else {
            bind(index, std::nullopt);
        }
    }

    // One step: true when a row is ready, false when the statement is done. Errors throw DbError.
    bool step();
    // Steps until done (for writes); returns the number of rows the statement changed.
    std::int64_t run();

    // Columns of the current row, 0-based.
    [[nodiscard]] bool isNull(int column) const;
    [[nodiscard]] std::int64_t integer(int column) const;
    [[nodiscard]] QString text(int column) const;
    [[nodiscard]] std::optional<QString> optionalText(int column) const;
    // The raw UTF-8 bytes of a text column, valid until the next step; empty for NULL.
    [[nodiscard]] std::string_view bytes(int column) const;

private:
    SqlConnection *connection_;
    sqlite3_stmt *stmt_;
    DbTables writes_;
    bool *inUse_;
};

class SqlConnection {
public:
    struct Options {
        QString path;                            // the database file
        std::vector<std::string> trackedTables;  // bit i of DbTables stands for trackedTables[i]
        int busyTimeoutMs = 5000;                // how long a statement waits for another program's lock
    };

    explicit SqlConnection(Options options);
    SqlConnection(const SqlConnection &) = delete;
    SqlConnection &operator=(const SqlConnection &) = delete;
    ~SqlConnection();

    // Opens the file. A file that another program holds locked, that cannot be written (or whose folder cannot), that
    // is not a SQLite database or whose header or schema is damaged raises a DbError of that kind, which says so,
    // before anything is written to it.
    void open();
    [[nodiscard]] bool isOpen() const { return db_ != nullptr; }

    // A cached prepared statement with `args` bound to ?1, ?2, ...
    template <typename... Args>
    SqlStatement query(std::string_view sql, const Args &...args) {
        SqlStatement st = prepare(sql);
        int index = 0;
        (st.bind(++index, args), ...);
        return st;
    }
    // Runs a write to its end; returns the number of changed rows.
    template <typename... Args>
    std::int64_t exec(std::string_view sql, const Args &...args) {
        return query(sql, args...).run();
    }
    SqlStatement prepare(std::string_view sql);
    // Runs statements without parameters and without caching (schema steps, pragmas).
    void execScript(const char *sql);
    // The first column of the first row of a statement without parameters (pragmas).
    [[nodiscard]] std::optional<QString> scalarText(const char *sql);

    // Runs `body` atomically: every statement it runs commits together or not at all. Nests (as savepoints).
    template <typename F>
    decltype(auto) transaction(F &&body) {
        begin_();
        try {
            if constexpr (std::is_void_v<decltype(body())>) {
                body();
                commit_();
            } else {
                decltype(auto) result = body();
                commit_();
                return result;
            }
        } catch (...) {
            rollback_();
            throw;
        }
    }
    [[nodiscard]] bool inTransaction() const { return !pendingByDepth_.empty(); }

    // Lets go of what a read of a large part of the file brought into memory: the page cache is shrunk, and the
    // memory map of the file is dropped and made again, so that its pages count again only as they are read.
    void releaseReadMemory();

    // Tables changed by work that is committed and not yet reported; clears the record.
    DbTables takeCommittedChanges();
    // A number that grows with every write to any of `tables`, committed or not: a cache of rows of those tables that
    // remembers it can tell whether it may still be used.
    [[nodiscard]] std::uint64_t writeEpoch(DbTables tables) const;

    [[nodiscard]] std::int64_t lastInsertRowid() const;
    [[nodiscard]] sqlite3 *handle() const { return db_; }

    // Called by statements: raise a DbError for result code `rc` with the connection's message.
    [[noreturn]] void fail(int rc, std::string_view context) const;
    void noteWrite(DbTables tables);

private:
    friend int sqlAuthorizer(void *, int, const char *, const char *, const char *, const char *);
    void begin_();
    void commit_();
    void rollback_();
    void close_();

    Options options_;
    sqlite3 *db_ = nullptr;
    struct Cached {
        sqlite3_stmt *stmt = nullptr;
        DbTables writes = 0;
        bool inUse = false;
    };
    std::unordered_map<std::string, Cached> cache_;
    std::unordered_map<std::string, DbTables> tableBits_;
    DbTables preparing_ = 0;                // tables written by the statement being prepared
    std::vector<DbTables> pendingByDepth_;  // changes inside each open transaction level
    DbTables committed_ = 0;
    std::uint64_t epochs_[32] = {};
};

}  // namespace ovra

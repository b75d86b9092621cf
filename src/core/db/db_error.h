#pragma once

// The one error type of the database layer. Header-only, so that the sentence a person sees for a failure
// (describeError) can tell the kinds apart without linking the store.

#include <QString>

#include <stdexcept>
#include <string>

namespace ovra {

class DbError : public std::runtime_error {
public:
    // What the person at the register can do about it differs by kind: wait for another program to let go of the
    // file, make the data folder writable, or get help with a file that no longer reads.
    enum class Kind {
        other,
        locked,    // another program holds the file (SQLite's "busy" and "locked")
        readOnly,  // the file or its folder cannot be written
        damaged,   // not a SQLite database, or its pages no longer read
    };

    DbError(int code, const std::string &message) : DbError(code, message, kindOf(code)) {}
    DbError(int code, const std::string &message, Kind kind, QString folder = {})
        : std::runtime_error(message), code_(code), kind_(kind), folder_(std::move(folder)) {}

    // SQLite's (extended) result code; 0 for errors made by this layer itself.
    [[nodiscard]] int code() const noexcept { return code_; }
    [[nodiscard]] Kind kind() const noexcept { return kind_; }
    // The data folder, when it is what cannot be written; empty otherwise.
    [[nodiscard]] const QString &folder() const noexcept { return folder_; }

    // The kind of a SQLite result code, read from its primary part.
    [[nodiscard]] static constexpr Kind kindOf(int code) noexcept {
        switch (code & 0xff) {
            case 5:  // SQLITE_BUSY
            case 6:  // SQLITE_LOCKED
                return Kind::locked;
            case 8:  // SQLITE_READONLY
                return Kind::readOnly;
            case 11:  // SQLITE_CORRUPT
            case 26:  // SQLITE_NOTADB
                return Kind::damaged;
            default:
                return Kind::other;
        }
    }

private:
    int code_;
    Kind kind_;
    QString folder_;
};

}  // namespace ovra

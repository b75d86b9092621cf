#pragma once

// A store on a fresh file in a temporary directory, with a clock the test sets.

#include "core/db/pos_database.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <optional>
#include <ostream>
#include <type_traits>

// Readable failure messages for texts.
inline void PrintTo(const QString &text, std::ostream *os) {
    *os << '"' << text.toStdString() << '"';
}

namespace ovra::test {

namespace detail {

template <typename T>
struct Outcome {
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    std::exception_ptr error;
};

template <typename T>
QCoro::Task<Outcome<T>> settle(QCoro::Task<T> task) {
    Outcome<T> outcome;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            outcome.value = true;
        } else {
            outcome.value = co_await task;
        }
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

}  // namespace detail

// Runs a task to its end from a test body and gives its value, or throws its exception here (waitFor on its own
// would wait forever for a task that throws).
template <typename T>
T await(QCoro::Task<T> &&task) {
    auto outcome = QCoro::waitFor(detail::settle(std::move(task)));
    if (outcome.error) std::rethrow_exception(outcome.error);
    if constexpr (!std::is_void_v<T>) return std::move(*outcome.value);
}

class DbTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(PosDatabase::fileName());
        reopen();
    }

    void reopen() {
        db.reset();
        db = std::make_unique<PosDatabase>(PosDatabase::Options{
            .path = path, .tempDirectory = dir.filePath(QStringLiteral("tmp")), .now = [this] { return clock; }});
    }

    QTemporaryDir dir;
    QString path;
    QDateTime clock = QDateTime(QDate(2024, 5, 1), QTime(12, 0, 0));
    std::unique_ptr<PosDatabase> db;
};

}  // namespace ovra::test

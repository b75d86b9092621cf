#pragma once

#include "support/wait.h"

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

// Runs a task to its end from a test body and gives its value, or rethrows its failure here.
template <typename T>
T await(QCoro::Task<T> &&task) {
    return ovra::test::waitFor(std::move(task));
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

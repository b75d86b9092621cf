#pragma once

// Small helpers that make test names and failure messages readable.

#include <QStringList>

#include <string>

namespace ovra::test {

// A recorded log as one line, for comparing a whole sequence of events at once.
inline std::string joined(const QStringList &log) {
    return log.join(QStringLiteral(", ")).toStdString();
}

// The name of a case in a table, for INSTANTIATE_TEST_SUITE_P's name generator.
inline std::string nameOf(const char *name) {
    return std::string(name);
}

}  // namespace ovra::test

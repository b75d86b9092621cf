#pragma once

// Report tests name their days as ISO text.

#include <QDate>
#include <QString>

namespace ovra::test {

inline QDate day(const char *text) {
    return QDate::fromString(QString::fromLatin1(text), Qt::ISODate);
}

}  // namespace ovra::test

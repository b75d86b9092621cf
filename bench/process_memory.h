#pragma once

// The process's own memory figures, for the benchmarks that report memory beside their timings.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace ovra::bench {

// A figure of the process's memory from /proc/self/status in MB ("VmRSS" now, "VmHWM" the peak so far, "RssAnon"
// the part that is no file's pages); 0 where it cannot be read.
inline double residentMb(const QByteArray &key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

}  // namespace ovra::bench

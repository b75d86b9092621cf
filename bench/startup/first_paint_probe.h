#pragma once

// What both start children share: the moment the first window has painted (stamped once the paint that
// put it on screen is done), reported on stdout with the memory of the process then and a second later, after which
// the child ends.
//   painted <resident MB> <peak MB> <CPU ms> <anonymous MB> <file-backed MB>
//   settled <resident MB> <peak MB>
// The CPU time is the whole process's (every thread, user and system) from its start to the paint: what a busy
// machine does not inflate, unlike the wall time.

#include "../process_memory.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>

namespace ovra::bench {

inline double processCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

class FirstPaintProbe final : public QObject {
public:
    FirstPaintProbe() { qApp->installEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (seen_ || event->type() != QEvent::Paint) return false;
        // The first widget painted (a window whose background is its children's gets no paint of its own).
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || !widget->window()->isVisible()) return false;
        seen_ = true;
        // The whole window's paint is one pass: what comes after it in the loop sees it done.
        QTimer::singleShot(0, this, [] {
            std::printf("painted %.1f %.1f %.2f %.1f %.1f\n", residentMb("VmRSS"), residentMb("VmHWM"), processCpuMs(),
                        residentMb("RssAnon"), residentMb("RssFile"));
            std::fflush(stdout);
            QTimer::singleShot(1000, [] {
                std::printf("settled %.1f %.1f\n", residentMb("VmRSS"), residentMb("VmHWM"));
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        });
        return false;
    }

private:
    bool seen_ = false;
};

}  // namespace ovra::bench

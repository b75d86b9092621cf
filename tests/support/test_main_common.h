#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QStandardPaths>
#include <QTimer>

#include <cstdlib>

namespace ovra::test {

// Every test runs headless and away from the user's real data.
inline void prepareEnvironment() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
}

// Lets what the last test left queued (a coroutine's resumption, a store's answer on its way, a deferred delete) run
// before the process ends, as the next test's event loop would have: the leak check at exit then sees only memory
// that nothing will ever free. A few short turns; no test waits on this.
inline void finishQueuedWork() {
    for (int turn = 0; turn < 5; ++turn) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QEventLoop pause;
        QTimer::singleShot(5, &pause, &QEventLoop::quit);
        pause.exec();
    }
}

// RUN_ALL_TESTS, then finishQueuedWork.
inline int runAllTests() {
    const int failed = RUN_ALL_TESTS();
    finishQueuedWork();
    return failed;
}

}  // namespace ovra::test

#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>

#include <dlfcn.h>

#include <cstdlib>

namespace ovra::test {

// Every test runs headless and away from the user's real data.
inline void prepareEnvironment() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
}

// Lets what the last test left queued (a coroutine's resumption, a store's answer on its way, work on the thread
// pool, a deferred delete) run before the process ends, as the next test's event loop would have: the leak check at
// exit then sees only memory that nothing will ever free. The work still out (the store's unanswered jobs, the
// pool's running tasks) is waited for, however slow a loaded machine makes it, then a few short turns let what it
// resumed go on. The bound only keeps a broken test from hanging at exit; no test waits on this.
inline void finishQueuedWork(int boundMs = 10000) {
    // Looked up by name: a test that never loads the store's library has no store work.
    using Count = int (*)();
    const auto storeJobs = reinterpret_cast<Count>(dlsym(RTLD_DEFAULT, "ovra_store_jobs_unanswered"));
    QElapsedTimer waited;
    waited.start();
    for (int quietTurns = 0; quietTurns < 5 && waited.elapsed() < boundMs;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const bool workOut = (storeJobs && storeJobs() > 0) || QThreadPool::globalInstance()->activeThreadCount() > 0;
        quietTurns = workOut ? 0 : quietTurns + 1;
        QEventLoop pause;
        QTimer::singleShot(workOut ? 1 : 5, &pause, &QEventLoop::quit);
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

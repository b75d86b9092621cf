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

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#define OVRA_TEST_LEAK_CHECK 1
#endif
#endif
#ifndef OVRA_TEST_LEAK_CHECK
#define OVRA_TEST_LEAK_CHECK 0
#endif

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <thread>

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

// Qt ends its threads detached (a network manager's, the thread pool's, the D-Bus and proxy threads that live to the
// end): the owner sees a thread finished and deletes it while the thread itself is still unwinding and holds its
// thread data until it is gone. When the process ends in that moment, QtCore's exit teardown removes that data's
// key under the thread, and the leak check at exit reports the data (152 bytes inside QtCore), a few runs in a
// hundred. So the leak check runs here instead, once the application is gone and the threads it stopped have ended
// (only this one left, or none gone for a while): everything the tests made has been freed or is still held by
// something alive, and the teardown after it is QtCore's own.
inline int threadsOfThisProcess() {
    std::error_code error;
    int count = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/self/task", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error))
        ++count;
    return count;
}

inline void awaitOtherThreadsEnded(std::chrono::milliseconds bound = std::chrono::seconds(5)) {
    using namespace std::chrono;
    constexpr milliseconds kSettled{50};
    const auto start = steady_clock::now();
    auto lastChange = start;
    int last = threadsOfThisProcess();
    while (last > 1 && steady_clock::now() - start < bound && steady_clock::now() - lastChange < kSettled) {
        std::this_thread::sleep_for(milliseconds(1));
        const int now = threadsOfThisProcess();
        if (now != last) {
            last = now;
            lastChange = steady_clock::now();
        }
    }
}

// After the application object is gone: the threads it stopped end, then the leak check (in sanitized builds).
inline void checkLeaksBeforeTeardown() {
    awaitOtherThreadsEnded();
#if OVRA_TEST_LEAK_CHECK
    __lsan_do_leak_check();  // the check at exit then does nothing
#endif
}

// RUN_ALL_TESTS, then finishQueuedWork, then the pool's idle threads ended while the application is there.
inline int runAllTests() {
    const int failed = RUN_ALL_TESTS();
    finishQueuedWork();
    QThreadPool::globalInstance()->waitForDone();
    return failed;
}

// The whole of a test program's main, with its kind of application.
template <typename Application>
int runTestMain(int &argc, char **argv) {
    prepareEnvironment();
    int failed = 0;
    {
        Application app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        failed = runAllTests();
    }
    checkLeaksBeforeTeardown();
    return failed;
}

}  // namespace ovra::test

#include "core/async/background_threads.h"

#if defined(Q_OS_LINUX)
#include <sys/resource.h>
#endif

namespace ovra {

namespace {

// A nice value of 10: about a tenth of the CPU a thread at the usual priority gets when both want it.
constexpr int kBackgroundNice = 10;

}  // namespace

QThreadPool &backgroundThreads() {
    static QThreadPool *const pool = [] {
        auto *threads = new QThreadPool;  // lives for the process, as the global pool does
        threads->setMaxThreadCount(2);
        threads->setObjectName(QStringLiteral("background"));
        return threads;
    }();
    return *pool;
}

void lowerThisThread() {
#if defined(Q_OS_LINUX)
    // On Linux the nice value belongs to the thread: `who` 0 names the calling one.
    thread_local bool lowered = false;
    if (lowered) return;
    lowered = true;
    if (getpriority(PRIO_PROCESS, 0) < kBackgroundNice) (void)setpriority(PRIO_PROCESS, 0, kBackgroundNice);
#endif
}

}  // namespace ovra

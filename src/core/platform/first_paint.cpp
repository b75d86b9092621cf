/*
 * Parks startup work behind one process-wide gate that release(), or the timer started by hold(),
 * opens. Callbacks from after() and coroutines suspended in done() share one queue, so they go on
 * in the order they came. While the gate is open, both proceed at once and the queue is not
 * touched.
 */
#include "core/platform/first_paint.h"

#include <QPointer>
#include <QTimer>

#include <coroutine>
#include <optional>
#include <vector>

namespace ovra::first_paint {

namespace {

struct Waiting {
    std::optional<QPointer<QObject>> context;  // none: a task waiting, resumed whatever happens
    std::function<void()> work;
};

// Read and written on the UI thread only.
struct Gate {
    bool held = false;
    std::vector<Waiting> waiting;
    QTimer bound;
};

Gate &gate() {
    // Kept for the process: held work may be released while statics are torn down.
    static Gate *instance = [] {
        auto *made = new Gate;
        made->bound.setSingleShot(true);
        QObject::connect(&made->bound, &QTimer::timeout, [] { release(); });
        return made;
    }();
    return *instance;
}

struct Released {
    [[nodiscard]] bool await_ready() const noexcept { return !gate().held; }
    void await_suspend(std::coroutine_handle<> task) const {
        gate().waiting.push_back({std::nullopt, [task] { task.resume(); }});
    }
    void await_resume() const noexcept {}
};

}  // namespace

void hold(std::chrono::milliseconds bound) {
    Gate &g = gate();
    // A second hold neither restarts nor lengthens the running bound.
    if (g.held) return;
    g.held = true;
    g.bound.start(bound);
}

void release() {
    Gate &g = gate();
    if (!g.held) return;
    // Cleared before the queue runs, so work that calls after() or done() goes straight on instead
    // of queueing again.
    g.held = false;
    g.bound.stop();
    // The queue is swapped out first: work that holds again appends to a fresh list, not the one
    // being walked.
    for (Waiting &waiting : std::exchange(g.waiting, {}))
        if (!waiting.context || *waiting.context) waiting.work();
}

bool held() {
    return gate().held;
}

void after(QObject *context, std::function<void()> work) {
    Gate &g = gate();
    if (!g.held) {
        work();
        return;
    }
    g.waiting.push_back({QPointer<QObject>(context), std::move(work)});
}

QCoro::Task<> done() {
    const Released released;
    co_await released;
}

}  // namespace ovra::first_paint

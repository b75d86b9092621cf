#pragma once

// A connectivity monitor the test drives: it answers what it is told, can hold its answers until released, can fail
// when asked, and emits changes and stream errors on demand.

#include "core/platform/connectivity.h"

#include <coroutine>
#include <memory>
#include <vector>

namespace ovra::test {

class FakeConnectivityMonitor final : public ConnectivityMonitor {
    Q_OBJECT

public:
    using ConnectivityMonitor::ConnectivityMonitor;
    ~FakeConnectivityMonitor() override;

    QCoro::Task<QList<ConnectionType>> checkConnectivity() override;

    // What the next questions are answered with (and whether asking fails).
    void setTypes(QList<ConnectionType> types) { types_ = std::move(types); }
    void setFailing(bool failing) { failing_ = failing; }
    // While held, questions wait; release() answers every waiting question with the current types.
    void hold() { held_ = true; }
    void release();
    [[nodiscard]] int questions() const { return questions_; }

    // The system reports a change, or an error on its change stream.
    void change(const QList<ConnectionType> &types) { Q_EMIT connectivityChanged(types); }
    void failStream(const QString &error) { Q_EMIT connectivityFailed(error); }

private:
    struct Gate {
        bool open = false;
        std::coroutine_handle<> waiter;
    };
    struct GateAwaiter {
        Gate *gate;
        bool await_ready() const noexcept { return gate->open; }
        void await_suspend(std::coroutine_handle<> h) { gate->waiter = h; }
        void await_resume() const noexcept {}
    };

    QList<ConnectionType> types_{ConnectionType::wifi};
    bool failing_ = false;
    bool held_ = false;
    int questions_ = 0;
    std::vector<std::shared_ptr<Gate>> waiting_;
};

}  // namespace ovra::test

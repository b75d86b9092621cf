/*
 * Counts each question, parks it on a gate while held, and on release resumes the parked
 * coroutines, which then fail or answer from the state of that moment.
 */
#include "support/platform/fake_connectivity_monitor.h"

#include <stdexcept>

namespace ovra::test {

FakeConnectivityMonitor::~FakeConnectivityMonitor() = default;

QCoro::Task<QList<ConnectionType>> FakeConnectivityMonitor::checkConnectivity() {
    ++questions_;
    if (held_) {
        auto gate = std::make_shared<Gate>();
        waiting_.push_back(gate);
        GateAwaiter awaiter{gate.get()};  // named: a temporary awaiter here trips the compiler's coroutine code
        co_await awaiter;
    }
    if (failing_) throw std::runtime_error("connectivity service unavailable");
    co_return types_;
}

void FakeConnectivityMonitor::release() {
    held_ = false;
    // Moved out first, because a resumed coroutine may lead to new questions that push into
    // waiting_ during the loop.
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto &gate : waiting) {
        gate->open = true;
        if (gate->waiter) gate->waiter.resume();
    }
}

}  // namespace ovra::test

#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

namespace ovra {

// The result of an overlay route (a sheet, a menu) that a coroutine awaits. The route completes it once:
// with a value, or with none when it was dismissed or destroyed. The awaiting coroutine resumes on the
// next turn of the event loop, never inside the event handler that closed the route.
template <typename T>
class OverlayResult final {
    struct State {
        bool done = false;
        std::optional<T> value;
        std::coroutine_handle<> waiter;
    };

public:
    OverlayResult() : state_(std::make_shared<State>()) {}

    // Completes the result; later calls do nothing.
    void complete(std::optional<T> value) const {
        if (state_->done) return;
        state_->done = true;
        state_->value = std::move(value);
        if (auto waiter = std::exchange(state_->waiter, {})) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
        }
    }
    [[nodiscard]] bool done() const { return state_->done; }

    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->done; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { state->waiter = handle; }
        std::optional<T> await_resume() { return std::move(state->value); }
    };
    Awaiter operator co_await() const { return Awaiter{state_}; }

private:
    std::shared_ptr<State> state_;
};

// The route's answer as a task, for what awaits tasks (afterSheet, runAction): none when it was dismissed.
template <typename T>
QCoro::Task<std::optional<T>> answerOf(OverlayResult<T> result) {
    co_return co_await result;
}

}  // namespace ovra

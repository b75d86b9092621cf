#pragma once

#include "core/async/detach.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <functional>

namespace ovra {

namespace detail {
// Shows the user's sentence for `failure` (describeError in the screen's language) as an error toast.
void showActionFailure(QWidget *screen, std::exception_ptr failure);
}  // namespace detail

// The boundary every user action goes through. Marks the screen busy, awaits the action, and on a failure
// (an ApiException, or anything else) shows describeError's text in an error toast instead of letting it
// escape; the screen's state is left as it was. Busy is cleared at the end either way, unless the screen
// closed meanwhile. Completes with whether the action succeeded.
//
//   busy(true) -> co_await action() -> [error toast] -> busy(false)
template <typename Action>
QCoro::Task<bool> runAction(QWidget *screen, Action action, std::function<void(bool busy)> setBusy = {}) {
    QPointer<QWidget> self = screen;
    if (setBusy) setBusy(true);
    std::exception_ptr failure;
    try {
        co_await action();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return !failure;  // the screen closed meanwhile: nothing left to tell
    if (failure) detail::showActionFailure(self, failure);
    if (setBusy) setBusy(false);
    co_return !failure;
}

// runAction started from a click handler: nobody awaits it, and it lets no failure escape.
template <typename Action>
void startAction(QWidget *screen, Action action, std::function<void(bool busy)> setBusy = {}) {
    detach(runAction(screen, std::move(action), std::move(setBusy)), QStringLiteral("User action"));
}

}  // namespace ovra

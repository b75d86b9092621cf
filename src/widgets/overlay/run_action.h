#pragma once

// The one boundary every user action of a page goes through:
//
//   busy(true), busyButton spins -> co_await action() -> success: onSuccess()
//                                   -> failure: the user's sentence (describe, else describeError) to onFailure,
//                                               or to an error toast when the page has no inline notice
//              -> busy(false)
//
// Nothing after the await runs when the page closed meanwhile (no toast, no notice, no busy call, no success):
// the page is gone and the work it started is told to no one. A failure never escapes: the action's own state
// stays as the action left it.
//
//   startAction(this, [flow, code] { return flow->redeem(code); },
//               {.busy = [flow](bool on) { flow->setBusy(on); },
//                .onFailure = [flow](const ActionFailure &f) { flow->setError(f.message); },
//                .onSuccess = [this] { context_.nav().go(u"/pair/done"_s); }});

#include "core/async/detach.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_button.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <functional>
#include <optional>

namespace ovra {

// A failed action as the page is told of it.
struct ActionFailure {
    std::exception_ptr error;
    QString message;  // the user's sentence, in the page's language
};

struct ActionOptions {
    // Marks the page busy for the length of the action (its flow's busy flag, say).
    std::function<void(bool busy)> busy{};
    // The button that started the action: it shows the kit's spinner in place of its label meanwhile.
    QPointer<AppButton> busyButton{};
    // This action's own sentence for a failure; nothing (or no function) gives describeError's text.
    std::function<std::optional<QString>(const std::exception_ptr &error, const AppLocalizations &texts)> describe{};
    // Where a failure goes: an inline notice of the page, its flow state... Without one, an error toast.
    std::function<void(const ActionFailure &failure)> onFailure{};
    // What follows a success, while the page is still there (navigation, focus).
    std::function<void()> onSuccess{};
};

namespace detail {
// The user's sentence for `failure` in the screen's language, through `describe` first.
QString actionFailureText(QWidget *screen, const std::exception_ptr &failure, const ActionOptions &options);
// Shows the sentence as an error toast on the screen's navigator.
void showActionFailure(QWidget *screen, const QString &message);
}  // namespace detail

// Runs the action at the boundary; completes with whether it succeeded.
template <typename Action>
QCoro::Task<bool> runAction(QWidget *screen, Action action, ActionOptions options = {}) {
    QPointer<QWidget> self = screen;
    if (options.busy) options.busy(true);
    if (options.busyButton) options.busyButton->setBusy(true);
    std::exception_ptr failure;
    try {
        co_await action();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return !failure;  // the screen closed meanwhile: nothing left to tell
    if (failure) {
        const QString message = detail::actionFailureText(self, failure, options);
        if (options.onFailure)
            options.onFailure(ActionFailure{failure, message});
        else
            detail::showActionFailure(self, message);
    }
    if (self && options.busy) options.busy(false);
    if (self && options.busyButton) options.busyButton->setBusy(false);
    if (self && !failure && options.onSuccess) options.onSuccess();
    co_return !failure;
}

// The short form with a busy callback alone.
template <typename Action>
QCoro::Task<bool> runAction(QWidget *screen, Action action, std::function<void(bool busy)> setBusy) {
    return runAction(screen, std::move(action), ActionOptions{.busy = std::move(setBusy)});
}

// runAction started from a click handler: nobody awaits it, and it lets no failure escape.
template <typename Action>
void startAction(QWidget *screen, Action action, ActionOptions options = {}) {
    detach(runAction(screen, std::move(action), std::move(options)), QStringLiteral("User action"));
}

}  // namespace ovra

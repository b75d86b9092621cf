#pragma once

// The one boundary every user action of a page goes through:
//
//   [confirm: the question sheet; no -> nothing runs]
//   busy(true), busyButton spins -> co_await action() -> success: onSuccess() (and the outcome, when it has one)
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
//
// An action whose task gives a value is an outcome action: runAction completes with the value (none after a
// failure, a "no" to the question, or when the page went away), and startAction hands it to its last argument.
//
// afterSheet is the same rule for a sheet: its answer reaches the page only while the page is still there; and
// whileThere for a callback handed to another page or a later turn.

#include "core/async/detach.h"
#include "core/async/failure_as.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_button.h"
#include "widgets/overlay/app_sheet.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

namespace ovra {

// A failed action as the page is told of it.
struct ActionFailure {
    std::exception_ptr error;
    QString message;  // the user's sentence, in the page's language

    // The failure as `E` when it is one: `if (const auto *api = f.as<ApiException>()) ...`.
    template <typename E>
    [[nodiscard]] const E *as() const {
        return failureAs<E>(error);
    }
};

// A question asked before the action runs (a confirmation sheet); "no" runs nothing.
struct ConfirmFirst {
    QString title;
    QString confirmLabel;
    QString cancelLabel;
    QString icon{};
    ConfirmSheetOptions sheet{};
};

struct ActionOptions {
    // Asked first; the action runs only on "yes".
    std::optional<ConfirmFirst> confirm{};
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

// What the action's task gives.
template <typename Action>
using ActionValue = typename std::invoke_result_t<Action &>::value_type;
// What runAction completes with: success for an action without a value, else the value when there is one.
template <typename Action>
using ActionResult = std::conditional_t<std::is_void_v<ActionValue<Action>>, bool, std::optional<ActionValue<Action>>>;

template <typename T>
struct IsTask : std::false_type {};
template <typename T>
struct IsTask<QCoro::Task<T>> : std::true_type {};

// Runs `then` with `args`, awaiting it when it is a coroutine.
template <typename Then, typename... Args>
QCoro::Task<> callThen(Then &then, Args &&...args) {
    if constexpr (IsTask<std::invoke_result_t<Then &, Args...>>::value) {
        auto next = then(std::forward<Args>(args)...);
        co_await next;
    } else {
        then(std::forward<Args>(args)...);
    }
}

template <typename T, typename Then>
QCoro::Task<> afterSheetRun(QPointer<QWidget> page, QCoro::Task<T> sheet, Then then) {
    if constexpr (std::is_void_v<T>) {
        co_await sheet;
        if (!page) co_return;
        QCoro::Task<> next = callThen(then);
        co_await next;
    } else {
        T answer = co_await sheet;
        if (!page) co_return;
        QCoro::Task<> next = callThen(then, std::move(answer));
        co_await next;
    }
}
}  // namespace detail

// Runs the action at the boundary; completes with whether it succeeded, or with its outcome.
template <typename Action>
QCoro::Task<detail::ActionResult<Action>> runAction(QWidget *screen, Action action, ActionOptions options = {}) {
    using Value = detail::ActionValue<Action>;
    using Result = detail::ActionResult<Action>;
    QPointer<QWidget> self = screen;
    if (options.confirm) {
        const ConfirmFirst &ask = *options.confirm;
        QCoro::Task<bool> asking =
            confirmSheet(screen, ask.confirmLabel, ask.cancelLabel, ask.icon, ask.title, ask.sheet);
        const bool yes = co_await asking;
        if (!yes || !self) co_return Result{};
    }
    if (options.busy) options.busy(true);
    if (options.busyButton) options.busyButton->setBusy(true);
    std::exception_ptr failure;
    Result result{};
    try {
        auto running = action();
        if constexpr (std::is_void_v<Value>) {
            co_await running;
            result = true;
        } else {
            result = co_await running;
        }
    } catch (...) {
        failure = std::current_exception();
        result = Result{};
    }
    if (!self) {
        // The screen closed meanwhile: nothing left to tell, and an outcome has nobody to go to.
        if constexpr (std::is_void_v<Value>)
            co_return result;
        else
            co_return Result{};
    }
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
    if (!self) co_return Result{};
    co_return result;
}

// The short form with a busy callback alone.
template <typename Action>
QCoro::Task<detail::ActionResult<Action>> runAction(QWidget *screen, Action action,
                                                    std::function<void(bool busy)> setBusy) {
    return runAction(screen, std::move(action), ActionOptions{.busy = std::move(setBusy)});
}

// runAction started from a click handler: nobody awaits it, and it lets no failure escape.
template <typename Action>
void startAction(QWidget *screen, Action action, ActionOptions options = {}) {
    detach(runAction(screen, std::move(action), std::move(options)), QStringLiteral("User action"));
}

// An outcome action started from a click handler: `then` gets the value after a success, while the page is still
// there (it may be a coroutine of its own).
template <typename Action, typename Then>
void startAction(QWidget *screen, Action action, ActionOptions options, Then then) {
    auto run = [](QPointer<QWidget> page, Action action, ActionOptions options, Then then) -> QCoro::Task<> {
        QCoro::Task<detail::ActionResult<Action>> running = runAction(page, std::move(action), std::move(options));
        auto value = co_await running;
        if (!page || !value) co_return;
        QCoro::Task<> next = detail::callThen(then, std::move(*value));
        co_await next;
    };
    detach(run(QPointer<QWidget>(screen), std::move(action), std::move(options), std::move(then)),
           QStringLiteral("User action"));
}

// After this sheet, if the page is still there: `sheet` (already opened) is awaited and its answer handed to
// `then` only while `page` still exists; nobody awaits it. `then` may be a coroutine of its own.
//
//   afterSheet(this, pick(this, context_), [this](std::optional<PosCustomer> chosen) { ... });
template <typename T, typename Then>
void afterSheet(QWidget *page, QCoro::Task<T> sheet, Then then) {
    detach(detail::afterSheetRun(QPointer<QWidget>(page), std::move(sheet), std::move(then)),
           QStringLiteral("After sheet"));
}

// A callback for a later turn or for another page (a camera page that hands back the code it read) that reaches
// `page` only while it is still there; once the page is gone a call does nothing. What must happen whether or
// not the page is still there (the ticket, the toast on the navigator) stays outside it. A callback that asks
// something (its task gives a `std::optional`) answers none once the page is gone.
//
//   context_.nav().push(u"/pair/scan"_s, PairScanReturn{.onCode = whileThere(this, [this](const QString &code) {
//                                            redeemScanned(code);
//                                        })});
template <typename F>
auto whileThere(QWidget *page, F f) {
    return [page = QPointer<QWidget>(page), f = std::move(f)](auto &&...args) {
        using Result = std::invoke_result_t<F &, decltype(args)...>;
        if constexpr (std::is_void_v<Result>) {
            if (page) f(std::forward<decltype(args)>(args)...);
        } else {
            if (page) return f(std::forward<decltype(args)>(args)...);
            return []() -> Result { co_return std::nullopt; }();
        }
    };
}

}  // namespace ovra

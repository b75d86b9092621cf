#pragma once

#include "core/state/cells/ref.h"

#include <QObject>

#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace ovra {

// Lets a QObject (usually a widget) follow cells. Give it the owner as parent: it dies with the owner, and
// its callbacks die with it. Each watch calls back at once with the current value and again after each
// change; watched AutoDispose cells stay alive while the watcher lives.
//   auto *w = new CellWatcher(this);
//   w->watch(scope, ticketProvider, [this](const TicketState &t) { showTicket(t); });
class CellWatcher final : public QObject {
public:
    explicit CellWatcher(QObject *owner) : QObject(owner) {}

    template <typename R, typename Fn>
    void watch(Scope &scope, const R &cell, Fn onValue) {
        watch(
            scope, cell, [](const detail::ValueOf<R> &value) { return value; }, std::move(onValue));
    }

    // Calls back only when select(value) changes.
    template <typename R, typename Select, typename Fn>
    void watch(Scope &scope, const R &cell, Select select, Fn onValue) {
        using P = std::decay_t<std::invoke_result_t<Select &, const detail::ValueOf<R> &>>;
        subscriptions_.push_back(detail::subscribe(
            *scope.core_, cell, std::move(select),
            [fn = std::move(onValue)](const std::optional<P> &, const P &next) mutable { fn(next); }, true));
    }

    // Stops following every cell.
    void clear() { subscriptions_.clear(); }

private:
    std::vector<Subscription> subscriptions_;
};

}  // namespace ovra

#pragma once

// What every page of the register is built with: the state scope, the router and the root navigator it is
// shown on. Through them a page reaches everything it may use: cells (scope), navigation (nav), the texts in
// force (texts) and time (clock, the scope's clockProvider). A page never holds a client, a repository or the
// database; its flow state lives in a cell of its feature and reaches those through the state layer.
//
//   RosterPage::RosterPage(ScreenContext context) : context_(context) { ... }
//   context_.nav().push(Routes::pinFor(id), entry);
//   context_.scope().read(authProvider.notifier())->controller().clearNotice();
//
// The context is a small value: copy it freely. What it refers to outlives every page.

#include "core/state/cells/cells.h"

#include <memory>
#include <type_traits>

class QWidget;

namespace ovra {

class AppLocalizations;
class Clock;
class RootNavigator;
class RouterNav;

template <typename C>
class PageFlow;

class ScreenContext final {
public:
    ScreenContext(Scope &scope, RouterNav &nav, RootNavigator &navigator)
        : scope_(&scope), nav_(&nav), navigator_(&navigator) {}

    [[nodiscard]] Scope &scope() const { return *scope_; }
    [[nodiscard]] RouterNav &nav() const { return *nav_; }
    [[nodiscard]] RootNavigator &navigator() const { return *navigator_; }
    // The scope's clock (clockProvider): the system clock, or a test's fake one.
    [[nodiscard]] Clock &clock() const;
    // The texts of the navigator's language now.
    [[nodiscard]] const AppLocalizations &texts() const;

    // Shorthands for the scope.
    template <typename R>
    [[nodiscard]] auto read(const R &cell) const {
        return scope_->read(cell);
    }

    // Back from a page: pop when something lies below it, else go to `fallback`.
    void back(const QString &fallback) const;

    // A flow of its own for this opening of a page or sheet: the member of `family` under a key no other opening
    // had, kept alive while the returned PageFlow lives (make it a member of the page). Two openings of the same
    // sheet never share a state, and the flow goes with its page (an AutoDispose family).
    template <typename Arg, typename C>
    [[nodiscard]] PageFlow<C> openFlow(const Family<Arg, NotifierCell<C>> &family) const;

private:
    // A key used by no opening before it in this process.
    [[nodiscard]] static int nextOpening();

    Scope *scope_;
    RouterNav *nav_;
    RootNavigator *navigator_;
};

// One opening's flow, held by its page or sheet (ScreenContext::openFlow):
//   flow_(context.openFlow(voidFlowProvider))        // in the constructor's list
//   screen_->watch(flow_.cell());
//   flow_->pick(reason);                             // the notifier
//   const VoidState state = flow_.state();
template <typename C>
class PageFlow final {
public:
    PageFlow(Scope &scope, const NotifierCell<C> &cell)
        : scope_(&scope), cell_(&cell), keep_(scope.listen(cell, [](const auto &, const auto &) {})) {}

    [[nodiscard]] const NotifierCell<C> &cell() const { return *cell_; }
    [[nodiscard]] std::shared_ptr<C> notifier() const { return scope_->read(cell_->notifier()); }
    [[nodiscard]] std::shared_ptr<C> operator->() const { return notifier(); }
    [[nodiscard]] auto state() const { return scope_->read(*cell_); }

private:
    Scope *scope_;
    const NotifierCell<C> *cell_;
    Subscription keep_;
};

template <typename Arg, typename C>
PageFlow<C> ScreenContext::openFlow(const Family<Arg, NotifierCell<C>> &family) const {
    const int opening = nextOpening();
    if constexpr (std::is_arithmetic_v<Arg>)
        return PageFlow<C>(*scope_, family(Arg(opening)));
    else
        return PageFlow<C>(*scope_, family(Arg(QString::number(opening))));
}

}  // namespace ovra

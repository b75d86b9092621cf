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

class QWidget;

namespace ovra {

class AppLocalizations;
class Clock;
class RootNavigator;
class RouterNav;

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

private:
    Scope *scope_;
    RouterNav *nav_;
    RootNavigator *navigator_;
};

}  // namespace ovra

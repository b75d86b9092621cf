#pragma once

// Keeps a page in step with what it shows. The page names the cells it shows (its own flow cell among them)
// and one render function; the watcher calls render once after any of them changed (changes in one turn give
// one render) and at once when the navigator's language changes. It dies with the page, and with it every
// subscription (an AutoDispose flow cell is dropped one turn later).
//
//   auto *screen = new ScreenWatcher(this, context, [this] { render_(); });
//   screen->watch(authProvider);
//   screen->watch(rosterProvider);
//   screen->start();   // the first render, now
//
// render_() reads what it needs with context.read(cell) and the texts with context.texts(); it never keeps
// values of its own that a cell already holds.

#include "widgets/navigation/screen_context.h"

#include <QObject>

#include <functional>

class QWidget;

namespace ovra {

class ScreenWatcher final : public QObject {
    Q_OBJECT
public:
    ScreenWatcher(QWidget *page, const ScreenContext &context, std::function<void()> render);

    // Renders again whenever the cell's value changes.
    template <typename R>
    void watch(const R &cell) {
        cells_->watch(context_.scope(), cell, [this](const auto &) { changed_(); });
    }
    // Renders again only when select(value) changes.
    template <typename R, typename Select>
    void watch(const R &cell, Select select) {
        cells_->watch(context_.scope(), cell, std::move(select), [this](const auto &) { changed_(); });
    }

    // The first render, now; from here on every change renders again.
    void start();
    // Renders again after the current turn (a change the cells do not see, such as a new window size).
    void schedule();
    // Renders now, if started.
    void renderNow();

    [[nodiscard]] const ScreenContext &context() const { return context_; }

private:
    void changed_();

    ScreenContext context_;
    std::function<void()> render_;
    CellWatcher *cells_;
    bool started_ = false;
    bool pending_ = false;
};

}  // namespace ovra

#pragma once

#include <QWidget>

namespace ovra {

// A layer of the overlay: a toast, a sheet, a menu. Entries are children of the root navigator stacked
// above its pages; `place` lays one out whenever the navigator's area changes.
class OverlayEntry : public QWidget {
    Q_OBJECT
public:
    enum class Kind {
        route,  // sheets, full-screen pages and menus: modal, one above the other
        toast,  // above every route
    };

    explicit OverlayEntry(Kind kind, QWidget *parent = nullptr);

    [[nodiscard]] Kind kind() const { return kind_; }

    // Lays the entry out in the navigator's area; the default fills it.
    virtual void place(const QRect &area);

    // Takes the entry off the screen at once: hidden, out of the overlay, deleted on the next turn.
    void removeNow();
    [[nodiscard]] bool removed() const { return removed_; }

    // A closed route that still plays its leave motion: it takes no input and is no longer the top route.
    void markLeaving();
    [[nodiscard]] bool leaving() const { return leaving_ || removed_; }

    // A sibling painted just below the entry that takes no input (a toast's shadow), or nullptr.
    [[nodiscard]] virtual QWidget *backdrop() const { return nullptr; }

signals:
    void removing();
    // The entry was closed and stops taking input (it may still play its leave motion).
    void leavingStarted();

private:
    Kind kind_;
    bool removed_ = false;
    bool leaving_ = false;
};

}  // namespace ovra

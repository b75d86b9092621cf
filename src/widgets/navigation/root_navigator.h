#pragma once

#include "l10n/app_localizations.h"
#include "widgets/navigation/overlay_entry.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace ovra {

class Clock;

// The root of a window: a stack of pages, and above it the overlay layer where toasts, sheets and menus
// live. It also holds what every widget below it reads from its place in the tree: the texts in force
// (localizationsOf) and the clock that overlay timings come from. A theme change repaints it all once.
//
//   +---------------- RootNavigator ----------------+
//   |  toasts              (always on top)          |
//   |  routes: sheets, full-screen pages, menus     |
//   |  pages: only the top one is shown             |
//   +-----------------------------------------------+
class RootNavigator final : public QWidget {
    Q_OBJECT
public:
    explicit RootNavigator(std::shared_ptr<const AppLocalizations> localizations, QWidget *parent = nullptr);
    ~RootNavigator() override;

    // The navigator `widget` lies under (itself included), or nullptr.
    [[nodiscard]] static RootNavigator *of(const QWidget *widget);

    [[nodiscard]] const AppLocalizations &localizations() const { return *localizations_; }
    void setLocalizations(std::shared_ptr<const AppLocalizations> localizations);

    // Where overlay timings come from; the system clock unless a test hands in another. The clock must outlive
    // the navigator.
    [[nodiscard]] Clock &clock() const { return *clock_; }
    void setClock(Clock &clock) { clock_ = &clock; }

    // Pages. The navigator owns them; the top one is shown and fills the navigator.
    void push(QWidget *page);
    // Drops the top page; the root page stays. Returns whether a page was dropped.
    bool pop();
    // Drops every page and shows `page` alone.
    void replaceAll(QWidget *page);
    // Drops every page and shows `page` alone, keeping `kept` hidden and out of the pages until a replaceAll
    // shows it again (or drops it with the rest).
    void replaceAllKeeping(QWidget *kept, QWidget *page);
    [[nodiscard]] QWidget *currentPage() const;
    [[nodiscard]] int depth() const { return static_cast<int>(pages_.size()); }

    // The overlay. The navigator takes the entry, stacks it (routes in the order inserted, toasts above all
    // routes) and lays it out whenever its size changes.
    void insertEntry(OverlayEntry *entry);
    [[nodiscard]] QList<OverlayEntry *> entries() const;
    // The topmost route that is not being removed, or nullptr.
    [[nodiscard]] OverlayEntry *topRoute() const;

    // The keyboard belongs to what is on top: the top route, else the current page. From the moment it shows it
    // holds the focus, whatever held it before (a field of the page beneath keeps none), and when the focus slips
    // out of it to something beneath (a focused widget hidden hands its focus on along the window's chain), it is
    // brought back. Toasts may hold the focus too: they lie above everything.
    [[nodiscard]] QWidget *keyboardOwner() const;
    // Puts the focus back inside the keyboard owner when it lies on something else under the navigator (or
    // nowhere): on the widget of the owner that lost it to a page or route above, when that is still shown,
    // else on the owner itself. True when the focus was moved.
    bool settleKeyboard();

signals:
    void localizationsChanged();
    void currentPageChanged(QWidget *page);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void showTop_();
    void restack_();
    void settleShown_();
    [[nodiscard]] bool ownsFocus_(const QWidget *owner, const QWidget *focus) const;

    std::shared_ptr<const AppLocalizations> localizations_;
    Clock *clock_;
    std::vector<QPointer<QWidget>> pages_;
    QPointer<QWidget> kept_;  // see replaceAllKeeping
    std::vector<QPointer<OverlayEntry>> entries_;
    // For a page or route beneath the keyboard owner: its widget that had the keyboard when it lost it.
    std::vector<std::pair<QPointer<QWidget>, QPointer<QWidget>>> returnFocus_;
    bool settlingKeyboard_ = false;
    bool keyboardCheckQueued_ = false;
};

// Runs `apply` with the texts in force for `widget` as soon as it lies under a root navigator (now when it
// already does, else when it is first shown there), and again each time that navigator's language changes.
// The binding dies with `widget`.
void bindTexts(QWidget *widget, std::function<void(const AppLocalizations &)> apply);

}  // namespace ovra

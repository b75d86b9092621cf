#pragma once

#include "core/async/detach.h"
#include "widgets/navigation/overlay_entry.h"
#include "widgets/navigation/overlay_result.h"

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QVariantAnimation>

#include <functional>
#include <optional>
#include <vector>

namespace ovra {

template <typename T>
struct PosMenuItem {
    T value{};
    QString label{};
    QString icon{};
    QString hint{};  // at the right, such as a shortcut key ("F2")
    bool destructive = false;
    bool enabled = true;
};

inline constexpr int kMenuWidth = 260;
inline constexpr int kMenuRowHeight = 52;
inline constexpr int kMenuOpenMs = 160;
inline constexpr int kMenuCloseMs = 110;

// Where a menu opens for a button at `anchor` in a window of `window` size with `bottomInset` at its foot.
struct MenuPlacement {
    QRectF rect{};
    bool below = true;
    QPointF growFrom{};  // the point of the menu, in its own coordinates, it grows from
};
[[nodiscard]] MenuPlacement placeMenu(const QRectF &anchor, int entryCount, bool bothGroups, const QSizeF &window,
                                      double bottomInset = 0);

namespace detail {

struct MenuEntry {
    int index = 0;  // in the caller's list
    QString label{};
    QString icon{};
    QString hint{};
    bool destructive = false;
    bool enabled = true;
};

// The open menu: a card of entries next to its button; a press outside closes it with none.
class PosMenuRoute final : public OverlayEntry {
    Q_OBJECT
public:
    PosMenuRoute(QRectF anchor, std::vector<MenuEntry> entries);
    // A menu removed without a choice (its window closing, its page going) answers none, as a dismissal does.
    ~PosMenuRoute() override;

    [[nodiscard]] OverlayResult<int> result() const { return result_; }
    // Entries in screen order: ordinary ones, then destructive ones.
    [[nodiscard]] const std::vector<MenuEntry> &all() const { return all_; }
    [[nodiscard]] int highlight() const { return highlight_; }
    [[nodiscard]] QRectF panelRect() const { return placement_.rect; }
    [[nodiscard]] QRectF entryRect(int position) const;  // in route coordinates
    [[nodiscard]] bool separated() const { return separatorAfter_ >= 0; }

    void close(std::optional<int> index);
    void place(const QRect &area) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    [[nodiscard]] int entryAt_(QPointF pos) const;

    QRectF anchor_;
    std::vector<MenuEntry> all_;
    int separatorAfter_ = -1;  // the position after which the line sits, or -1
    MenuPlacement placement_;
    OverlayResult<int> result_;
    QVariantAnimation motion_{this};  // a child, so tests and screenshots can settle it
    double value_ = 1;
    bool closing_ = false;
    int highlight_ = -1;
    int pressed_ = -1;
    int hovered_ = -1;
};

QCoro::Task<std::optional<int>> openPosMenu(QWidget *anchor, std::vector<MenuEntry> entries);

}  // namespace detail

// Opens a menu next to `anchor` (its right edge lined up with the button's) on the window's root navigator.
// Completes with the chosen entry's value, or none when it was closed without a choice.
template <typename T>
QCoro::Task<std::optional<T>> showPosMenu(QWidget *anchor, std::vector<PosMenuItem<T>> items) {
    std::vector<detail::MenuEntry> entries;
    entries.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        entries.push_back({static_cast<int>(i), items[i].label, items[i].icon, items[i].hint, items[i].destructive,
                           items[i].enabled});
    const std::optional<int> chosen = co_await detail::openPosMenu(anchor, std::move(entries));
    if (!chosen) co_return std::nullopt;
    co_return items[static_cast<std::size_t>(*chosen)].value;
}

// Makes `button` open the menu on click and hand a chosen value to `onSelected`; the button decides its own
// look. The binding dies with the button.
template <typename T>
void bindPosMenu(QAbstractButton *button, std::vector<PosMenuItem<T>> items, std::function<void(T)> onSelected) {
    QObject::connect(button, &QAbstractButton::clicked, button, [button, items, onSelected] {
        auto open = [](QPointer<QAbstractButton> self, std::vector<PosMenuItem<T>> list,
                       std::function<void(T)> selected) -> QCoro::Task<> {
            const std::optional<T> value = co_await showPosMenu<T>(self, std::move(list));
            if (!self || !value) co_return;
            if (selected) selected(*value);
        };
        detach(open(button, items, onSelected), QStringLiteral("Menu"));
    });
}

}  // namespace ovra

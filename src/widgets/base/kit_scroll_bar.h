#pragma once

#include <QScrollBar>

class QAbstractScrollArea;
class QScrollArea;
class QWidget;

namespace ovra {

// The kit's scroll bar: a 10-px lane with no arrows and a rounded thumb in `line` that turns `muted` under the
// pointer and while dragged, painted from the tokens at paint time (a theme switch is one repaint).
//   ┃ ▐▌ ┃   lane: transparent, 10 wide
//   ┃ ▐▌ ┃   thumb: 6 wide (10 under the pointer), radius half its width, at least 32 long
class KitScrollBar final : public QScrollBar {
    Q_OBJECT
public:
    explicit KitScrollBar(Qt::Orientation orientation, QWidget *parent = nullptr);

    // The thumb's rectangle in this widget.
    [[nodiscard]] QRect thumbRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool hovered_ = false;
};

// Gives `area` the kit's scroll bars in both directions (its scroll bar policies stay as they are).
void applyKitScrollBars(QAbstractScrollArea *area);

// A page's or a card's scroll area: no frame, vertical scrolling only (the content is as wide as the area), the
// background of what lies under it, and the kit's scroll bars.
[[nodiscard]] QScrollArea *kitScrollArea(QWidget *parent = nullptr);

// Scrolls every scroll area that holds `widget` until the widget shows whole, with a little room around it, once
// the layouts have taken what just changed (a message that appeared, a field that opened). Nothing moves when it
// already shows, or when it is hidden by then.
void bringIntoView(QWidget *widget);

}  // namespace ovra

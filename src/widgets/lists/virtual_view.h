#pragma once

#include "widgets/base/interaction.h"
#include "widgets/lists/virtual_layout.h"

#include <QAbstractScrollArea>
#include <QPainter>
#include <QVariantAnimation>

#include <functional>
#include <memory>

namespace ovra {

// How an item is to be painted at this moment.
struct ItemState {
    bool current = false;   // the keyboard highlight
    bool selected = false;  // the chosen item
    bool hovered = false;
    bool pressed = false;
    bool focusRing = false;  // the current item of a view whose keyboard focus is to show
};

// Paints item `index` into `box` (viewport coordinates). Called only for the items on screen, on every repaint,
// so it reads the screen's data directly and allocates as little as it can.
using ItemPainter = std::function<void(QPainter &p, int index, const QRectF &box, const ItemState &state)>;

// The hover, press and focus feedback of the kit, for an item's painter to lay over its own shape.
void paintItemFeedback(QPainter &p, const QRectF &box, double radius, const ItemState &state,
                       const InteractionLook &look = {});

// A scrolling view of painted items: no widget per item, so 100,000 items cost what the few on screen cost.
// It knows only a count and a painter (model-agnostic): the screen keeps its data, calls setCount() when the
// number changes and updateItem() / updateItems() when shown data changes.
//
//   keyboard  arrows, Page Up / Down, Home / End move the current item (and scroll to it); Enter or Space
//             activates it; Tab reaches the view
//   pointer   a click makes the item current, selects it (in single selection) and activates it
//   the end   while hasMore, the first time the last item comes into view loadMoreRequested is emitted; it is
//             asked again only once the count changed (the next page arrived) or hasMore is set again
//   resize    the items are laid out again for the new width; the item at the top stays at the top
class VirtualView : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class SelectionMode { none, single };

    void setItemPainter(ItemPainter painter);
    // A new number of items: the current and selected items stay when they still exist, else none.
    void setCount(int count);
    [[nodiscard]] int count() const { return layout_->count(); }
    void updateItem(int index);
    void updateItems();

    void setSelectionMode(SelectionMode mode);
    [[nodiscard]] int currentIndex() const { return current_; }
    void setCurrentIndex(int index);  // -1: none; scrolls it into view
    [[nodiscard]] int selectedIndex() const { return selected_; }
    void setSelectedIndex(int index);  // -1: none
    void scrollToItem(int index);

    void setHasMore(bool hasMore);
    [[nodiscard]] bool hasMore() const { return hasMore_; }
    // A row with the kit's spinner after the last item while the next page loads.
    void setLoadingMore(bool loading);
    [[nodiscard]] bool loadingMore() const { return loadingMore_; }
    // The spinner row turns only while it loads and the view is shown.
    [[nodiscard]] bool footerSpinning() const { return spin_.state() == QAbstractAnimation::Running; }

    // The items on screen now, and where they are in the viewport.
    [[nodiscard]] IndexRange visibleItems() const;
    [[nodiscard]] QRectF itemRectInViewport(int index) const;
    [[nodiscard]] int indexAt(QPoint viewportPoint) const;
    [[nodiscard]] const VirtualLayout &itemLayout() const { return *layout_; }
    [[nodiscard]] int scrollOffset() const;

signals:
    void currentChanged(int index);
    void selectionChanged(int index);
    void itemActivated(int index);
    void loadMoreRequested();

protected:
    VirtualView(std::unique_ptr<VirtualLayout> layout, QWidget *parent);
    VirtualLayout &layoutRef_() { return *layout_; }
    // After a change of metrics: lays the items out again, keeping the top item in place.
    void relayout_();

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    [[nodiscard]] double footerHeight_() const;
    [[nodiscard]] QRectF footerRect_() const;
    void updateRange_();
    void checkEnd_();
    void syncSpin_();
    void setHovered_(int index);
    void repaintItem_(int index);

    std::unique_ptr<VirtualLayout> layout_;
    ItemPainter painter_;
    SelectionMode selectionMode_ = SelectionMode::single;
    int current_ = -1;
    int selected_ = -1;
    int hovered_ = -1;
    int pressed_ = -1;
    bool hasMore_ = false;
    bool loadingMore_ = false;
    bool askedForMore_ = false;
    double turn_ = 0;
    QVariantAnimation spin_{this};
};

// A list of painted rows.
class VirtualListView final : public VirtualView {
    Q_OBJECT
public:
    explicit VirtualListView(ListMetrics metrics = {}, QWidget *parent = nullptr);
    void setMetrics(const ListMetrics &metrics);
    // Rows of their own heights (see VirtualListLayout::setRowHeights).
    void setRowHeights(std::function<int(int index)> heightOf);
};

// A grid of painted tiles; the number of columns follows the width.
class VirtualGridView final : public VirtualView {
    Q_OBJECT
public:
    explicit VirtualGridView(GridMetrics metrics = {}, QWidget *parent = nullptr);
    void setMetrics(const GridMetrics &metrics);
    [[nodiscard]] int columns() const;
};

}  // namespace ovra

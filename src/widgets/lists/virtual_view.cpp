/*
 * Draws and drives a scrolling view whose items exist only as rectangles from a layout object and
 * calls to a painter callback. The scroll bar's value is the link between the two coordinate
 * systems: queries add it to go from viewport to content, painting subtracts it to go back. Keys
 * and clicks end in setCurrentIndex() and setSelectedIndex(), which repaint the old and the new
 * item and then emit. Changes of count, width or footer go through updateRange_() so that the bar
 * matches the content, and checkEnd_() then decides whether to ask for more items. The list and
 * grid views add just a concrete layout.
 */
#include "widgets/lists/virtual_view.h"

#include "core/theme/motion.h"
#include "core/theme/spacing.h"
#include "widgets/base/kit_scroll_bar.h"
#include "widgets/base/spinner.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include <cmath>

namespace ovra {
namespace {

constexpr int kFooterHeight = 56;
constexpr double kFooterSpinner = 24;
constexpr int kTurnMs = 900;
constexpr int kWheelStep = 48;

// An empty result tells keyPressEvent() that the key is no move, so it goes on to the base class.
std::optional<ItemStep> stepOf(int key) {
    switch (key) {
        case Qt::Key_Up:
            return ItemStep::up;
        case Qt::Key_Down:
            return ItemStep::down;
        case Qt::Key_Left:
            return ItemStep::previous;
        case Qt::Key_Right:
            return ItemStep::next;
        case Qt::Key_PageUp:
            return ItemStep::pageUp;
        case Qt::Key_PageDown:
            return ItemStep::pageDown;
        case Qt::Key_Home:
            return ItemStep::first;
        case Qt::Key_End:
            return ItemStep::last;
        default:
            return std::nullopt;
    }
}

}  // namespace

void paintItemFeedback(QPainter &p, const QRectF &box, double radius, const ItemState &state,
                       const InteractionLook &look) {
    // Being current or selected gives no feedback here by itself; leaving early also saves
    // building the path for idle items, which are painted on every repaint.
    if (!state.hovered && !state.pressed && !state.focusRing) return;
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    paintStateLayer(p, shape, state.hovered, state.pressed, state.focusRing, look);
}

VirtualView::VirtualView(std::unique_ptr<VirtualLayout> layout, QWidget *parent)
    : QAbstractScrollArea(parent), layout_(std::move(layout)) {
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always there (the kit's bar paints nothing while all fits), so the width the items get never flips
    // between two layouts as the bar comes and goes.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    applyKitScrollBars(this);
    verticalScrollBar()->setSingleStep(kWheelStep);
    viewport()->setAutoFillBackground(false);
    // Without tracking, moves arrive only while a button is held, and mouseMoveEvent() could not
    // follow the hover.
    viewport()->setMouseTracking(true);
    trackInteraction(this);
    spin_.setStartValue(0.0);
    spin_.setEndValue(1.0);
    spin_.setDuration(kTurnMs);
    // Loops until syncSpin_() stops it. One lap takes turn_ from 0 to 1, so it is about 0.5 after
    // 450 ms, and each step repaints just the footer's strip.
    spin_.setLoopCount(-1);
    connect(&spin_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        turn_ = v.toDouble();
        viewport()->update(footerRect_().toAlignedRect());
    });
    layout_->setWidth(viewport()->width());
}

void VirtualView::setItemPainter(ItemPainter painter) {
    painter_ = std::move(painter);
    viewport()->update();
}

// The hovered and pressed indexes are dropped before the repaint is requested, and current_ and
// selected_ become -1 before their signals go out, so a slot that asks the view for that index
// already gets the new value.
void VirtualView::setCount(int count) {
    const int before = layout_->count();
    layout_->setCount(count);
    const int n = layout_->count();
    if (pressed_ >= n) pressed_ = -1;
    if (hovered_ >= n) hovered_ = -1;
    if (n != before) askedForMore_ = false;  // a new page arrived (or the list changed): the end may ask again
    // A smaller range can make the bar clamp its value, which scrolls and runs checkEnd_() through
    // scrollContentsBy(). That is why askedForMore_ is settled above: lowering it after this call
    // could ask twice for the same end.
    updateRange_();
    viewport()->update();
    if (current_ >= n) {
        current_ = -1;
        emit currentChanged(-1);
    }
    if (selected_ >= n) {
        selected_ = -1;
        emit selectionChanged(-1);
    }
    checkEnd_();
}

void VirtualView::updateItem(int index) {
    repaintItem_(index);
}

void VirtualView::updateItems() {
    viewport()->update();
}

void VirtualView::setSelectionMode(SelectionMode mode) {
    selectionMode_ = mode;
    // The mode is already stored, and the call emits selectionChanged(-1) if something was
    // selected.
    if (mode == SelectionMode::none) setSelectedIndex(-1);
}

// An index out of range counts as -1. Setting the same index again emits nothing but still
// scrolls, which brings back a current item that was scrolled out of view.
void VirtualView::setCurrentIndex(int index) {
    if (index < -1 || index >= count()) index = -1;
    if (index == current_) {
        if (index >= 0) scrollToItem(index);
        return;
    }
    const int before = current_;
    current_ = index;
    repaintItem_(before);
    repaintItem_(current_);
    if (index >= 0) scrollToItem(index);
    emit currentChanged(index);
}

void VirtualView::setSelectedIndex(int index) {
    if (selectionMode_ == SelectionMode::none || index < -1 || index >= count()) index = -1;
    if (index == selected_) return;
    const int before = selected_;
    selected_ = index;
    repaintItem_(before);
    repaintItem_(selected_);
    emit selectionChanged(index);
}

// An item already fully in view causes no scroll. With offset 0 and a viewport 400 high, an item
// from 384 to 448 moves the offset to 48 plus the air. Rounding down on the way up and up on the
// way down keeps a fraction of a pixel from being cut off, and the bar clamps what goes past its
// range.
void VirtualView::scrollToItem(int index) {
    if (index < 0 || index >= count()) return;
    const QRectF item = layout_->itemRect(index);
    const double top = scrollOffset();
    const double height = viewport()->height();
    QScrollBar *bar = verticalScrollBar();
    // A little air above or below the item it brings in, never past the content's own ends.
    if (item.top() < top) {
        bar->setValue(static_cast<int>(std::floor(std::max(0.0, item.top() - Space::s))));
    } else if (item.bottom() > top + height) {
        bar->setValue(static_cast<int>(std::ceil(item.bottom() + Space::s - height)));
    }
}

void VirtualView::setHasMore(bool hasMore) {
    hasMore_ = hasMore;
    // Setting it to true again re-arms the request even if the count stayed the same, for instance
    // to retry after a page that brought nothing.
    if (hasMore) askedForMore_ = false;
    checkEnd_();
}

// Called whenever loading or visibility changes. When motionDuration() gives 0 the timer stays
// off, and paintEvent() still draws the arc at its last angle.
void VirtualView::syncSpin_() {
    // A hidden list (a page not on top, a section left) keeps no timer running for a row nobody sees.
    if (loadingMore_ && isVisible() && motionDuration(kTurnMs) > 0) {
        if (spin_.state() != QAbstractAnimation::Running) spin_.start();
    } else {
        spin_.stop();
    }
}

void VirtualView::showEvent(QShowEvent *event) {
    QAbstractScrollArea::showEvent(event);
    syncSpin_();
}

void VirtualView::hideEvent(QHideEvent *event) {
    QAbstractScrollArea::hideEvent(event);
    syncSpin_();
}

void VirtualView::setLoadingMore(bool loading) {
    if (loading == loadingMore_) return;
    loadingMore_ = loading;
    syncSpin_();
    // The footer adds 56 to the scrollable height while loading, so the range has to follow, or
    // the spinner row could not be scrolled to.
    updateRange_();
    viewport()->update();
}

int VirtualView::scrollOffset() const {
    return verticalScrollBar()->value();
}

IndexRange VirtualView::visibleItems() const {
    const double top = scrollOffset();
    return layout_->itemsIn(top, top + viewport()->height());
}

QRectF VirtualView::itemRectInViewport(int index) const {
    const QRectF r = layout_->itemRect(index);
    return r.isNull() ? r : r.translated(0, -scrollOffset());
}

int VirtualView::indexAt(QPoint viewportPoint) const {
    return layout_->indexAt(QPointF(viewportPoint) + QPointF(0, scrollOffset()));
}

double VirtualView::footerHeight_() const {
    return loadingMore_ ? kFooterHeight : 0;
}

// In viewport coordinates, right below the content; its height is 0 while nothing loads.
QRectF VirtualView::footerRect_() const {
    return {0, layout_->contentHeight() - scrollOffset(), static_cast<double>(viewport()->width()), footerHeight_()};
}

void VirtualView::updateRange_() {
    const int height = viewport()->height();
    const double content = layout_->contentHeight() + footerHeight_();
    QScrollBar *bar = verticalScrollBar();
    bar->setPageStep(std::max(1, height));
    // Rounded up so that the last fraction of a pixel can be reached: content of 1000.4 in a
    // viewport 300 high gives a maximum of 701. Content that fits gives 0.
    bar->setRange(0, std::max(0, static_cast<int>(std::ceil(content)) - height));
}

void VirtualView::relayout_() {
    // The item at the top keeps its place on screen.
    const double top = scrollOffset();
    // A band one pixel high finds the item at the top edge. In a padding or gap it is empty, and
    // then the offset is left to the bar's own clamping.
    const IndexRange before = layout_->itemsIn(top, top + 1);
    const int anchor = before.empty() ? -1 : before.first;
    const double shift = anchor >= 0 ? layout_->itemRect(anchor).top() - top : 0;
    layout_->setWidth(viewport()->width());
    // The range must be updated before setValue(), which would otherwise clamp to the old one.
    // Example: an item with its top at 128 under an offset of 130 has a shift of -2; if its top
    // moves to 200, the offset becomes 202.
    updateRange_();
    if (anchor >= 0)
        verticalScrollBar()->setValue(static_cast<int>(std::lround(layout_->itemRect(anchor).top() - shift)));
    viewport()->update();
    checkEnd_();
}

void VirtualView::checkEnd_() {
    if (!hasMore_ || askedForMore_ || count() == 0) return;
    if (!visibleItems().contains(count() - 1)) return;
    // Raised before the signal, because a slot may call setCount() or setHasMore() at once and
    // lower it again; raising it afterwards would block the request for the next page.
    askedForMore_ = true;
    emit loadMoreRequested();
}

// Accepts -1 and stale indexes, so callers can pass the old and new index unchecked. The rect
// grows to whole pixels and then by one more on every side, which covers antialiased edges.
void VirtualView::repaintItem_(int index) {
    if (index < 0 || index >= count()) return;
    viewport()->update(itemRectInViewport(index).toAlignedRect().adjusted(-1, -1, 1, 1));
}

void VirtualView::setHovered_(int index) {
    if (index == hovered_) return;
    const int before = hovered_;
    hovered_ = index;
    repaintItem_(before);
    repaintItem_(hovered_);
}

void VirtualView::paintEvent(QPaintEvent *event) {
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRect dirty = event->rect();
    const double top = scrollOffset();
    // QRect::bottom() is the last row inside the rect, so the 1 makes the band half-open: a dirty
    // rect at 10 with height 20 has bottom 29 and gives [10, 30) plus the offset.
    const IndexRange range = layout_->itemsIn(top + dirty.top(), top + dirty.bottom() + 1);
    const bool ring = hasVisibleFocus(this);
    if (painter_) {
        for (int i = range.first; i < range.last; ++i) {
            const QRectF box = layout_->itemRect(i).translated(0, -top);
            const ItemState state{.current = i == current_,
                                  .selected = i == selected_,
                                  .hovered = i == hovered_ && isEnabled(),
                                  .pressed = i == pressed_,
                                  .focusRing = ring && i == current_};
            // Whatever pen, clip or transform the callback sets is undone before the next item and
            // the footer.
            p.save();
            painter_(p, i, box, state);
            p.restore();
        }
    }
    if (loadingMore_) {
        const QRectF footer = footerRect_();
        if (footer.intersects(QRectF(dirty))) {
            QRectF mark(0, 0, kFooterSpinner, kFooterSpinner);
            mark.moveCenter(footer.center());
            Spinner::paintArc(p, mark, turn_, AppColors::muted());
        }
    }
}

void VirtualView::resizeEvent(QResizeEvent *event) {
    QAbstractScrollArea::resizeEvent(event);
    relayout_();
}

// Nothing is shifted on screen: item positions are computed from the offset on each paint, so a
// full repaint is enough. Scrolling is also what usually brings the last item into view.
void VirtualView::scrollContentsBy(int, int) {
    viewport()->update();
    checkEnd_();
}

bool VirtualView::viewportEvent(QEvent *event) {
    // The viewport's events pass through here, and no mouse move follows once the pointer is
    // outside, so the hover has to be cleared now.
    if (event->type() == QEvent::Leave) setHovered_(-1);
    return QAbstractScrollArea::viewportEvent(event);
}

void VirtualView::keyPressEvent(QKeyEvent *event) {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        // With nothing current the key is left to the parent widget.
        if (current_ < 0) return event->ignore();
        event->accept();
        // Selected before activation is emitted, so a slot on itemActivated() finds the new
        // selection; the mouse path keeps the same order.
        if (selectionMode_ == SelectionMode::single) setSelectedIndex(current_);
        emit itemActivated(current_);
        return;
    }
    const std::optional<ItemStep> step = stepOf(key);
    if (!step || event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return QAbstractScrollArea::keyPressEvent(event);
    const int next = layout_->move(current_, *step, viewport()->height());
    // Left or Right that leads nowhere is passed on to the parent. Other steps that stay put are
    // accepted, and setCurrentIndex() then just scrolls the item into view.
    if (next == current_ && (*step == ItemStep::previous || *step == ItemStep::next)) return event->ignore();
    event->accept();
    setCurrentIndex(next);
}

void VirtualView::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    pressed_ = indexAt(event->position().toPoint());
    repaintItem_(pressed_);
    event->accept();
}

void VirtualView::mouseMoveEvent(QMouseEvent *event) {
    setHovered_(indexAt(event->position().toPoint()));
    QAbstractScrollArea::mouseMoveEvent(event);
}

void VirtualView::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mouseReleaseEvent(event);
    const int at = indexAt(event->position().toPoint());
    // Cleared before anything else can return, so the pressed look ends even when the button is
    // released elsewhere.
    const int pressed = std::exchange(pressed_, -1);
    repaintItem_(pressed);
    event->accept();
    // A click counts only when press and release hit the same item. Testing for a negative index
    // is needed too, since a press and a release in gaps are both -1 and would compare equal.
    if (at < 0 || at != pressed) return;
    setCurrentIndex(at);
    if (selectionMode_ == SelectionMode::single) setSelectedIndex(at);
    emit itemActivated(at);
}

void VirtualView::focusInEvent(QFocusEvent *event) {
    QAbstractScrollArea::focusInEvent(event);
    // Reached by the keyboard with nothing current: the first item on screen becomes current, so the next key
    // has a place to start from and the ring shows where the focus is.
    const bool byKeyboard = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    if (byKeyboard && current_ < 0 && count() > 0) {
        const IndexRange shown = visibleItems();
        // Set directly instead of through setCurrentIndex(), so taking the focus does not scroll a
        // partly visible item. When no item is in view, the first one is taken.
        current_ = shown.empty() ? 0 : shown.first;
        emit currentChanged(current_);
    }
    // The item is repainted on gaining and losing focus because its ring depends on the view's
    // focus.
    repaintItem_(current_);
}

void VirtualView::focusOutEvent(QFocusEvent *event) {
    QAbstractScrollArea::focusOutEvent(event);
    repaintItem_(current_);
}

// ---- list and grid ----

VirtualListView::VirtualListView(ListMetrics metrics, QWidget *parent)
    : VirtualView(std::make_unique<VirtualListLayout>(metrics), parent) {
    setObjectName(QStringLiteral("virtual-list"));
}

void VirtualListView::setMetrics(const ListMetrics &metrics) {
    // The cast holds because the constructor hands the base a VirtualListLayout, and the base does
    // not replace it; the grid view relies on the same rule for its own layout.
    static_cast<VirtualListLayout &>(layoutRef_()).setMetrics(metrics);
    relayout_();
}

void VirtualListView::setRowHeights(std::function<int(int)> heightOf) {
    static_cast<VirtualListLayout &>(layoutRef_()).setRowHeights(std::move(heightOf));
    relayout_();
}

VirtualGridView::VirtualGridView(GridMetrics metrics, QWidget *parent)
    : VirtualView(std::make_unique<VirtualGridLayout>(metrics), parent) {
    setObjectName(QStringLiteral("virtual-grid"));
}

void VirtualGridView::setMetrics(const GridMetrics &metrics) {
    static_cast<VirtualGridLayout &>(layoutRef_()).setMetrics(metrics);
    relayout_();
}

int VirtualGridView::columns() const {
    // Read from the layout each time, so the answer follows the last width it was given.
    return static_cast<const VirtualGridLayout &>(itemLayout()).columns();
}

}  // namespace ovra

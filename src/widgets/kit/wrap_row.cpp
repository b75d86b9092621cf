/*
 * Lays child widgets out from left to right and breaks onto a new row when the next one would pass
 * the given width. Measuring and moving share place_: heightForWidth only asks it for a height,
 * while add and resizeEvent also let it position the children, so both use the same breaks.
 */
#include "widgets/kit/wrap_row.h"

#include <algorithm>

namespace ovra {

WrapRow::WrapRow(int gap, int lineGap, Qt::Alignment alignment, QWidget *parent)
    : QWidget(parent), gap_(gap), lineGap_(lineGap), alignment_(alignment) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WrapRow::add(QWidget *item) {
    item->setParent(this);
    items_.push_back(item);
    // setParent leaves a widget hidden, so it has to be shown again here.
    item->show();
    place_(width(), true);
    updateGeometry();
}

void WrapRow::clear() {
    for (QWidget *item : items_) {
        // The deletion waits for the event loop; hiding keeps the old children from being seen
        // until then.
        item->hide();
        item->deleteLater();
    }
    items_.clear();
    updateGeometry();
}

// The upper bound is raised to the minimum because std::clamp needs its bounds in order.
QSize WrapRow::sizeOf(const QWidget *item) {
    const QSize hint = item->sizeHint();
    // A child taller than its hint by its minimum height (a tip card) takes that height here too, or the row would
    // be laid out shorter than what it holds.
    return {std::clamp(hint.width(), item->minimumWidth(), std::max(item->minimumWidth(), item->maximumWidth())),
            std::clamp(hint.height(), item->minimumHeight(), std::max(item->minimumHeight(), item->maximumHeight()))};
}

int WrapRow::heightForWidth(int width) const {
    return place_(width, false);
}

QSize WrapRow::sizeHint() const {
    int w = 0, h = 0;
    for (const QWidget *item : items_) {
        w += sizeOf(item).width() + (w > 0 ? gap_ : 0);
        h = std::max(h, sizeOf(item).height());
    }
    return {w, h};
}

// No narrower than the widest child, and as high as the rows become when wrapped at that width.
QSize WrapRow::minimumSizeHint() const {
    int widest = 0;
    for (const QWidget *item : items_) widest = std::max(widest, sizeOf(item).width());
    return {widest, heightForWidth(widest)};
}

// The height depends on the width alone, so the resize caused by the new minimum height yields the
// same value and the layout settles.
void WrapRow::resizeEvent(QResizeEvent *) {
    const int h = place_(width(), true);
    // Nested in a scrolled column the layout does not always ask the height for a width: say it.
    if (minimumHeight() != h) setMinimumHeight(h);
}

// Rows are collected first because alignment and vertical centring need the size of the whole row.
// With width 200 and gap 10, three children of 90 give a row of two (190) and a row of one (290
// would not fit). A child wider than the width still gets a row to itself.
int WrapRow::place_(int width, bool move) const {
    std::vector<std::vector<QWidget *>> rows;
    int used = 0;
    for (QWidget *item : items_) {
        const int w = sizeOf(item).width();
        if (!rows.empty() && used + gap_ + w <= width) {
            rows.back().push_back(item);
            used += gap_ + w;
        } else {
            rows.push_back({item});
            used = w;
        }
    }
    int y = 0;
    for (const auto &row : rows) {
        int rowWidth = 0, rowHeight = 0;
        for (const QWidget *item : row) {
            rowWidth += sizeOf(item).width() + (rowWidth > 0 ? gap_ : 0);
            rowHeight = std::max(rowHeight, sizeOf(item).height());
        }
        int x = 0;
        if (alignment_ & Qt::AlignHCenter) x = std::max(0, (width - rowWidth) / 2);
        if (alignment_ & Qt::AlignRight) x = std::max(0, width - rowWidth);
        for (QWidget *item : row) {
            const QSize size = sizeOf(item);
            if (move) item->setGeometry(x, y + (rowHeight - size.height()) / 2, size.width(), size.height());
            x += size.width() + gap_;
        }
        y += rowHeight + lineGap_;
    }
    // Every row added a line gap below it, so the last one is taken off again.
    return y > 0 ? y - lineGap_ : 0;
}

}  // namespace ovra

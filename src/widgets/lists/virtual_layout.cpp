/*
 * Works out the geometry of a scrolled list and a scrolled grid as plain numbers, without touching
 * a widget. Both answer the same questions: where an item lies, which items a vertical band
 * covers, which item is under a point, and where a keyboard step leads. Coordinates start at the
 * top of the content, padding included; ranges exclude their end, and −1 means no item. The list
 * stores row offsets only when heights vary, while the grid derives its columns from the width, so
 * every change of these inputs recomputes them.
 */
#include "widgets/lists/virtual_layout.h"

#include <algorithm>
#include <cmath>

namespace ovra {
namespace {

// With no items this gives 0, which is not a valid index, so the caller has to rule out an empty
// list first.
int clampIndex(int index, int count) {
    return std::clamp(index, 0, std::max(0, count - 1));
}

// The move shared by both layouts, in rows of `perRow` items: `sideways` says whether previous / next move
// within a row (a grid) or go nowhere (a list, where they are Left and Right).
int moveBy(int current, ItemStep step, int count, int perRow, int rowsPerPage, bool sideways) {
    if (count <= 0) return -1;
    // With no valid current item, each step starts at the first one, except `last`, which goes to
    // the end.
    if (current < 0 || current >= count) return step == ItemStep::last ? count - 1 : 0;
    switch (step) {
        case ItemStep::previous:
            return sideways ? std::max(0, current - 1) : current;
        case ItemStep::next:
            return sideways ? std::min(count - 1, current + 1) : current;
        case ItemStep::up:
            return current - perRow >= 0 ? current - perRow : current;
        case ItemStep::down:
            // Into the last, shorter row the move lands on its last item rather than nowhere.
            if (current + perRow < count) return current + perRow;
            // With 10 items in rows of 4, down from 7 would be 11, which does not exist; a further
            // row does, so the move lands on 9. From 9 it stays.
            return current / perRow < (count - 1) / perRow ? count - 1 : current;
        case ItemStep::pageUp:
            // Too close to the top for a full page, the move goes to the first row in the same
            // column.
            return current - std::max(1, rowsPerPage) * perRow >= 0 ? current - std::max(1, rowsPerPage) * perRow
                                                                    : current % perRow;
        case ItemStep::pageDown: {
            const int target = current + std::max(1, rowsPerPage) * perRow;
            if (target < count) return target;
            const int lastRowStart = (count - 1) / perRow * perRow;
            // Keeps the column in the last row where it can: with 10 items in rows of 4, column 3
            // would be 11, so the move ends at 9.
            return std::min(count - 1, lastRowStart + current % perRow);
        }
        case ItemStep::first:
            return 0;
        case ItemStep::last:
            break;
    }
    return count - 1;
}

}  // namespace

// ---- list ----

VirtualListLayout::VirtualListLayout(ListMetrics metrics) : metrics_(metrics) {}

void VirtualListLayout::setMetrics(const ListMetrics &metrics) {
    metrics_ = metrics;
    // The spacing is part of the stored offsets, so they must follow the metrics.
    rebuildOffsets_();
}

void VirtualListLayout::setRowHeights(std::function<int(int)> heightOf) {
    heightOf_ = std::move(heightOf);
    rebuildOffsets_();
}

void VirtualListLayout::setCount(int count) {
    count_ = std::max(0, count);
    rebuildOffsets_();
}

// Holds the top of each row plus one closing entry, so a row's height is the difference to the
// next entry less the spacing. Heights 30 and 50 with spacing 10 give 0, 40, 100. An empty table
// means fixed heights. The callback is asked only here, so changed heights show up only after
// another rebuild.
void VirtualListLayout::rebuildOffsets_() {
    tops_.clear();
    if (!heightOf_) return;
    tops_.reserve(static_cast<std::size_t>(count_) + 1);
    std::int64_t y = 0;
    for (int i = 0; i < count_; ++i) {
        tops_.push_back(y);
        y += std::max(0, heightOf_(i)) + metrics_.spacing;
    }
    tops_.push_back(y);
}

std::int64_t VirtualListLayout::rowTop_(int index) const {
    if (!tops_.empty()) return tops_[static_cast<std::size_t>(index)];
    // Widened before the multiplication, so a long list does not overflow int.
    return static_cast<std::int64_t>(index) * (metrics_.rowHeight + metrics_.spacing);
}

int VirtualListLayout::rowHeight_(int index) const {
    if (!tops_.empty())
        return static_cast<int>(tops_[static_cast<std::size_t>(index) + 1] - tops_[static_cast<std::size_t>(index)]) -
               metrics_.spacing;
    return metrics_.rowHeight;
}

// Takes an offset of 0 or more, and counts the gap below a row as part of that row. Past the end,
// stored offsets give the last row while fixed heights give an index beyond the count, so callers
// check or clamp the result.
int VirtualListLayout::rowAtOffset_(std::int64_t y) const {
    if (count_ == 0) return -1;
    if (!tops_.empty()) {
        // The closing entry is left out of the search, as it is not the top of a row.
        const auto it = std::upper_bound(tops_.begin(), tops_.end() - 1, y);
        return static_cast<int>(it - tops_.begin()) - 1;
    }
    const int slot = std::max(1, metrics_.rowHeight + metrics_.spacing);
    return static_cast<int>(y / slot);
}

double VirtualListLayout::contentHeight() const {
    const double rows = count_ == 0 ? 0 : static_cast<double>(rowTop_(count_ - 1) + rowHeight_(count_ - 1));
    return metrics_.padding.top() + rows + metrics_.padding.bottom();
}

QRectF VirtualListLayout::itemRect(int index) const {
    if (index < 0 || index >= count_) return {};
    return {static_cast<double>(metrics_.padding.left()), metrics_.padding.top() + static_cast<double>(rowTop_(index)),
            std::max(0.0, width_ - metrics_.padding.left() - metrics_.padding.right()),
            static_cast<double>(rowHeight_(index))};
}

// Rounds the band outwards, so a row only partly inside still counts. With rows of 30 and spacing
// 10 and no padding, the band 35 to 75 starts in the gap after row 0 and ends in row 1, which
// gives the range 1 to 2.
IndexRange VirtualListLayout::itemsIn(double top, double bottom) const {
    if (count_ == 0 || bottom <= top) return {};
    const auto from = static_cast<std::int64_t>(std::floor(top - metrics_.padding.top()));
    const auto to = static_cast<std::int64_t>(std::ceil(bottom - metrics_.padding.top()));
    if (to <= 0) return {};
    const int first = std::max(0, rowAtOffset_(std::max<std::int64_t>(0, from)));
    if (first >= count_) return {};
    int last = std::min(count_ - 1, rowAtOffset_(std::max<std::int64_t>(0, to - 1)));
    if (first < count_ && rowTop_(first) + rowHeight_(first) <= from) {
        // The band starts in the gap after `first`.
        if (first + 1 > last) return {};
        return {first + 1, last + 1};
    }
    return {first, last + 1};
}

int VirtualListLayout::indexAt(QPointF point) const {
    if (point.x() < metrics_.padding.left() || point.x() >= width_ - metrics_.padding.right()) return -1;
    const double y = point.y() - metrics_.padding.top();
    if (y < 0 || count_ == 0) return -1;
    const int row = rowAtOffset_(static_cast<std::int64_t>(std::floor(y)));
    if (row < 0 || row >= count_) return -1;
    // rowAtOffset_ also returns a row for the gap below it; a point there hits nothing.
    return y < static_cast<double>(rowTop_(row) + rowHeight_(row)) ? row : -1;
}

int VirtualListLayout::move(int current, ItemStep step, double pageHeight) const {
    if (count_ <= 0) return -1;
    if (step == ItemStep::pageUp || step == ItemStep::pageDown) {
        if (current < 0 || current >= count_) return 0;
        // By one page of content: the row that lies a page above or below the current one's top.
        const std::int64_t page = std::max<std::int64_t>(1, static_cast<std::int64_t>(pageHeight));
        const std::int64_t y = rowTop_(current) + (step == ItemStep::pageDown ? page : -page);
        if (y <= 0) return 0;
        const int row = rowAtOffset_(y);
        // A row taller than the page would map onto itself, so the move then goes one row on
        // instead of getting stuck.
        return clampIndex(row == current ? current + (step == ItemStep::pageDown ? 1 : -1) : row, count_);
    }
    return moveBy(current, step, count_, 1, 1, false);
}

// ---- grid ----

VirtualGridLayout::VirtualGridLayout(GridMetrics metrics) : metrics_(metrics) {
    // Gives columns_ its minimum of 1 before a real width arrives, since other methods divide by
    // it.
    setWidth(0);
}

void VirtualGridLayout::setMetrics(const GridMetrics &metrics) {
    metrics_ = metrics;
    setWidth(width_);
}

// As many columns as fit at the minimum width: n tiles have only n − 1 gaps, hence the extra
// spacing in the dividend. An inner width of 500 with minimum 120 and spacing 10 gives 510 / 130,
// so 3 columns, each widened to 160. A maxColumns of 0 or less sets no limit, and one column
// remains however narrow the view is.
void VirtualGridLayout::setWidth(double width) {
    width_ = width;
    const double inner = std::max(0.0, width - metrics_.padding.left() - metrics_.padding.right());
    const int fit =
        static_cast<int>((inner + metrics_.spacing) / std::max(1, metrics_.minTileWidth + metrics_.spacing));
    columns_ = std::max(1, metrics_.maxColumns > 0 ? std::min(fit, metrics_.maxColumns) : fit);
    tileWidth_ = std::max(0.0, (inner - (columns_ - 1) * metrics_.spacing) / columns_);
}

double VirtualGridLayout::contentHeight() const {
    const int rows = rows_();
    const double tiles = rows == 0 ? 0 : rows * metrics_.tileHeight + (rows - 1) * metrics_.spacing;
    return metrics_.padding.top() + tiles + metrics_.padding.bottom();
}

QRectF VirtualGridLayout::itemRect(int index) const {
    if (index < 0 || index >= count_) return {};
    const int row = index / columns_;
    const int column = index % columns_;
    // Whole-pixel edges, so neighbouring tiles keep the same gap however the spare width divides.
    const double left = std::round(metrics_.padding.left() + column * (tileWidth_ + metrics_.spacing));
    // The edge is rounded, not the width, so tiles may differ by a pixel. Width 100.5 with spacing
    // 10 and no padding gives 0 to 101, then 111 to 211.
    const double right = std::round(metrics_.padding.left() + column * (tileWidth_ + metrics_.spacing) + tileWidth_);
    const double top = metrics_.padding.top() + static_cast<double>(row) * (metrics_.tileHeight + metrics_.spacing);
    return {left, top, right - left, static_cast<double>(metrics_.tileHeight)};
}

IndexRange VirtualGridLayout::itemsIn(double top, double bottom) const {
    const int rows = rows_();
    if (rows == 0 || bottom <= top) return {};
    const double slot = metrics_.tileHeight + metrics_.spacing;
    const double from = top - metrics_.padding.top();
    const double to = bottom - metrics_.padding.top();
    if (to <= 0) return {};
    int firstRow = std::max(0, static_cast<int>(std::floor(from / slot)));
    if (from - firstRow * slot >= metrics_.tileHeight) ++firstRow;  // the band starts in a gap
    // A row that starts exactly at the band's lower edge is left out: with a slot of 110, a band
    // ending at 220 stops at row 1.
    const int lastRow = std::min(rows - 1, static_cast<int>(std::ceil(to / slot)) - 1);
    if (firstRow > lastRow) return {};
    return {firstRow * columns_, std::min(count_, (lastRow + 1) * columns_)};
}

// Gaps, padding and the empty places of a shorter last row all give −1.
int VirtualGridLayout::indexAt(QPointF point) const {
    const double x = point.x() - metrics_.padding.left();
    const double y = point.y() - metrics_.padding.top();
    if (x < 0 || y < 0 || count_ == 0) return -1;
    const double colSlot = tileWidth_ + metrics_.spacing;
    const double rowSlot = metrics_.tileHeight + metrics_.spacing;
    const int column = static_cast<int>(x / colSlot);
    const int row = static_cast<int>(y / rowSlot);
    if (column >= columns_ || x - column * colSlot >= tileWidth_ || y - row * rowSlot >= metrics_.tileHeight) return -1;
    const std::int64_t index = static_cast<std::int64_t>(row) * columns_ + column;
    return index < count_ ? static_cast<int>(index) : -1;
}

int VirtualGridLayout::move(int current, ItemStep step, double pageHeight) const {
    // The last row of a page needs no gap below it, so a page of 430 holds 4 rows of 100 with
    // spacing 10. At least one row keeps paging moving in a very low view.
    const int rowsPerPage = static_cast<int>(std::max(
        1.0, std::floor((pageHeight + metrics_.spacing) / std::max(1, metrics_.tileHeight + metrics_.spacing))));
    return moveBy(current, step, count_, columns_, rowsPerPage, true);
}

}  // namespace ovra

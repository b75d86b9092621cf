#pragma once

#include <QMargins>
#include <QPointF>
#include <QRectF>

#include <cstdint>
#include <functional>
#include <vector>

namespace ovra {

// A run of item positions [first, last); empty when first == last.
struct IndexRange {
    int first = 0;
    int last = 0;
    [[nodiscard]] bool empty() const { return last <= first; }
    [[nodiscard]] int size() const { return empty() ? 0 : last - first; }
    [[nodiscard]] bool contains(int index) const { return index >= first && index < last; }
    bool operator==(const IndexRange &) const = default;
};

// A keyboard move of the current item.
enum class ItemStep { previous, next, up, down, pageUp, pageDown, first, last };

// Where the items of a virtual view lie, in content coordinates (0 at the top of the first padding), for a
// given count and width. Pure geometry: no widget, no data. Every query costs the same at 10 items or 100,000
// (a list with heights of its own looks rows up by binary search).
class VirtualLayout {
public:
    virtual ~VirtualLayout() = default;

    virtual void setCount(int count) = 0;
    virtual void setWidth(double width) = 0;  // the width the items are laid out in
    [[nodiscard]] virtual int count() const = 0;
    [[nodiscard]] virtual double width() const = 0;

    [[nodiscard]] virtual double contentHeight() const = 0;
    [[nodiscard]] virtual QRectF itemRect(int index) const = 0;
    // The items that meet the band [top, bottom) of the content.
    [[nodiscard]] virtual IndexRange itemsIn(double top, double bottom) const = 0;
    // The item under a content point; -1 in paddings and gaps.
    [[nodiscard]] virtual int indexAt(QPointF point) const = 0;
    // The current item after a key: a step stops at the ends (and `previous` / `next` that lead nowhere, such as
    // Left and Right in a list, keep it); a page moves by as many items as `pageHeight` shows. From none (-1) any
    // step goes to the first item, `last` to the last.
    [[nodiscard]] virtual int move(int current, ItemStep step, double pageHeight) const = 0;
};

struct ListMetrics {
    int rowHeight = 64;  // every row, unless the list has heights of its own
    int spacing = 0;     // between rows
    QMargins padding{};
};

// Rows one under the other, each as wide as the list.
class VirtualListLayout final : public VirtualLayout {
public:
    explicit VirtualListLayout(ListMetrics metrics = {});

    void setMetrics(const ListMetrics &metrics);
    [[nodiscard]] const ListMetrics &metrics() const { return metrics_; }
    // Rows of different heights: called once per row when the count or the heights change (not on a scroll or a
    // resize); none: every row is rowHeight high.
    void setRowHeights(std::function<int(int index)> heightOf);

    void setCount(int count) override;
    void setWidth(double width) override { width_ = width; }
    [[nodiscard]] int count() const override { return count_; }
    [[nodiscard]] double width() const override { return width_; }
    [[nodiscard]] double contentHeight() const override;
    [[nodiscard]] QRectF itemRect(int index) const override;
    [[nodiscard]] IndexRange itemsIn(double top, double bottom) const override;
    [[nodiscard]] int indexAt(QPointF point) const override;
    [[nodiscard]] int move(int current, ItemStep step, double pageHeight) const override;

private:
    void rebuildOffsets_();
    [[nodiscard]] std::int64_t rowTop_(int index) const;  // from the top of the first row
    [[nodiscard]] int rowHeight_(int index) const;
    [[nodiscard]] int rowAtOffset_(std::int64_t y) const;  // the row whose slot (row and the gap after) holds y

    ListMetrics metrics_;
    std::function<int(int)> heightOf_;
    std::vector<std::int64_t> tops_;  // with heights of their own: count + 1 slot tops, gaps included
    int count_ = 0;
    double width_ = 0;
};

struct GridMetrics {
    int minTileWidth = 160;  // as many columns as fit at this width; the tiles then share the spare width
    int tileHeight = 160;
    int spacing = 12;  // between tiles, both ways
    QMargins padding{};
    int maxColumns = 0;  // 0: no limit
};

// Tiles in rows, left to right, then down.
class VirtualGridLayout final : public VirtualLayout {
public:
    explicit VirtualGridLayout(GridMetrics metrics = {});

    void setMetrics(const GridMetrics &metrics);
    [[nodiscard]] const GridMetrics &metrics() const { return metrics_; }
    [[nodiscard]] int columns() const { return columns_; }
    [[nodiscard]] double tileWidth() const { return tileWidth_; }

    void setCount(int count) override { count_ = count < 0 ? 0 : count; }
    void setWidth(double width) override;
    [[nodiscard]] int count() const override { return count_; }
    [[nodiscard]] double width() const override { return width_; }
    [[nodiscard]] double contentHeight() const override;
    [[nodiscard]] QRectF itemRect(int index) const override;
    [[nodiscard]] IndexRange itemsIn(double top, double bottom) const override;
    [[nodiscard]] int indexAt(QPointF point) const override;
    [[nodiscard]] int move(int current, ItemStep step, double pageHeight) const override;

private:
    [[nodiscard]] int rows_() const { return columns_ > 0 ? (count_ + columns_ - 1) / columns_ : 0; }

    GridMetrics metrics_;
    int count_ = 0;
    double width_ = 0;
    int columns_ = 1;
    double tileWidth_ = 0;
};

}  // namespace ovra

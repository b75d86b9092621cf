#pragma once

#include <QMargins>
#include <Qt>

#include <vector>

class QBoxLayout;
class QHBoxLayout;
class QLayout;
class QVBoxLayout;
class QWidget;

namespace ovra {

// Empties a layout that a page rebuilds: its widgets are hidden at once and deleted later (one of them may be
// handling the event that asked for the rebuild), nested layouts are emptied the same way.
void clearLayout(QLayout *layout);

// `child` in the middle of a row that grows with the page, never wider than `maxWidth`.
QWidget *centredColumn(QWidget *child, int maxWidth);

// Rows and columns, declared in one expression with gaps and margins from the spacing scale:
//
//     setLayout(col(Space::m, {title_, row(Space::s, {icon, grow(name), price}), stretch(), aligned(pay_,
//     Qt::AlignRight)},
//                   {.margins = Space::all(Space::xxl)}));
//
// An entry is a widget, a nested layout, a flexible space (`stretch`), a fixed space added to the spacing
// (`gap`), or a widget or layout with a stretch factor (`grow`) or an alignment (`aligned`). Null widgets and
// layouts are left out, so a part that only some states have can stay in the list.
class LayoutItem {
public:
    enum class Kind { widget, layout, stretch, gap };

    LayoutItem(QWidget *widget, int stretch = 0, Qt::Alignment align = {})  // NOLINT: a widget is an entry
        : kind_(Kind::widget), widget_(widget), amount_(stretch), align_(align) {}
    LayoutItem(QLayout *layout, int stretch = 0)  // NOLINT: a layout is an entry
        : kind_(Kind::layout), layout_(layout), amount_(stretch) {}

    [[nodiscard]] static LayoutItem space(Kind kind, int amount) { return LayoutItem(kind, amount); }

    [[nodiscard]] Kind kind() const { return kind_; }
    [[nodiscard]] QWidget *widget() const { return widget_; }
    [[nodiscard]] QLayout *layout() const { return layout_; }
    [[nodiscard]] int amount() const { return amount_; }  // stretch factor, or the gap's size
    [[nodiscard]] Qt::Alignment alignment() const { return align_; }

private:
    LayoutItem(Kind kind, int amount) : kind_(kind), amount_(amount) {}

    Kind kind_;
    QWidget *widget_ = nullptr;
    QLayout *layout_ = nullptr;
    int amount_ = 0;
    Qt::Alignment align_{};
};

// A flexible space that takes what is left, shared with others by `factor`.
[[nodiscard]] inline LayoutItem stretch(int factor = 1) {
    return LayoutItem::space(LayoutItem::Kind::stretch, factor);
}
// A fixed space of `size` (a step of the spacing scale) added to the spacing between two entries.
[[nodiscard]] inline LayoutItem gap(int size) {
    return LayoutItem::space(LayoutItem::Kind::gap, size);
}
// A widget or layout that takes a share `factor` of the room left.
[[nodiscard]] inline LayoutItem grow(QWidget *widget, int factor = 1) {
    return {widget, factor};
}
[[nodiscard]] inline LayoutItem grow(QLayout *layout, int factor = 1) {
    return {layout, factor};
}
// A widget at its own size, placed by `align` in the room it gets across the row or column.
[[nodiscard]] inline LayoutItem aligned(QWidget *widget, Qt::Alignment align, int factor = 0) {
    return {widget, factor, align};
}

struct BoxOptions {
    QMargins margins{};        // none by default
    Qt::Alignment align = {};  // where the whole box sits when it has room to spare (default: fills)
};

// A new column or row with `spacing` between its entries. Set it on a widget (`setLayout`), nest it in another
// box, or keep the pointer to add entries later (`addTo`).
[[nodiscard]] QVBoxLayout *col(int spacing, const std::vector<LayoutItem> &items, const BoxOptions &options = {});
[[nodiscard]] QHBoxLayout *row(int spacing, const std::vector<LayoutItem> &items, const BoxOptions &options = {});
// A plain widget laid out as such a column or row.
[[nodiscard]] QWidget *colWidget(int spacing, const std::vector<LayoutItem> &items, const BoxOptions &options = {});
[[nodiscard]] QWidget *rowWidget(int spacing, const std::vector<LayoutItem> &items, const BoxOptions &options = {});
// Appends entries to a box (a rebuilt part, a box made by `col` or `row` earlier).
void addTo(QBoxLayout *box, const std::vector<LayoutItem> &items);

}  // namespace ovra

/*
 * Turns lists of entries into Qt box layouts and takes layouts apart again. A new box gets its
 * margins and spacing first, then its entries in list order; the widget variants set the finished
 * box on a new QWidget without a parent. No state is kept here, so the caller must place what it
 * gets in a parent widget or layout.
 */
#include "widgets/base/layout_tools.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QVBoxLayout>
#include <QWidget>

namespace ovra {

void clearLayout(QLayout *layout) {
    if (!layout) return;
    // Taking an item moves the others down, so index 0 is the next one until takeAt returns null
    // on an empty layout.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        } else if (QLayout *inner = item->layout()) {
            clearLayout(inner);
        }
        // takeAt gives up ownership of the item. Deleting a widget's item leaves the widget alone,
        // while a nested layout is its own item and goes here, after it has been emptied.
        delete item;
    }
}

QWidget *centredColumn(QWidget *child, int maxWidth) {
    child->setMaximumWidth(maxWidth);
    // The child's factor of 1000 outweighs the side stretches until its maximum width stops it. In
    // a 1000 px row with a maximum of 720, the remaining 280 px are split into 140 on each side.
    return rowWidget(0, {stretch(1), grow(child, 1000), stretch(1)});
}

void addTo(QBoxLayout *box, const std::vector<LayoutItem> &items) {
    for (const LayoutItem &item : items) {
        switch (item.kind()) {
            case LayoutItem::Kind::widget:
                if (item.widget()) box->addWidget(item.widget(), item.amount(), item.alignment());
                break;
            case LayoutItem::Kind::layout:
                if (item.layout()) box->addLayout(item.layout(), item.amount());
                break;
            case LayoutItem::Kind::stretch:
                box->addStretch(item.amount());
                break;
            case LayoutItem::Kind::gap:
                box->addSpacing(item.amount());
                break;
        }
    }
}

namespace {

template <typename Box>
Box *makeBoxLayout(int spacing, const std::vector<LayoutItem> &items, const BoxOptions &options) {
    auto *box = new Box;
    box->setContentsMargins(options.margins);
    box->setSpacing(spacing);
    if (options.align) box->setAlignment(options.align);
    addTo(box, items);
    return box;
}

}  // namespace

QVBoxLayout *col(int spacing, const std::vector<LayoutItem> &items, const BoxOptions &options) {
    return makeBoxLayout<QVBoxLayout>(spacing, items, options);
}

QHBoxLayout *row(int spacing, const std::vector<LayoutItem> &items, const BoxOptions &options) {
    return makeBoxLayout<QHBoxLayout>(spacing, items, options);
}

QWidget *colWidget(int spacing, const std::vector<LayoutItem> &items, const BoxOptions &options) {
    auto *w = new QWidget;
    w->setLayout(col(spacing, items, options));
    return w;
}

QWidget *rowWidget(int spacing, const std::vector<LayoutItem> &items, const BoxOptions &options) {
    auto *w = new QWidget;
    w->setLayout(row(spacing, items, options));
    return w;
}

}  // namespace ovra

#include "widgets/base/layout_tools.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QWidget>

namespace ovra {

void clearLayout(QLayout *layout) {
    if (!layout) return;
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        } else if (QLayout *inner = item->layout()) {
            clearLayout(inner);
        }
        delete item;
    }
}

QWidget *centredColumn(QWidget *child, int maxWidth) {
    auto *holder = new QWidget;
    auto *h = new QHBoxLayout(holder);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    child->setMaximumWidth(maxWidth);
    h->addStretch(1);
    h->addWidget(child, 1000);
    h->addStretch(1);
    return holder;
}

}  // namespace ovra

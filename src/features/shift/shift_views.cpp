#include "features/shift/shift_views.h"

#include "widgets/base/kit_scroll_bar.h"
#include "widgets/cards/cards.h"

#include <QBoxLayout>
#include <QScrollArea>

namespace ovra {

QString currencyOf(const PosContextValue &context) {
    const std::optional<PosContext> *ctx = context.value() ? &*context.value() : nullptr;
    if (!ctx || !*ctx || (*ctx)->bootstrap.business.currencyCode.isEmpty()) return QStringLiteral("DOP");
    return (*ctx)->bootstrap.business.currencyCode;
}

AppText *shiftText(const TextStyle &style, ColorRole role, const QString &key) {
    auto *t = new AppText;
    t->setStyle(style, role);
    t->setObjectName(key);
    return t;
}

QWidget *shiftColumn(QWidget *child, int maxWidth) {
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

QVBoxLayout *scrolledColumn(QWidget *page, int maxWidth, QMargins margins, QScrollArea **scrollOut) {
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = kitScrollArea(page);
    layout->addWidget(scroll);
    auto *column = new QWidget;
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);  // as wide as the maximum allows
    auto *v = new QVBoxLayout(column);
    v->setContentsMargins(margins);
    v->setSpacing(0);
    auto *holder = shiftColumn(column, maxWidth);
    scroll->setWidget(holder);
    if (scrollOut) *scrollOut = scroll;
    return v;
}

}  // namespace ovra

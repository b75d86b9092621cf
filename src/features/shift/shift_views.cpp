#include "features/shift/shift_views.h"

#include "widgets/base/kit_scroll_bar.h"
#include "widgets/base/layout_tools.h"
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
    auto *holder = centredColumn(column, maxWidth);
    scroll->setWidget(holder);
    if (scrollOut) *scrollOut = scroll;
    return v;
}

}  // namespace ovra

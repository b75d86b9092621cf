/*
 * Gives the shift pages their shared currency lookup, styled text and scrolled column.
 */
#include "features/shift/shift_views.h"

#include "widgets/base/kit_scroll_bar.h"
#include "widgets/base/layout_tools.h"
#include "widgets/base/page_frame.h"
#include "widgets/cards/cards.h"

#include <QBoxLayout>
#include <QScrollArea>

namespace ovra {

QString currencyOf(const PosContextValue &context) {
    // Three cases fall back to "DOP": no context value yet, a value holding no context, and a
    // business with an empty currency code.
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

// The frame fills the page through a layout without spacing. Callers add widgets to the returned
// column, not to the page; scrollOut is written only when it is not null.
QVBoxLayout *scrolledColumn(QWidget *page, int maxWidth, QMargins margins, QScrollArea **scrollOut) {
    auto *frame = new PageFrame({.maxWidth = maxWidth, .margins = margins, .spacing = Space::none});
    page->setLayout(col(Space::none, {frame}));
    if (scrollOut) *scrollOut = frame->scrollArea();
    return frame->column();
}

}  // namespace ovra

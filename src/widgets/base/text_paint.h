#pragma once

#include "core/theme/app_theme.h"

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>

class QPainter;

namespace ovra {

// Colours and text styles are looked up when painting, never kept: a widget holds the role, not the value.
using ColorFn = std::function<QColor()>;
using StyleFn = std::function<TextStyle()>;

struct TextLayoutOptions {
    int maxLines = 0;   // 0: as many as the text needs
    bool wrap = true;   // false: one line
    bool elide = true;  // cut the last allowed line with an ellipsis
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
};

// The size the text takes in `style` within `maxWidth` (a line is style.size x style.height high; the
// width is that of the widest line).
[[nodiscard]] QSizeF measureText(const QString &text, const TextStyle &style, double maxWidth,
                                 const TextLayoutOptions &options = {});

// Paints the text in `box` with `colour` (the style's own colour when it has one, else `colour`), lines
// spaced by the style's line height, the extra leading split above and below each line.
void paintText(QPainter &painter, const QRectF &box, const QString &text, const TextStyle &style, const QColor &colour,
               const TextLayoutOptions &options = {});

}  // namespace ovra

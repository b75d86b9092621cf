#pragma once

#include "core/theme/app_theme.h"

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

class QPainter;

namespace ovra {

// What a line does when it is wider than its box.
enum class TextFit {
    elide,   // cut with an ellipsis (a clamped paragraph's last line is cut after a whole word)
    shrink,  // one line only: scaled down as a whole until it fits, never enlarged
    clip,    // drawn as it is
};

// How a text is laid out in its box. The one set of options for the painter and the text widget.
struct TextLayoutOptions {
    int maxLines = 1;  // 1: one line (line breaks become spaces); 0: as many lines as the text needs; n: at most n
    TextFit fit = TextFit::elide;
    // Without a vertical flag one line is centred in its box and wrapped text starts at its top.
    Qt::Alignment alignment = Qt::AlignLeft;
};

// The lines a text takes in `style` within `maxWidth` (0: no limit), as they are painted: words kept whole
// where they fit, spaces kept between words, a clamped text's last line holding the rest of the text cut after
// its last whole word that fits with the ellipsis (inside a word only when the first word alone is too wide).
[[nodiscard]] QStringList layoutTextLines(const QString &text, const TextStyle &style, double maxWidth,
                                          const TextLayoutOptions &options = {});

// The size the text takes in `style` within `maxWidth` (0: no limit): the widest line by the line count.
[[nodiscard]] QSizeF measureText(const QString &text, const TextStyle &style, double maxWidth,
                                 const TextLayoutOptions &options = {});

// Paints the text in `box` in `colour` (the style's own colour is not used: callers pass the colour of their
// role), each line in a line box of lineHeight(style) with the glyphs centred in it. Returns the height used.
double paintText(QPainter &painter, const QRectF &box, const QString &text, const TextStyle &style,
                 const QColor &colour, const TextLayoutOptions &options = {});

// The natural one-line width of a text, and the height of one line: the style's line height, or the font's
// own height when that is taller, so no glyph is cut.
[[nodiscard]] double textWidth(const QString &text, const TextStyle &style);
[[nodiscard]] double lineHeight(const TextStyle &style);

}  // namespace ovra

#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QString>

class QPainter;
class QPointF;
class QRectF;

namespace ovra {

// One line of text shaped once: the glyphs the font chose for it (ligatures, kerning, fallback fonts, spacing),
// placed from the line's top-left with the baseline at `ascent`. Drawing it again needs no shaping, which is most
// of what drawing a short text costs.
struct ShapedLine {
    QList<QGlyphRun> runs;
    double advance = 0;       // the pen's advance over the whole line
    double naturalWidth = 0;  // the advance without trailing spaces
    double ascent = 0;
    double height = 0;  // ascent and descent, the height a painter gives a line of text in a box
};

// The line `text` in `font`, shaped the first time it is asked for and kept (a bounded number of lines per thread)
// while pages ask for it again.
[[nodiscard]] ShapedLine shapedLine(const QFont &font, const QString &text);

// Draws a shaped line with its baseline starting at `baseline`, in the painter's pen: the same pixels as
// QPainter::drawText(baseline, text) with the font it was shaped in.
void drawShapedLine(QPainter &painter, const QPointF &baseline, const ShapedLine &line);

// Draws a shaped line centred in `box`, clipped to it, as QPainter::drawText(box, Qt::AlignCenter, text) does with
// the font it was shaped in: the same pixels when the room beside the line is a whole number of pixels (an icon's
// advance is), otherwise within a fraction of a pixel. A line larger than the box is left to that call (the caller's
// fallback): returns false.
bool drawShapedLineCentred(QPainter &painter, const QRectF &box, const ShapedLine &line);

}  // namespace ovra

#include "core/theme/shaped_text.h"

#include <QCache>
#include <QHashFunctions>
#include <QPainter>
#include <QTextLayout>

namespace ovra {
namespace {

struct ShapedKey {
    QFont font;
    QString text;
    bool operator==(const ShapedKey &other) const { return text == other.text && font == other.font; }
};

size_t qHash(const ShapedKey &key, size_t seed = 0) {
    return qHashMulti(seed, key.font, key.text);
}

ShapedLine shape(const QFont &font, const QString &text) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    ShapedLine shaped;
    if (!line.isValid()) return shaped;
    shaped.runs = layout.glyphRuns();
    shaped.advance = line.horizontalAdvance();
    shaped.ascent = line.ascent();
    // QTextLine::height() rounds up; a painter centres a line in a box by its exact ascent and descent.
    shaped.height = line.ascent() + line.descent();
    shaped.naturalWidth = line.naturalTextWidth();
    return shaped;
}

}  // namespace

ShapedLine shapedLine(const QFont &font, const QString &text) {
    thread_local QCache<ShapedKey, ShapedLine> shapedLines(4096);
    ShapedKey key{font, text};
    if (const ShapedLine *known = shapedLines.object(key)) return *known;  // a copy shares the runs
    auto *shaped = new ShapedLine(shape(font, text));
    ShapedLine result = *shaped;
    shapedLines.insert(std::move(key), shaped);
    return result;
}

void drawShapedLine(QPainter &painter, const QPointF &baseline, const ShapedLine &line) {
    const QPointF topLeft(baseline.x(), baseline.y() - line.ascent);
    for (const QGlyphRun &run : line.runs) painter.drawGlyphRun(topLeft, run);
}

bool drawShapedLineCentred(QPainter &painter, const QRectF &box, const ShapedLine &line) {
    if (line.advance > box.width() || line.height > box.height()) return false;
    const QPointF topLeft(box.x() + (box.width() - line.advance) / 2, box.y() + (box.height() - line.height) / 2);
    // A painter clips a text drawn in a box to the box when the text's own box (its natural width by its height,
    // centred) is not inside it, whatever its glyphs draw.
    const QRectF textBox(box.x() + (box.width() - line.naturalWidth) / 2, topLeft.y(), line.naturalWidth, line.height);
    const bool clip = !box.contains(textBox);
    if (clip) {
        painter.save();
        painter.setClipRect(box, Qt::IntersectClip);
    }
    for (const QGlyphRun &run : line.runs) painter.drawGlyphRun(topLeft, run);
    if (clip) painter.restore();
    return true;
}

}  // namespace ovra

#include "widgets/base/text_paint.h"

#include "core/theme/shaped_text.h"

#include <QCache>
#include <QHash>
#include <QFontMetricsF>
#include <QHashFunctions>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace ovra {
namespace {

const QString kEllipsis = QStringLiteral("\u2026");

bool isSpace(QChar c) {
    return c.isSpace();
}

QString chopTrailingSpace(QString s) {
    qsizetype n = s.size();
    while (n > 0 && isSpace(s.at(n - 1))) --n;
    s.truncate(n);
    return s;
}

// The rest of a clamped text on its last line: the longest run of whole words that fits with the ellipsis
// after it; inside a word only when not even the first word fits.
QString elideAfterWord(const QString &rest, const QFontMetricsF &fm, double width) {
    if (fm.horizontalAdvance(rest) <= width + 0.5) return rest;
    const double room = width - fm.horizontalAdvance(kEllipsis);
    QString best;
    for (qsizetype i = 1; i < rest.size(); ++i) {
        if (!isSpace(rest.at(i)) || isSpace(rest.at(i - 1))) continue;
        const QString prefix = chopTrailingSpace(rest.left(i));
        if (fm.horizontalAdvance(prefix) > room + 0.5) break;
        best = prefix;
    }
    if (!best.isEmpty()) return best + kEllipsis;
    return fm.elidedText(rest, Qt::ElideRight, width);
}

struct Laid {
    QStringList lines;
    bool clamped = false;
};

Laid layout(const QString &text, const QFontMetricsF &fm, const QFont &font, double maxWidth,
            const TextLayoutOptions &o) {
    Laid out;
    if (o.maxLines == 1) {
        QString line = text;
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        if (o.fit == TextFit::elide && maxWidth > 0 && fm.horizontalAdvance(line) > maxWidth + 0.5) {
            line = fm.elidedText(line, Qt::ElideRight, maxWidth);
        }
        out.lines << line;
        return out;
    }
    // Each line keeps where it starts in `text`, so a clamped last line can take the rest of the text as it is.
    std::vector<qsizetype> starts;
    qsizetype paragraphStart = 0;
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (const QString &paragraph : paragraphs) {
        if (o.maxLines > 0 && out.lines.size() > o.maxLines) break;
        if (maxWidth <= 0 || paragraph.isEmpty()) {
            out.lines << chopTrailingSpace(paragraph);
            starts.push_back(paragraphStart);
        } else {
            QTextLayout lay(paragraph, font);
            QTextOption option;
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            lay.setTextOption(option);
            lay.beginLayout();
            for (;;) {
                QTextLine line = lay.createLine();
                if (!line.isValid()) break;
                line.setLineWidth(maxWidth);
                out.lines << chopTrailingSpace(paragraph.mid(line.textStart(), line.textLength()));
                starts.push_back(paragraphStart + line.textStart());
                if (o.maxLines > 0 && out.lines.size() > o.maxLines) break;
            }
            lay.endLayout();
        }
        paragraphStart += paragraph.size() + 1;
    }
    if (o.maxLines > 0 && out.lines.size() > o.maxLines) {
        out.clamped = true;
        const auto last = static_cast<qsizetype>(o.maxLines - 1);
        out.lines.resize(o.maxLines);
        if (o.fit == TextFit::elide) {
            QString rest = text.mid(starts[static_cast<std::size_t>(last)]);
            rest.replace(QLatin1Char('\n'), QLatin1Char(' '));
            rest = chopTrailingSpace(rest);
            out.lines[last] = maxWidth > 0 ? elideAfterWord(rest, fm, maxWidth) : out.lines[last] + kEllipsis;
        }
    }
    return out;
}

// What a text's laid lines depend on; equal keys give the same lines. The font is compared as a font, so two
// fonts that differ in anything the font itself tells apart (family, size, weight, spacing, hinting) never meet.
struct TextLayoutKey {
    QFont font;
    double lineHeightPx = 0;
    double maxWidth = 0;
    int maxLines = 1;
    TextFit fit = TextFit::elide;
    QString text;

    bool operator==(const TextLayoutKey &other) const {
        return lineHeightPx == other.lineHeightPx && maxWidth == other.maxWidth && maxLines == other.maxLines &&
               fit == other.fit && text == other.text && font == other.font;
    }
};

size_t qHash(const TextLayoutKey &key, size_t seed = 0) {
    return qHashMulti(seed, key.font, key.lineHeightPx, key.maxWidth, key.maxLines, static_cast<int>(key.fit),
                      key.text);
}

// A text laid out once: its lines with each line's natural width, and the font's line metrics.
struct LaidText {
    QStringList lines;
    QList<double> advances;
    double widest = 0;
    double lineHeight = 0;  // the line box: the style's line height or the font's height when taller
    double fontHeight = 0;
    double ascent = 0;
};

// Pages ask for the same texts again every time they are built, laid out or painted (a sale's charge and done
// pages, the ticket): a text's lines depend only on its key, so it is shaped once while it stays in here.
LaidText laidText(const QString &text, const TextStyle &style, const QFont &font, double maxWidth,
                  const TextLayoutOptions &options) {
    thread_local QCache<TextLayoutKey, LaidText> laidTexts(4096);
    TextLayoutKey key{font, style.lineHeightPx(), maxWidth, options.maxLines, options.fit, text};
    if (const LaidText *known = laidTexts.object(key)) return *known;  // a copy shares the lists
    const QFontMetricsF fm(font);
    auto *laid = new LaidText;
    laid->lines = layout(text, fm, font, maxWidth, options).lines;
    laid->advances.reserve(laid->lines.size());
    for (const QString &line : laid->lines) {
        const double advance = fm.horizontalAdvance(line);
        laid->advances << advance;
        laid->widest = std::max(laid->widest, advance);
    }
    laid->fontHeight = fm.height();
    laid->lineHeight = std::max(style.lineHeightPx(), laid->fontHeight);
    laid->ascent = fm.ascent();
    LaidText result = *laid;
    laidTexts.insert(std::move(key), laid);
    return result;
}

}  // namespace

double textWidth(const QString &text, const TextStyle &style) {
    // One line without a limit is laid out as the text itself, measured by the font's own metrics.
    if (text.contains(QLatin1Char('\n'))) return QFontMetricsF(style.font()).horizontalAdvance(text);
    return laidText(text, style, style.font(), 0, {}).widest;
}

namespace {

// What a style makes its font of (TextStyle::font): the font's height depends on nothing else.
struct FontKey {
    QString family;
    double size = 0;
    int weight = 0;
    double letterSpacing = 0;
    bool tabularFigures = false;
    bool wide = false;

    bool operator==(const FontKey &) const = default;
};

size_t qHash(const FontKey &key, size_t seed = 0) {
    return qHashMulti(seed, key.family, key.size, key.weight, key.letterSpacing, key.tabularFigures, key.wide);
}

// The height of a style's font: tiles ask for it on every paint, and a font and its metrics cost more to build than
// the text they measure. The app has a few dozen styles.
double fontHeight(const TextStyle &style) {
    thread_local QHash<FontKey, double> heights;
    FontKey key{style.family, style.size, style.weight, style.letterSpacing, style.tabularFigures, style.wide};
    if (const auto known = heights.constFind(key); known != heights.cend()) return *known;
    if (heights.size() >= 1024) heights.clear();
    const double height = QFontMetricsF(style.font()).height();
    heights.insert(std::move(key), height);
    return height;
}

}  // namespace

double lineHeight(const TextStyle &style) {
    return std::max(style.lineHeightPx(), fontHeight(style));
}

QStringList layoutTextLines(const QString &text, const TextStyle &style, double maxWidth,
                            const TextLayoutOptions &options) {
    return laidText(text, style, style.font(), maxWidth, options).lines;
}

QSizeF measureText(const QString &text, const TextStyle &style, double maxWidth, const TextLayoutOptions &options) {
    const LaidText laid = laidText(text, style, style.font(), maxWidth, options);
    double width = laid.widest;
    if (maxWidth > 0 && options.fit != TextFit::clip) width = std::min(width, maxWidth);
    return {std::ceil(width),
            std::ceil(laid.lineHeight * static_cast<double>(std::max<qsizetype>(1, laid.lines.size())))};
}

double paintText(QPainter &painter, const QRectF &box, const QString &text, const TextStyle &style,
                 const QColor &colour, const TextLayoutOptions &options) {
    if (text.isEmpty()) return 0;
    const QFont font = style.font();
    const bool oneLine = options.maxLines == 1;
    const bool shrink = oneLine && options.fit == TextFit::shrink;
    const LaidText laid = laidText(text, style, font, shrink ? 0 : box.width(), options);
    const double lh = laid.lineHeight;
    const double total = lh * static_cast<double>(laid.lines.size());
    const Qt::Alignment align = options.alignment;
    double y = box.top();
    if (align & Qt::AlignVCenter || (oneLine && !(align & Qt::AlignVertical_Mask)))
        y = box.top() + (box.height() - total) / 2;
    else if (align & Qt::AlignBottom)
        y = box.bottom() - total;
    painter.save();
    painter.setPen(colour);
    const double glyphTop = (lh - laid.fontHeight) / 2;
    for (qsizetype i = 0; i < laid.lines.size(); ++i) {
        const QString &line = laid.lines.at(i);
        const double natural = laid.advances.at(i);
        double width = natural;
        double scale = 1;
        if (shrink && natural > box.width() && natural > 0) {
            scale = box.width() / natural;
            width = box.width();
        } else if (options.fit != TextFit::clip) {
            width = std::min(natural, box.width());
        }
        double x = box.left();
        if (align & Qt::AlignHCenter)
            x = box.left() + (box.width() - width) / 2;
        else if (align & Qt::AlignRight)
            x = box.right() - width;
        const QPointF baseline(x, y + glyphTop + laid.ascent);
        if (scale < 1) {
            // Scaled around the line's vertical centre, so the shrunk text keeps its place.
            painter.save();
            const QPointF anchor(x, y + lh / 2);
            painter.translate(anchor);
            painter.scale(scale, scale);
            painter.translate(-anchor);
            painter.setFont(font);
            painter.drawText(baseline, line);
            painter.restore();
        } else {
            drawShapedLine(painter, baseline, shapedLine(font, line));
        }
        y += lh;
    }
    painter.restore();
    return total;
}

}  // namespace ovra

#include "widgets/base/text_paint.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace ovra {
namespace {

struct LaidLine {
    QString text;
    double width = 0;
};

std::vector<LaidLine> layoutLines(const QString &text, const QFont &font, double maxWidth, const TextLayoutOptions &o) {
    std::vector<LaidLine> lines;
    const QFontMetricsF fm(font);
    const QStringList paragraphs =
        o.wrap ? text.split(QLatin1Char('\n')) : QStringList{QString(text).replace('\n', ' ')};
    bool cut = false;
    for (const QString &paragraph : paragraphs) {
        if (cut) break;
        if (!o.wrap || maxWidth <= 0) {
            lines.push_back({paragraph, fm.horizontalAdvance(paragraph)});
        } else {
            QTextLayout layout(paragraph, font);
            QTextOption option;
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            layout.beginLayout();
            for (;;) {
                QTextLine line = layout.createLine();
                if (!line.isValid()) break;
                line.setLineWidth(maxWidth);
                QString part = paragraph.mid(line.textStart(), line.textLength());
                while (part.endsWith(QLatin1Char(' '))) part.chop(1);
                lines.push_back({part, 0});
            }
            layout.endLayout();
            if (paragraph.isEmpty() && lines.empty()) lines.push_back({QString(), 0});
        }
        if (o.maxLines > 0 && static_cast<int>(lines.size()) > o.maxLines) cut = true;
    }
    if (o.maxLines > 0 && static_cast<int>(lines.size()) > o.maxLines) {
        // The last allowed line takes the rest of the text, cut with an ellipsis.
        QString rest;
        for (std::size_t i = static_cast<std::size_t>(o.maxLines) - 1; i < lines.size(); ++i) {
            if (!rest.isEmpty() && !rest.endsWith(QLatin1Char(' '))) rest += QLatin1Char(' ');
            rest += lines[i].text;
        }
        lines.resize(static_cast<std::size_t>(o.maxLines));
        lines.back().text = rest;
        cut = true;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        LaidLine &line = lines[i];
        if (o.elide && maxWidth > 0) {
            const bool cutHere = cut && i + 1 == lines.size();
            if (fm.horizontalAdvance(line.text.trimmed()) > maxWidth + 0.5)
                line.text = fm.elidedText(line.text.trimmed(), Qt::ElideRight, maxWidth);
            else if (cutHere)
                line.text = fm.elidedText(line.text.trimmed() + QStringLiteral("…"), Qt::ElideRight, maxWidth);
        }
        line.width = fm.horizontalAdvance(line.text);
        if (maxWidth > 0) line.width = std::min(line.width, maxWidth);
    }
    return lines;
}

}  // namespace

QSizeF measureText(const QString &text, const TextStyle &style, double maxWidth, const TextLayoutOptions &options) {
    const auto lines = layoutLines(text, style.font(), maxWidth, options);
    double width = 0;
    for (const LaidLine &l : lines) width = std::max(width, l.width);
    return {std::ceil(width),
            std::ceil(style.lineHeightPx() * static_cast<double>(std::max<std::size_t>(1, lines.size())))};
}

void paintText(QPainter &painter, const QRectF &box, const QString &text, const TextStyle &style, const QColor &colour,
               const TextLayoutOptions &options) {
    const QFont font = style.font();
    const auto lines = layoutLines(text, font, box.width(), options);
    const QFontMetricsF fm(font);
    const double lineHeight = style.lineHeightPx();
    const double total = lineHeight * static_cast<double>(lines.size());
    double y = box.top();
    if (options.alignment & Qt::AlignVCenter)
        y = box.top() + (box.height() - total) / 2;
    else if (options.alignment & Qt::AlignBottom)
        y = box.bottom() - total;
    painter.save();
    painter.setFont(font);
    painter.setPen(style.colorOr(colour));
    for (const LaidLine &line : lines) {
        double x = box.left();
        if (options.alignment & Qt::AlignHCenter)
            x = box.left() + (box.width() - line.width) / 2;
        else if (options.alignment & Qt::AlignRight)
            x = box.right() - line.width;
        const double baseline = y + (lineHeight - (fm.ascent() + fm.descent())) / 2 + fm.ascent();
        painter.drawText(QPointF(x, baseline), line.text);
        y += lineHeight;
    }
    painter.restore();
}

}  // namespace ovra

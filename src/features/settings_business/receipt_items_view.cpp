/*
 * Turns receipt items into a flat list of text lines and paints them from top to bottom in the
 * system's fixed-width font. setItems rebuilds the list; heightForWidth and paintEvent then both
 * take their fonts from fontFor_, so the height asked for a width matches what is drawn at that
 * width. A change to the font rule therefore belongs in fontFor_, not in either caller.
 */
#include "features/settings_business/receipt_items_view.h"

#include "core/theme/app_theme.h"
#include "core/theme/type_scale.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ovra {

namespace {

// A fixed-width character is about this share of its font's pixel size wide; the text is fitted with it and
// never drawn larger than small print.
constexpr double kMonoAdvance = 0.6;

}  // namespace

ReceiptItemsView::ReceiptItemsView(QWidget *parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void ReceiptItemsView::setItems(std::vector<ReceiptItem> items, int columns) {
    // At least one column, because fontFor_ divides by this number.
    columns_ = std::max(1, columns);
    lines_.clear();
    // The paper's trailing feed is the cut margin: not shown.
    while (!items.empty() && std::holds_alternative<RFeed>(items.back())) items.pop_back();
    for (const ReceiptItem &item : items) {
        if (const auto *text = std::get_if<RText>(&item)) {
            lines_.push_back({text->text, text->bold, text->big, text->align});
        } else if (std::holds_alternative<RHr>(item)) {
            lines_.push_back({QString(columns_, QLatin1Char('-'))});
        } else if (const auto *feed = std::get_if<RFeed>(&item)) {
            // An empty line still takes a full line's height, since heights come from the font and
            // not from the text.
            for (int i = 0; i < feed->lines; ++i) lines_.push_back({});
        } else if (std::holds_alternative<RQr>(item)) {
            lines_.push_back({QStringLiteral("[QR]"), false, false, ReceiptAlign::center});
        }
    }
    // The size hints depend on the lines, so the layout has to ask again; update() repaints even
    // when the size stays the same.
    updateGeometry();
    update();
}

QStringList ReceiptItemsView::lines() const {
    QStringList out;
    for (const Line &line : lines_) out << line.text;
    return out;
}

QFont ReceiptItemsView::fontFor_(int width, const Line &line) const {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // With 48 columns a width of 288 gives 288 / (48 * 0.6) = 10 pixels, or TypeSize::small if
    // that is less. A big line doubles it to 20. The cast rounds down so that a full row does not
    // outgrow the width, and the floor of 1 is there because Qt wants a pixel size above zero.
    const double fitted = std::min<double>(TypeSize::small, width / (columns_ * kMonoAdvance));
    font.setPixelSize(std::max(1, static_cast<int>(fitted * (line.big ? 2 : 1))));
    font.setBold(line.bold);
    return font;
}

int ReceiptItemsView::heightForWidth(int width) const {
    double height = 0;
    for (const Line &line : lines_) height += QFontMetricsF(fontFor_(width, line)).height();
    // Rounded up so that a fraction of a pixel does not clip the last line.
    return static_cast<int>(std::ceil(height));
}

QSize ReceiptItemsView::sizeHint() const {
    const int width = std::max(this->width(), 1);
    return {width, heightForWidth(width)};
}

QSize ReceiptItemsView::minimumSizeHint() const {
    // A minimum width of zero lets the page shrink this view freely; the height is the one needed
    // at the present width.
    return {0, heightForWidth(std::max(width(), 1))};
}

void ReceiptItemsView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setPen(AppColors::ink());
    double y = 0;
    for (const Line &line : lines_) {
        const QFont font = fontFor_(width(), line);
        const QFontMetricsF metrics(font);
        p.setFont(font);
        const Qt::Alignment align = line.align == ReceiptAlign::center  ? Qt::AlignHCenter
                                    : line.align == ReceiptAlign::right ? Qt::AlignRight
                                                                        : Qt::AlignLeft;
        p.drawText(QRectF(0, y, width(), metrics.height()), align | Qt::AlignVCenter, line.text);
        y += metrics.height();
    }
}

}  // namespace ovra

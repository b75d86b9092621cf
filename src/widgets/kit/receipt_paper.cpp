#include "widgets/kit/receipt_paper.h"

#include "core/theme/app_fonts.h"
#include "core/ui_rules/kit_geometry.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace ovra {

namespace {

constexpr double kStampTilt = -8;  // degrees, counter-clockwise
constexpr double kRingWidth = 2;
constexpr double kInnerRingGap = 5;

// The paper at one size, device pixel ratio and pair of colours: its fill and the outline of its torn edge.
struct PaperKey {
    QSize size;
    qreal ratio = 1;
    QRgb fill = 0;
    QRgb line = 0;
    bool operator==(const PaperKey &) const = default;
};

// The paper drawn once for each of the few sizes it was shown at lately. Filling and stroking the teeth's outline costs
// over a million instructions a paint, and the pages that hold a receipt are built again for every sale at the sizes
// they had (the charge page's total, the sale done page's receipt); a picture is drawn in a fraction of that. The
// pictures are the paper drawn on nothing, so drawn over the page they give the pixels the paper itself would.
const QImage &paperPicture(const PaperKey &key) {
    constexpr std::size_t kKept = 4;
    thread_local std::vector<std::pair<PaperKey, QImage>> recent;  // the newest first
    const auto known =
        std::find_if(recent.begin(), recent.end(), [&key](const auto &kept) { return kept.first == key; });
    if (known != recent.end()) {
        std::rotate(recent.begin(), known, known + 1);
        return recent.front().second;
    }
    QImage picture(key.size * key.ratio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(key.ratio);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath outline = ReceiptEdge::outline(QSizeF(key.size));
    p.fillPath(outline, QColor::fromRgba(key.fill));
    p.setPen(QPen(QColor::fromRgba(key.line), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);
    p.end();
    if (recent.size() == kKept) recent.pop_back();
    recent.insert(recent.begin(), {key, std::move(picture)});
    return recent.front().second;
}

}  // namespace

ReceiptPaper::ReceiptPaper(QWidget *content, QMargins insets, QWidget *parent) : QWidget(parent), content_(content) {
    auto *layout = new QVBoxLayout(this);
    // 5 more pixels at the bottom keep the content out of the teeth.
    layout->setContentsMargins(insets.left(), insets.top(), insets.right(),
                               insets.bottom() + static_cast<int>(ReceiptEdge::kToothDepth));
    layout->addWidget(content);
}

void ReceiptPaper::paintEvent(QPaintEvent *) {
    if (width() <= 0 || height() <= 0) return;
    QPainter p(this);
    p.drawImage(QPointF(0, 0), paperPicture({.size = size(),
                                             .ratio = devicePixelRatioF(),
                                             .fill = AppColors::surfaceRaised().rgba(),
                                             .line = AppColors::line().rgba()}));
}

DashedDivider::DashedDivider(QWidget *parent) : QWidget(parent) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DashedDivider::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setPen(QPen(AppColors::line(), 1));
    for (const auto &[from, to] : dashSegments(width())) p.drawLine(QPointF(from, 0.5), QPointF(to, 0.5));
}

PaidStamp::PaidStamp(const PaidStampOptions &options, QWidget *parent) : QWidget(parent), options_(options) {
    const int side = static_cast<int>(std::ceil(options.size));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PaidStamp::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = options_.size;
    const QColor colour = options_.color();
    p.translate(s / 2, s / 2);
    p.rotate(kStampTilt);
    p.setPen(QPen(colour, kRingWidth));
    p.setBrush(Qt::NoBrush);
    const double outer = s / 2 - kRingWidth / 2;
    p.drawEllipse(QPointF(0, 0), outer, outer);
    const double inner = outer - kInnerRingGap;
    p.drawEllipse(QPointF(0, 0), inner, inner);
    // Sizes follow the stamp alone, never the system text scale, so the word keeps its place in the rings.
    const double iconPx = 0.26 * s;
    TextStyle word = PosType::title(0.15 * s, 800);
    word.letterSpacing = 0.8;
    const double wordH = lineHeight(word);
    const double top = -(iconPx + wordH) / 2;
    paintIcon(p, QRectF(-iconPx / 2, top, iconPx, iconPx), options_.icon, colour, iconPx);
    const double room = 2 * inner - 0.2 * s;
    paintText(p, QRectF(-room / 2, top + iconPx, room, wordH), options_.label.toUpper(), word, colour,
              {.fit = TextFit::shrink, .alignment = Qt::AlignCenter});
}

}  // namespace ovra

/*
 * Turns a text into a square matrix of dark and light modules through libqrencode and draws it
 * with QPainter. Encoding happens once and the result is kept, so painting only walks the stored
 * bits. The picture and the widget both go through the same paint routine, which draws the dark
 * modules and, on request, a badge, and leaves everything else as the background it finds. An
 * empty code paints nothing.
 */
#include "widgets/kit/qr_code.h"

#include "core/theme/app_theme.h"

#include <QPainter>

#include <qrencode.h>

#include <algorithm>
#include <cmath>

namespace ovra {

// Version 0 lets the library choose the smallest version that holds the UTF-8 bytes. A null result
// leaves the code empty.
QrCode QrCode::encode(const QString &text, QrLevel level) {
    QrCode code;
    const QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty()) return code;
    QRcode *qr = QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char *>(bytes.constData()), 0,
                                   level == QrLevel::high ? QR_ECLEVEL_H : QR_ECLEVEL_M);
    if (!qr) return code;
    code.width_ = qr->width;
    code.modules_.resize(std::size_t(qr->width) * std::size_t(qr->width));
    // The library packs several flags into each byte; only the lowest bit tells dark from light.
    for (std::size_t i = 0; i < code.modules_.size(); ++i) code.modules_[i] = (qr->data[i] & 1) != 0;
    QRcode_free(qr);
    return code;
}

void QrCode::paint(QPainter &p, const QRectF &box, const QrPaint &how) const {
    if (isEmpty()) return;
    const double side = std::min(box.width(), box.height());
    const int span = width_ + 2 * how.quietModules;
    // With a box of 200, a width of 25 and 4 quiet modules, the span is 33; whole pixels give
    // modules of 6, so 198 are drawn and 1 is left on each side.
    const double module = how.wholePixels ? std::max(1.0, std::floor(side / span)) : side / span;
    const double drawn = module * span;
    QPointF origin(box.center().x() - drawn / 2, box.center().y() - drawn / 2);
    if (how.wholePixels) origin = QPointF(std::round(origin.x()), std::round(origin.y()));
    origin += QPointF(how.quietModules * module, how.quietModules * module);
    // Fractional modules overlap a hair so no seam shows between neighbours.
    const double overlap = how.wholePixels ? 0.0 : 0.05;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(how.dark);
    for (int y = 0; y < width_; ++y)
        for (int x = 0; x < width_; ++x)
            if (dark(x, y))
                p.drawRect(
                    QRectF(origin.x() + x * module, origin.y() + y * module, module + overlap, module + overlap));
    if (how.badge) {
        // 64 px on a large code, smaller on a small one, on a light square one module wider than the badge.
        const double code = module * width_;
        // The cap is reached at a code 320 wide; one 150 wide gets a badge of 30.
        const double badge = std::min(64.0, code * 0.2);
        const QPointF centre(origin.x() + code / 2, origin.y() + code / 2);
        const QRectF mark(centre.x() - badge / 2, centre.y() - badge / 2, badge, badge);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setBrush(how.light);
        p.drawRect(mark.adjusted(-module, -module, module, module));
        p.setBrush(AppColors::brand());
        p.drawRoundedRect(mark, badge * 0.22, badge * 0.22);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(AppColors::white(), badge * 0.12));
        p.drawEllipse(mark.center(), badge * 0.24, badge * 0.24);
    }
    p.restore();
}

QImage QrCode::image(int side, QColor background, const QrPaint &how) const {
    if (isEmpty() || side <= 0) return {};
    // A new QImage holds undefined pixels, so it must be filled before painting.
    QImage picture(side, side, QImage::Format_RGB32);
    picture.fill(background);
    QPainter p(&picture);
    paint(p, QRectF(0, 0, side, side), how);
    return picture;
}

QrCodeView::QrCodeView(int size, QWidget *parent) : QWidget(parent), size_(size) {
    setFixedSize(size, size);
}

// An unchanged text returns early, which saves encoding it again.
void QrCodeView::setText(const QString &text) {
    if (text == text_) return;
    text_ = text;
    code_ = QrCode::encode(text);
    update();
}

void QrCodeView::setFaded(bool faded) {
    if (faded == faded_) return;
    faded_ = faded;
    update();
}

void QrCodeView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setOpacity(faded_ ? 0.25 : 1.0);
    code_.paint(p, QRectF(rect()), {.dark = AppColors::ink(), .quietModules = 4});
}

}  // namespace ovra

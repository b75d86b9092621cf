/*
 * Turns a text into a square grid of dark and light modules with libqrencode and paints that grid
 * with a badge over its centre. encode() copies the library's result into the object, so painting
 * needs nothing from the library. A width of 0 marks an empty code, and paint() then draws
 * nothing.
 */
#include "features/customer_display/display_qr.h"

#include "core/theme/app_theme.h"

#include <QPainter>
#include <QPainterPath>

#include <qrencode.h>

#include <algorithm>
#include <cmath>

namespace ovra {

DisplayQrCode DisplayQrCode::encode(const QString &text) {
    DisplayQrCode code;
    if (text.isEmpty()) return code;
    const QByteArray bytes = text.toUtf8();
    QRcode *qr = QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char *>(bytes.constData()), 0,
                                   QR_ECLEVEL_H);
    if (!qr) return code;
    code.width_ = qr->width;
    code.modules_.resize(std::size_t(qr->width) * std::size_t(qr->width));
    // libqrencode gives one byte per module, row by row; its lowest bit is the colour and the
    // higher bits tell the module's role, which painting does not need.
    for (std::size_t i = 0; i < code.modules_.size(); ++i) code.modules_[i] = (qr->data[i] & 1) != 0;
    QRcode_free(qr);
    return code;
}

void DisplayQrCode::paint(QPainter &p, const QRectF &box) const {
    if (isEmpty()) return;
    const double side = std::min(box.width(), box.height());
    // Whole-pixel modules keep the edges sharp for a camera.
    const double module = std::max(1.0, std::floor(side / width_));
    const double drawn = module * width_;
    // The origin is rounded as well, or whole-pixel modules would still straddle pixels. With 33
    // modules in a 300 px box at 0, a module is 9 px, the code 297 px, and the origin 1.5 becomes
    // 2.
    const QPointF origin(std::round(box.center().x() - drawn / 2), std::round(box.center().y() - drawn / 2));
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(Qt::black));
    for (int y = 0; y < width_; ++y) {
        for (int x = 0; x < width_; ++x) {
            if (dark(x, y)) p.drawRect(QRectF(origin.x() + x * module, origin.y() + y * module, module, module));
        }
    }
    // The brand badge, 64 px on a large code, smaller on a small one, on a white square that clears the modules
    // under it.
    p.setRenderHint(QPainter::Antialiasing, true);
    // For a 297 px code the badge is 59.4 px, and the cap of 64 applies from 320 px on. The white
    // square adds one module on each side.
    const double badge = std::min(64.0, drawn * 0.2);
    const QRectF clear(origin.x() + drawn / 2 - badge / 2 - module, origin.y() + drawn / 2 - badge / 2 - module,
                       badge + 2 * module, badge + 2 * module);
    p.setBrush(QColor(Qt::white));
    p.drawRect(clear);
    const QRectF mark(origin.x() + drawn / 2 - badge / 2, origin.y() + drawn / 2 - badge / 2, badge, badge);
    p.setBrush(AppColors::brand());
    p.drawRoundedRect(mark, badge * 0.22, badge * 0.22);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(AppColors::white(), badge * 0.12));
    p.drawEllipse(mark.center(), badge * 0.24, badge * 0.24);
    p.restore();
}

}  // namespace ovra

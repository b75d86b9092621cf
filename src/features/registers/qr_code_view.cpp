/*
 * Encodes text into a grid of dark and light modules and paints that grid, either into an image or
 * as a widget. qrModules does the encoding and paintModules the drawing for both. The widget keeps
 * the encoded grid between paints, so only a change of text encodes again, while fading merely
 * repaints.
 */
#include "features/registers/qr_code_view.h"

#include "core/theme/app_theme.h"

#include <QPainter>

#include <qrencode.h>

#include <memory>

namespace ovra {

namespace {
constexpr int kQuietModules = 4;

// The quiet zone counts as modules on both sides: a 21-module code in a 290 px area gets 290 / 29
// = 10 px each, starting at 40 px. The extra 0.05 overlaps neighbours so fractional sizes leave no
// hairlines.
void paintModules(QPainter &p, const std::vector<std::vector<bool>> &modules, const QRectF &area, QColor dark) {
    const int count = static_cast<int>(modules.size());
    if (count == 0) return;
    const double unit = area.width() / double(count + 2 * kQuietModules);
    p.setPen(Qt::NoPen);
    p.setBrush(dark);
    for (int y = 0; y < count; ++y)
        for (int x = 0; x < count; ++x)
            if (modules[y][x])
                p.drawRect(QRectF(area.left() + (x + kQuietModules) * unit, area.top() + (y + kQuietModules) * unit,
                                  unit + 0.05, unit + 0.05));
}

}  // namespace

std::vector<std::vector<bool>> qrModules(const QString &text) {
    const QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty()) return {};
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char *>(bytes.constData()), 0,
                          QR_ECLEVEL_M),
        &QRcode_free);
    if (!code) return {};
    std::vector<std::vector<bool>> rows(code->width, std::vector<bool>(code->width));
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x) rows[y][x] = code->data[y * code->width + x] & 1;
    return rows;
}

QImage qrImage(const QString &text, int size, QColor dark, QColor light) {
    QImage image(size, size, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels and paintModules draws only dark squares, so the
    // fill supplies the light ones.
    image.fill(light);
    QPainter p(&image);
    paintModules(p, qrModules(text), QRectF(0, 0, size, size), dark);
    return image;
}

QrCodeView::QrCodeView(int size, QWidget *parent) : QWidget(parent), size_(size) {
    setFixedSize(size, size);
}

void QrCodeView::setText(const QString &text) {
    if (text == text_) return;
    text_ = text;
    modules_ = qrModules(text);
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
    paintModules(p, modules_, QRectF(rect()), AppColors::ink());
}

}  // namespace ovra

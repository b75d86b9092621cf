/*
 * Shrinks a picture that is over the limit, paints it on a white canvas and encodes the canvas in
 * memory.
 */
#include "core/media/flat_jpeg.h"

#include <QBuffer>
#include <QPainter>

#include <algorithm>

namespace ovra {

std::optional<QByteArray> encodeFlatJpeg(const QImage &image, int maxSide, int quality) {
    QImage fitted = image;
    if (std::max(fitted.width(), fitted.height()) > maxSide)
        fitted = fitted.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // This format has no transparency, matching JPEG.
    QImage flat(fitted.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        // The painter's scope closes before encoding, so painting has ended by then.
        QPainter p(&flat);
        p.drawImage(0, 0, fitted);
    }
    QByteArray out;
    QBuffer sink(&out);
    sink.open(QIODevice::WriteOnly);
    if (!flat.save(&sink, "JPEG", quality)) return std::nullopt;
    return out;
}

}  // namespace ovra

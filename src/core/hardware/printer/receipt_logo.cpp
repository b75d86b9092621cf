#include "core/hardware/printer/receipt_logo.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <qcoro/qcoronetworkreply.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace ovra {

namespace {

constexpr int kHeightLimit = 120;
// A logo kept on this machine is a picture file: nothing larger is read (the address may come from the server, and a
// device such as /dev/zero never ends).
constexpr qint64 kLocalLogoBytesLimit = 8 * 1024 * 1024;

int widthLimit(int paperMm) {
    return paperMm < 80 ? 140 : 200;
}

// 0.299 R + 0.587 G + 0.114 B, cut to a whole number, in exact integer arithmetic.
int luminance(QRgb pixel) {
    return (299 * qRed(pixel) + 587 * qGreen(pixel) + 114 * qBlue(pixel)) / 1000;
}

// ((v / 255 - 0.5) * 1.96 + 0.5) * 255 kept in 0..255 and cut: 1.96 v - 122.4, computed exactly.
int raisedContrast(int v) {
    const int hundredths = 196 * v - 12240;
    if (hundredths <= 0) return 0;
    return std::min(255, hundredths / 100);
}

// Each channel over opaque white: c a + 255 (1 - a).
QImage flattenedOnWhite(const QImage &image) {
    QImage in = image.convertToFormat(QImage::Format_ARGB32);  // not premultiplied
    QImage out(in.size(), QImage::Format_RGB32);
    for (int y = 0; y < in.height(); ++y) {
        const auto *src = reinterpret_cast<const QRgb *>(in.constScanLine(y));
        auto *dst = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < in.width(); ++x) {
            const int a = qAlpha(src[x]);
            const auto over = [a](int c) { return (c * a + 255 * (255 - a) + 127) / 255; };
            dst[x] = qRgb(over(qRed(src[x])), over(qGreen(src[x])), over(qBlue(src[x])));
        }
    }
    return out;
}

// Box (area-average) resampling to a smaller size: each target pixel is the mean of the source pixels it covers.
QImage shrunk(const QImage &image, int width, int height) {
    const QImage in = image.convertToFormat(QImage::Format_RGB32);
    QImage out(width, height, QImage::Format_RGB32);
    const int sourceWidth = in.width();
    const int sourceHeight = in.height();
    for (int y = 0; y < height; ++y) {
        const int y0 = int(std::int64_t(y) * sourceHeight / height);
        const int y1 = std::max(y0 + 1, int(std::int64_t(y + 1) * sourceHeight / height));
        auto *dst = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int x0 = int(std::int64_t(x) * sourceWidth / width);
            const int x1 = std::max(x0 + 1, int(std::int64_t(x + 1) * sourceWidth / width));
            std::int64_t r = 0, g = 0, b = 0;
            for (int sy = y0; sy < y1; ++sy) {
                const auto *src = reinterpret_cast<const QRgb *>(in.constScanLine(sy));
                for (int sx = x0; sx < x1; ++sx) {
                    r += qRed(src[sx]);
                    g += qGreen(src[sx]);
                    b += qBlue(src[sx]);
                }
            }
            const std::int64_t n = std::int64_t(y1 - y0) * (x1 - x0);
            dst[x] = qRgb(int(r / n), int(g / n), int(b / n));
        }
    }
    return out;
}

}  // namespace

QCoro::Task<std::optional<QByteArray>> fetchLogoBytes(QString address, QNetworkAccessManager *network,
                                                      std::chrono::milliseconds timeout) {
    std::optional<QByteArray> bytes;
    QFile file;
    const QUrl url(address);
    std::unique_ptr<QNetworkAccessManager> own;
    std::unique_ptr<QNetworkReply> reply;
    QTimer deadline;
    QCoro::Task<bool> finishing;
    int status = 0;

    if (address.startsWith(QLatin1String("file://"))) {
        const QFileInfo info(url.toLocalFile());
        if (!info.isFile() || info.size() > kLocalLogoBytesLimit) co_return bytes;
        file.setFileName(info.filePath());
        if (file.open(QIODevice::ReadOnly)) bytes = file.read(kLocalLogoBytesLimit);
        if (bytes && bytes->isEmpty()) bytes.reset();
        co_return bytes;
    }
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        co_return bytes;

    if (!network) {
        own = std::make_unique<QNetworkAccessManager>();
        network = own.get();
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(int(timeout.count()));
    reply.reset(network->get(request));
    // The transfer time-out only counts silence; this bounds the whole fetch, the connection included.
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply.get(), &QNetworkReply::abort);
    deadline.start(timeout);
    if (!reply->isFinished()) {
        finishing = qCoro(reply.get()).waitForFinished();
        co_await finishing;
    }
    deadline.stop();
    status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) bytes = reply->readAll();
    if (bytes && bytes->isEmpty()) bytes.reset();
    co_return bytes;
}

std::optional<QImage> prepareReceiptLogo(const QByteArray &bytes, int paperMm) {
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);  // the orientation the picture's metadata records
    QImage image = reader.read();
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) return std::nullopt;

    image = image.hasAlphaChannel() ? flattenedOnWhite(image) : image.convertToFormat(QImage::Format_RGB32);

    const int maxWidth = widthLimit(paperMm);
    const double scale = std::min({double(maxWidth) / image.width(), double(kHeightLimit) / image.height(), 1.0});
    if (scale < 1.0) {
        const int width = std::clamp(int(std::lround(image.width() * scale)), 1, maxWidth);
        const int height =
            std::clamp(int(std::lround(double(width) * image.height() / image.width())), 1, kHeightLimit);
        image = shrunk(image, width, height);
    }

    QImage out(image.size(), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        const auto *src = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        auto *dst = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int v = raisedContrast(luminance(src[x]));
            // The pixel is grey now, so its luminance is v.
            dst[x] = v < 140 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
        }
    }
    return out;
}

ReceiptLogoCache::ReceiptLogoCache(Fetch fetch) : fetch_(std::move(fetch)) {
    if (!fetch_) fetch_ = [](QString address) { return fetchLogoBytes(std::move(address)); };
}

QCoro::Task<std::optional<QImage>> ReceiptLogoCache::load(std::optional<QString> address, int paperMm) {
    const QString trimmed = address ? address->trimmed() : QString();
    // The slot and the fetch outlive this cache if it goes while the logo is on its way.
    const auto slot = slot_;
    const Fetch fetch = fetch_;
    QCoro::Task<std::optional<QByteArray>> fetching;
    std::optional<QByteArray> bytes;
    std::optional<QImage> image;
    if (trimmed.isEmpty()) co_return image;
    if (slot->address == trimmed && slot->paperMm == paperMm && !slot->image.isNull()) {
        image = slot->image;  // a copy: co_return of the slot's own image would move it out of the slot
        co_return image;
    }
    try {
        fetching = fetch(trimmed);
        bytes = co_await fetching;
    } catch (...) {
        bytes.reset();
    }
    if (bytes) image = prepareReceiptLogo(*bytes, paperMm);
    if (image) *slot = Slot{.address = trimmed, .paperMm = paperMm, .image = *image};
    co_return image;
}

}  // namespace ovra

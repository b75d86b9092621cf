/*
 * Turns a chosen picture file into a small JPEG for the business logo. The picker waits for a
 * choice, then a worker thread reads the file within the size limit, decodes it and encodes it
 * again. A failure leaves the worker as a value in LogoShrunk and is thrown as LogoImageError in
 * the awaiting coroutine.
 */
#include "features/settings_business/logo_picker.h"

#include "core/media/flat_jpeg.h"
#include "widgets/navigation/file_choice.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>

namespace ovra {
using namespace Qt::StringLiterals;

const char *LogoImageError::what() const noexcept {
    return kind_ == Kind::tooBig ? "logo file too big" : "Not an image";
}

QByteArray resizeLogoToJpeg(const QByteArray &bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // A picture of many megapixels is decoded straight at the size it is shrunk to, where the format can.
    const QSize stored = reader.size();
    // A stored 4000 x 3000 picture is decoded at 512 x 384. The bounds are square, so a quarter
    // turn from the orientation tag still fits them.
    if (stored.isValid() && std::max(stored.width(), stored.height()) > kLogoMaxSide &&
        reader.supportsOption(QImageIOHandler::ScaledSize))
        reader.setScaledSize(stored.scaled(kLogoMaxSide, kLogoMaxSide, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    if (image.isNull()) throw LogoImageError(LogoImageError::Kind::notAnImage);
    std::optional<QByteArray> jpeg = encodeFlatJpeg(image, kLogoMaxSide, kLogoJpegQuality);
    if (!jpeg) throw LogoImageError(LogoImageError::Kind::notAnImage);
    return *std::move(jpeg);
}

namespace {

struct LogoShrunk {
    QByteArray jpeg;
    std::optional<LogoImageError::Kind> problem;
};

// LogoImageError is no QException, so QtConcurrent would pass it on as QUnhandledException and
// callers could not catch it by its kind. It is therefore returned as data.
LogoShrunk shrinkLogoOnWorker(const QByteArray &bytes) {
    try {
        return {resizeLogoToJpeg(bytes), std::nullopt};
    } catch (const LogoImageError &e) {
        return {{}, e.kind()};
    }
}

// Runs on a worker thread: only a regular file, never more than the limit plus one byte.
LogoShrunk readAndShrinkLogo(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.isSequential()) return {{}, LogoImageError::Kind::notAnImage};
    if (file.size() > kLogoMaxFileBytes) return {{}, LogoImageError::Kind::tooBig};
    // The file may grow after the size check, so one byte past the limit is asked for: getting
    // 20971521 bytes means it is too big.
    const QByteArray bytes = file.read(kLogoMaxFileBytes + 1);
    if (bytes.size() > kLogoMaxFileBytes) return {{}, LogoImageError::Kind::tooBig};
    return shrinkLogoOnWorker(bytes);
}

// The source is ignored, as files are the one thing offered here. A cancelled choice gives none
// and starts no worker.
QCoro::Task<std::optional<QByteArray>> pickLogoOnDesktop(QWidget *over, PhotoSource) {
    QCoro::Task<std::optional<QString>> choosing =
        chooseExistingFile(over, u"(*.jpg *.jpeg *.png *.webp *.gif *.bmp *.JPG *.JPEG *.PNG *.WEBP *.GIF *.BMP)"_s);
    const std::optional<QString> chosen = co_await std::move(choosing);
    if (!chosen) co_return std::nullopt;
    QFuture<LogoShrunk> working = QtConcurrent::run(readAndShrinkLogo, *chosen);
    LogoShrunk shrunk = co_await working;
    if (shrunk.problem) throw LogoImageError(*shrunk.problem);
    co_return shrunk.jpeg;
}

}  // namespace

QCoro::Task<QByteArray> resizeLogoOffThread(QByteArray bytes) {
    QFuture<LogoShrunk> working = QtConcurrent::run(shrinkLogoOnWorker, bytes);
    LogoShrunk shrunk = co_await working;
    if (shrunk.problem) throw LogoImageError(*shrunk.problem);
    co_return shrunk.jpeg;
}

bool logoCameraAvailable() {
    return false;
}

const Cell<BusinessLogoPicker> businessLogoPickerProvider{
    u"businessLogoPickerProvider"_s, [](Ref &) -> BusinessLogoPicker { return pickLogoOnDesktop; }};

}  // namespace ovra

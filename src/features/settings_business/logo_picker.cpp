#include "features/settings_business/logo_picker.h"

#include "widgets/navigation/overlay_result.h"

#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QImageReader>
#include <QPainter>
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
    if (stored.isValid() && std::max(stored.width(), stored.height()) > kLogoMaxSide &&
        reader.supportsOption(QImageIOHandler::ScaledSize))
        reader.setScaledSize(stored.scaled(kLogoMaxSide, kLogoMaxSide, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull()) throw LogoImageError(LogoImageError::Kind::notAnImage);
    if (std::max(image.width(), image.height()) > kLogoMaxSide)
        image = image.scaled(kLogoMaxSide, kLogoMaxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QPainter p(&flat);
        p.drawImage(0, 0, image);
    }
    QByteArray out;
    QBuffer sink(&out);
    sink.open(QIODevice::WriteOnly);
    if (!flat.save(&sink, "JPEG", kLogoJpegQuality)) throw LogoImageError(LogoImageError::Kind::notAnImage);
    return out;
}

namespace {

struct LogoShrunk {
    QByteArray jpeg;
    std::optional<LogoImageError::Kind> problem;
};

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
    const QByteArray bytes = file.read(kLogoMaxFileBytes + 1);
    if (bytes.size() > kLogoMaxFileBytes) return {{}, LogoImageError::Kind::tooBig};
    return shrinkLogoOnWorker(bytes);
}

QCoro::Task<std::optional<QByteArray>> pickLogoOnDesktop(QWidget *over, PhotoSource) {
    // The non-blocking dialog: no nested event loop. Closing or losing it any way gives none.
    auto *dialog = new QFileDialog(over);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(u"(*.jpg *.jpeg *.png *.webp *.gif *.bmp *.JPG *.JPEG *.PNG *.WEBP *.GIF *.BMP)"_s);
    const OverlayResult<QString> result;
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [result](const QString &f) { result.complete(f); });
    QObject::connect(dialog, &QDialog::finished, dialog, [result] { result.complete(std::nullopt); });
    QObject::connect(dialog, &QObject::destroyed, [result] { result.complete(std::nullopt); });
    dialog->open();
    const std::optional<QString> chosen = co_await result;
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

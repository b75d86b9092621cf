// The media module: sounds and the camera through Qt Multimedia, and the code reader (ZXing). Opened by the App
// library the first time one of them is needed (core/platform/media_module.h).
#include "core/platform/media_module.h"

#include <QAudioDevice>
#include <QCamera>
#include <QCameraDevice>
#include <QDebug>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPointer>
#include <QSoundEffect>
#include <QVideoFrame>
#include <QVideoSink>

// Text comes out as UTF-8 (std::string), the form the reader moves to in its next release.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <optional>

namespace ovra::platform {

namespace {

// Maps a kind to the reader's format. A value outside the enum gives None, which adds nothing to
// the format set built in readCodes().
ZXing::BarcodeFormat formatOf(BarcodeKind kind) {
    switch (kind) {
        case BarcodeKind::qrCode:
            return ZXing::BarcodeFormat::QRCode;
        case BarcodeKind::ean13:
            return ZXing::BarcodeFormat::EAN13;
        case BarcodeKind::ean8:
            return ZXing::BarcodeFormat::EAN8;
        case BarcodeKind::upcA:
            return ZXing::BarcodeFormat::UPCA;
        case BarcodeKind::upcE:
            return ZXing::BarcodeFormat::UPCE;
        case BarcodeKind::code128:
            return ZXing::BarcodeFormat::Code128;
        case BarcodeKind::code39:
            return ZXing::BarcodeFormat::Code39;
    }
    return ZXing::BarcodeFormat::None;
}

// The way back from formatOf(). The reader knows more formats than the app has kinds, and those
// give nullopt.
std::optional<BarcodeKind> kindOf(ZXing::BarcodeFormat format) {
    switch (format) {
        case ZXing::BarcodeFormat::QRCode:
            return BarcodeKind::qrCode;
        case ZXing::BarcodeFormat::EAN13:
            return BarcodeKind::ean13;
        case ZXing::BarcodeFormat::EAN8:
            return BarcodeKind::ean8;
        case ZXing::BarcodeFormat::UPCA:
            return BarcodeKind::upcA;
        case ZXing::BarcodeFormat::UPCE:
            return BarcodeKind::upcE;
        case ZXing::BarcodeFormat::Code128:
            return BarcodeKind::code128;
        case ZXing::BarcodeFormat::Code39:
            return BarcodeKind::code39;
        default:
            return std::nullopt;
    }
}

// Works on its arguments and locals alone, which is what lets decodeBarcodes() be called from any
// thread. The result is empty when nothing was found.
std::vector<DetectedCode> readCodes(const QImage &image, const std::vector<BarcodeKind> &kinds) {
    std::vector<DetectedCode> out;
    // No kinds must stop here: ZXing takes an empty format set as no restriction and would look
    // for every format.
    if (image.isNull() || kinds.empty()) return out;
    // One grey channel is all the reader needs; converting once also fixes the row layout it is given.
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    ZXing::BarcodeFormats formats;
    for (BarcodeKind kind : kinds) formats |= formatOf(kind);
    ZXing::DecodeHints hints;
    hints.setFormats(formats);
    // Spends more time per picture to find codes that a quick pass would miss.
    hints.setTryHarder(true);
    // Also tries the picture turned by quarter turns, so a linear code held upright is still read.
    hints.setTryRotate(true);
    // The view borrows the pixels of grey without copying them, so grey has to outlive the read.
    // The row length is passed because QImage pads rows to four bytes: a grey row 641 pixels wide
    // takes 644 bytes, and assuming 641 would skew each following row.
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                int(grey.bytesPerLine()));
    for (const ZXing::Result &result : ZXing::ReadBarcodes(view, hints)) {
        if (!result.isValid()) continue;
        const auto kind = kindOf(result.format());
        // A format without a kind is skipped rather than reported under a wrong one.
        if (!kind) continue;
        out.push_back({*kind, QString::fromStdString(result.text())});
    }
    return out;
}

// One QSoundEffect per sound, loaded from the constructor on and reused by each play(). A failed
// load shows up twice: in the log when the status changes, and as the returned text when play() is
// called.
class QtSound final : public ModuleSound {
public:
    explicit QtSound(const QUrl &source) : player_(new QSoundEffect) {
        player_->setLoopCount(1);
        player_->setSource(source);
        QSoundEffect *player = player_;
        // The lambda captures the player and not this, and the player is its context, so the
        // connection cannot outlast what it uses.
        QObject::connect(player, &QSoundEffect::statusChanged, player, [player] {
            if (player->status() == QSoundEffect::Error)
                qWarning().noquote() << "Sound failed:"
                                     << "could not load" << player->source().toString();
        });
    }
    // The player has no parent, so it is deleted here; deleting null is harmless if it has already
    // gone.
    ~QtSound() override { delete player_.data(); }

    QString play() override {
        if (!player_ || player_->status() == QSoundEffect::Error)
            return QStringLiteral("could not load ") + (player_ ? player_->source().toString() : QString());
        // Stopping first makes a sound that is still running begin again.
        player_->stop();
        player_->play();
        return {};
    }

private:
    // Turns null by itself if the player is destroyed elsewhere, which play() checks for.
    QPointer<QSoundEffect> player_;
};

// Builds the camera, capture session and sink on the first start() that finds a device, then keeps
// them, so later starts and stops only switch the same camera. Frames travel from the camera
// through the session to the sink, whose signal hands them to the events as images.
class QtCamera final : public ModuleCamera {
public:
    explicit QtCamera(ModuleCameraEvents events) : events_(std::move(events)) {}
    ~QtCamera() override {
        if (camera_) camera_->stop();
    }

    void start() override {
        // Already built: building again would add a second set of objects and connections.
        if (camera_) {
            camera_->start();
            return;
        }
        const QCameraDevice device = QMediaDevices::defaultVideoInput();
        // camera_ stays null here, so the next start() looks for a device again and can find one
        // plugged in meanwhile.
        if (device.isNull()) {
            events_.failed(false);
            return;
        }
        camera_ = new QCamera(device, &context_);
        session_ = new QMediaCaptureSession(&context_);
        sink_ = new QVideoSink(&context_);
        session_->setCamera(camera_);
        session_->setVideoSink(sink_);
        QObject::connect(sink_, &QVideoSink::videoFrameChanged, &context_, [this](const QVideoFrame &frame) {
            // Frames that are invalid or cannot be turned into an image are dropped without a
            // report.
            if (!frame.isValid()) return;
            const QImage image = frame.toImage();
            if (!image.isNull()) events_.frame(image);
        });
        // The first letter is left out of the search so that both "Permission" and "permission"
        // match. For example, "Permission denied" reports refused as true, while a text with
        // neither word reports false.
        QObject::connect(
            camera_, &QCamera::errorOccurred, &context_, [this](QCamera::Error error, const QString &text) {
                if (error == QCamera::NoError) return;
                // Qt 6.4 has no permission API: the system's own refusal shows only in the error's text.
                events_.failed(text.contains(QLatin1String("ermission")) || text.contains(QLatin1String("denied")));
            });
        // Started only after the signals are connected, so an error raised while starting is
        // reported too.
        camera_->start();
    }

    void stop() override {
        if (camera_) camera_->stop();
    }

    // False until a start() has made the camera, since only a real device can tell.
    bool torchAvailable() const override { return camera_ && camera_->isTorchModeSupported(QCamera::TorchOn); }

    void setTorch(bool on) override {
        if (!torchAvailable()) return;
        camera_->setTorchMode(on ? QCamera::TorchOn : QCamera::TorchOff);
    }

private:
    // Declared before context_ and so destroyed after it: the callbacks outlive the camera objects
    // whose signals call them.
    ModuleCameraEvents events_;
    QObject context_;  // owns the camera, session and sink; its connections end with it
    QCamera *camera_ = nullptr;
    QMediaCaptureSession *session_ = nullptr;
    QVideoSink *sink_ = nullptr;
};

// Hands out sounds and cameras that belong to the caller; the module keeps no list of them.
class QtMedia final : public MediaModule {
public:
    bool hasAudioOutput() override { return !QMediaDevices::defaultAudioOutput().isNull(); }
    std::unique_ptr<ModuleSound> makeSound(const QUrl &source) override { return std::make_unique<QtSound>(source); }
    std::unique_ptr<ModuleCamera> makeCamera(ModuleCameraEvents events) override {
        return std::make_unique<QtCamera>(std::move(events));
    }
    std::vector<DetectedCode> decodeBarcodes(const QImage &image, const std::vector<BarcodeKind> &kinds) override {
        return readCodes(image, kinds);
    }
};

}  // namespace

}  // namespace ovra::platform

// The single instance is a function static, so the returned pointer stays valid after the call. A
// different abi number gets null instead.
OVRA_PLATFORM_MODULE_ENTRY(media) {
    static ovra::platform::QtMedia media;
    return abi == ovra::platform::kModuleAbi ? &media : nullptr;
}

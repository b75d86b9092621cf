#include "core/hardware/qr_scanner/camera_frame_source.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

namespace ovra {

CameraFrameSource::CameraFrameSource(QObject *parent) : FrameSource(parent) {}

CameraFrameSource::~CameraFrameSource() {
    if (camera_) camera_->stop();
}

void CameraFrameSource::start() {
    if (failed_) return;
    if (camera_) {
        camera_->start();
        return;
    }
    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    if (device.isNull()) {
        fail_(ScannerFailure::unavailable);
        return;
    }
    camera_ = new QCamera(device, this);
    session_ = new QMediaCaptureSession(this);
    sink_ = new QVideoSink(this);
    session_->setCamera(camera_);
    session_->setVideoSink(sink_);
    connect(sink_, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) { onFrame_(frame); });
    connect(camera_, &QCamera::errorOccurred, this, [this](QCamera::Error error, const QString &text) {
        if (error == QCamera::NoError) return;
        // Qt 6.4 has no permission API: the system's own refusal shows only in the error's text.
        const bool refused = text.contains(QLatin1String("ermission")) || text.contains(QLatin1String("denied"));
        fail_(refused ? ScannerFailure::permissionDenied : ScannerFailure::unavailable);
    });
    camera_->start();
}

void CameraFrameSource::stop() {
    if (camera_) camera_->stop();
}

bool CameraFrameSource::torchAvailable() const {
    return camera_ && camera_->isTorchModeSupported(QCamera::TorchOn);
}

void CameraFrameSource::setTorch(bool on) {
    if (!torchAvailable()) return;
    camera_->setTorchMode(on ? QCamera::TorchOn : QCamera::TorchOff);
}

void CameraFrameSource::fail_(ScannerFailure failure) {
    if (failed_) return;
    failed_ = true;
    if (camera_) camera_->stop();
    // Reported from the event loop, so a caller that starts the source before it listens still hears it.
    QMetaObject::invokeMethod(
        this, [this, failure] { emit failed(failure); }, Qt::QueuedConnection);
}

void CameraFrameSource::onFrame_(const QVideoFrame &frame) {
    if (!frame.isValid()) return;
    const QImage image = frame.toImage();
    if (!image.isNull()) emit frameReady(image);
}

const Cell<FrameSourceFactory> frameSourceFactoryProvider{
    QStringLiteral("frameSourceFactoryProvider"),
    [](Ref &) -> FrameSourceFactory { return [] { return std::make_unique<CameraFrameSource>(); }; }};

}  // namespace ovra

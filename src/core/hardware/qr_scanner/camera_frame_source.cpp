/*
 * Turns the media module's camera into a frame source: start() makes the camera once, and its two
 * callbacks become the frameReady and failed signals. stop() keeps the camera object, so a later
 * start() reuses it. The first failure is final, whether the module is missing or the camera
 * reports it: failed_ stays set and later starts do nothing.
 */
#include "core/hardware/qr_scanner/camera_frame_source.h"

#include "core/platform/media_module.h"

#include <QDebug>

namespace ovra {

CameraFrameSource::CameraFrameSource(QObject *parent) : FrameSource(parent) {}

CameraFrameSource::~CameraFrameSource() {
    if (camera_) camera_->stop();
}

void CameraFrameSource::start() {
    if (failed_) return;
    if (!camera_) {
        QString why;
        auto *media = platform::module<platform::MediaModule>(platform::kMediaModule, &why);
        if (!media) {
            qWarning().noquote() << "Camera unavailable:" << why;
            fail_(ScannerFailure::unavailable);
            return;
        }
        // Both callbacks hold a bare pointer to this object, which is why the camera is owned here
        // and stopped in the destructor.
        camera_ = media->makeCamera({
            .frame = [this](const QImage &frame) { emit frameReady(frame); },
            .failed =
                [this](bool refused) {
                    fail_(refused ? ScannerFailure::permissionDenied : ScannerFailure::unavailable);
                },
        });
    }
    camera_->start();
}

void CameraFrameSource::stop() {
    if (camera_) camera_->stop();
}

bool CameraFrameSource::torchAvailable() const {
    return camera_ && camera_->torchAvailable();
}

void CameraFrameSource::setTorch(bool on) {
    if (camera_) camera_->setTorch(on);
}

void CameraFrameSource::fail_(ScannerFailure failure) {
    // A camera may report trouble more than once; listeners hear only the first.
    if (failed_) return;
    failed_ = true;
    if (camera_) camera_->stop();
    // Reported from the event loop, so a caller that starts the source before it listens still hears it.
    QMetaObject::invokeMethod(
        this, [this, failure] { emit failed(failure); }, Qt::QueuedConnection);
}

const Cell<FrameSourceFactory> frameSourceFactoryProvider{
    QStringLiteral("frameSourceFactoryProvider"),
    [](Ref &) -> FrameSourceFactory { return [] { return std::make_unique<CameraFrameSource>(); }; }};

}  // namespace ovra

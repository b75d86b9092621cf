#pragma once

// The system's default camera through Qt Multimedia: QCamera into a QMediaCaptureSession whose QVideoSink hands
// over every frame as a picture. Without a camera (a headless machine, a desktop without one) the source fails
// with `unavailable` right after start.

#include "core/hardware/qr_scanner/frame_source.h"

#include <QPointer>

class QCamera;
class QMediaCaptureSession;
class QVideoSink;
class QVideoFrame;

namespace ovra {

class CameraFrameSource final : public FrameSource {
    Q_OBJECT
public:
    explicit CameraFrameSource(QObject *parent = nullptr);
    ~CameraFrameSource() override;

    void start() override;
    void stop() override;
    [[nodiscard]] bool torchAvailable() const override;
    void setTorch(bool on) override;

private:
    void fail_(ScannerFailure failure);
    void onFrame_(const QVideoFrame &frame);

    QCamera *camera_ = nullptr;
    QMediaCaptureSession *session_ = nullptr;
    QVideoSink *sink_ = nullptr;
    bool failed_ = false;
};

}  // namespace ovra

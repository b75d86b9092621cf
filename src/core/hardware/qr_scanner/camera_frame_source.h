#pragma once

// The system's default camera through Qt Multimedia (in the media module, opened on the first start): QCamera into a
// QMediaCaptureSession whose QVideoSink hands over every frame as a picture. Without a camera (a headless machine, a
// desktop without one) or without the module the source fails with `unavailable` right after start.

#include "core/hardware/qr_scanner/frame_source.h"

#include <memory>

namespace ovra {

namespace platform {
class ModuleCamera;
}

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

    std::unique_ptr<platform::ModuleCamera> camera_;
    bool failed_ = false;
};

}  // namespace ovra

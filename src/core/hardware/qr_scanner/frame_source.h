#pragma once

// Where camera pictures come from: the camera itself, or in tests a fake that hands in prepared pictures.
// A source starts and stops on request, reports each new picture, and says once when it cannot work at all
// (no camera, or access refused).

#include "core/state/cells/cells.h"

#include <QImage>
#include <QObject>

#include <functional>
#include <memory>

namespace ovra {

enum class ScannerFailure {
    unavailable,       // no camera, or it failed
    permissionDenied,  // the system refused access to the camera
};

class FrameSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~FrameSource() override = default;

    virtual void start() = 0;
    virtual void stop() = 0;
    [[nodiscard]] virtual bool torchAvailable() const { return false; }
    virtual void setTorch(bool on) { Q_UNUSED(on); }

signals:
    void frameReady(const QImage &frame);
    void failed(ovra::ScannerFailure failure);
};

using FrameSourceFactory = std::function<std::unique_ptr<FrameSource>()>;

// How screens get a camera: the system's default camera through Qt Multimedia, unless a test overrides it.
extern const Cell<FrameSourceFactory> frameSourceFactoryProvider;

}  // namespace ovra

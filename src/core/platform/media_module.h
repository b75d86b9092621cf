#pragma once

// The media module (libovra_module_media.so): the system's sound output and camera through Qt Multimedia, and the code
// reader (ZXing), opened the first time a sound plays, the camera starts or a picture is read.

#include "core/hardware/qr_scanner/barcode_decoder.h"
#include "core/platform/platform_module.h"

#include <QImage>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

namespace ovra::platform {

// One sound, loaded once and played from its beginning on each play().
class ModuleSound {
public:
    virtual ~ModuleSound() = default;
    // Starts the sound again from its beginning; what went wrong when it cannot play at all, else nothing.
    virtual QString play() = 0;
};

// What a camera reports, on the thread that made it.
struct ModuleCameraEvents {
    std::function<void(const QImage &)> frame;
    std::function<void(bool refused)> failed;  // refused: the system refused access; else no camera or it failed
};

// The system's default camera, made when it is first started.
class ModuleCamera {
public:
    virtual ~ModuleCamera() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
    [[nodiscard]] virtual bool torchAvailable() const = 0;
    virtual void setTorch(bool on) = 0;
};

class MediaModule {
public:
    [[nodiscard]] virtual bool hasAudioOutput() = 0;
    [[nodiscard]] virtual std::unique_ptr<ModuleSound> makeSound(const QUrl &source) = 0;
    [[nodiscard]] virtual std::unique_ptr<ModuleCamera> makeCamera(ModuleCameraEvents events) = 0;
    // Safe from any thread.
    [[nodiscard]] virtual std::vector<DetectedCode> decodeBarcodes(const QImage &image,
                                                                   const std::vector<BarcodeKind> &kinds) = 0;

protected:
    ~MediaModule() = default;
};

inline constexpr const char *kMediaModule = "media";

}  // namespace ovra::platform

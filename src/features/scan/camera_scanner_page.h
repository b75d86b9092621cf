#pragma once

// "/scan" and "/scan/card": the camera full screen. In product mode every code read goes down the scan road
// (handleScannedCode) as a keyboard-wedge scan would, and the page stays open for the next product until the
// cashier closes it. In return mode the first code read goes back to the page that opened it, untouched, and the
// page closes. A code held in front of the camera is taken again only once 1.2 s passed since it was last taken.
// Without a usable camera the preview's place says why; the buttons still work.

#include "core/hardware/qr_scanner/frame_source.h"
#include "core/hardware/scanner/scan_cooldown.h"
#include "core/router/route_args.h"
#include "widgets/navigation/screen_context.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ovra {

class AppButton;
class CameraView;
class CodeScanner;
struct DetectedCode;

enum class CameraScanMode { product, returnCode };

class CameraScannerPage final : public QWidget {
    Q_OBJECT
public:
    CameraScannerPage(ScreenContext context, std::unique_ptr<FrameSource> camera, CameraScanMode mode,
                      ScanCardReturn result = {}, QWidget *parent = nullptr);
    ~CameraScannerPage() override;

    // One detection of the scanner: only its first code counts.
    void onDetect(const std::vector<DetectedCode> &codes);
    void toggleTorch();
    // Leaves the page (in return mode without a code).
    void close();

    [[nodiscard]] CameraScanMode mode() const { return mode_; }
    [[nodiscard]] bool torch() const;
    [[nodiscard]] const std::optional<ScannerFailure> &failure() const;
    [[nodiscard]] CodeScanner &scanner() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void render_();
    void layout_();

    ScreenContext context_;
    CameraScanMode mode_;
    ScanCardReturn result_;
    ScanCooldown cooldown_{1200};
    bool closed_ = false;

    CameraView *camera_ = nullptr;
    AppButton *done_ = nullptr;
};

}  // namespace ovra

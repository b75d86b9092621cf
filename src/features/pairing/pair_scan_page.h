#pragma once

// "/pair/scan": the camera full screen, waiting for the pairing QR of the owner's dashboard. It reads QR codes
// only, hands the first pairing code it finds back to the page that opened it and closes; it sends nothing
// itself. A QR that holds no pairing code shows a notice and scanning goes on. Without a usable camera the
// preview gives way to a dark panel that says why and offers typing the code instead; the flashlight shows only
// while a camera that has one runs.

#include "core/hardware/qr_scanner/frame_source.h"
#include "features/pairing/pair_flow.h"
#include "widgets/navigation/screen_context.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace ovra {

class CameraView;
class CodeScanner;
class PairNotice;
struct DetectedCode;

// The route's result: what the opening page runs with the code read. Handed to the page as the navigation's
// extra; closing the page without a code runs nothing.
struct PairScanReturn {
    std::function<void(const QString &code)> onCode;
};

class PairScanPage final : public QWidget {
    Q_OBJECT
public:
    PairScanPage(ScreenContext context, std::unique_ptr<FrameSource> camera, PairScanReturn result,
                 QWidget *parent = nullptr);
    ~PairScanPage() override;

    // One detection of the scanner (the first code's raw text counts).
    void onDetect(const std::vector<DetectedCode> &codes);
    void toggleTorch();
    void close();
    // Leaves for the code entry, in place of this page.
    void typeInstead();

    [[nodiscard]] bool handled() const { return handled_; }
    [[nodiscard]] bool invalid() const { return invalid_; }
    [[nodiscard]] bool torch() const;
    [[nodiscard]] const std::optional<ScannerFailure> &failure() const;
    [[nodiscard]] CodeScanner &scanner() const;
    // The viewfinder's window for a page of this size: 0.68 x the shorter side, 180..320 px, centred.
    [[nodiscard]] static QRectF viewfinderWindow(const QSizeF &page);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void refresh_();
    void layout_();

    ScreenContext context_;
    PairScanReturn result_;
    bool handled_ = false;
    bool invalid_ = false;

    CameraView *camera_ = nullptr;
    PairNotice *notice_ = nullptr;
};

}  // namespace ovra

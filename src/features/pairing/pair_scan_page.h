#pragma once

// "/pair/scan": the camera full screen, waiting for the pairing QR of the owner's dashboard. It reads QR codes
// only, hands the first pairing code it finds back to the page that opened it and closes; it sends nothing
// itself. A QR that holds no pairing code shows a notice and scanning goes on. Without a usable camera the
// preview gives way to a dark panel that says why.

#include "core/hardware/qr_scanner/frame_source.h"
#include "features/pairing/pair_flow.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace ovra {

class CodeScanner;
class CloseCircleButton;
class KitIconButton;
class AppText;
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
    PairScanPage(PairDeps deps, std::unique_ptr<FrameSource> camera, PairScanReturn result, QWidget *parent = nullptr);
    ~PairScanPage() override;

    // One detection of the scanner (the first code's raw text counts).
    void onDetect(const std::vector<DetectedCode> &codes);
    void toggleTorch();
    void close();

    [[nodiscard]] bool handled() const { return handled_; }
    [[nodiscard]] bool invalid() const { return invalid_; }
    [[nodiscard]] bool torch() const { return torch_; }
    [[nodiscard]] const std::optional<ScannerFailure> &failure() const { return failure_; }
    [[nodiscard]] CodeScanner &scanner() const { return *scanner_; }
    // The viewfinder's window for a page of this size: 0.68 x the shorter side, 180..320 px, centred.
    [[nodiscard]] static QRectF viewfinderWindow(const QSizeF &page);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void refresh_();
    void layout_();

    PairDeps deps_;
    PairScanReturn result_;
    std::unique_ptr<CodeScanner> scanner_;
    bool handled_ = false;
    bool invalid_ = false;
    bool torch_ = false;
    bool started_ = false;
    std::optional<ScannerFailure> failure_;

    CloseCircleButton *close_ = nullptr;
    KitIconButton *torchButton_ = nullptr;
    AppText *title_ = nullptr;
    AppText *hint_ = nullptr;
    PairNotice *notice_ = nullptr;
    QWidget *unavailable_ = nullptr;
    AppText *unavailableText_ = nullptr;
};

}  // namespace ovra

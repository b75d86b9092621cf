#pragma once

// The camera full screen's common parts, for every page that reads codes with the camera: the live preview
// covering the page (cut to keep its proportions), the close button top left and the flashlight top right (shown
// only while a camera that has one runs), a title and a hint under them, and, when the camera cannot be used, a
// panel in the preview's place that says why, with an optional button (such as "type the code instead"). The page
// puts its own texts in and its own controls on top, and decides what a detection does.

#include "core/hardware/qr_scanner/code_scanner.h"
#include "core/hardware/qr_scanner/frame_source.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace ovra {

class AppButton;
class AppText;
class CloseCircleButton;
class KitIconButton;

struct CameraViewOptions {
    // The start of the parts' object names: "<name>-close", "-torch", "-title", "-hint", "-unavailable",
    // "-unavailable-text" and "-action".
    QString name;
    std::vector<BarcodeKind> formats;
    bool suppressDuplicates = false;
    // Everything but a centred window dimmed, the window outlined in the brand colour.
    bool viewfinder = false;
    // A shade under the top controls, so white texts read over any picture.
    bool topShade = false;
    // The icon of the no-camera panel's button; none, no button.
    QString actionIcon;
    // The key that closes the page, shown on the close button ("Esc"); none when the page has no key for it.
    QString closeKey;
};

struct CameraViewTexts {
    QString title;
    QString hint;  // empty: no hint
    QString close;
    QString flashlight;
    QString unavailable;             // why the camera cannot be used, once it failed
    QString action;                  // the no-camera panel's button
    bool textsWithoutCamera = true;  // false: the title and hint give way to the no-camera panel
};

class CameraView final : public QWidget {
    Q_OBJECT
public:
    CameraView(std::unique_ptr<FrameSource> camera, CameraViewOptions options, QWidget *parent = nullptr);
    ~CameraView() override;

    // Starts the camera once; stop releases it.
    void start();
    void stop();
    void toggleTorch();
    void setTexts(const CameraViewTexts &texts);

    [[nodiscard]] bool torch() const { return torch_; }
    [[nodiscard]] const std::optional<ScannerFailure> &failure() const { return failure_; }
    [[nodiscard]] CodeScanner &scanner() const { return *scanner_; }
    [[nodiscard]] AppButton *actionButton() const { return action_; }

    // The viewfinder's window for a view of this size: 0.68 x the shorter side, 180..320 px, centred.
    [[nodiscard]] static QRectF viewfinderWindow(const QSizeF &size);

signals:
    void detected(const std::vector<ovra::DetectedCode> &codes);
    void closeRequested();
    void actionRequested();
    // The camera failed; failure() says how.
    void cameraFailed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh_();
    void layout_();

    CameraViewOptions options_;
    CameraViewTexts texts_;
    bool torchAvailable_;
    std::unique_ptr<CodeScanner> scanner_;
    bool torch_ = false;
    bool started_ = false;
    std::optional<ScannerFailure> failure_;

    CloseCircleButton *close_ = nullptr;
    KitIconButton *torchButton_ = nullptr;
    AppText *title_ = nullptr;
    AppText *hint_ = nullptr;
    QWidget *unavailable_ = nullptr;
    AppText *unavailableText_ = nullptr;
    AppButton *action_ = nullptr;
};

}  // namespace ovra

/*
 * Shows the camera over the whole page and turns its detections into scanned codes. Showing the
 * page starts the camera; each detection then passes onDetect and its cool-down, and mode_ decides
 * whether the code is handed back or goes to handleScannedCode. closed_ is shared by onDetect and
 * close, so the page stops the camera and goes back only once. render_ runs again when the texts
 * change or the camera fails, and ends by placing the widgets.
 */
#include "features/scan/camera_scanner_page.h"

#include "core/async/clock.h"
#include "core/audio/pos_sounds.h"
#include "core/hardware/qr_scanner/code_scanner.h"
#include "core/theme/spacing.h"
#include "features/scan/scan_handling.h"
#include "features/scan/scan_texts.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_button.h"
#include "widgets/kit/camera_view.h"
#include "widgets/navigation/root_navigator.h"
#include "widgets/overlay/run_action.h"

#include <QKeyEvent>

#include <algorithm>

namespace ovra {

namespace {
// Upper limit for the Done button's width; layout_ makes it narrower on a small page.
constexpr int kScanDoneWidth = 360;

// Used in both modes, so a kind missing here is not asked of the scanner for products or for
// cards.
const std::vector<BarcodeKind> kScanFormats{BarcodeKind::ean13, BarcodeKind::ean8,    BarcodeKind::upcA,
                                            BarcodeKind::upcE,  BarcodeKind::code128, BarcodeKind::code39,
                                            BarcodeKind::qrCode};
}  // namespace

CameraScannerPage::CameraScannerPage(ScreenContext context, std::unique_ptr<FrameSource> camera, CameraScanMode mode,
                                     ScanCardReturn result, QWidget *parent)
    : QWidget(parent), context_(context), mode_(mode), result_(std::move(result)) {
    setObjectName(QStringLiteral("scan-page"));
    // Lets the page itself hold the keyboard, which showEvent asks for so that Escape reaches
    // keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    // The cool-down decides what is taken again, so the scanner itself reports every detection.
    camera_ = new CameraView(std::move(camera),
                             CameraViewOptions{.name = QStringLiteral("scan"),
                                               .formats = kScanFormats,
                                               .suppressDuplicates = false,
                                               .topShade = true,
                                               .closeKey = QStringLiteral("Esc")},
                             this);
    connect(camera_, &CameraView::detected, this, [this](const std::vector<DetectedCode> &codes) { onDetect(codes); });
    connect(camera_, &CameraView::closeRequested, this, [this] { close(); });
    // The failure is not passed along; render_ reads it from the view and picks the text for it.
    connect(camera_, &CameraView::cameraFailed, this, [this] { render_(); });

    done_ = new AppButton(QString(), kFilledButton, this);
    done_->setObjectName(QStringLiteral("scan-done"));
    connect(done_, &QAbstractButton::clicked, this, [this] { close(); });

    // Both child widgets must exist by now, because render_ uses camera_ and done_ without
    // checking them.
    bindTexts(this, [this](const AppLocalizations &) { render_(); });
    render_();
}

CameraScannerPage::~CameraScannerPage() = default;  // the view releases the camera

bool CameraScannerPage::torch() const {
    return camera_->torch();
}

// The reference comes from the camera view, a child of this page, so it must not be kept longer
// than the page.
const std::optional<ScannerFailure> &CameraScannerPage::failure() const {
    return camera_->failure();
}

CodeScanner &CameraScannerPage::scanner() const {
    return camera_->scanner();
}

// Qt can send more than one show event, so start() may be called again on a page already seen. The
// layout comes first, so the view has its size before frames arrive.
void CameraScannerPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    layout_();
    if (!hasFocus()) setFocus(Qt::OtherFocusReason);
    camera_->start();
}

void CameraScannerPage::onDetect(const std::vector<DetectedCode> &codes) {
    if (closed_ || codes.empty()) return;
    const QString code = codes.front().rawValue;
    if (code.isEmpty()) return;
    // Empty values are dropped before this, so they never touch the cool-down. A code taken at
    // 5000 ms is refused at 5800 and taken again at 6300. Monotonic time keeps a change of the
    // system clock from affecting this.
    if (!cooldown_.accept(code, context_.clock().monotonicMs())) return;
    if (mode_ == CameraScanMode::returnCode) {
        (void)PosSounds::play(PosSound::added);
        // Set before the camera stops and the page leaves, so a detection or a close() arriving
        // meanwhile returns at once.
        closed_ = true;
        camera_->stop();
        // Leave first, then hand the code over: the opening page is the one shown when it uses it.
        const auto onCode = result_.onCode;
        // Going back may end this page, so what follows uses only the local copies of the callback
        // and the code.
        context_.back(QStringLiteral("/"));
        if (onCode) onCode(code);
        return;
    }
    // closed_ stays false here, so scanning goes on. handleScannedCode keeps the page in a
    // QPointer and can tell after its lookup whether the page is still there.
    startAction(this, [this, code] { return handleScannedCode(this, context_, code); });
}

void CameraScannerPage::toggleTorch() {
    camera_->toggleTorch();
}

// Reached from the Done button, the view's close request and Escape. result_.onCode is not called
// on this way out.
void CameraScannerPage::close() {
    if (closed_) return;
    closed_ = true;
    camera_->stop();
    context_.back(QStringLiteral("/"));
}

void CameraScannerPage::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        // Returning without the base class keeps the key event accepted, so parent widgets do not
        // act on the same Escape.
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CameraScannerPage::render_() {
    const AppLocalizations &l10n = context_.texts();
    // Return mode gets the card title, no hint and no Done button.
    const bool product = mode_ == CameraScanMode::product;
    const std::optional<ScannerFailure> &failure = camera_->failure();
    camera_->setTexts({.title = l10n.tr(product ? scan_texts::scanProductsTitle : scan_texts::scanCardTitle),
                       .hint = product ? l10n.tr(scan_texts::scanProductsHint) : QString(),
                       .close = l10n.tr(scan_texts::close),
                       .flashlight = l10n.tr(scan_texts::flashlight),
                       .unavailable = !failure ? QString()
                                               : l10n.tr(*failure == ScannerFailure::permissionDenied
                                                             ? scan_texts::cameraDenied
                                                             : scan_texts::cameraUnavailable)});
    done_->setText(l10n.tr(scan_texts::done));
    done_->setVisible(product);
    // A new Done text can change the button's size hint, from which layout_ takes its height.
    layout_();
}

void CameraScannerPage::layout_() {
    camera_->setGeometry(rect());
    // On a page 1000 wide where the limit of 360 applies, the left edge is (1000 - 360) / 2 = 320.
    const int doneWidth = std::min(width() - 2 * Space::xl, kScanDoneWidth);
    const int doneHeight = done_->sizeHint().height();
    done_->setGeometry((width() - doneWidth) / 2, height() - Space::x3 - doneHeight, doneWidth, doneHeight);
    // The camera view fills the same area, so the button has to be lifted above it to be seen and
    // clicked.
    done_->raise();
}

void CameraScannerPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    layout_();
}

}  // namespace ovra

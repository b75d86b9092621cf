/*
 * Shows the camera over the whole page and ends in one of three ways: a pairing code is read, the
 * page is closed, or typing is chosen instead. Signals of the camera view lead to these, and each
 * stops the camera before it navigates. Reading a code or choosing to type sets handled_, after
 * which detections, closing and typing do nothing. Changes to the texts or the notice go through
 * refresh_(), which ends by laying the page out again.
 */
#include "features/pairing/pair_scan_page.h"

#include "core/hardware/qr_scanner/code_scanner.h"
#include "core/router/router_nav.h"
#include "core/theme/spacing.h"
#include "widgets/pairing_kit/pair_pieces.h"
#include "features/pairing/pairing_code.h"
#include "features/pairing/pairing_texts.h"
#include "widgets/kit/camera_view.h"
#include "widgets/navigation/root_navigator.h"

#include <algorithm>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = pairing_texts;

PairScanPage::PairScanPage(ScreenContext context, std::unique_ptr<FrameSource> camera, PairScanReturn result,
                           QWidget *parent)
    : QWidget(parent), context_(context), result_(std::move(result)) {
    setObjectName(u"pair-scan-page"_s);
    camera_ = new CameraView(std::move(camera),
                             CameraViewOptions{.name = u"pair-scan"_s,
                                               .formats = {BarcodeKind::qrCode},
                                               .suppressDuplicates = true,
                                               .viewfinder = true,
                                               .actionIcon = u"keyboard"_s},
                             this);
    camera_->actionButton()->setObjectName(u"pair-scan-type-instead"_s);
    connect(camera_, &CameraView::detected, this, [this](const std::vector<DetectedCode> &codes) { onDetect(codes); });
    connect(camera_, &CameraView::closeRequested, this, [this] { close(); });
    connect(camera_, &CameraView::actionRequested, this, [this] { typeInstead(); });
    connect(camera_, &CameraView::cameraFailed, this, [this] { refresh_(); });

    notice_ = new PairNotice(QString(), StatusTone::danger, u"error"_s, this);
    notice_->hide();

    bindTexts(this, [this](const AppLocalizations &) { refresh_(); });
    refresh_();
}

PairScanPage::~PairScanPage() = default;  // the view releases the camera

bool PairScanPage::torch() const {
    return camera_->torch();
}

const std::optional<ScannerFailure> &PairScanPage::failure() const {
    return camera_->failure();
}

CodeScanner &PairScanPage::scanner() const {
    return camera_->scanner();
}

// The camera starts here and not in the constructor, so a page that is built but not shown does
// not run it.
void PairScanPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    layout_();
    camera_->start();
}

void PairScanPage::onDetect(const std::vector<DetectedCode> &codes) {
    if (handled_) return;
    // Only the first code of a detection counts. An empty one is passed over without the notice,
    // which is for text that was read but holds no pairing code.
    if (codes.empty() || codes.front().rawValue.isEmpty()) return;
    const auto code = pairingCodeFromScan(codes.front().rawValue);
    if (!code) {
        invalid_ = true;  // the notice stays; scanning goes on
        refresh_();
        return;
    }
    // Set before leaving, so that a detection or a tap arriving meanwhile cannot navigate a second
    // time.
    handled_ = true;
    camera_->stop();
    // Leave first, then hand the code over: the opening page is shown again when it redeems it.
    const auto onCode = result_.onCode;
    // After this call only the locals code and onCode are used, so the hand-over works even if
    // leaving destroys the page.
    context_.back(u"/pair"_s);
    if (onCode) onCode(*code);
}

void PairScanPage::toggleTorch() {
    camera_->toggleTorch();
}

void PairScanPage::close() {
    if (handled_) return;
    camera_->stop();
    context_.back(u"/pair"_s);
}

void PairScanPage::typeInstead() {
    if (handled_) return;
    handled_ = true;
    camera_->stop();
    // This page is taken off first, so that going back from the code entry does not return to the
    // scanner; with nothing to pop, the code entry is simply pushed.
    if (context_.nav().canPop()) context_.nav().pop();
    context_.nav().push(u"/pair/code"_s);
}

QRectF PairScanPage::viewfinderWindow(const QSizeF &page) {
    return CameraView::viewfinderWindow(page);
}

void PairScanPage::refresh_() {
    const AppLocalizations &l10n = context_.texts();
    const std::optional<ScannerFailure> &failure = camera_->failure();
    // Over the preview the title and hint say what to do; over the no-camera panel its own text does.
    camera_->setTexts(
        {.title = l10n.tr(texts::scanPageTitle),
         .hint = l10n.tr(texts::scanHint),
         .close = l10n.tr(texts::close),
         .flashlight = l10n.tr(texts::flashlight),
         .unavailable = !failure ? QString()
                                 : l10n.tr(*failure == ScannerFailure::permissionDenied ? texts::cameraDenied
                                                                                        : texts::cameraUnavailable),
         .action = l10n.tr(texts::typeInstead),
         .textsWithoutCamera = false});
    notice_->setMessage(l10n.tr(texts::notAPairingQr));
    // Visibility is set before layout_(), which places the notice only when isVisible() is true.
    notice_->setVisible(invalid_);
    layout_();
}

void PairScanPage::layout_() {
    camera_->setGeometry(rect());
    if (notice_->isVisible()) {
        const int noticeWidth = std::min(width() - 2 * Space::xl, 520);
        // A result of 0 or less means the notice gives no height for this width, so its size hint
        // is used. A 520 px notice on a page 1000 px wide starts at x = 240.
        const int h = notice_->heightForWidth(noticeWidth) > 0 ? notice_->heightForWidth(noticeWidth)
                                                               : notice_->sizeHint().height();
        notice_->setGeometry((width() - noticeWidth) / 2, height() - Space::x3 - h, noticeWidth, h);
        notice_->raise();
    }
}

void PairScanPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    layout_();
}

}  // namespace ovra

#include "features/scan/camera_scanner_page.h"

#include "core/async/clock.h"
#include "core/audio/pos_sounds.h"
#include "core/hardware/qr_scanner/code_scanner.h"
#include "features/scan/scan_handling.h"
#include "features/scan/scan_texts.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_icon.h"
#include "widgets/base/app_text.h"
#include "widgets/cards/cards.h"
#include "widgets/kit/kit_paint.h"
#include "widgets/navigation/root_navigator.h"
#include "widgets/overlay/run_action.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

namespace ovra {

namespace {
constexpr int kEdge = 20;
constexpr int kTop = 16;
constexpr int kButton = 48;
constexpr int kDoneWidth = 360;
constexpr int kDoneBottom = 32;

const std::vector<BarcodeKind> kFormats{BarcodeKind::ean13, BarcodeKind::ean8,    BarcodeKind::upcA,
                                        BarcodeKind::upcE,  BarcodeKind::code128, BarcodeKind::code39,
                                        BarcodeKind::qrCode};

// What stands in the preview's place when the camera cannot be used: why, in one centred message.
class NoCameraMessage final : public QWidget {
public:
    explicit NoCameraMessage(AppText *&text) {
        setObjectName(QStringLiteral("scan-camera-unavailable"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *v = new QVBoxLayout(this);
        v->setContentsMargins(32, 32, 32, 32);
        v->setSpacing(14);
        v->addStretch(1);
        v->addWidget(new AppIcon(QStringLiteral("no_photography"), 44, [] { return AppColors::dockIcon(); }), 0,
                     Qt::AlignHCenter);
        text = new AppText;
        text->setObjectName(QStringLiteral("scan-camera-unavailable-text"));
        text->setStyle(PosType::text(17, 500), &AppColors::dockIcon);
        text->setAlignment(Qt::AlignCenter);
        text->setMaxLines(3);
        text->setMaximumWidth(520);
        v->addWidget(text, 0, Qt::AlignHCenter);
        v->addStretch(1);
    }
};
}  // namespace

CameraScannerPage::CameraScannerPage(ScreenContext context, std::unique_ptr<FrameSource> camera, CameraScanMode mode,
                                     ScanCardReturn result, QWidget *parent)
    : QWidget(parent),
      context_(context),
      mode_(mode),
      result_(std::move(result)),
      torchAvailable_(camera && camera->torchAvailable()) {
    setObjectName(QStringLiteral("scan-page"));
    setFocusPolicy(Qt::StrongFocus);
    // The cool-down decides what is taken again, so the scanner itself reports every detection.
    scanner_ = std::make_unique<CodeScanner>(std::move(camera),
                                             CodeScannerOptions{.formats = kFormats, .suppressDuplicates = false});
    connect(scanner_.get(), &CodeScanner::frameChanged, this, [this] { update(); });
    connect(scanner_.get(), &CodeScanner::detected, this,
            [this](const std::vector<DetectedCode> &codes) { onDetect(codes); });
    connect(scanner_.get(), &CodeScanner::failed, this, [this](ScannerFailure failure) {
        failure_ = failure;
        render_();
    });

    unavailable_ = new NoCameraMessage(unavailableText_);
    unavailable_->setParent(this);
    unavailable_->hide();

    close_ = new CloseCircleButton([this] { close(); }, kButton, QString(), {}, this);
    close_->setObjectName(QStringLiteral("scan-close"));
    close_->setShortcutHint(QStringLiteral("Esc"));
    torchButton_ = new KitIconButton(QStringLiteral("flashlight_on"), 24, QString(), this);
    torchButton_->setObjectName(QStringLiteral("scan-torch"));
    torchButton_->setRoles(&AppColors::dockIcon, &AppColors::muted);
    torchButton_->setTargetSize({kButton, kButton});
    connect(torchButton_, &QAbstractButton::clicked, this, [this] { toggleTorch(); });

    title_ = new AppText(this);
    title_->setObjectName(QStringLiteral("scan-title"));
    title_->setStyle(PosType::title(26), &AppColors::white);
    title_->setAlignment(Qt::AlignCenter);
    hint_ = new AppText(this);
    hint_->setObjectName(QStringLiteral("scan-hint"));
    hint_->setStyle(PosType::text(15), &AppColors::white);
    hint_->setAlignment(Qt::AlignCenter);
    hint_->setMaxLines(2);
    done_ = new AppButton(QString(), kFilledButton, this);
    done_->setObjectName(QStringLiteral("scan-done"));
    connect(done_, &QAbstractButton::clicked, this, [this] { close(); });

    bindTexts(this, [this](const AppLocalizations &) { render_(); });
    render_();
}

CameraScannerPage::~CameraScannerPage() {
    scanner_->stop();  // the camera is released with the page
}

void CameraScannerPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    layout_();
    if (started_) return;
    started_ = true;
    setFocus(Qt::OtherFocusReason);
    scanner_->start();
}

void CameraScannerPage::onDetect(const std::vector<DetectedCode> &codes) {
    if (closed_ || codes.empty()) return;
    const QString code = codes.front().rawValue;
    if (code.isEmpty()) return;
    if (!cooldown_.accept(code, context_.clock().monotonicMs())) return;
    if (mode_ == CameraScanMode::returnCode) {
        (void)PosSounds::play(PosSound::added);
        closed_ = true;
        scanner_->stop();
        // Leave first, then hand the code over: the opening page is the one shown when it uses it.
        const auto onCode = result_.onCode;
        context_.back(QStringLiteral("/"));
        if (onCode) onCode(code);
        return;
    }
    startAction(this, [this, code] { return handleScannedCode(this, context_, code); });
}

void CameraScannerPage::toggleTorch() {
    scanner_->toggleTorch();
    torch_ = !torch_;
    render_();
}

void CameraScannerPage::close() {
    if (closed_) return;
    closed_ = true;
    scanner_->stop();
    context_.back(QStringLiteral("/"));
}

void CameraScannerPage::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CameraScannerPage::render_() {
    const AppLocalizations &l10n = context_.texts();
    const bool product = mode_ == CameraScanMode::product;
    title_->setText(l10n.tr(product ? scan_texts::scanProductsTitle : scan_texts::scanCardTitle));
    hint_->setText(l10n.tr(scan_texts::scanProductsHint));
    hint_->setVisible(product);
    done_->setText(l10n.tr(scan_texts::done));
    done_->setVisible(product);
    close_->setAccessibleName(l10n.tr(scan_texts::close));
    close_->setToolTip(l10n.tr(scan_texts::close) + QStringLiteral(" (Esc)"));
    torchButton_->setAccessibleName(l10n.tr(scan_texts::flashlight));
    torchButton_->setToolTip(l10n.tr(scan_texts::flashlight));
    // The icon shows what a press does: a crossed-out torch while it is on.
    torchButton_->setIcon(torch_ ? QStringLiteral("flashlight_off") : QStringLiteral("flashlight_on"));
    torchButton_->setVisible(!failure_ && torchAvailable_);
    if (failure_)
        unavailableText_->setText(l10n.tr(
            *failure_ == ScannerFailure::permissionDenied ? scan_texts::cameraDenied : scan_texts::cameraUnavailable));
    unavailable_->setVisible(failure_.has_value());
    layout_();
    update();
}

void CameraScannerPage::layout_() {
    unavailable_->setGeometry(rect());
    unavailable_->lower();
    close_->move(kEdge, kTop);
    torchButton_->setGeometry(width() - kEdge - kButton, kTop, kButton, kButton);
    // Below the buttons: the title, then the hint.
    const int textWidth = std::max(0, std::min(width() - 2 * kEdge, 640));
    const int x = (width() - textWidth) / 2;
    const int titleTop = kTop + kButton + 12;
    title_->setGeometry(x, titleTop, textWidth, 36);
    const int hintHeight = hint_->heightForWidth(textWidth);
    hint_->setGeometry(x, titleTop + 42, textWidth, std::max(hintHeight, 22));
    const int doneWidth = std::min(width() - 2 * kEdge, kDoneWidth);
    const int doneHeight = done_->sizeHint().height();
    done_->setGeometry((width() - doneWidth) / 2, height() - kDoneBottom - doneHeight, doneWidth, doneHeight);
    close_->raise();
    torchButton_->raise();
}

void CameraScannerPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    layout_();
}

void CameraScannerPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), AppColors::dock());
    if (failure_) return;
    // The preview covers the page, cut to keep its proportions.
    const QImage &frame = scanner_->lastFrame();
    if (!frame.isNull()) {
        const QSizeF scaled = QSizeF(frame.size()).scaled(size(), Qt::KeepAspectRatioByExpanding);
        p.drawImage(
            QRectF((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled.width(), scaled.height()),
            frame);
    }
    // A shade under the top and bottom controls, so the white texts read over any picture.
    QLinearGradient top(0, 0, 0, 200);
    top.setColorAt(0, withOpacity(AppColors::dock(), 0.7));
    top.setColorAt(1, withOpacity(AppColors::dock(), 0));
    p.fillRect(QRect(0, 0, width(), 200), top);
}

}  // namespace ovra

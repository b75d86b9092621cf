#include "features/pairing/pair_scan_page.h"

#include "core/hardware/qr_scanner/code_scanner.h"
#include "core/router/router_nav.h"
#include "features/pairing/pair_pieces.h"
#include "features/pairing/pairing_code.h"
#include "widgets/base/app_icon.h"
#include "widgets/cards/cards.h"
#include "widgets/kit/kit_paint.h"
#include "widgets/navigation/root_navigator.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace ovra {
using namespace Qt::StringLiterals;

namespace {
constexpr int kEdge = 20;

// The panel that stands in for the preview when the camera cannot be used.
class NoCameraPanel final : public QWidget {
public:
    explicit NoCameraPanel(AppText *&text) {
        setObjectName(u"pair-scan-unavailable"_s);
        auto *v = new QVBoxLayout(this);
        v->setContentsMargins(32, 32, 32, 32);
        v->setSpacing(14);
        v->addStretch(1);
        v->addWidget(new AppIcon(u"no_photography"_s, 44, [] { return AppColors::dockIcon(); }), 0, Qt::AlignHCenter);
        text = new AppText;
        text->setObjectName(u"pair-scan-unavailable-text"_s);
        text->setStyle(PosType::text(16, 500), &AppColors::dockIcon);
        text->setAlignment(Qt::AlignCenter);
        text->setMaxLines(3);
        v->addWidget(text);
        v->addStretch(1);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), AppColors::dock());
    }
};
}  // namespace

PairScanPage::PairScanPage(PairDeps deps, std::unique_ptr<FrameSource> camera, PairScanReturn result, QWidget *parent)
    : QWidget(parent), deps_(deps), result_(std::move(result)) {
    setObjectName(u"pair-scan-page"_s);
    scanner_ = std::make_unique<CodeScanner>(
        std::move(camera), CodeScannerOptions{.formats = {BarcodeKind::qrCode}, .suppressDuplicates = true});
    connect(scanner_.get(), &CodeScanner::frameChanged, this, [this] { update(); });
    connect(scanner_.get(), &CodeScanner::detected, this,
            [this](const std::vector<DetectedCode> &codes) { onDetect(codes); });
    connect(scanner_.get(), &CodeScanner::failed, this, [this](ScannerFailure failure) {
        failure_ = failure;
        refresh_();
    });

    unavailable_ = new NoCameraPanel(unavailableText_);
    unavailable_->setParent(this);
    unavailable_->hide();

    close_ = new CloseCircleButton([this] { close(); }, 48, QString(), {}, this);
    close_->setObjectName(u"pair-scan-close"_s);
    torchButton_ = new KitIconButton(u"flashlight_on"_s, 24, QString(), this);
    torchButton_->setObjectName(u"pair-scan-torch"_s);
    torchButton_->setRoles(&AppColors::dockIcon, &AppColors::muted);
    connect(torchButton_, &QAbstractButton::clicked, this, [this] { toggleTorch(); });

    title_ = new AppText(this);
    title_->setObjectName(u"pair-scan-title"_s);
    title_->setStyle(PosType::title(26), &AppColors::dockIcon);
    title_->setAlignment(Qt::AlignCenter);
    hint_ = new AppText(this);
    hint_->setObjectName(u"pair-scan-hint"_s);
    hint_->setStyle(PosType::text(15), &AppColors::dockIcon);
    hint_->setAlignment(Qt::AlignCenter);
    hint_->setMaxLines(2);
    notice_ = new PairNotice(QString(), StatusTone::danger, u"error"_s, this);
    notice_->hide();

    bindTexts(this, [this](const AppLocalizations &) { refresh_(); });
}

PairScanPage::~PairScanPage() {
    scanner_->stop();
}

void PairScanPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    layout_();
    if (started_) return;
    started_ = true;
    scanner_->start();
}

void PairScanPage::onDetect(const std::vector<DetectedCode> &codes) {
    if (handled_) return;
    if (codes.empty() || codes.front().rawValue.isEmpty()) return;
    const auto code = pairingCodeFromScan(codes.front().rawValue);
    if (!code) {
        invalid_ = true;  // the notice stays; scanning goes on
        refresh_();
        return;
    }
    handled_ = true;
    scanner_->stop();
    // Leave first, then hand the code over: the opening page is shown again when it redeems it.
    const auto onCode = result_.onCode;
    if (deps_.nav.canPop())
        deps_.nav.pop();
    else
        deps_.nav.go(u"/pair"_s);
    if (onCode) onCode(*code);
}

void PairScanPage::toggleTorch() {
    scanner_->toggleTorch();
    torch_ = !torch_;
    refresh_();
}

void PairScanPage::close() {
    if (handled_) return;
    scanner_->stop();
    if (deps_.nav.canPop())
        deps_.nav.pop();
    else
        deps_.nav.go(u"/pair"_s);
}

QRectF PairScanPage::viewfinderWindow(const QSizeF &page) {
    const double side = std::clamp(0.68 * std::min(page.width(), page.height()), 180.0, 320.0);
    return {(page.width() - side) / 2, (page.height() - side) / 2, side, side};
}

void PairScanPage::refresh_() {
    const RootNavigator *navigator = RootNavigator::of(this);
    if (navigator) {
        const AppLocalizations &l10n = navigator->localizations();
        title_->setText(l10n.pick(u"Scan the pairing QR"_s, u"Escanea el QR de emparejar"_s));
        hint_->setText(l10n.pick(u"Point the camera at the QR from Ovra → Business → POS."_s,
                                 u"Apunta la cámara al QR de Ovra → Negocio → POS."_s));
        torchButton_->setToolTip(l10n.pick(u"Flashlight"_s, u"Linterna"_s));
        torchButton_->setAccessibleName(l10n.pick(u"Flashlight"_s, u"Linterna"_s));
        close_->setAccessibleName(l10n.pick(u"Close"_s, u"Cerrar"_s));
        notice_->setMessage(l10n.pick(u"That QR is not a Ovra POS pairing code."_s,
                                      u"Ese QR no es un código de emparejar de Ovra POS."_s));
        if (failure_)
            unavailableText_->setText(
                *failure_ == ScannerFailure::permissionDenied
                    ? l10n.pick(u"Allow camera access in Settings to scan codes."_s,
                                u"Permite el acceso a la cámara en Ajustes para escanear códigos."_s)
                    : l10n.pick(u"The camera is not available. Type the code instead."_s,
                                u"La cámara no está disponible. Escribe el código."_s));
    }
    // A torch-off icon while the torch is on, a torch-on icon while it is off.
    torchButton_->setIcon(torch_ ? u"flashlight_off"_s : u"flashlight_on"_s);
    notice_->setVisible(invalid_);
    unavailable_->setVisible(failure_.has_value());
    layout_();
    update();
}

void PairScanPage::layout_() {
    unavailable_->setGeometry(rect());
    unavailable_->lower();
    const int top = 16;
    close_->move(kEdge, top);
    torchButton_->setGeometry(width() - kEdge - 48, top, 48, 48);
    const int textWidth = std::max(0, std::min(width() - 2 * kEdge, 560));
    const int x = (width() - textWidth) / 2;
    title_->setGeometry(x, top + 64, textWidth, 36);
    hint_->setGeometry(x, top + 104, textWidth, 44);
    if (notice_->isVisible()) {
        const int noticeWidth = std::min(width() - 2 * kEdge, 520);
        const int h = notice_->heightForWidth(noticeWidth) > 0 ? notice_->heightForWidth(noticeWidth)
                                                               : notice_->sizeHint().height();
        notice_->setGeometry((width() - noticeWidth) / 2, height() - 32 - h, noticeWidth, h);
    }
    close_->raise();
    torchButton_->raise();
}

void PairScanPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    layout_();
}

void PairScanPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), AppColors::dock());
    if (failure_) return;  // the no-camera panel covers the page
    // The preview covers the page, cut to keep its proportions.
    const QImage &frame = scanner_->lastFrame();
    if (!frame.isNull()) {
        const QSizeF scaled = QSizeF(frame.size()).scaled(size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled.width(),
                            scaled.height());
        p.drawImage(target, frame);
    }
    // The viewfinder: everything outside the window dimmed, the window outlined in the brand green.
    const QRectF window = viewfinderWindow(size());
    QPainterPath outside;
    outside.addRect(rect());
    QPainterPath hole;
    hole.addRoundedRect(window, 28, 28);
    p.fillPath(outside.subtracted(hole), withOpacity(AppColors::dock(), 0.62));
    p.setPen(QPen(AppColors::brand(), 4));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(window, 28, 28);
}

}  // namespace ovra

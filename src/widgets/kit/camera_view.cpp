/*
 * Shows the camera's live picture with its controls, and swaps in a panel when the camera fails.
 * The scanner owns the frame source and drives the view by signals: a frame asks for a repaint, a
 * detection is passed on, a failure is stored and reported. Texts, torch and failure are kept as
 * members, and refresh_ turns them into what the child widgets show before layout_ places them.
 * paintEvent draws only the picture and its shades; the controls are child widgets above it.
 */
#include "widgets/kit/camera_view.h"

#include "core/theme/app_theme.h"
#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_icon.h"
#include "widgets/base/app_text.h"
#include "widgets/cards/cards.h"
#include "widgets/kit/kit_paint.h"

#include <QBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace ovra {

namespace {
constexpr int kCameraEdge = 20;
constexpr int kCameraTop = 16;
constexpr int kCameraButton = 48;
constexpr int kCameraTextWidth = 640;

// What stands in the preview's place when the camera cannot be used: why, and the page's button if it has one.
class NoCameraPanel final : public QWidget {
public:
    // Hands the text and the button back through the reference parameters, so the view can fill
    // them later. Without an action icon `action` is left untouched, which is why the view keeps a
    // null action_ and checks it before each use.
    NoCameraPanel(const CameraViewOptions &options, AppText *&text, AppButton *&action) {
        setObjectName(options.name + QStringLiteral("-unavailable"));
        auto *v = new QVBoxLayout(this);
        v->setContentsMargins(Space::all(Space::x3));
        v->setSpacing(Space::m);
        v->addStretch(1);
        v->addWidget(new AppIcon(QStringLiteral("no_photography"), 44, [] { return AppColors::dockIcon(); }), 0,
                     Qt::AlignHCenter);
        // Created without a parent; adding it to the panel's layout makes the panel its owner.
        text = new AppText;
        text->setObjectName(options.name + QStringLiteral("-unavailable-text"));
        text->setStyle(PosType::text(TypeSize::item, 500), &AppColors::dockIcon);
        text->setAlignment(Qt::AlignCenter);
        text->setMaxLines(3);
        text->setMaximumWidth(520);
        v->addWidget(text, 0, Qt::AlignHCenter);
        if (!options.actionIcon.isEmpty()) {
            v->addSpacing(Space::s);
            action = new AppButton(options.actionIcon, QString(), kFilledButton);
            action->setObjectName(options.name + QStringLiteral("-action"));
            action->setExpand(false);
            v->addWidget(action, 0, Qt::AlignHCenter);
        }
        v->addStretch(1);
    }
};
}  // namespace

// torchAvailable_ is read in the initialiser list because the body then moves `camera` into the
// scanner. A null camera counts as having no torch.
CameraView::CameraView(std::unique_ptr<FrameSource> camera, CameraViewOptions options, QWidget *parent)
    : QWidget(parent), options_(std::move(options)), torchAvailable_(camera && camera->torchAvailable()) {
    scanner_ = std::make_unique<CodeScanner>(
        std::move(camera),
        CodeScannerOptions{.formats = options_.formats, .suppressDuplicates = options_.suppressDuplicates});
    connect(scanner_.get(), &CodeScanner::frameChanged, this, [this] { update(); });
    connect(scanner_.get(), &CodeScanner::detected, this, &CameraView::detected);
    // The failure is stored and shown before the signal goes out, so a listener that reads
    // failure() already finds it.
    connect(scanner_.get(), &CodeScanner::failed, this, [this](ScannerFailure failure) {
        failure_ = failure;
        refresh_();
        emit cameraFailed();
    });

    // Sets unavailableText_ and, with an icon, action_. It has to come before the connection below
    // and before refresh_, which writes to both.
    unavailable_ = new NoCameraPanel(options_, unavailableText_, action_);
    unavailable_->setParent(this);
    unavailable_->hide();
    if (action_) connect(action_, &QAbstractButton::clicked, this, &CameraView::actionRequested);

    close_ = new CloseCircleButton([this] { emit closeRequested(); }, kCameraButton, QString(), {}, this);
    close_->setObjectName(options_.name + QStringLiteral("-close"));
    if (!options_.closeKey.isEmpty()) close_->setShortcutHint(options_.closeKey);
    torchButton_ = new KitIconButton(QStringLiteral("flashlight_on"), 24, QString(), this);
    torchButton_->setObjectName(options_.name + QStringLiteral("-torch"));
    torchButton_->setRoles(&AppColors::dockIcon, &AppColors::muted);
    torchButton_->setTargetSize({kCameraButton, kCameraButton});
    connect(torchButton_, &QAbstractButton::clicked, this, [this] { toggleTorch(); });

    title_ = new AppText(this);
    title_->setObjectName(options_.name + QStringLiteral("-title"));
    title_->setStyle(PosType::title(TypeSize::heading), &AppColors::white);
    title_->setAlignment(Qt::AlignCenter);
    hint_ = new AppText(this);
    hint_->setObjectName(options_.name + QStringLiteral("-hint"));
    hint_->setStyle(PosType::text(TypeSize::label), &AppColors::white);
    hint_->setAlignment(Qt::AlignCenter);
    hint_->setMaxLines(2);
    // Last, because refresh_ uses the buttons, the texts and the panel created above without
    // checking them.
    refresh_();
}

CameraView::~CameraView() {
    scanner_->stop();  // the camera is released with the view
}

// started_ stays set after stop(), so one view starts its camera a single time and a later start()
// does nothing.
void CameraView::start() {
    if (started_) return;
    started_ = true;
    scanner_->start();
}

void CameraView::stop() {
    scanner_->stop();
}

// torch_ is the view's own record, flipped along with the request to the scanner; refresh_ picks
// the button's icon from it.
void CameraView::toggleTorch() {
    scanner_->toggleTorch();
    torch_ = !torch_;
    refresh_();
}

void CameraView::setTexts(const CameraViewTexts &texts) {
    texts_ = texts;
    refresh_();
}

QRectF CameraView::viewfinderWindow(const QSizeF &size) {
    // For a view of 400 x 300 the side is 0.68 * 300 = 204 and the corner (98, 48). 800 x 600
    // would give 408, so it is held to 320 with the corner at (240, 140). The lower limit of 180
    // applies even in a view smaller than that, where the corner becomes negative.
    const double side = std::clamp(0.68 * std::min(size.width(), size.height()), 180.0, 320.0);
    return {(size.width() - side) / 2, (size.height() - side) / 2, side, side};
}

// The one place that maps state to widgets: after changing texts_, torch_ or failure_, call it. It
// ends with layout_ because the hint's height depends on its text.
void CameraView::refresh_() {
    title_->setText(texts_.title);
    hint_->setText(texts_.hint);
    close_->setAccessibleName(texts_.close);
    // With a key the tooltip reads like "Close (Esc)", otherwise just the text.
    close_->setToolTip(options_.closeKey.isEmpty() ? texts_.close
                                                   : texts_.close + QStringLiteral(" (") + options_.closeKey + u')');
    torchButton_->setAccessibleName(texts_.flashlight);
    torchButton_->setToolTip(texts_.flashlight);
    // The icon shows what a press does: a crossed-out torch while it is on.
    torchButton_->setIcon(torch_ ? QStringLiteral("flashlight_off") : QStringLiteral("flashlight_on"));
    torchButton_->setVisible(!failure_ && torchAvailable_);
    // The title and hint are hidden only when the camera has failed and the page asked for them to
    // give way.
    const bool texts = !failure_ || texts_.textsWithoutCamera;
    title_->setVisible(texts);
    hint_->setVisible(texts && !texts_.hint.isEmpty());
    unavailableText_->setText(texts_.unavailable);
    if (action_) action_->setText(texts_.action);
    unavailable_->setVisible(failure_.has_value());
    layout_();
    update();
}

// Places the children by hand and sets their stacking: the panel fills the view at the very
// bottom, and the two buttons are raised above everything, so they stay reachable over the panel
// and the texts.
void CameraView::layout_() {
    unavailable_->setGeometry(rect());
    unavailable_->lower();
    close_->move(kCameraEdge, kCameraTop);
    torchButton_->setGeometry(width() - kCameraEdge - kCameraButton, kCameraTop, kCameraButton, kCameraButton);
    // Below the buttons: the title, then the hint.
    const int textWidth = std::max(0, std::min(width() - 2 * kCameraEdge, kCameraTextWidth));
    const int x = (width() - textWidth) / 2;
    const int titleTop = kCameraTop + kCameraButton + Space::m;
    title_->setGeometry(x, titleTop, textWidth, 36);
    const int hintHeight = hint_->heightForWidth(textWidth);
    // The title is 36 high, so starting 42 below its top leaves a gap of 6. The hint gets at least
    // 22, whatever height its text asks for.
    hint_->setGeometry(x, titleTop + 42, textWidth, std::max(hintHeight, 22));
    close_->raise();
    torchButton_->raise();
}

void CameraView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    layout_();
}

void CameraView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), AppColors::dock());
    if (failure_) return;  // the no-camera panel covers the view
    // The preview covers the view, cut to keep its proportions.
    const QImage &frame = scanner_->lastFrame();
    if (!frame.isNull()) {
        // Scaled until both sides are covered, then centred: a 640 x 480 frame in a 400 x 600 view
        // becomes 800 x 600 drawn from x = -200, and the widget's bounds cut off 200 on each side.
        const QSizeF scaled = QSizeF(frame.size()).scaled(size(), Qt::KeepAspectRatioByExpanding);
        p.drawImage(
            QRectF((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled.width(), scaled.height()),
            frame);
    }
    if (options_.viewfinder) {
        const QRectF window = viewfinderWindow(size());
        QPainterPath outside;
        outside.addRect(rect());
        QPainterPath hole;
        hole.addRoundedRect(window, 28, 28);
        // The window is cut out of the full rectangle, so the dimming leaves the picture inside it
        // as it is.
        p.fillPath(outside.subtracted(hole), withOpacity(AppColors::dock(), 0.62));
        p.setPen(QPen(AppColors::brand(), 4));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(window, 28, 28);
    }
    if (options_.topShade) {
        // Fades from 0.7 at the top edge to nothing at 200 px. It is painted last and so also
        // darkens what the viewfinder drew there.
        QLinearGradient top(0, 0, 0, 200);
        top.setColorAt(0, withOpacity(AppColors::dock(), 0.7));
        top.setColorAt(1, withOpacity(AppColors::dock(), 0));
        p.fillRect(QRect(0, 0, width(), 200), top);
    }
}

}  // namespace ovra

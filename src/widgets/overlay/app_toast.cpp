/*
 * Shows one short message at a time at the top of the window. Showing a toast first runs the
 * removal function of the previous one, then inserts a new view into the root navigator. The view
 * slides and fades in while a life timer runs; when that fires, or on a click, dismiss plays the
 * way out and a second timer has the view removed. A long enough swipe up skips the way out. The
 * shadow is a widget of its own behind the card and is moved and faded along with it.
 */
#include "widgets/overlay/app_toast.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/box_shadow.h"
#include "core/theme/motion.h"
#include "core/theme/type_scale.h"
#include "widgets/base/app_button.h"
#include "widgets/base/text_paint.h"
#include "widgets/navigation/root_navigator.h"

#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <stdexcept>

namespace ovra {
namespace {

constexpr int kSide = 16;  // from the window's left and right edges
constexpr int kTop = 10;   // below the top safe-area inset (none on the desktop)
constexpr int kMaxWidth = 480;
constexpr int kPadLeft = 12, kPadRight = 16, kPadV = 11;
constexpr int kBadge = 34, kBadgeGap = 12, kActionGap = 8;
constexpr double kRadius = 16;

// Shared by measuring in place() and by painting; if the two used different styles, the text would
// no longer fit the card sized for it.
TextStyle messageStyle() {
    return PosType::text(TypeSize::label, TextOptions{.weight = 600, .height = 1.35});
}

// The dismissEntry function of the most recently shown toast, process-wide; UI thread only.
std::function<void()> &dismissCurrent() {
    static std::function<void()> current;
    return current;
}

// Paints the floating shadow under a toast card; it takes no input.
class ToastShadow final : public QWidget {
public:
    // Given no parent here, so AppToastView's destructor disposes of it. That deletion is
    // deferred, which is why the toast is held in a QPointer: a late paint finds null and draws
    // nothing.
    explicit ToastShadow(detail::AppToastView *toast) : toast_(toast) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    double opacity = 0;

protected:
    void paintEvent(QPaintEvent *) override {
        if (!toast_ || opacity <= 0) return;
        QPainter p(this);
        p.setOpacity(opacity);
        // Turns the card's geometry from parent coordinates into this widget's own: a card at
        // (400, 10) under a shadow widget at (370, -10) is drawn at (30, 20).
        const QRectF card(toast_->geometry().translated(-pos()));
        paintBoxShadows(p, card, kRadius, AppShadows::floating());
    }

private:
    QPointer<detail::AppToastView> toast_;
};

}  // namespace

void showAppToast(const QWidget *context, const QString &message, const AppToastOptions &options) {
    // The slot is emptied before the call, so the old function cannot be run from it a second
    // time. This happens before the navigator is looked up, so the old toast goes even when the
    // call then throws.
    if (auto previous = std::exchange(dismissCurrent(), {})) previous();
    RootNavigator *navigator = RootNavigator::of(context);
    if (!navigator) throw std::logic_error("showAppToast: the widget lies under no root navigator");

    // The view needs its dismiss function when it is constructed, and that function needs the
    // view. Both meet in this struct, whose pointer is filled in once the view exists.
    struct Shared {
        QPointer<detail::AppToastView> view;
        bool removed = false;
    };
    auto shared = std::make_shared<Shared>();
    // May be called any number of times, by the view itself or by the next toast. The flag stops
    // repeats, and the QPointer covers a view that was deleted in the meantime.
    auto dismissEntry = [shared] {
        if (!shared->removed && shared->view && !shared->view->removed()) shared->view->removeNow();
        shared->removed = true;
    };
    dismissCurrent() = dismissEntry;
    auto *view = new detail::AppToastView(message, options.tone, dismissEntry, options.actionLabel, options.onAction,
                                          navigator->clock());
    shared->view = view;
    navigator->insertEntry(view);
}

void AppToast::success(const QString &message, std::optional<QString> actionLabel,
                       std::function<void()> onAction) const {
    // Without a context the message is dropped silently, unlike in showAppToast, which throws when
    // it finds no navigator.
    if (!context_) return;
    showAppToast(
        context_, message,
        {.tone = AppToastTone::success, .actionLabel = std::move(actionLabel), .onAction = std::move(onAction)});
}

void AppToast::error(const QString &message) const {
    if (!context_) return;
    showAppToast(context_, message, {.tone = AppToastTone::error});
}

void AppToast::info(const QString &message) const {
    if (!context_) return;
    showAppToast(context_, message, {.tone = AppToastTone::info});
}

namespace detail {

AppToastView::AppToastView(QString message, AppToastTone tone, std::function<void()> onDismissed,
                           std::optional<QString> actionLabel, std::function<void()> onAction, Clock &clock)
    : OverlayEntry(Kind::toast),
      message_(std::move(message)),
      tone_(tone),
      onDismissed_(std::move(onDismissed)),
      onAction_(std::move(onAction)),
      clock_(clock) {
    setObjectName(QStringLiteral("app-toast"));
    setCursor(Qt::PointingHandCursor);
    shadow_ = new ToastShadow(this);
    if (actionLabel) {
        action_ = new AppButton(*actionLabel, kTextButton, this);
        action_->setObjectName(QStringLiteral("app-toast-action"));
        connect(action_, &QAbstractButton::clicked, this, [this] {
            auto action = onAction_;  // dismiss may end in this view's removal
            // The way out starts before the action runs, so a toast shown by the action simply
            // replaces this one.
            dismiss();
            if (action) action();
        });
    }
    auto *effect = new QGraphicsOpacityEffect(this);
    setGraphicsEffect(effect);

    connect(&motion_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        const double t = v.toDouble();
        // The animation runs linearly and the easing is applied here, because the curve depends on
        // the direction: dismissed_ has to be set before the way out starts.
        value_ = dismissed_ ? curves::easeInCubic(t) : curves::easeOutQuint(t);
        applyMotion_();
    });
    // However the view is removed, no timer or animation step may act on it afterwards.
    connect(this, &OverlayEntry::removing, this, [this] {
        lifeTimer_.cancel();
        leaveTimer_.cancel();
        motion_.stop();
    });

    // Enter, and the 4 seconds counted from now (the enter motion is part of them). The toast keeps its
    // lengths under reduced motion.
    motion_.setStartValue(0.0);
    motion_.setEndValue(1.0);
    motion_.setDuration(kToastEnterMs);
    motion_.start();
    // Counted on the navigator's clock, not by the animation, so the toast's life does not depend
    // on the motion having finished.
    lifeTimer_ = clock_.singleShot(std::chrono::milliseconds(kToastLifeMs), this, [this] { dismiss(); });
}

AppToastView::~AppToastView() {
    if (shadow_) shadow_->deleteLater();
}

QWidget *AppToastView::backdrop() const {
    return shadow_;
}

QString AppToastView::iconName() const {
    switch (tone_) {
        case AppToastTone::success:
            return QStringLiteral("check");
        case AppToastTone::error:
            return QStringLiteral("priority_high");
        case AppToastTone::info:
            break;
    }
    return QStringLiteral("info_outline");
}

QColor AppToastView::toneColor() const {
    switch (tone_) {
        case AppToastTone::success:
            return AppColors::success();
        case AppToastTone::error:
            return AppColors::danger();
        case AppToastTone::info:
            break;
    }
    return AppColors::accent();
}

// Works out the resting place card_. In an area 1280 wide the limit is 480 and the fixed parts
// take 12 + 34 + 12 + 16 = 74, leaving 406 for text. A 200-px message on one line gives a card 274
// wide at x = 503 and, if the line is no taller than the badge, 22 + 34 = 56 high. An action
// button raises the content to at least 48.
void AppToastView::place(const QRect &area) {
    area_ = area;
    const int maxWidth = std::min(kMaxWidth, area.width() - 2 * kSide);
    const int actionWidth = action_ ? kActionGap + action_->sizeHint().width() : 0;
    const int fixed = kPadLeft + kBadge + kBadgeGap + kPadRight + actionWidth;
    const int available = std::max(0, maxWidth - fixed);
    const QSizeF text = measureText(message_, messageStyle(), available, {.maxLines = 0});
    // A message that wraps takes all the width it was given; a short one keeps the toast narrow.
    const bool wraps = text.height() > lineHeight(messageStyle()) + 0.5;
    const int textWidth = wraps ? available : static_cast<int>(std::ceil(text.width()));
    const int width = std::min(maxWidth, fixed + textWidth);
    const int content = std::max({kBadge, static_cast<int>(std::ceil(text.height())), action_ ? 48 : 0});
    const int height = 2 * kPadV + content;
    card_ = QRect(area.left() + (area.width() - width) / 2, area.top() + kTop, width, height);
    if (action_)
        action_->setGeometry(width - kPadRight - action_->sizeHint().width(), (height - 48) / 2,
                             action_->sizeHint().width(), 48);
    applyMotion_();
}

// Moves the view relative to card_, which itself stays unchanged. A card 56 high starts 35 % of
// its height, about 20 px, above its place. The view's geometry must be set first, since the
// shadow's is derived from it.
void AppToastView::applyMotion_() {
    const double slide = -0.35 * card_.height() * (1 - value_);
    setGeometry(card_.translated(0, static_cast<int>(std::lround(slide + dragY_))));
    if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(graphicsEffect())) {
        effect->setOpacity(value_);
        // Switched off at full opacity, so the resting toast is painted directly and not through
        // the effect.
        effect->setEnabled(value_ < 1);
    }
    if (auto *shadow = static_cast<ToastShadow *>(shadow_.data())) {
        const QMarginsF m = shadowExtent(AppShadows::floating());
        shadow->setGeometry(geometry().marginsAdded(
            QMargins(static_cast<int>(std::ceil(m.left())), static_cast<int>(std::ceil(m.top())),
                     static_cast<int>(std::ceil(m.right())), static_cast<int>(std::ceil(m.bottom())))));
        shadow->opacity = value_;
        shadow->update();
    }
}

void AppToastView::dismiss() {
    if (dismissed_ || removed()) return;
    dismissed_ = true;
    lifeTimer_.cancel();
    // Dismissed while entering at 0.4, the motion runs back from 0.4 in 40 % of the leave time.
    // The removal timer below still waits the full time, so it is never set shorter than the
    // motion.
    const double from = motion_.state() == QAbstractAnimation::Running ? motion_.currentValue().toDouble() : 1.0;
    motion_.stop();
    motion_.setStartValue(from);
    motion_.setEndValue(0.0);
    motion_.setDuration(static_cast<int>(std::lround(kToastLeaveMs * from)));
    motion_.start();
    leaveTimer_ = clock_.singleShot(std::chrono::milliseconds(kToastLeaveMs), this, [this] { finishLeave_(); });
}

void AppToastView::finishLeave_() {
    if (removed()) return;
    if (onDismissed_) onDismissed_();
}

void AppToastView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A 1-px pen is centred on its path; the inset of half a pixel puts the line on whole pixels
    // inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, kRadius, kRadius);
    p.fillPath(shape, AppColors::surfaceRaised());
    p.setPen(QPen(AppColors::line(), 1));
    p.drawPath(shape);

    const QColor tone = toneColor();
    const QRectF badge(kPadLeft, (height() - kBadge) / 2.0, kBadge, kBadge);
    p.setPen(Qt::NoPen);
    p.setBrush(blendOver(tone, 0.14, AppColors::surfaceRaised()));
    p.drawEllipse(badge);
    paintIcon(p, badge, iconName(), tone, 18);

    // Mirrors the widths added up in place(): for the 274-px card the text gets 274 - 58 - 16 =
    // 200, just what was measured. Change both together.
    const double left = kPadLeft + kBadge + kBadgeGap;
    const double right = kPadRight + (action_ ? kActionGap + action_->width() : 0);
    paintText(p, QRectF(left, kPadV, width() - left - right, height() - 2 * kPadV), message_, messageStyle(),
              AppColors::ink(), {.maxLines = 0, .alignment = Qt::AlignLeft | Qt::AlignVCenter});
}

void AppToastView::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) return;
    // Global coordinates, because the view moves with the drag and local ones would shift under
    // the pointer.
    pressAt_ = event->globalPosition();
    dragging_ = false;
}

void AppToastView::mouseMoveEvent(QMouseEvent *event) {
    if (!pressAt_ || dismissed_) return;
    const QPointF delta = event->globalPosition() - *pressAt_;
    // Movement in any direction ends the click, but only the upward part moves the toast; a
    // sideways drag leaves it in place.
    if (!dragging_ && delta.manhattanLength() > 6) dragging_ = true;
    if (!dragging_) return;
    dragY_ = std::min(0.0, delta.y());  // upwards only
    applyMotion_();
}

void AppToastView::mouseReleaseEvent(QMouseEvent *event) {
    if (!pressAt_) return;
    pressAt_.reset();
    if (!dragging_) {
        // A plain click dismisses, provided the release is still on the card.
        if (rect().contains(event->position().toPoint())) dismiss();
        return;
    }
    dragging_ = false;
    // Half the height decides: a card 56 high is removed when let go 28 px up, and below that
    // returns to its place.
    if (-dragY_ >= card_.height() * 0.5) {
        // Swiped out: gone at once, no leave motion.
        lifeTimer_.cancel();
        if (onDismissed_) onDismissed_();
        return;
    }
    dragY_ = 0;
    applyMotion_();
}

}  // namespace detail
}  // namespace ovra

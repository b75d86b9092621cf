/*
 * Supplies the motion and colour blending that the kit's painted controls share, and an icon
 * button built on the same painting helpers. A Tween holds the current number and asks its owner
 * to repaint on each step; the owner reads value() while painting, so no other signal is needed.
 */
#include "widgets/kit/kit_paint.h"

#include "core/theme/app_fonts.h"
#include "core/theme/motion.h"
#include "widgets/base/interaction.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace ovra {
namespace kit {

QColor mix(const QColor &a, const QColor &b, double t) {
    // Values outside the range give an end colour: t = 1.2 returns b. Alpha is blended like the
    // other channels.
    t = std::clamp(t, 0.0, 1.0);
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                            static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                            static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t),
                            static_cast<float>(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

// The owner is also the QObject parent, so the tween goes with the widget it repaints.
Tween::Tween(QWidget *owner, int durationMs, QEasingCurve curve, double initial)
    : QObject(owner),
      owner_(owner),
      animation_(new QVariantAnimation(this)),
      durationMs_(durationMs),
      value_(initial),
      target_(initial) {
    animation_->setEasingCurve(curve);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        value_ = v.toDouble();
        owner_->update();
    });
}

void Tween::animateTo(double target) {
    // Compared with the target, not the current value, so repeating a call midway does not restart
    // the motion.
    if (target == target_) return;
    target_ = target;
    const int ms = motionDuration(durationMs_);
    animation_->stop();
    if (ms <= 0) {
        jumpTo(target);
        return;
    }
    animation_->setDuration(ms);
    // Starts from where the value stands: turned back to 0 at 0.4, it runs from 0.4 to 0 without a
    // jump, over the full duration.
    animation_->setStartValue(value_);
    animation_->setEndValue(target);
    animation_->start();
}

void Tween::jumpTo(double value) {
    // Stopped first, or the next step of a running animation would overwrite the value set here.
    animation_->stop();
    value_ = value;
    target_ = value;
    owner_->update();
}

bool Tween::running() const {
    return animation_->state() == QAbstractAnimation::Running;
}

}  // namespace kit

KitIconButton::KitIconButton(const QString &icon, double iconPx, const QString &accessibleText, QWidget *parent)
    : QAbstractButton(parent), icon_(icon), iconPx_(iconPx) {
    // The text is not painted; it is kept so that setShortcutHint() can build the tooltip from it
    // again, and repeated calls do not pile up keys.
    setText(accessibleText);
    setAccessibleName(accessibleText);
    setToolTip(accessibleText);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    trackInteraction(this);
}

void KitIconButton::setShortcutHint(const QString &keys) {
    setToolTip(actionTooltip(text(), keys));
}

void KitIconButton::setIcon(const QString &icon) {
    icon_ = icon;
    update();
}

void KitIconButton::setRoles(ColorRole enabled, ColorRole disabled) {
    enabledRole_ = enabled;
    disabledRole_ = disabled;
    update();
}

void KitIconButton::setTargetSize(QSize size) {
    target_ = size;
    updateGeometry();
}

void KitIconButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A button that lets the mouse through shows its icon alone, without a state layer.
    if (!testAttribute(Qt::WA_TransparentForMouseEvents)) {
        // A round state layer around the icon, as large as the target allows.
        const double side = std::min(width(), height());
        QRectF circle(0, 0, side, side);
        circle.moveCenter(QRectF(rect()).center());
        QPainterPath shape;
        shape.addEllipse(circle);
        paintInteraction(p, shape, this, isDown());
    }
    paintIcon(p, rect(), icon_, isEnabled() ? enabledRole_() : disabledRole_(), iconPx_);
}

}  // namespace ovra

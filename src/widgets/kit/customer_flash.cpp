/*
 * Paints a fading background behind a child widget when the customer id changes. The constructor
 * only stores the first id; setCustomerId starts the animation, whose ticks repaint the widget at
 * the opacity flashOpacity works out.
 */
#include "widgets/kit/customer_flash.h"

#include "core/theme/app_theme.h"
#include "core/theme/motion.h"

#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace ovra {

namespace {
constexpr int kFlashMs = 600;
}

CustomerFlash::CustomerFlash(QWidget *child, std::optional<QString> customerId, double radius, QWidget *parent)
    : QWidget(parent), customerId_(std::move(customerId)), radius_(radius) {
    setObjectName(QStringLiteral("customer-flash"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child) layout->addWidget(child);
    flash_.setStartValue(0.0);
    flash_.setEndValue(1.0);
    flash_.setDuration(kFlashMs);
    connect(&flash_, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void CustomerFlash::setCustomerId(const std::optional<QString> &customerId) {
    if (customerId == customerId_) return;
    customerId_ = customerId;
    // The new id is already stored, so clearing it, or changing it with motion off, still counts
    // as the change for the next comparison.
    if (!customerId || customerId->isEmpty() || motionDuration(kFlashMs) == 0) return;
    flash_.stop();
    flash_.setDuration(motionDuration(kFlashMs));
    flash_.start();
}

double CustomerFlash::flashOpacity() const {
    if (!flashing()) return 0;
    const double t = flash_.currentValue().toDouble();
    // Falls quickly at first: 1 at t = 0, about 0.03 at t = 0.5. paintEvent stops drawing at
    // 0.001, near t = 0.75.
    return std::pow(1 - t, 5);  // 1 - easeOutQuint(t)
}

void CustomerFlash::paintEvent(QPaintEvent *) {
    const double opacity = flashOpacity();
    if (opacity <= 0.001) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacity);
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::accentSoft());
    p.drawRoundedRect(QRectF(rect()), radius_, radius_);
}

}  // namespace ovra

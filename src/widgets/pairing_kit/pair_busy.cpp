/*
 * Draws two busy marks, an arc that turns and a segment that sweeps. Each has an endless 0-to-1
 * animation whose ticks store the fraction in the widget and ask for a repaint; the paint code
 * works out the position from that fraction alone. Showing starts the animation and hiding stops
 * it, so a hidden mark causes no ticks.
 */
#include "widgets/pairing_kit/pair_busy.h"

#include <QPainter>
#include <QVariantAnimation>

namespace ovra {

namespace {
// Comes back stopped, with loop count -1 for no end; the owner deletes it as its parent.
QVariantAnimation *looping(QObject *owner, int ms) {
    auto *a = new QVariantAnimation(owner);
    a->setStartValue(0.0);
    a->setEndValue(1.0);
    a->setDuration(ms);
    a->setLoopCount(-1);
    return a;
}
}  // namespace

PairSpinner::PairSpinner(int size, ColorRole color, QWidget *parent) : QWidget(parent), color_(color) {
    setObjectName(QStringLiteral("pair-spinner"));
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    spin_ = looping(this, 900);
    connect(spin_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        turn_ = v.toDouble();
        update();
    });
}

void PairSpinner::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    spin_->start();
}

void PairSpinner::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    spin_->stop();
}

void PairSpinner::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double stroke = 2.4;
    const QRectF box = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
    p.setPen(QPen(color_(), stroke, Qt::SolidLine, Qt::RoundCap));
    // Qt measures arcs in sixteenths of a degree, counter-clockwise, so the minus turns it
    // clockwise: turn_ 0.25 starts the arc at -1440, a quarter turn on.
    p.drawArc(box, int(-turn_ * 360 * 16), 270 * 16);
}

PairProgressBar::PairProgressBar(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pair-progress"));
    setFixedHeight(3);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    sweep_ = looping(this, 1400);
    connect(sweep_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        t_ = v.toDouble();
        update();
    });
}

void PairProgressBar::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    sweep_->start();
}

void PairProgressBar::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    sweep_->stop();
}

void PairProgressBar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), AppColors::sunken());
    const double w = width() * 0.35;
    // Runs from just outside the left edge to just outside the right, which hides the jump between
    // loops: at width 200, w is 70 and x goes from -70 to 200.
    const double x = -w + (width() + w) * t_;
    p.fillRect(QRectF(x, 0, w, height()), AppColors::accent());
}

}  // namespace ovra

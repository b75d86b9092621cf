/*
 * Draws an arc whose start angle follows a looping animation. Each animation value from 0 to 1 is
 * stored as the current turn and requests a repaint; showing the widget starts the loop and hiding
 * it stops it.
 */
#include "widgets/base/spinner.h"

#include "core/theme/motion.h"

#include <QPainter>

#include <algorithm>

namespace ovra {
namespace {
constexpr int kTurnMs = 900;
constexpr double kStrokeRatio = 2.4 / 22;  // 2.4 px at the usual 22 px
}  // namespace

Spinner::Spinner(int size, ColorRole colour, QWidget *parent)
    : QWidget(parent), colour_(colour ? colour : &AppColors::muted) {
    setObjectName(QStringLiteral("spinner"));
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    spin_.setStartValue(0.0);
    spin_.setEndValue(1.0);
    spin_.setDuration(kTurnMs);
    spin_.setLoopCount(-1);
    connect(&spin_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        turn_ = v.toDouble();
        update();
    });
}

void Spinner::setColorRole(ColorRole colour) {
    // paintEvent calls the role without a check, so null is replaced by the muted role.
    colour_ = colour ? colour : &AppColors::muted;
    update();
}

void Spinner::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // With a motion duration of 0 the loop is not started, and the arc is painted at the last
    // stored turn.
    if (motionDuration(kTurnMs) > 0 && spin_.state() != QAbstractAnimation::Running) spin_.start();
}

void Spinner::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    spin_.stop();
}

void Spinner::paintArc(QPainter &p, const QRectF &box, double turn, const QColor &colour) {
    const double side = std::min(box.width(), box.height());
    const double stroke = std::max(1.5, side * kStrokeRatio);
    // The pen is centred on the ring's edge, so the ring is one stroke smaller than the box: at 22
    // px the stroke is 2.4 and the ring 19.6, which reaches 22 again with half a stroke on either
    // side.
    QRectF ring(0, 0, side - stroke, side - stroke);
    ring.moveCenter(box.center());
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, stroke, Qt::SolidLine, Qt::RoundCap));
    // Qt counts sixteenths of a degree, counter-clockwise from three o'clock. The minus sign makes
    // the arc turn clockwise: a turn of 0.25 starts it at -1440, which is six o'clock.
    p.drawArc(ring, static_cast<int>(-turn * 360 * 16), 270 * 16);
    p.restore();
}

void Spinner::paintEvent(QPaintEvent *) {
    QPainter p(this);
    paintArc(p, rect(), turn_, colour_());
}

}  // namespace ovra

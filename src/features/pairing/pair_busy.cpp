/*
 * Paints an indeterminate bar whose looping animation feeds a 0..1 phase to the paint code.
 * Showing the widget starts the loop and hiding it stops it, so a hidden bar asks for no repaints.
 */
#include "features/pairing/pair_busy.h"

#include <QPainter>
#include <QVariantAnimation>

namespace ovra {

namespace {
QVariantAnimation *looping(QObject *owner, int ms) {
    auto *a = new QVariantAnimation(owner);
    a->setStartValue(0.0);
    a->setEndValue(1.0);
    a->setDuration(ms);
    a->setLoopCount(-1);
    return a;
}
}  // namespace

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
    // The segment starts and ends fully outside the track, so the loop's jump is not seen: at
    // width 200, w is 70 and x runs from -70 to 200.
    const double x = -w + (width() + w) * t_;
    p.fillRect(QRectF(x, 0, w, height()), AppColors::accent());
}

}  // namespace ovra

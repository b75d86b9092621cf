/*
 * Paints placeholder blocks whose fill swings between two theme colours, and stacks them into a
 * list. The animation writes phase_ and requests a repaint, and fillColor() turns the phase into a
 * colour. Showing and hiding a block resumes and pauses its animation, so hidden blocks cause no
 * repaints.
 */
#include "widgets/cards/skeleton.h"

#include "core/theme/app_theme.h"
#include "core/theme/motion.h"
#include "core/theme/spacing.h"
#include "core/theme/theme_state.h"

#include <QBoxLayout>
#include <QPainter>

namespace ovra {

Skeleton::Skeleton(std::optional<int> width, int height, double radius, QWidget *parent)
    : QWidget(parent), radius_(radius) {
    if (width) setFixedWidth(*width);
    setFixedHeight(height);
    setSizePolicy(width ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed);
    // 0 -> 1 over 1100 ms and back over 1100 ms, for as long as the block is shown.
    animation_.setStartValue(0.0);
    // Start and end share the value 0, so the endless loop restarts without a jump in colour.
    animation_.setKeyValueAt(0.5, 1.0);
    animation_.setEndValue(0.0);
    animation_.setDuration(2200);
    animation_.setLoopCount(-1);
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        phase_ = v.toDouble();
        update();
    });
    connect(&ThemeState::instance(), &ThemeState::reducedMotionChanged, this, [this](bool reduced) {
        if (reduced) animation_.pause();
    });
}

QColor Skeleton::fillColor() const {
    const double t = curves::easeInOut(phase_);
    const QColor a = AppColors::sunken(), b = AppColors::line();
    // Mixes each channel separately: from 100 to 120 at t = 0.5 gives 110.
    auto mix = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

void Skeleton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fillColor());
    p.drawRoundedRect(rect(), radius_, radius_);
}

void Skeleton::showEvent(QShowEvent *) {
    if (ThemeState::instance().reducedMotion()) return;  // keeps the colour it has
    // Resuming continues from the phase where hiding stopped it; start() is for a block not yet
    // run.
    if (animation_.state() == QAbstractAnimation::Paused)
        animation_.resume();
    else if (animation_.state() == QAbstractAnimation::Stopped)
        animation_.start();
}

void Skeleton::hideEvent(QHideEvent *) {
    if (animation_.state() == QAbstractAnimation::Running) animation_.pause();
}

ListSkeleton::ListSkeleton(int count, int itemHeight, QWidget *parent) : QWidget(parent) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(Space::xl, Space::s, Space::xl, Space::xl);
    column->setSpacing(Space::m);
    // No width is given, so the rows stretch with the column.
    for (int i = 0; i < count; ++i) column->addWidget(new Skeleton(std::nullopt, itemHeight, 14, this));
    // Takes up the spare height, keeping the rows together at the top.
    column->addStretch(1);
}

}  // namespace ovra

#pragma once

#include "core/theme/app_theme.h"
#include "widgets/base/app_text.h"
#include "widgets/base/text_paint.h"

#include <QColor>
#include <QEasingCurve>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QAbstractButton>
#include <QWidget>

#include <functional>

class QPainter;
class QVariantAnimation;

namespace ovra {

namespace kit {

// A value between 0 and 1 (or any two numbers) that moves over motionDuration(ms) with a curve and repaints its
// widget on every step. Setting the same target again does nothing; a zero duration jumps.
class Tween final : public QObject {
public:
    Tween(QWidget *owner, int durationMs, QEasingCurve curve, double initial = 0);
    void animateTo(double target);
    void jumpTo(double value);
    [[nodiscard]] double value() const { return value_; }
    [[nodiscard]] double target() const { return target_; }
    [[nodiscard]] bool running() const;

private:
    QWidget *owner_;
    QVariantAnimation *animation_;
    int durationMs_;
    double value_;
    double target_;
};

// Linear blend of two colours, t in [0, 1].
[[nodiscard]] QColor mix(const QColor &a, const QColor &b, double t);

}  // namespace kit

// A square tap target holding one icon: ink when it works, another role when it does not. Its text names the
// action: accessible name and tooltip. A round state layer shows hover, press and keyboard focus.
class KitIconButton final : public QAbstractButton {
    Q_OBJECT
public:
    KitIconButton(const QString &icon, double iconPx, const QString &accessibleText, QWidget *parent = nullptr);
    void setIcon(const QString &icon);
    void setRoles(ColorRole enabled, ColorRole disabled);
    void setTargetSize(QSize size);
    // Adds the shortcut keys to the tooltip ("Next month (PgDn)").
    void setShortcutHint(const QString &keys);
    [[nodiscard]] QSize sizeHint() const override { return target_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString icon_;
    double iconPx_;
    QSize target_{48, 48};
    ColorRole enabledRole_ = &AppColors::ink;
    ColorRole disabledRole_ = &AppColors::muted;
};

}  // namespace ovra

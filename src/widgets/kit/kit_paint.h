#pragma once

#include "core/theme/app_theme.h"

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

// A colour role, looked up at paint time so a light/dark switch is one repaint.
using ColorRole = QColor (*)();

namespace kit {

// Where a text goes when it does not fit its box.
enum class Fit {
    elide,   // one line, cut with an ellipsis
    shrink,  // one line, scaled down as a whole until it fits (never enlarged)
    clip,    // one line, as it is
};

// Draws one line of text in `box` with `style` in `colour`, aligned by `align` (horizontal and vertical flags).
void drawText(QPainter &p, const QRectF &box, const QString &text, const TextStyle &style, const QColor &colour,
              Qt::Alignment align, Fit fit = Fit::elide);

// Draws text wrapped to at most `maxLines`, the last line cut with an ellipsis; returns the height used.
double drawWrapped(QPainter &p, const QRectF &box, const QString &text, const TextStyle &style, const QColor &colour,
                   int maxLines, Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop);

// Natural one-line width and line height of a text in a style.
[[nodiscard]] double textWidth(const QString &text, const TextStyle &style);
[[nodiscard]] double lineHeight(const TextStyle &style);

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

// A one-line (or few-line) text painted from a text style and a colour role. Screens and tests find it by its
// objectName and read text().
class KitText final : public QWidget {
    Q_OBJECT
public:
    explicit KitText(QWidget *parent = nullptr);

    void setText(const QString &text);
    [[nodiscard]] QString text() const { return text_; }
    // The style's own colour is ignored; `role` gives the colour at paint time.
    void setStyle(const TextStyle &style, ColorRole role);
    void setColorRole(ColorRole role);
    void setFit(kit::Fit fit);
    void setMaxLines(int lines);  // above 1: wraps and cuts the last line
    void setAlignment(Qt::Alignment align);
    void setOpacity(double opacity);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return maxLines_ > 1; }
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString text_;
    TextStyle style_;
    ColorRole role_ = &AppColors::ink;
    kit::Fit fit_ = kit::Fit::elide;
    int maxLines_ = 1;
    Qt::Alignment align_ = Qt::AlignLeft | Qt::AlignVCenter;
    double opacity_ = 1;
};

// A square tap target holding one icon: ink when it works, another role when it does not. Its accessible name
// is its text.
class KitIconButton final : public QAbstractButton {
    Q_OBJECT
public:
    KitIconButton(const QString &icon, double iconPx, const QString &accessibleText, QWidget *parent = nullptr);
    void setIcon(const QString &icon);
    void setRoles(ColorRole enabled, ColorRole disabled);
    void setTargetSize(QSize size);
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

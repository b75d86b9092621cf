#pragma once

#include "core/theme/app_theme.h"

#include <QVariantAnimation>
#include <QWidget>

namespace ovra {

// The kit's one busy mark: a 270-degree arc with round ends that turns once every 900 ms while it is shown
// (and stands still under reduced motion). It takes no input. Busy buttons and pages use this one.
class Spinner final : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(int size = 22, ColorRole colour = &AppColors::muted, QWidget *parent = nullptr);

    void setColorRole(ColorRole colour);
    [[nodiscard]] ColorRole colorRole() const { return colour_; }
    [[nodiscard]] bool spinning() const { return spin_.state() == QAbstractAnimation::Running; }

    // One frame of the mark in `box` at `turn` (0..1 of a revolution), for elements that draw it themselves.
    static void paintArc(QPainter &p, const QRectF &box, double turn, const QColor &colour);

    [[nodiscard]] QSize sizeHint() const override { return size(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    ColorRole colour_;
    double turn_ = 0;
    QVariantAnimation spin_{this};
};

}  // namespace ovra

#pragma once

// Busy marks of the pairing screens: a small spinning arc that stands in for a button's label, and a thin
// indeterminate bar under the pairing options.

#include "widgets/kit/kit_paint.h"

#include <QWidget>

class QVariantAnimation;

namespace ovra {

// A progress circle (stroke 2.4) that turns for as long as it is shown.
class PairSpinner final : public QWidget {
    Q_OBJECT
public:
    explicit PairSpinner(int size = 22, ColorRole color = &AppColors::muted, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    ColorRole color_;
    double turn_ = 0;
    QVariantAnimation *spin_;
};

// A 3 px bar whose accent segment sweeps across a sunken track.
class PairProgressBar final : public QWidget {
    Q_OBJECT
public:
    explicit PairProgressBar(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    double t_ = 0;
    QVariantAnimation *sweep_;
};

}  // namespace ovra

#pragma once

// The pairing screens' busy bar: a thin indeterminate bar under the pairing options. (Busy buttons use the
// kit's spinner.)

#include "core/theme/app_theme.h"

#include <QWidget>

class QVariantAnimation;

namespace ovra {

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

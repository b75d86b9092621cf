#pragma once

#include <QVariantAnimation>
#include <QWidget>

#include <optional>

namespace ovra {

// A placeholder block whose fill pulses between `sunken` and `line` (1100 ms each way, ease-in-out) while a
// list loads. With motion reduced it stays still in the colour it has.
class Skeleton final : public QWidget {
    Q_OBJECT
public:
    Skeleton(std::optional<int> width, int height, double radius, QWidget *parent = nullptr);

    // 0 = sunken, 1 = line, before the curve.
    [[nodiscard]] double phase() const { return phase_; }
    [[nodiscard]] bool pulsing() const { return animation_.state() == QAbstractAnimation::Running; }
    [[nodiscard]] QColor fillColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    double radius_;
    double phase_ = 0;
    QVariantAnimation animation_{this};
};

// `count` skeleton rows of `itemHeight`, 12 px apart, padded 20 at the sides, 8 above and 20 below.
class ListSkeleton final : public QWidget {
    Q_OBJECT
public:
    ListSkeleton(int count, int itemHeight, QWidget *parent = nullptr);
};

}  // namespace ovra

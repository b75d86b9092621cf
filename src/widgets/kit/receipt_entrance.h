#pragma once

// The entrance of a receipt page (the sale done page and the credit paid page): the dark printer slot, the
// receipt sliding down out of it, and the stamp landing on the receipt's corner.

#include <QGraphicsEffect>
#include <QPixmap>
#include <QWidget>

namespace ovra {

// Draws its widget shifted up by a share of its height and clipped to its own box (the receipt coming out of
// the slot), or faded and scaled about its centre (the stamp landing). At rest it draws the widget as it is.
// While it moves, the widget's picture is taken once and drawn again on every frame: neither the receipt nor
// the stamp changes during the entrance, and a new size or a theme change takes the picture again.
class EntranceEffect final : public QGraphicsEffect {
public:
    static constexpr double kMaxScale = 1.15;

    EntranceEffect();

    void set(double shift, double opacity, double scale);
    [[nodiscard]] double shift() const { return shift_; }
    [[nodiscard]] double opacity() const { return opacity_; }
    [[nodiscard]] double scale() const { return scale_; }

protected:
    [[nodiscard]] QRectF boundingRectFor(const QRectF &rect) const override;
    void sourceChanged(ChangeFlags) override { dropPicture_(); }
    void draw(QPainter *painter) override;

private:
    [[nodiscard]] bool atRest_() const { return shift_ <= 0 && opacity_ >= 1 && scale_ == 1; }
    void dropPicture_() { picture_ = QPixmap(); }

    double shift_ = 0;
    double opacity_ = 1;
    double scale_ = 1;
    QPixmap picture_;  // the widget as it was last drawn while moving
    QPoint pictureOffset_;
    QRectF pictureBox_;
    qreal pictureRatio_ = 0;
};

// The dark slot the receipt comes out of.
class PrinterSlot final : public QWidget {
public:
    static constexpr int kSlotHeight = 12;  // the painted slot's thickness
    PrinterSlot();

protected:
    void paintEvent(QPaintEvent *) override;
};

// Where the receipt and the stamp are at `t` of the entrance (0 to 1): the receipt slides out of the slot during
// the first 62 %, the stamp lands from 52 % to 70 %. At 1 both effects are taken off their widgets and the
// pointers cleared, so nothing stands in the way of the finished page.
void showReceiptEntrance(double t, QWidget *receipt, EntranceEffect *&receiptEffect, QWidget *stamp,
                         EntranceEffect *&stampEffect);

}  // namespace ovra

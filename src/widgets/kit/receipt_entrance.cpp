/*
 * Plays an entrance by drawing a cached picture of a widget instead of repainting the widget.
 * showReceiptEntrance turns the progress t into a shift, an opacity and a scale and hands them to
 * two effects through set(), which stores them and asks for a repaint. draw() then takes the
 * picture if none fits and paints it transformed. The picture is dropped on a brightness change, a
 * source change or a return to rest.
 */
#include "widgets/kit/receipt_entrance.h"

#include "core/theme/app_theme.h"
#include "core/theme/motion.h"
#include "core/theme/theme_state.h"

#include <QPainter>

#include <algorithm>

namespace ovra {

EntranceEffect::EntranceEffect() {
    connect(&ThemeState::instance(), &ThemeState::brightnessChanged, this, [this] { dropPicture_(); });
}

void EntranceEffect::set(double shift, double opacity, double scale) {
    if (shift == shift_ && opacity == opacity_ && scale == scale_) return;
    shift_ = shift;
    opacity_ = opacity;
    scale_ = scale;
    if (atRest_()) dropPicture_();
    update();
}

// Room for the largest scale is reserved from the start, so set() can change the scale without
// reporting new bounds. A 100 px wide box grows by 7.5 px on both sides.
QRectF EntranceEffect::boundingRectFor(const QRectF &rect) const {
    const double dx = rect.width() * (kMaxScale - 1) / 2;
    const double dy = rect.height() * (kMaxScale - 1) / 2;
    return rect.adjusted(-dx, -dy, dx, dy);
}

void EntranceEffect::draw(QPainter *painter) {
    if (atRest_()) {
        drawSource(painter);
        return;
    }
    if (opacity_ <= 0 || shift_ >= 1) return;
    const QRectF box = sourceBoundingRect(Qt::LogicalCoordinates);
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    if (picture_.isNull() || box != pictureBox_ || ratio != pictureRatio_) {
        picture_ = sourcePixmap(Qt::LogicalCoordinates, &pictureOffset_, QGraphicsEffect::NoPad);
        pictureBox_ = box;
        pictureRatio_ = ratio;
    }
    painter->save();
    // The picture is drawn above its place, so the clip hides what has not come out yet: at shift
    // 0.25 a 200 px receipt starts 50 px higher and shows its lowest 150 px.
    if (shift_ > 0) painter->setClipRect(box);
    painter->setOpacity(opacity_);
    const QPointF centre = box.center();
    painter->translate(centre);
    painter->scale(scale_, scale_);
    painter->translate(-centre);
    painter->drawPixmap(QPointF(pictureOffset_) + QPointF(0, -shift_ * box.height()), picture_);
    painter->restore();
}

PrinterSlot::PrinterSlot() {
    setFixedHeight(kSlotHeight);
}

void PrinterSlot::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::dock());
    const int w = static_cast<int>(width() * 0.88);
    p.drawRoundedRect(QRect((width() - w) / 2, 0, w, height()), 6, 6);
}

void showReceiptEntrance(double t, QWidget *receipt, EntranceEffect *&receiptEffect, QWidget *stamp,
                         EntranceEffect *&stampEffect) {
    // Qt deletes an effect when it is taken off its widget, so the pointers are cleared below and
    // a later call ends here.
    if (!receiptEffect) return;
    if (t >= 1) {
        // In place: the receipt and the stamp are drawn as they are, with no effect left in their way.
        receipt->setGraphicsEffect(nullptr);
        stamp->setGraphicsEffect(nullptr);
        receiptEffect = nullptr;
        stampEffect = nullptr;
        return;
    }
    const double slide = curves::easeOutQuint(std::clamp(t / 0.62, 0.0, 1.0));
    receiptEffect->set(1 - slide, 1, 1);
    const double land = curves::easeOutQuint(std::clamp((t - 0.52) / 0.18, 0.0, 1.0));
    stampEffect->set(0, land, EntranceEffect::kMaxScale - (EntranceEffect::kMaxScale - 1) * land);
}

}  // namespace ovra

/*
 * Draws a reason chooser, a share bar and a ticket mark out of theme colours. The chooser keeps no
 * choice of its own: a click on a row only emits a signal, and the rows change when the owner
 * answers with setChoice. That call also opens or closes the free-text area by animating its
 * maximum height. The bar and the mark are plain painted widgets whose geometry comes from shared
 * helper functions.
 */
#include "widgets/kit/brand_bits.h"
#include "core/theme/type_scale.h"
#include "widgets/kit/kit_texts.h"

#include "core/theme/motion.h"
#include "core/ui_rules/kit_geometry.h"
#include "widgets/base/interaction.h"
#include "widgets/base/kit_scroll_bar.h"
#include "widgets/cards/pos_text_field.h"
#include "widgets/kit/selection_controls.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace ovra {

namespace {

constexpr int kRowMinHeight = 56;
constexpr int kRowGap = 14;
constexpr int kGrowMs = 210;
constexpr double kRowRadius = 10;

// One choice of the picker. The radio dot is a child widget in the layout, while the label is
// painted by the row itself, so the two must agree on the space between them.
class ReasonRow final : public QAbstractButton {
public:
    ReasonRow(const QString &label, QWidget *parent) : QAbstractButton(parent), dot_(new PosRadioDot(this)) {
        setText(label);
        setAccessibleName(label);
        setMinimumHeight(kRowMinHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
        trackInteraction(this);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(kRowGap);
        row->addWidget(dot_, 0, Qt::AlignVCenter);
        // The stretch holds the dot at the left edge and leaves the rest of the row free for the
        // painted label.
        row->addStretch(1);
    }
    void setSelected(bool selected) {
        selected_ = selected;
        dot_->setSelected(selected);
        update();
    }
    [[nodiscard]] bool selected() const { return selected_; }
    [[nodiscard]] QSize sizeHint() const override { return {320, kRowMinHeight}; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Painted first, so the hover and press feedback lies under the label.
        paintInteraction(p, QRectF(rect()), kRowRadius, this, isDown());
        // The same gap as the layout's spacing: the label starts right after the dot and takes the
        // remaining width.
        const double left = dot_->width() + kRowGap;
        paintText(p, QRectF(left, 0, width() - left, height()), text(),
                  PosType::text(TypeSize::body, selected_ ? 600 : 400), AppColors::ink(),
                  {.alignment = Qt::AlignLeft | Qt::AlignVCenter});
    }

private:
    PosRadioDot *dot_;
    bool selected_ = false;
};

}  // namespace

// rows_ is filled in the order of reasons_, with the "other" row last. setChoice and row() rely on
// that order, so any new row has to keep it.
ReasonPicker::ReasonPicker(const AppLocalizations &l10n, QStringList reasons, QWidget *parent)
    : QWidget(parent), reasons_(std::move(reasons)), otherArea_(new QWidget(this)), grow_(new QVariantAnimation(this)) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const QString &reason : reasons_) {
        auto *row = new ReasonRow(reason, this);
        // The reason is captured by value, so the signal carries this row's own text.
        connect(row, &QAbstractButton::clicked, this, [this, reason] { emit presetTapped(reason); });
        column->addWidget(row);
        rows_.push_back(row);
    }
    const QString another = l10n.tr(kit_texts::anotherReason);
    auto *otherRow = new ReasonRow(another, this);
    connect(otherRow, &QAbstractButton::clicked, this, &ReasonPicker::otherTapped);
    column->addWidget(otherRow);
    rows_.push_back(otherRow);

    // The change report carries no text; a listener reads it with otherText().
    other_ =
        new PosTextField({.label = another, .onChanged = [this](const QString &) { emit otherChanged(); }}, otherArea_);
    auto *areaLayout = new QVBoxLayout(otherArea_);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    areaLayout->addWidget(other_);
    // A maximum height of 0 keeps the field closed although it is already in the layout.
    otherArea_->setMaximumHeight(0);
    column->addWidget(otherArea_);
    grow_->setEasingCurve(curves::easeOutQuintCurve());
    connect(grow_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { otherArea_->setMaximumHeight(v.toInt()); });
    // The field opens under the choices, often below the fold of a small window: grown, it comes into view.
    connect(grow_, &QVariantAnimation::finished, this, [this] {
        // The end value tells an opening from a closing, since both finish here; a closing scrolls
        // nothing.
        if (grow_->endValue().toInt() > 0) bringIntoView(other_);
    });
}

// otherSelected wins over a preset: with selected = "A" and otherSelected = true, only the last
// row is marked. With no value and false, no row is marked.
void ReasonPicker::setChoice(const std::optional<QString> &selected, bool otherSelected) {
    for (int i = 0; i < reasons_.size(); ++i) {
        // The casts here and in rowSelected hold because the constructor puts nothing but
        // ReasonRow into rows_.
        static_cast<ReasonRow *>(rows_[static_cast<std::size_t>(i)])
            ->setSelected(!otherSelected && selected && *selected == reasons_[i]);
    }
    auto *otherRow = static_cast<ReasonRow *>(rows_.back());
    const bool wasOpen = otherRow->selected();
    otherRow->setSelected(otherSelected);
    // A repeated call with the same state ends here, so it neither restarts the animation nor
    // pulls the focus back to the field.
    if (wasOpen == otherSelected) return;
    // The area grows to the field's height or shrinks to nothing, anchored at its top.
    const int target = otherSelected ? other_->sizeHint().height() : 0;
    // Stopped before its values change. The new run starts from the height reached so far: an
    // opening interrupted at 20 px closes from 20 to 0, without a jump.
    grow_->stop();
    const int ms = motionDuration(kGrowMs);
    // Without motion the animation's handlers do not run, so their work, setting the height and
    // scrolling to the field, is done here.
    if (ms <= 0) {
        otherArea_->setMaximumHeight(target);
        if (otherSelected) bringIntoView(other_);
    } else {
        grow_->setDuration(ms);
        grow_->setStartValue(otherArea_->maximumHeight());
        grow_->setEndValue(target);
        grow_->start();
    }
    if (otherSelected && other_->editor()) other_->editor()->setFocus();
}

QString ReasonPicker::otherText() const {
    return other_->text();
}
void ReasonPicker::setOtherText(const QString &text) {
    other_->setText(text);
}

// An index outside the rows gives null, which rowSelected turns into false.
QAbstractButton *ReasonPicker::row(int index) const {
    return index >= 0 && index < static_cast<int>(rows_.size()) ? rows_[static_cast<std::size_t>(index)] : nullptr;
}

bool ReasonPicker::rowSelected(int index) const {
    auto *r = static_cast<ReasonRow *>(row(index));
    return r && r->selected();
}

ShareBar::ShareBar(double fraction, double height, QWidget *parent)
    : QWidget(parent), fraction_(fraction), height_(height) {
    // The widget takes whole pixels while the bar is painted at its exact height: 7.5 gives a
    // widget of 8 with a bar of 7.5 in it.
    setFixedHeight(static_cast<int>(std::ceil(height)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ShareBar::setFraction(double fraction) {
    fraction_ = fraction;
    update();
}

double ShareBar::fillWidth() const {
    return shareFillWidth(fraction_, width());
}

void ShareBar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const double r = height_ / 2;
    p.setBrush(AppColors::line());
    p.drawRoundedRect(QRectF(0, 0, width(), height_), r, r);
    const double fill = fillWidth();
    if (fill <= 0) return;
    p.setBrush(AppColors::accent());
    // The horizontal radius is held to half the fill: at height 8, a fill of 4 gets radii 2 and 4,
    // and a fill of 20 gets the full 4 and 4.
    p.drawRoundedRect(QRectF(0, 0, fill, height_), std::min(r, fill / 2), r);
}

TicketMark::TicketMark(double size, ColorRole color, QWidget *parent) : QWidget(parent), size_(size), color_(color) {
    const int side = static_cast<int>(std::ceil(size));
    setFixedSize(side, side);
    // Clicks pass through the mark to the widget it sits on.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TicketMark::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TicketMarkGeometry g = ticketMarkGeometry(size_);
    // The role is called at each paint, so a repaint picks up the colour it gives at that moment.
    const QColor colour = color_();
    QPen pen(colour, g.strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(g.outline);
    for (const QLineF &line : g.lines) p.drawLine(line);
    // The dot is filled without the pen, so the stroke does not widen it.
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(g.dotCentre, g.dotRadius, g.dotRadius);
}

}  // namespace ovra

/*
 * Draws and drives four controls: a segmented choice, a switch, a radio dot and a number stepper.
 * The three that take input do not change their own value: they emit a request (segmentTapped,
 * toggleRequested, changeRequested) and show the new state once the owner calls the setter. The
 * first three animate through a tween, which the setter starts when the control is visible and
 * sets at once when it is not, and paintEvent reads the tween's current value to place and colour
 * the moving parts.
 */
#include "widgets/kit/selection_controls.h"
#include "core/theme/type_scale.h"
#include "widgets/kit/kit_texts.h"

#include "core/theme/app_fonts.h"
#include "core/theme/box_shadow.h"
#include "core/theme/motion.h"
#include "core/ui_rules/kit_geometry.h"
#include "widgets/base/interaction.h"
#include "widgets/kit/key_chips.h"
#include "widgets/navigation/root_navigator.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace ovra {

namespace {

constexpr double kTrackRadius = 12;
constexpr double kThumbRadius = 9;
constexpr double kInset = 4;
constexpr int kSlideMs = 210;
constexpr double kControlIconPx = 20;
constexpr double kIconGap = 6;
constexpr double kStackGap = 2;
constexpr double kContentPad = 4;

// The clickable area is larger than the painted track: 4 px more at the left and right, 8 px more
// above and below.
constexpr QSize kSwitchTarget{60, 48};
constexpr QSizeF kSwitchTrack{52, 32};
// The inset and the thumb must add up to the track's height: 3 + 26 + 3 = 32.
constexpr double kSwitchInset = 3;
constexpr double kSwitchThumb = 26;

constexpr double kRadioSize = 22;
constexpr double kRadioDot = 10;
constexpr int kRadioMs = 160;

constexpr int kStepperButton = 48;
// Width of the gap between the two buttons, where the number is painted.
constexpr int kStepperValueWidth = 40;
constexpr double kStepperRadius = 12;

}  // namespace

// ---- segmented control ----

PosSegmentedView::PosSegmentedView(QWidget *parent)
    : QWidget(parent), thumb_(new kit::Tween(this, kSlideMs, curves::easeOutQuintCurve())) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events come only while a button is held, and hovered_ would not
    // follow the pointer.
    setMouseTracking(true);
    trackInteraction(this);
}

// Set the items before the selected index: setSelectedIndex checks its argument against the
// current list, and a new list leaves selected_ as it was.
void PosSegmentedView::setItems(std::vector<SegmentItem> items) {
    items_ = std::move(items);
    update();
}

void PosSegmentedView::setSelectedIndex(int index) {
    // -1 means nothing is chosen, and an index outside the list is treated the same way.
    if (index < -1 || index >= static_cast<int>(items_.size())) index = -1;
    const bool hadThumb = selected_ >= 0;
    selected_ = index;
    // With no selection the tween keeps its old value, which does no harm: paintEvent skips the
    // thumb, and the next selection jumps because hadThumb is false.
    if (index >= 0) {
        // A thumb that appears starts at its place; one that moves slides.
        if (hadThumb && isVisible()) {
            thumb_->animateTo(index);
        } else {
            thumb_->jumpTo(index);
        }
    }
    update();
}

void PosSegmentedView::setControlHeight(int height) {
    height_ = height;
    setFixedHeight(height);
    updateGeometry();
}

void PosSegmentedView::setStacked(bool stacked) {
    stacked_ = stacked;
    update();
}

void PosSegmentedView::setSemanticsLabel(const QString &label) {
    setAccessibleName(label);
}

QSize PosSegmentedView::sizeHint() const {
    return {300, height_};
}

QRectF PosSegmentedView::segmentRect(int index) const {
    const auto [x, w] = segmentSlot(width(), static_cast<int>(items_.size()), index);
    return {x, kInset, w, height() - 2 * kInset};
}

void PosSegmentedView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::sunken());
    p.drawRoundedRect(rect(), kTrackRadius, kTrackRadius);
    if (items_.empty()) return;
    if (selected_ >= 0) {
        const auto [x0, w] = segmentSlot(width(), static_cast<int>(items_.size()), 0);
        // The tween's value is a fractional index, so 1.5 puts the thumb halfway between the
        // second and third slots. This relies on slots of equal width lying side by side.
        const QRectF thumb(x0 + thumb_->value() * w, kInset, w, height() - 2 * kInset);
        paintBoxShadows(p, thumb, kThumbRadius, AppShadows::minimal());
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::surfaceRaised());
        p.drawRoundedRect(thumb, kThumbRadius, kThumbRadius);
    }
    // Segments are painted after the thumb so that the chosen label stays visible on top of it.
    for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
        const QRectF slot = segmentRect(i);
        // Hover and press show on the options one can still choose; the ring goes round the whole track.
        const bool choosable = i != selected_ && items_[static_cast<std::size_t>(i)].enabled && isEnabled();
        if (choosable && (i == pressed_ || i == hovered_)) {
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(AppColors::ink(), i == pressed_ ? 0.10 : 0.05));
            p.drawRoundedRect(slot, kThumbRadius, kThumbRadius);
        }
        paintSegment(p, i, slot);
    }
    QPainterPath track;
    track.addRoundedRect(rect(), kTrackRadius, kTrackRadius);
    paintFocusRing(p, track, this);
}

// The hit area is stretched over the inset above and below, so the full height of the track
// responds. Returns -1 outside the segments; on a shared edge the lower index wins.
int PosSegmentedView::segmentAt_(QPointF point) const {
    for (int i = 0; i < static_cast<int>(items_.size()); ++i)
        if (segmentRect(i).adjusted(0, -kInset, 0, kInset).contains(point)) return i;
    return -1;
}

void PosSegmentedView::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) {
        // pressed_ serves only the highlight. The choice is made in mouseReleaseEvent, from where
        // the pointer is let go.
        pressed_ = segmentAt_(event->position());
        update();
    }
    QWidget::mousePressEvent(event);
}

void PosSegmentedView::mouseMoveEvent(QMouseEvent *event) {
    const int at = segmentAt_(event->position());
    // Moves inside one segment change nothing on screen, so a repaint is asked for only when the
    // segment under the pointer changes.
    if (at != hovered_) {
        hovered_ = at;
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void PosSegmentedView::leaveEvent(QEvent *event) {
    hovered_ = -1;
    update();
    QWidget::leaveEvent(event);
}

// Left and Right look for the nearest enabled option in that direction, without wrapping round.
// With option 1 disabled and 0 chosen, Right reports 2. At the end of the row nothing is reported,
// but the key still counts as handled and does not reach the parent.
void PosSegmentedView::keyPressEvent(QKeyEvent *event) {
    const int step = event->key() == Qt::Key_Right ? 1 : event->key() == Qt::Key_Left ? -1 : 0;
    if (step == 0 || items_.empty()) return QWidget::keyPressEvent(event);
    event->accept();
    const int n = static_cast<int>(items_.size());
    // With nothing chosen, Right starts at 0 and finds its option here. Left starts at -2, so this
    // loop ends at once and the scan below searches from the last option back.
    for (int i = selected_ + step; i >= 0 && i < n; i += step) {
        if (!items_[static_cast<std::size_t>(i)].enabled) continue;
        emit segmentTapped(i);
        return;
    }
    if (selected_ < 0) {
        // Nothing chosen yet: the first enabled option from the end the key points away from.
        for (int k = 0; k < n; ++k) {
            const int i = step > 0 ? k : n - 1 - k;
            if (items_[static_cast<std::size_t>(i)].enabled) {
                emit segmentTapped(i);
                return;
            }
        }
    }
}

void PosSegmentedView::paintSegment(QPainter &p, int index, const QRectF &slot) const {
    const SegmentItem &item = items_[static_cast<std::size_t>(index)];
    // Disabled is tested first, so a chosen option that is disabled still looks disabled.
    const QColor colour = !item.enabled        ? withOpacity(AppColors::muted(), 0.5)
                          : index == selected_ ? AppColors::ink()
                                               : AppColors::muted();
    const QRectF box = slot.adjusted(kContentPad, 0, -kContentPad, 0);
    // An option without an icon uses the single-row layout below even in a stacked control.
    if (stacked_ && !item.icon.isEmpty()) {
        const TextStyle label = PosType::text(TypeSize::small, 600);
        const double labelH = lineHeight(label);
        const QSizeF chip = item.keyHint.isEmpty() ? QSizeF() : KeyChip::capSize(item.keyHint);
        // Height at full size: with a 16 px label and no key hint it is 20 + 2 + 16 = 38. A slot
        // 30 px high then gives a scale of 30 / 38, about 0.79.
        double contentH = kControlIconPx + kStackGap + labelH + (chip.isEmpty() ? 0 : kStackGap + chip.height());
        const double contentW = std::max({kControlIconPx, textWidth(item.label, label), chip.width()});
        // The column is scaled down as a whole when it does not fit, never enlarged.
        const double scale = std::min({1.0, box.height() / contentH, box.width() / std::max(1.0, contentW)});
        p.save();
        // The origin moves to the middle of the slot, so the column shrinks towards its centre and
        // starts half its height above zero.
        p.translate(box.center());
        p.scale(scale, scale);
        double y = -contentH / 2;
        // The painter is already scaled, so the width is divided by the scale to cover the real
        // slot: a 100 px box at scale 0.5 needs 200 units.
        const double w = box.width() / scale;
        paintIcon(p, QRectF(-kControlIconPx / 2, y, kControlIconPx, kControlIconPx), item.icon, colour, kControlIconPx);
        y += kControlIconPx + kStackGap;
        paintText(p, QRectF(-w / 2, y, w, labelH), item.label, label, colour, {.alignment = Qt::AlignCenter});
        y += labelH;
        if (!chip.isEmpty()) {
            y += kStackGap;
            KeyChip::paintCap(p, QRectF(-chip.width() / 2, y, chip.width(), chip.height()), item.keyHint,
                              kKeyChipPlain);
        }
        p.restore();
        return;
    }
    const TextStyle label = PosType::text(TypeSize::label, 600);
    const double iconW = item.icon.isEmpty() ? 0 : kControlIconPx + kIconGap;
    // The text gets at most what the icon leaves over. In a 60 px box with an icon, 60 - 26 = 34
    // px remain, so a 50 px label is held to 34 and the icon keeps its place.
    const double textW = std::min(textWidth(item.label, label), box.width() - iconW);
    // Icon and text are centred as one group: 26 + 50 = 76 px starts 38 px left of the centre.
    const double left = box.center().x() - (iconW + textW) / 2;
    if (iconW > 0)
        paintIcon(p, QRectF(left, box.center().y() - kControlIconPx / 2, kControlIconPx, kControlIconPx), item.icon,
                  colour, kControlIconPx);
    paintText(p, QRectF(left + iconW, box.top(), textW + 1, box.height()), item.label, label, colour,
              {.alignment = Qt::AlignLeft | Qt::AlignVCenter});
}

// Only reports the choice. The thumb stays where it is until the owner calls setSelectedIndex.
void PosSegmentedView::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) return;
    pressed_ = -1;
    update();
    const int i = segmentAt_(event->position());
    // The chosen option and disabled ones report nothing. (Desktop systems have no selection haptic.)
    if (i < 0 || i == selected_ || !items_[static_cast<std::size_t>(i)].enabled) return;
    emit segmentTapped(i);
}

// ---- switch ----

PosSwitch::PosSwitch(QWidget *parent)
    : QAbstractButton(parent), position_(new kit::Tween(this, kSlideMs, curves::easeOutQuintCurve())) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // The state lives in on_, not in the button's own checked flag, so a click cannot flip the
    // switch before the owner has agreed through setValue.
    setCheckable(false);
    trackInteraction(this);
    connect(this, &QAbstractButton::clicked, this, [this] { emit toggleRequested(!on_); });
}

void PosSwitch::setValue(bool on) {
    // Setting the same value again returns here, so an owner may repeat it without restarting a
    // slide in progress.
    if (on == on_) return;
    on_ = on;
    if (isVisible()) {
        position_->animateTo(on ? 1 : 0);
    } else {
        position_->jumpTo(on ? 1 : 0);
    }
}

QSize PosSwitch::sizeHint() const {
    return kSwitchTarget;
}

void PosSwitch::changeEvent(QEvent *event) {
    // Disabled looks the same as enabled, so nothing to repaint; only the cursor follows.
    if (event->type() == QEvent::EnabledChange) setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QAbstractButton::changeEvent(event);
}

void PosSwitch::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // One number from 0 (off) to 1 (on) drives the track colour, the thumb colour and the thumb
    // position, so they change together.
    const double t = position_->value();
    QRectF track(QPointF(0, 0), kSwitchTrack);
    track.moveCenter(QRectF(rect()).center());
    p.setPen(Qt::NoPen);
    p.setBrush(kit::mix(AppColors::line(), AppColors::accent(), t));
    p.drawRoundedRect(track, kSwitchTrack.height() / 2, kSwitchTrack.height() / 2);
    // The thumb travels 52 - 6 - 26 = 20 px, so halfway through it stands 3 + 10 = 13 px from the
    // track's left edge.
    const double travel = kSwitchTrack.width() - 2 * kSwitchInset - kSwitchThumb;
    const QRectF thumb(track.left() + kSwitchInset + travel * t, track.top() + kSwitchInset, kSwitchThumb,
                       kSwitchThumb);
    p.setBrush(kit::mix(AppColors::surfaceRaised(), AppColors::onAccent(), t));
    p.drawEllipse(thumb);
    // Hover and press show as a halo round the thumb; keyboard focus as a ring round the track.
    if (isEnabled() && (isDown() || isHovered(this))) {
        p.setBrush(withOpacity(AppColors::ink(), isDown() ? 0.14 : 0.08));
        // The halo reaches 6 px beyond the thumb. At the hinted size the thumb is at least 3 + 4 =
        // 7 px from the widget's edge, so the halo is not cut off.
        p.drawEllipse(thumb.adjusted(-6, -6, 6, 6));
    }
    QPainterPath outline;
    outline.addRoundedRect(track, kSwitchTrack.height() / 2, kSwitchTrack.height() / 2);
    paintFocusRing(p, outline, this);
}

// ---- radio dot ----

PosRadioDot::PosRadioDot(QWidget *parent)
    : QWidget(parent), fill_(new kit::Tween(this, kRadioMs, curves::easeOutQuintCurve())) {
    setFixedSize(static_cast<int>(kRadioSize), static_cast<int>(kRadioSize));
    // The dot takes no clicks of its own; they go to the widget it lies on.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PosRadioDot::setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    if (isVisible()) {
        fill_->animateTo(selected ? 1 : 0);
    } else {
        fill_->jumpTo(selected ? 1 : 0);
    }
}

QSize PosRadioDot::sizeHint() const {
    return {static_cast<int>(kRadioSize), static_cast<int>(kRadioSize)};
}

void PosRadioDot::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double t = fill_->value();
    // The ring thickens from 1.5 to 2 px as the dot fills in.
    const double border = 1.5 + 0.5 * t;
    p.setPen(QPen(kit::mix(AppColors::muted(), AppColors::accent(), t), border));
    p.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so the circle is drawn in by half the border to keep the whole
    // ring inside the widget.
    p.drawEllipse(QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2));
    const double dot = kRadioDot * t;
    // The dot grows from nothing with the tween; below a tenth of a pixel it is left out, which
    // covers the unselected state.
    if (dot > 0.1) {
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::accent());
        QRectF d(0, 0, dot, dot);
        d.moveCenter(QRectF(rect()).center());
        p.drawEllipse(d);
    }
}

// ---- stepper ----

Stepper2::Stepper2(QWidget *parent)
    : QWidget(parent),
      minus_(new KitIconButton(QStringLiteral("remove"), 24, QStringLiteral("\u2212"), this)),
      plus_(new KitIconButton(QStringLiteral("add"), 24, QStringLiteral("+"), this)) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(minus_);
    // The gap holds no widget: paintEvent writes the number there.
    row->addSpacing(kStepperValueWidth);
    row->addWidget(plus_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(minus_, &QAbstractButton::clicked, this, [this] {
        // The minimum is tested here as well as through the button's enabled state, so no request
        // below min_ goes out. The plus side has no upper limit; an owner that needs one must
        // refuse the request.
        if (value_ > min_) emit changeRequested(value_ - 1);
    });
    connect(plus_, &QAbstractButton::clicked, this, [this] { emit changeRequested(value_ + 1); });
    // The signs are what assistive technology reads; the tooltip says what a press does.
    bindTexts(this, [this](const AppLocalizations &l10n) {
        minus_->setToolTip(l10n.tr(kit_texts::oneLess));
        plus_->setToolTip(l10n.tr(kit_texts::oneMore));
    });
    refresh_();
}

void Stepper2::setValue(int value) {
    // The value is taken as given, without raising it to min_. One at or below the minimum is
    // still shown, with the minus button disabled.
    value_ = value;
    refresh_();
}

void Stepper2::setMin(int min) {
    // A higher minimum does not move the current value; only the minus button follows.
    min_ = min;
    refresh_();
}

// Whatever changes value_ or min_ must call this, since both the minus button and the painted
// number depend on them.
void Stepper2::refresh_() {
    minus_->setEnabled(value_ > min_);
    update();
}

QSize Stepper2::sizeHint() const {
    // 2 * 48 + 40 = 136 px wide, the same sum as the buttons and the gap in the row.
    return {2 * kStepperButton + kStepperValueWidth, kStepperButton};
}

void Stepper2::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::sunken());
    p.drawRoundedRect(rect(), kStepperRadius, kStepperRadius);
    // The space between the buttons, 136 - 96 = 40 px at the hinted width. A long number is shrunk
    // to fit instead of running under the buttons.
    const QRectF value(kStepperButton, 0, width() - 2 * kStepperButton, height());
    paintText(p, value, QString::number(value_), PosType::money(TypeSize::section), AppColors::ink(),
              {.fit = TextFit::shrink, .alignment = Qt::AlignCenter});
}

}  // namespace ovra

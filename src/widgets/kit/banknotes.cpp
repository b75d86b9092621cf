/*
 * Draws cash as widgets: a small chip for a denomination, a selectable tender tile, a tappable
 * note with a count badge, and a panel that breaks the change down into chips. Whether a value is
 * a bill decides between a rounded rectangle and a circle in the chip and the note, and the
 * denomination's colour is shared by chip, tile and note. The change panel makes no chip widgets:
 * it measures and paints through the chip's static methods. While it fades it swaps live painting
 * for cached pieces of its own picture, so its opacity, its texts and the opaque-paint attribute
 * change together.
 */
#include "widgets/kit/banknotes.h"
#include "widgets/kit/kit_texts.h"

#include "core/money/money.h"
#include "core/money/pos_totals.h"
#include "core/theme/app_fonts.h"
#include "core/theme/motion.h"
#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "core/ui_rules/cash_rules.h"
#include "core/ui_rules/kit_geometry.h"
#include "widgets/base/app_text.h"
#include "widgets/base/interaction.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ovra {

namespace {

constexpr QSizeF kBillChip{44, 28};
constexpr QSizeF kCoinChip{28, 28};
constexpr double kBillChipRadius = 5;
constexpr double kCountGap = 6;
constexpr double kTint = 0.14;

constexpr int kTenderMinWidth = 112;
constexpr int kTenderMinHeight = 68;
constexpr double kTenderRadius = 8;
constexpr double kTenderPadX = 14;
constexpr int kSelectMs = 160;

constexpr int kNoteHeight = 116;
constexpr double kNoteRadius = 10;
constexpr int kBadgeMs = 180;
constexpr int kBillLongPressMs = 500;

constexpr double kPanelRadius = 14;
constexpr double kPanelPadX = 20;
constexpr double kPanelPadY = 16;
constexpr double kChipSpacing = 16;
constexpr double kChipRunSpacing = 10;

QString countLabel(int count) {
    return QStringLiteral("\u00D7") + QString::number(count);
}

}  // namespace

// ---- chip ----

BillChip::BillChip(std::int64_t valueMinor, std::optional<int> count, QWidget *parent)
    : QWidget(parent),
      valueMinor_(valueMinor),
      count_(count),
      size_(chipSize(valueMinor, count).toSize() + QSize(1, 0)) {
    // The size is measured once, in the initialiser above. toSize rounds to the nearest pixel, so
    // the extra one keeps a width such as 62.4 from being cut: it becomes 62, then 63.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString BillChip::countText() const {
    return count_ ? countLabel(*count_) : QString();
}

QSizeF BillChip::chipSize(std::int64_t valueMinor, std::optional<int> count) {
    QSizeF shape = isBillValue(valueMinor) ? kBillChip : kCoinChip;
    // The count adds its gap, its text and 1 px to spare: a bill whose count is 14.2 px wide takes
    // 44 + 6 + 14.2 + 1 = 65.2. The text style must stay the one paintChip uses, or chips in a row
    // would overlap or drift apart.
    if (count) shape.rwidth() += kCountGap + textWidth(countLabel(*count), PosType::money(TypeSize::label, 600)) + 1;
    return shape;
}

QSize BillChip::sizeHint() const {
    return size_;
}

void BillChip::paintChip(QPainter &p, QPointF topLeft, std::int64_t valueMinor, std::optional<int> count) {
    const bool bill = isBillValue(valueMinor);
    const QRectF shape(topLeft, bill ? kBillChip : kCoinChip);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::billColor(valueMinor));
    if (bill) {
        p.drawRoundedRect(shape, kBillChipRadius, kBillChipRadius);
    } else {
        p.drawEllipse(shape);
    }
    // White on every denomination colour, in both brightnesses: the colours are the notes' own.
    paintText(p, shape, billLabel(valueMinor), PosType::money(bill ? 13 : 11, 700), AppColors::white(),
              {.fit = TextFit::shrink, .alignment = Qt::AlignCenter});
    if (count) {
        // The 200 px is only room for the text to be drawn in; the width a chip really takes comes
        // from chipSize.
        const QRectF text(shape.right() + kCountGap, shape.top(), 200, shape.height());
        paintText(p, text, countLabel(*count), PosType::money(TypeSize::label, 600), AppColors::ink(),
                  {.fit = TextFit::clip, .alignment = Qt::AlignLeft | Qt::AlignVCenter});
    }
    p.restore();
}

void BillChip::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const QSizeF shape = isBillValue(valueMinor_) ? kBillChip : kCoinChip;
    // The widget may be given more height than the shape needs, so the chip is centred vertically
    // and kept at the left.
    paintChip(p, QPointF(0, (height() - shape.height()) / 2), valueMinor_, count_);
}

// ---- tender tile ----

TenderBill::TenderBill(const QString &amountLabel, std::int64_t valueMinor, const QString &caption, QWidget *parent)
    : QAbstractButton(parent),
      amountLabel_(amountLabel),
      valueMinor_(valueMinor),
      caption_(caption),
      selection_(new kit::Tween(this, kSelectMs, curves::easeOutQuintCurve())) {
    setMinimumSize(kTenderMinWidth, kTenderMinHeight);
    setCursor(Qt::PointingHandCursor);
    trackInteraction(this);
    setAccessibleName(caption.isEmpty() ? amountLabel : caption + u' ' + amountLabel);
}

void TenderBill::setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    // Only a tile on screen animates. A hidden one jumps to its end state, so it does not play an
    // old selection when it is shown.
    if (isVisible()) {
        selection_->animateTo(selected ? 1 : 0);
    } else {
        selection_->jumpTo(selected ? 1 : 0);
    }
}

QSize TenderBill::sizeHint() const {
    // The amount's width plus padding, but at least the minimum: a 100 px text gives 128, a 60 px
    // one gives 88 and so 112.
    const double w = std::max(textWidth(amountLabel_, PosType::money(22, 800)) + 2 * kTenderPadX,
                              static_cast<double>(kTenderMinWidth));
    return {static_cast<int>(std::ceil(w)), kTenderMinHeight};
}

void TenderBill::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Runs from 0 for a plain tile to 1 for a selected one; fill, border colour and border width
    // all follow it, the width from 1.5 to 2 px.
    const double t = selection_->value();
    const QColor note = AppColors::billColor(valueMinor_);
    const QColor fill = kit::mix(blendOver(note, kTint, AppColors::surfaceRaised()), AppColors::accentSoft(), t);
    const QColor border = kit::mix(note, AppColors::accentBorder(), t);
    const double borderWidth = 1.5 + 0.5 * t;
    const double half = borderWidth / 2;
    // The border is the tile's outline filled in its colour with the face filled over it, inset by the border's
    // width: the shape a pen of that width draws along the rounded edge, without the stroker building the curve's
    // outline again on every frame of the selection. Both colours are opaque, so the face hides the outline under it.
    p.setPen(Qt::NoPen);
    p.setBrush(border);
    // The outer and inner radii differ by exactly the border's width, which keeps the ring even
    // round the corners: at t = 1 they are 9 and 7 for a 2 px border.
    p.drawRoundedRect(QRectF(rect()), kTenderRadius + half, kTenderRadius + half);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()).adjusted(borderWidth, borderWidth, -borderWidth, -borderWidth),
                      kTenderRadius - half, kTenderRadius - half);
    paintInteraction(p, QRectF(rect()), kTenderRadius, this, isDown());

    TextStyle caps = PosType::text(11, 600);
    caps.letterSpacing = 1.1;
    const TextStyle amount = PosType::money(22, 800);
    const double capsH = caption_.isEmpty() ? 0 : lineHeight(caps);
    const double amountH = lineHeight(amount);
    // Caption and amount are centred as one block: in a 68 px tile, lines of 13 and 27 px start at
    // 14. Without a caption its height is 0 and the amount alone is centred.
    double y = (height() - capsH - amountH) / 2;
    const double w = width() - 2 * kTenderPadX;
    if (!caption_.isEmpty()) {
        paintText(p, QRectF(kTenderPadX, y, w, capsH), caption_.toUpper(), caps, AppColors::muted(),
                  {.alignment = Qt::AlignLeft | Qt::AlignVCenter});
        y += capsH;
    }
    paintText(p, QRectF(kTenderPadX, y, w, amountH), amountLabel_, amount, AppColors::ink(),
              {.fit = TextFit::shrink, .alignment = Qt::AlignLeft | Qt::AlignVCenter});
}

// ---- note ----

BillNote::BillNote(std::int64_t valueMinor, const QString &actionLabel, const QString &removeLabel, QWidget *parent)
    : QAbstractButton(parent),
      valueMinor_(valueMinor),
      actionLabel_(actionLabel),
      remove_(new KitIconButton(QStringLiteral("remove"), 18, removeLabel, this)),
      badge_(new kit::Tween(this, kBadgeMs, curves::easeOutQuintCurve())),
      longPress_(new QTimer(this)) {
    remove_->setObjectName(QStringLiteral("bill-note-remove"));
    connect(remove_, &QAbstractButton::clicked, this, &BillNote::removeRequested);
    setFixedHeight(kNoteHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    trackInteraction(this);
    // Trimming drops the joining space when there is no action label.
    setAccessibleName((actionLabel + u' ' + billLabel(valueMinor)).trimmed());
    longPress_->setSingleShot(true);
    longPress_->setInterval(kBillLongPressMs);
    // Each press clears the flag left by the one before and starts the timer afresh; letting go
    // early stops it before it fires.
    connect(this, &QAbstractButton::pressed, this, [this] {
        longPressFired_ = false;
        longPress_->start();
    });
    connect(this, &QAbstractButton::released, longPress_, &QTimer::stop);
    connect(longPress_, &QTimer::timeout, this, [this] {
        longPressFired_ = true;
        emit longPressed();
    });
    // A button emits its click after the release, so the flag still tells how the press went. Held
    // for 700 ms, it gives longPressed at 500 and the click is dropped; held for 200 ms, it gives
    // tapped.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (!longPressFired_) emit tapped();
    });
    // Starts through the setter so that the minus button is hidden and the accessible description
    // is filled in from the beginning.
    setCount(0);
}

void BillNote::setCount(int count) {
    const bool changed = count != count_;
    count_ = count;
    remove_->setVisible(count > 0);
    setAccessibleDescription(QString::number(count));
    // The new badge fades and grows in from 85 %.
    if (changed && count > 0) {
        // Every change to a count above zero replays the badge from the start, going down as well
        // as up. Setting the same count again ends a running animation at its full size instead.
        badge_->jumpTo(0);
        badge_->animateTo(1);
    } else if (count > 0) {
        badge_->jumpTo(1);
    }
    // Needed for a count of zero, where the badge's tween is left alone and nothing else here asks
    // for a repaint.
    update();
}

void BillNote::setCaption(const QString &caption) {
    caption_ = caption;
    update();
}

QSize BillNote::sizeHint() const {
    return {180, kNoteHeight};
}

namespace {

// A coin is the largest circle centred in its tile; a bill fills the tile.
QRectF coinCircleIn(const QRectF &tile) {
    // In a 180 x 116 tile the circle is 116 px across and starts 32 px from the left.
    const double d = std::min(tile.width(), tile.height());
    QRectF circle(0, 0, d, d);
    circle.moveCenter(tile.center());
    return circle;
}

// Where something of `size` centred on the coin's rim at 45° (up or down on the right) lies, kept in the tile.
QRectF onCoinRim(const QRectF &tile, QSizeF size, bool below) {
    const QRectF circle = coinCircleIn(tile);
    // 0.7071 is the cosine and sine of 45°, so the same distance serves across and down: a circle
    // of radius 58 gives 41.01.
    const double r = circle.width() / 2 * 0.7071;
    QRectF at(QPointF(0, 0), size);
    at.moveCenter(circle.center() + QPointF(r, below ? r : -r));
    // Shifts the box back inside where the rim lies too near an edge. In a 180 x 116 tile a 48 px
    // box below is centred at (131.01, 99.01); its top of 75.01 is pulled up to 68, its left of
    // 107.01 stays. The tile must be at least as large as the box, since std::clamp needs ordered
    // bounds.
    at.moveLeft(std::clamp(at.left(), tile.left(), tile.right() - size.width()));
    at.moveTop(std::clamp(at.top(), tile.top(), tile.bottom() - size.height()));
    return at;
}

}  // namespace

void BillNote::resizeEvent(QResizeEvent *) {
    // The minus sits in the bill's lower right corner, or on a coin's rim there: never beside the coin.
    if (isBillValue(valueMinor_)) {
        remove_->setGeometry(width() - 48, height() - 48, 48, 48);
    } else {
        remove_->setGeometry(onCoinRim(QRectF(rect()), QSizeF(48, 48), true).toRect());
    }
}

void BillNote::paintGuilloche_(QPainter &p, const QRectF &area, const QColor &colour) const {
    p.save();
    // The lines are computed for an area starting at (0, 0), so the painter is moved to the area's
    // corner. They are not cut to the shape here; the caller sets the clip.
    p.translate(area.topLeft());
    p.setPen(QPen(withOpacity(colour, 0.08), 0.8));
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < kGuillocheLines; ++i) p.drawPolyline(guillocheLine(i, area.width(), area.height()));
    p.restore();
}

void BillNote::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool bill = isBillValue(valueMinor_);
    const QColor note = AppColors::billColor(valueMinor_);
    // Inset by half of the 1.5 px outline, which would otherwise be cut at the widget's edge.
    QRectF shape = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    QPainterPath path;
    if (bill) {
        path.addRoundedRect(shape, kNoteRadius, kNoteRadius);
    } else {
        // From here on `shape` is the circle, and the coin's texts below take their left edge and
        // width from it rather than from the tile.
        shape = coinCircleIn(shape);
        path.addEllipse(shape);
    }
    p.fillPath(path, blendOver(note, kTint, AppColors::surfaceRaised()));
    // The clip stops the pattern at the note's edge. It is lifted before the outline, which is
    // drawn afterwards so that it covers the ends of the lines at full width.
    p.save();
    p.setClipPath(path);
    paintGuilloche_(p, shape, note);
    p.restore();
    p.setPen(QPen(note, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    paintInteraction(p, path, this, isDown());

    const QString label = billLabel(valueMinor_);
    if (bill) {
        paintText(p, QRectF(12, 8, width() - 24, 34), label, PosType::money(TypeSize::total, 800), note,
                  {.fit = TextFit::shrink, .alignment = Qt::AlignLeft | Qt::AlignTop});
        // The caption stops where the minus button begins: at a width of 180 it runs from 12 to
        // 132, and the button takes the last 48 px.
        paintText(p, QRectF(12, height() - 10 - 20, width() - 60, 20), caption_, PosType::text(TypeSize::caption),
                  AppColors::muted(), {.alignment = Qt::AlignLeft | Qt::AlignBottom});
    } else {
        paintText(p, QRectF(shape.left() + 8, 0, shape.width() - 16, height()), label, PosType::money(24, 800), note,
                  {.fit = TextFit::shrink, .alignment = Qt::AlignCenter});
        paintText(p, QRectF(shape.left() + 8, height() - 6 - 17, shape.width() - 16, 17), caption_,
                  PosType::text(TypeSize::caps), AppColors::muted(), {.alignment = Qt::AlignHCenter | Qt::AlignBottom});
    }
    if (count_ > 0) {
        const TextStyle badgeText = PosType::money(TypeSize::label, 700);
        const QString text = countLabel(count_);
        // The padding makes a pill, 8 px on each side and 3 above and below, with ends rounded by
        // half its height.
        const double bw = textWidth(text, badgeText) + 16;
        const double bh = lineHeight(badgeText) + 6;
        // Top right: inside the bill's corner, or on the coin's rim.
        const QRectF badge =
            bill ? QRectF(width() - 8 - bw, 8, bw, bh) : onCoinRim(QRectF(rect()), QSizeF(bw, bh), false);
        const double t = badge_->value();
        p.save();
        p.setOpacity(t);
        // Scaling works from the painter's origin, so the badge's centre is moved there and back;
        // without this the badge would slide as it grows. Halfway through, it is half opaque and
        // at 0.925 of its size.
        p.translate(badge.center());
        p.scale(0.85 + 0.15 * t, 0.85 + 0.15 * t);
        p.translate(-badge.center());
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::ink());
        p.drawRoundedRect(badge, bh / 2, bh / 2);
        paintText(p, badge, text, badgeText, AppColors::paper(), {.fit = TextFit::clip, .alignment = Qt::AlignCenter});
        p.restore();
        // The minus button's 28-px circle, in the middle of its 48-px target.
        QRectF circle(0, 0, 28, 28);
        // Taken from the button's own geometry, so the circle follows wherever resizeEvent puts
        // it. The button is a child and paints after this, on top of the circle.
        circle.moveCenter(QRectF(remove_->geometry()).center());
        p.setPen(QPen(AppColors::line(), 1));
        p.setBrush(AppColors::surfaceRaised());
        p.drawEllipse(circle);
    }
}

// ---- change panel ----

ChangePanel::ChangePanel(const AppLocalizations &l10n, std::int64_t changeMinor,
                         std::vector<std::int64_t> denominations, const QString &currency, QWidget *parent)
    : QWidget(parent), word_(new AppText(this)), amount_(new AppText(this)) {
    word_->setStyle(PosType::caps(), &AppColors::money);
    word_->setText(l10n.tr(kit_texts::change).toUpper());
    amount_->setObjectName(QStringLiteral("change-amount"));
    amount_->setStyle(PosType::money(TypeSize::moneyLarge, 800), &AppColors::money);
    amount_->setFit(TextFit::shrink);
    amount_->setText(formatMoney(changeMinor, currency));
    // Kept as plain pairs of value and count, in the order breakdown returns them. They are fixed
    // for the panel's life; only where their rows break depends on the width.
    for (const BreakdownPart &part : breakdown(changeMinor, denominations)) {
        chips_.emplace_back(part.valueMinor, static_cast<int>(part.count));
    }
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(static_cast<int>(kPanelPadX), static_cast<int>(kPanelPadY), static_cast<int>(kPanelPadX),
                               static_cast<int>(kPanelPadY));
    column->setSpacing(Space::xs);
    column->addWidget(word_);
    column->addWidget(amount_);
    // Holds the two texts at the top, leaving the space under them for the chips, which the layout
    // knows nothing about.
    column->addStretch(1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

double ChangePanel::layoutChips_(double width, QPainter *p, double top, double *widest) const {
    // One walk serves measuring and painting, so the height asked for and the rows drawn cannot
    // disagree. Without a painter it only measures, and `top` has no effect. No chips means no
    // height at all, not even the gap.
    if (chips_.empty()) return 0;
    double x = 0;
    double y = 0;
    double rowH = 0;
    for (const auto &[value, count] : chips_) {
        const QSizeF s = BillChip::chipSize(value, count);
        // The first chip in a row is placed even when it is too wide, so no row is left empty. At
        // a width of 320, chips of 65 px start at 0, 81, 162 and 243; a fifth would end at 389 and
        // goes to the next row.
        if (x > 0 && x + s.width() > width) {
            x = 0;
            y += rowH + kChipRunSpacing;
            rowH = 0;
        }
        if (p) BillChip::paintChip(*p, QPointF(kPanelPadX + x, top + y), value, count);
        if (widest) *widest = std::max(*widest, x + s.width());
        x += s.width() + kChipSpacing;
        rowH = std::max(rowH, s.height());
    }
    // The 12 is the gap between the amount and the first row: two rows of 28 px chips give 12 + 38
    // + 28 = 78. chipsTop_ uses the same gap, and inked_ takes it off again.
    return 12 + y + rowH;
}

int ChangePanel::heightForWidth(int width) const {
    // Mirrors the layout by hand, since the chips are not in it: with texts of 16 and 40 px and 78
    // px of chips, 16 + 16 + 4 + 40 + 78 + 16 = 170.
    const double top = kPanelPadY + word_->sizeHint().height() + 4 + amount_->sizeHint().height();
    return static_cast<int>(std::ceil(top + layoutChips_(width - 2 * kPanelPadX, nullptr, 0) + kPanelPadY));
}

QSize ChangePanel::sizeHint() const {
    return {360, heightForWidth(360)};
}

void ChangePanel::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // A column that does not ask for the height at a width (a scrolled one) still makes room for the chips' rows
    // when the panel comes out narrower than its owner guessed.
    setMinimumHeight(heightForWidth(width()));
}

void ChangePanel::setOpacity(double opacity) {
    if (opacity == opacity_) return;
    opacity_ = opacity;
    // The texts paint apart only when the panel is at rest; while it fades they are in its picture.
    const double texts = opacity_ >= 1 ? 1.0 : 0.0;
    // The texts are made transparent rather than hidden, so they keep their place in the layout;
    // the chips' position and the inked areas are read from their geometry.
    word_->setOpacity(texts);
    amount_->setOpacity(texts);
    // At either end the pieces are no longer needed and are freed. Clearing the pictured size
    // makes the next fade render a new picture.
    if (opacity_ >= 1 || opacity_ <= 0) {
        inkPieces_.clear();
        plainRects_.clear();
        picturedSize_ = QSize();
    }
    // With this attribute Qt leaves the background to the widget, so paintEvent must then cover
    // every pixel. It does so only while fading over a backdrop; at rest the rounded corners stay
    // unpainted and the attribute has to be off.
    setAttribute(Qt::WA_OpaquePaintEvent, backdrop_ && opacity_ < 1);
    update();
}

void ChangePanel::setFadeBackdrop(ColorRole backdrop) {
    backdrop_ = backdrop;
    setAttribute(Qt::WA_OpaquePaintEvent, backdrop_ && opacity_ < 1);
    update();
}

double ChangePanel::chipsTop_() const {
    // QRect's bottom is its last row, hence the 1: a text from 36 that is 40 px high has its
    // bottom at 75, and the chips start at 88.
    return amount_->geometry().bottom() + 1 + 12;
}

void ChangePanel::paintPanel_(QPainter &p, bool withTexts) const {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::moneySoft());
    p.drawRoundedRect(rect(), kPanelRadius, kPanelRadius);
    layoutChips_(width() - 2 * kPanelPadX, &p, chipsTop_());
    // Painted at full strength whatever the opacity, which paintEvent applies later. At rest the
    // text widgets paint themselves, and drawing them here too would double their smoothed edges.
    if (!withTexts) return;
    // The texts as they paint themselves at rest.
    p.setRenderHint(QPainter::TextAntialiasing);
    for (const AppText *text : {word_, amount_})
        paintText(p, QRectF(text->geometry()), text->text(), text->style(), text->color(), text->layoutOptions());
}

QRegion ChangePanel::inked_() const {
    // A few pixels around each part take in what its glyphs draw beyond their advance and their smoothed edges.
    constexpr int kInkMargin = 3;
    // The corner squares count as inked because a rounded corner is not plain colour: a radius of
    // 14 gives squares of 15 px.
    const int corner = static_cast<int>(std::ceil(kPanelRadius)) + 1;
    QRegion ink;
    for (const QPoint &at : {QPoint(0, 0), QPoint(width() - corner, 0), QPoint(0, height() - corner),
                             QPoint(width() - corner, height() - corner)})
        ink += QRect(at, QSize(corner, corner));
    for (const AppText *text : {word_, amount_}) {
        if (text->text().isEmpty()) continue;
        const QRect box = text->geometry();
        const TextLayoutOptions &options = text->layoutOptions();
        const double natural = measureText(text->text(), text->style(), 0, options).width();
        // A text wider than its box is painted within it, so the box caps the width: 130.4 px of
        // text in a 320 px box counts as 131.
        const int inkWidth = static_cast<int>(std::ceil(std::min(natural, static_cast<double>(box.width()))));
        int left = box.left();
        if (options.alignment & Qt::AlignHCenter)
            left += (box.width() - inkWidth) / 2;
        else if (options.alignment & Qt::AlignRight)
            left = box.right() + 1 - inkWidth;
        ink +=
            QRect(left, box.top(), inkWidth, box.height()).adjusted(-kInkMargin, -kInkMargin, kInkMargin, kInkMargin);
    }
    double widest = 0;
    const double top = chipsTop_();
    // With no chips this comes out at -12, but then `widest` is still 0 and the area is skipped.
    const double chipsHeight = layoutChips_(width() - 2 * kPanelPadX, nullptr, top, &widest) - 12;
    if (widest > 0)
        ink += QRectF(kPanelPadX, top, widest, chipsHeight)
                   .toAlignedRect()
                   .adjusted(-kInkMargin, -kInkMargin, kInkMargin, kInkMargin);
    // The margins may reach past the panel's edge, where the picture has nothing to cut from.
    return ink & rect();
}

namespace {

// The rows a piece of the fade or a fill of its plain colour may take (see ChangePanel::inkPieces_).
constexpr int kFadeRows = 48;

// `r` cut into bands of at most kFadeRows rows.
std::vector<QRect> fadeBands(const QRect &r) {
    std::vector<QRect> bands;
    // The last band takes what is left: 100 rows give bands of 48, 48 and 4. An empty rectangle
    // gives none.
    for (int y = r.top(); y <= r.bottom(); y += kFadeRows)
        bands.emplace_back(r.left(), y, r.width(), std::min(kFadeRows, r.bottom() + 1 - y));
    return bands;
}

}  // namespace

void ChangePanel::paintEvent(QPaintEvent *) {
    if (opacity_ <= 0 && !backdrop_) return;
    QPainter p(this);
    if (opacity_ >= 1) {
        paintPanel_(p, false);
        return;
    }
    // Fully faded with a backdrop, the panel still has to fill itself, because the opaque-paint
    // attribute is on.
    if (opacity_ <= 0) {
        p.fillRect(rect(), backdrop_());
        return;
    }
    const qreal ratio = devicePixelRatioF();
    const QColor colour = AppColors::moneySoft();
    // The picture is rendered once per fade and again only if the size, pixel ratio or panel
    // colour changes; the frames between reuse the pieces and just vary the opacity.
    if (picturedSize_ != size() || picturedRatio_ != ratio || pictureColour_ != colour) {
        QImage picture(size() * ratio, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        QPainter q(&picture);
        paintPanel_(q, true);
        q.end();
        picturedSize_ = size();
        picturedRatio_ = ratio;
        pictureColour_ = colour;
        const QRegion ink = inked_();
        inkPieces_.clear();
        for (const QRect &part : ink)
            for (const QRect &band : fadeBands(part)) {
                // Bands are in widget coordinates and the picture in device pixels: at a ratio of
                // 2, a band at (15, 48) of 100 x 48 is cut from (30, 96) at 200 x 96. The copies
                // stand alone, so the full picture is released at the end of this block.
                QImage piece =
                    picture.copy(QRectF(QPointF(band.topLeft()) * ratio, QSizeF(band.size()) * ratio).toAlignedRect());
                piece.setDevicePixelRatio(ratio);
                inkPieces_.push_back({band, std::move(piece)});
            }
        plainRects_.clear();
        // What the ink leaves over is one flat colour and needs no picture. The two sets share no
        // pixel and together cover the panel, so nothing is blended twice and nothing is missed.
        for (const QRect &part : QRegion(rect()) - ink)
            for (const QRect &band : fadeBands(part)) plainRects_.push_back(band);
    }
    if (backdrop_) {
        // Opaque fills: the plain colour already blended over the backdrop, and the backdrop under the inked pieces.
        const QColor under = backdrop_();
        const QColor plain = blendOver(colour, opacity_, under);
        for (const QRect &band : plainRects_) p.fillRect(band, plain);
        for (const InkPiece &piece : inkPieces_) p.fillRect(piece.band, under);
    } else {
        p.setOpacity(opacity_);
        for (const QRect &band : plainRects_) p.fillRect(band, colour);
    }
    // Set only after the fills over a backdrop, which must go down opaque; the pieces are then
    // blended over them at the panel's opacity.
    p.setOpacity(opacity_);
    for (const InkPiece &piece : inkPieces_) p.drawImage(QPointF(piece.band.topLeft()), piece.image);
}

}  // namespace ovra

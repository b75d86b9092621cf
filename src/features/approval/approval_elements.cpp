/*
 * Draws the pieces of the approval sheet and holds only what they need to paint themselves.
 * ApprovalVoucher stacks its rows on receipt paper and passes the approved state to an
 * AuthorizedStamp lying over them, whose two tweens drive its opacity and scale. SupervisorStrip
 * builds one SupervisorChip per candidate and hands a tapped entry to its callback; the selection
 * is fixed at construction, so another choice needs new chips. PinBoxes receives its whole
 * appearance through setState, while the shake is started by a separate call.
 */
#include "features/approval/approval_elements.h"

#include "core/money/money.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/motion.h"
#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "core/ui_rules/initials.h"
#include "features/approval/approval_texts.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_text.h"
#include "widgets/base/interaction.h"
#include "widgets/kit/avatars.h"
#include "widgets/kit/receipt_paper.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace ovra {
namespace texts = approval_texts;

namespace {
constexpr int kBoxGap = 10;
// An upper limit: paintEvent narrows the boxes when the row does not fit.
constexpr double kBoxMaxWidth = 52;
constexpr int kChipWidth = 80;
constexpr int kAvatarSize = 56;
// Stroke width of the selection ring; the chip's geometry also uses it to leave room around the
// avatar.
constexpr int kRing = 3;

// Rises fast and then flattens: 0 gives 0, 0.5 gives about 0.97, 1 gives 1. shakeOffset uses its
// complement to fade the swings.
double easeOutQuint(double t) {
    return 1 - std::pow(1 - t, 5);
}
}  // namespace

// ---- Stamp ----

AuthorizedStamp::AuthorizedStamp(const QString &word, QWidget *parent)
    : QWidget(parent),
      word_(word),
      fade_(new kit::Tween(this, 140, QEasingCurve::OutCubic, 0)),
      settle_(new kit::Tween(this, 260, QEasingCurve::OutCubic, 0)) {
    setObjectName(u"approval-stamp"_s);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(sizeHint());
}

// Repeating the current state returns early, so the animations are not started again. The fade is
// shorter than the settling, so the stamp is fully opaque while it still shrinks into place;
// withdrawing the approval runs both back to 0.
void AuthorizedStamp::setApproved(bool approved) {
    if (approved == approved_) return;
    approved_ = approved;
    fade_->animateTo(approved ? 1 : 0);
    settle_->animateTo(approved ? 1 : 0);
}

QSize AuthorizedStamp::sizeHint() const {
    return {220, 100};
}

void AuthorizedStamp::paintEvent(QPaintEvent *) {
    const double opacity = fade_->value();
    if (opacity <= 0.001) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacity);
    // Starts at 1.15, passes 1.075 halfway and ends at 1.
    const double scale = 1.15 - 0.15 * settle_->value();
    // The origin moves to the centre before turning and scaling, so both happen around the middle
    // of the stamp. The frame below is therefore laid out around (0, 0).
    p.translate(width() / 2.0, height() / 2.0);
    p.rotate(-8);
    p.scale(scale, scale);
    TextStyle style = PosType::title(TypeSize::item, 800);
    style.letterSpacing = 2.5;
    const QFont font = style.font();
    const QFontMetricsF metrics(font);
    const double textWidth = metrics.horizontalAdvance(word_);
    // The frame follows the word: a text 100 wide gives a frame from -66 to 66, 44 high.
    const QRectF outer(-textWidth / 2 - 16, -22, textWidth + 32, 44);
    const QColor colour = AppColors::success();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, 2.5));
    p.drawRoundedRect(outer, 10, 10);
    p.setPen(QPen(colour, 1.2));
    p.drawRoundedRect(outer.adjusted(4, 4, -4, -4), 7, 7);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(outer, Qt::AlignCenter, word_);
}

// ---- Voucher ----

ApprovalVoucher::ApprovalVoucher(const ApprovalVoucherData &data, const AppLocalizations &l10n, QWidget *parent)
    : QWidget(parent) {
    setObjectName(u"approval-voucher"_s);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::s);
    // Capitals are applied to the shown text only; the accessible label below is built from the
    // texts as given.
    auto caps = [](const QString &text, ColorRole colour, double spacing) {
        TextStyle style = PosType::caps();
        style.letterSpacing = spacing;
        auto *t = new AppText(text.toUpper(), style, colour);
        return t;
    };
    column->addWidget(caps(l10n.tr(texts::whatIsAuthorized), &AppColors::muted, 1));
    auto *kind = caps(data.kind, &AppColors::accent, 1.6);
    kind->setObjectName(u"approval-kind"_s);
    column->addWidget(kind);
    auto *detail = new AppText(data.detail, PosType::title(data.lines.empty() ? 22 : 19, 700), &AppColors::ink);
    detail->setObjectName(u"approval-detail"_s);
    detail->setMaxLines(3);
    column->addWidget(detail);
    // The spoken label grows alongside the rows, so it keeps their order. The amount and the
    // person asking are not part of it.
    label_ = data.kind + u". "_s + data.detail;
    for (const ApprovalVoucherLine &line : data.lines) {
        column->addSpacing(Space::xs);
        column->addWidget(new DashedDivider);
        column->addSpacing(Space::xs);
        column->addWidget(caps(line.kind, &AppColors::accent, 1.6));
        auto *more = new AppText(line.detail, PosType::text(TypeSize::body, 600), &AppColors::ink);
        more->setObjectName(u"approval-line-detail"_s);
        more->setMaxLines(2);
        column->addWidget(more);
        label_ += u" "_s + line.kind + u". "_s + line.detail;
    }
    // Presence decides, not the value: an amount of zero still gets its row.
    if (data.totalMinor) {
        auto *amount = new AppText(formatMoney(*data.totalMinor, data.currencyCode),
                                   PosType::money(TypeSize::pageTitle, 800), &AppColors::ink);
        amount->setObjectName(u"approval-amount"_s);
        amount->setFit(TextFit::shrink);
        column->addSpacing(Space::xs);
        column->addWidget(amount);
    }
    if (data.askedBy) {
        column->addSpacing(Space::xs);
        column->addWidget(new DashedDivider);
        column->addSpacing(Space::xs);
        auto *asked = new AppText(*data.askedBy, PosType::text(TypeSize::caption, 500), &AppColors::muted);
        asked->setObjectName(u"approval-asked-by"_s);
        column->addWidget(asked);
    }
    paper_ = new ReceiptPaper(content);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(paper_);
    // A child of the voucher but not part of its layout, so it takes no room and no layout
    // positions it; placeStamp_ does that. Raising it keeps it painted above the paper.
    stamp_ = new AuthorizedStamp(l10n.tr(texts::approvedStamp), this);
    stamp_->raise();
    // Set last, once the label holds every line.
    setAccessibleName(label_);
}

void ApprovalVoucher::setApproved(bool approved) {
    stamp_->setApproved(approved);
}

// The stamp hangs from the right edge, so it has to be placed again whenever the width changes.
void ApprovalVoucher::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeStamp_();
}

// In the top corner, over the caption's empty end: lower down it would cover the amount.
void ApprovalVoucher::placeStamp_() {
    const QSize size = stamp_->sizeHint();
    // Ends 12 short of the right edge: in a voucher 400 wide the stamp, 220 wide, starts at 168.
    stamp_->setGeometry(width() - 12 - size.width(), 10, size.width(), size.height());
    stamp_->raise();
}

// ---- Strip ----

SupervisorChip::SupervisorChip(const RosterEntry &entry, bool selected, const AppLocalizations &l10n, QWidget *parent)
    : QAbstractButton(parent),
      entry_(entry),
      selected_(selected),
      badge_(new kit::Tween(this, 180, QEasingCurve::OutBack, selected ? 1 : 0)) {
    setObjectName(u"approval-chip-"_s + entry.id);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    const QColor colour = roleColor(entry.role.color.value_or(QString()), AppColors::accent());
    avatar_ = new PersonAvatar(entry.name, kAvatarSize, colour, entry.photoUrl.value_or(QString()), this);
    // A press on the picture has to land on the button itself, as the avatar covers much of it.
    avatar_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Centred across the chip at x = 12 and set down to y = 5, which leaves space for the ring
    // above it.
    avatar_->setGeometry((kChipWidth - kAvatarSize) / 2, kRing + 2, kAvatarSize, kAvatarSize);
    setAccessibleName(selected ? l10n.tr(texts::chipSelected).arg(entry.name) : entry.name);
    // The painted name may be cut short, so the tooltip carries it whole.
    setToolTip(entry.name);
    trackInteraction(this);
}

QSize SupervisorChip::sizeHint() const {
    // 56 for the avatar, 6 for the ring, 4 of spacing and 26 for the name: 92 high.
    return {kChipWidth, kAvatarSize + 2 * kRing + 4 + 26};
}

void SupervisorChip::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF avatar = QRectF(avatar_->geometry());
    if (selected_) {
        p.setPen(QPen(AppColors::accent(), kRing));
        p.setBrush(Qt::NoBrush);
        // The path runs 2.5 outside the avatar. With a stroke of 3 the ring covers 1 to 4 outside
        // it, leaving a gap of 1 around the picture.
        p.drawEllipse(avatar.adjusted(-kRing / 2.0 - 1, -kRing / 2.0 - 1, kRing / 2.0 + 1, kRing / 2.0 + 1));
    }
    paintInteraction(p, QRectF(rect()), 14, this, isDown());
    // The name, one line, at most 76 wide.
    TextStyle style = PosType::text(TypeSize::small, selected_ ? 700 : 500);
    p.setFont(style.font());
    p.setPen(selected_ ? AppColors::ink() : AppColors::muted());
    const QFontMetricsF metrics(style.font());
    const QString name = metrics.elidedText(entry_.name, Qt::ElideRight, 76);
    p.drawText(QRectF(0, avatar.bottom() + kRing + 4, width(), 22), Qt::AlignHCenter | Qt::AlignTop, name);
    const double badge = badge_->value();
    // Circle and check mark both scale with the tween, reaching 24 across at value 1; near 0 there
    // is nothing worth painting.
    if (badge > 0.01) {
        const double size = 24 * badge;
        const QPointF centre(avatar.right() - 6, avatar.bottom() - 6);
        p.setPen(QPen(AppColors::surfaceRaised(), 2));
        p.setBrush(AppColors::accent());
        p.drawEllipse(centre, size / 2, size / 2);
        paintIcon(p, QRectF(centre.x() - size / 2, centre.y() - size / 2, size, size), u"check"_s,
                  AppColors::onAccent(), size * 0.66);
    }
}

SupervisorStrip::SupervisorStrip(std::vector<RosterEntry> candidates, std::optional<QString> chosenId, bool enabled,
                                 const AppLocalizations &l10n, std::function<void(const RosterEntry &)> onPick,
                                 QWidget *parent)
    : QScrollArea(parent) {
    setObjectName(u"approval-strip"_s);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    viewport()->setAutoFillBackground(false);
    auto *row = new QWidget;
    row->setAutoFillBackground(false);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Space::s);
    int height = 0;
    for (const RosterEntry &entry : candidates) {
        auto *chip = new SupervisorChip(entry, chosenId && *chosenId == entry.id, l10n);
        chip->setEnabled(enabled);
        // The chip's size hint is a constant, so it does not matter which chip sets the height.
        // With no candidates it stays 0.
        height = chip->sizeHint().height();
        // The callback and the entry are captured by copy, because the constructor's arguments are
        // gone by the time someone taps.
        connect(chip, &QAbstractButton::clicked, this, [onPick, entry, enabled] {
            if (enabled && onPick) onPick(entry);
        });
        layout->addWidget(chip);
    }
    // Takes up the spare width, so a few chips stay together at the start of the row.
    layout->addStretch(1);
    setWidget(row);
    row->setAutoFillBackground(false);
    setFixedHeight(height + 14);
}

QList<SupervisorChip *> SupervisorStrip::chips() const {
    return widget()->findChildren<SupervisorChip *>();
}

// ---- PIN boxes ----

PinBoxes::PinBoxes(QWidget *parent) : QWidget(parent) {
    setObjectName(u"approval-pin-boxes"_s);
    shake_.setStartValue(0.0);
    shake_.setEndValue(1.0);
    shake_.setDuration(motionDuration(380));
    // The animation changes nothing by itself: each new value only asks for a repaint, and
    // paintEvent turns it into an offset.
    connect(&shake_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    setMinimumHeight(40);
}

// Replaces the whole appearance at once. An error here only colours the row; the movement comes
// from shake().
void PinBoxes::setState(int digits, std::optional<int> length, bool error, bool success, const QString &semantics) {
    digits_ = digits;
    length_ = length;
    error_ = error;
    success_ = success;
    setAccessibleName(semantics);
    update();
}

void PinBoxes::shake() {
    // start() does nothing on a running animation, so it is stopped first and a second refusal
    // shakes from the beginning.
    shake_.stop();
    shake_.setDuration(motionDuration(380));
    shake_.start();
}

double PinBoxes::shakeOffset(double t) {
    // The sine changes direction five times over the run while its strength falls from 10 to 0: at
    // t = 0.1 the row is about 5.9 to the right, at 0.3 about 1.7 to the left, at 1 back in place.
    return std::sin(std::numbers::pi * t * 5) * 10 * (1 - easeOutQuint(t));
}

int PinBoxes::boxCount() const {
    // With an unknown length the row starts at four boxes and grows with the typing to six: 0
    // digits show 4, 5 digits show 5.
    return length_ ? *length_ : std::clamp(digits_, 4, 6);
}

int PinBoxes::currentBox() const {
    // Boxes count from 0, so the number of typed digits is also the index of the next box. A full
    // or accepted PIN has none.
    return !success_ && digits_ < boxCount() ? digits_ : -1;
}

QSize PinBoxes::sizeHint() const {
    // Room for six boxes at full width: 6 * 52 + 5 * 10 = 362 wide and 59 + 4 = 63 high.
    return {6 * int(kBoxMaxWidth) + 5 * kBoxGap, int(kBoxMaxWidth * 1.15) + 4};
}

void PinBoxes::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int count = boxCount();
    // The space left after the gaps is shared out, up to the maximum: six boxes in a width of 200
    // get (200 - 4 - 50) / 6, about 24.3 each.
    const double width = std::min(kBoxMaxWidth, (this->width() - 4 - (count - 1) * kBoxGap) / double(count));
    const double height = std::min(width * 1.15, double(this->height() - 4));
    const double total = count * width + (count - 1) * kBoxGap;
    // At rest t is 1, where the offset is zero, so the row stands centred.
    const double t = shake_.state() == QAbstractAnimation::Running ? shake_.currentValue().toDouble() : 1.0;
    const double left = (this->width() - total) / 2 + shakeOffset(t);
    const double top = (this->height() - height) / 2;
    for (int i = 0; i < count; ++i) {
        const bool filled = i < digits_;
        const bool current = i == currentBox();
        const QRectF box(left + i * (width + kBoxGap), top, width, height);
        QColor border = AppColors::line();
        // Error outranks success, and both outrank the accent of typed and current boxes; the dots
        // below keep the same order.
        if (error_)
            border = AppColors::danger();
        else if (success_)
            border = AppColors::success();
        else if (current || filled)
            border = AppColors::accent();
        const double pen = current || error_ ? 2 : 1.5;
        p.setPen(QPen(border, pen));
        p.setBrush(filled ? AppColors::surfaceRaised() : AppColors::sunken());
        // Pulled in by half the pen, so the stroke stays inside the box whichever width it has.
        p.drawRoundedRect(box.adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2), 12, 12);
        if (filled) {
            const QColor dot = error_ ? AppColors::danger() : success_ ? AppColors::success() : AppColors::ink();
            p.setPen(Qt::NoPen);
            p.setBrush(dot);
            p.drawEllipse(box.center(), 8, 8);
        }
    }
}

}  // namespace ovra

/*
 * Builds the small painted widgets that screens are composed of: cards, heading rows, pills, icon
 * tiles, rules, a round button and a page header. Those that draw themselves call their colour
 * roles inside paintEvent, so a repaint picks up the colours then in force. The container widgets
 * only arrange a layout in their constructor and leave painting to their children. State setters
 * store the value and request a repaint, plus a geometry update where the size depends on it.
 */
#include "widgets/cards/cards.h"
#include "widgets/cards/cards_texts.h"

#include "core/theme/app_fonts.h"
#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "widgets/base/app_text.h"
#include "widgets/base/interaction.h"
#include "widgets/navigation/root_navigator.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace ovra {

QColor StatusToneColors::color(StatusTone tone) {
    // A role is a callable, so the second pair of parentheses reads the colour at this moment;
    // keep the role, not the colour, where it must follow the theme.
    return role(tone)();
}

ColorRole StatusToneColors::role(StatusTone tone) {
    switch (tone) {
        case StatusTone::success:
            return &AppColors::success;
        case StatusTone::warning:
            return &AppColors::warning;
        case StatusTone::danger:
            return &AppColors::danger;
        case StatusTone::info:
            return &AppColors::info;
        case StatusTone::neutral:
            return &AppColors::muted;
        // Accent leaves the switch for the shared return, which also gives a value outside the
        // enum a colour. With no default label, compilers can warn when a new tone lacks a case.
        case StatusTone::accent:
            break;
    }
    return &AppColors::accent;
}

// ---- AppCard

AppCard::AppCard(QWidget *child, QMargins padding, AppCardOptions options, QWidget *parent)
    : QWidget(parent), child_(child), options_(std::move(options)) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding);
    layout->setSpacing(0);
    if (child_) layout->addWidget(child_);
    // Without onTap the card stays a plain container: no hand cursor, no tab stop and no hover
    // tracking. TabFocus means a click does not move the focus to the card.
    if (options_.onTap) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        trackInteraction(this);
    }
}

void AppCard::keyPressEvent(QKeyEvent *event) {
    const bool activate =
        event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Auto-repeat goes to the base class too, so holding Space taps once instead of on each
    // repeat. What the card does not handle can travel on to the parent widget.
    if (!options_.onTap || !activate || event->isAutoRepeat()) return QWidget::keyPressEvent(event);
    event->accept();
    options_.onTap();
}

QColor AppCard::fillColor() const {
    return options_.color ? options_.color() : AppColors::surfaceRaised();
}

QColor AppCard::edgeColor() const {
    // The order matters: a custom fill without its own border colour gets an edge in that same
    // fill, and only a card with neither falls back to the line colour.
    if (options_.borderColor) return options_.borderColor();
    if (options_.color) return options_.color();
    return AppColors::line();
}

void AppCard::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A 1 px pen is centred on its path, so the box moves in by half a pixel: on a 100 px wide
    // card the path runs from 0.5 to 99.5 and the stroke covers 0 to 100 without being clipped.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, options_.radius, options_.radius);
    p.fillPath(shape, fillColor());
    p.setPen(QPen(edgeColor(), 1));
    p.drawPath(shape);
    if (options_.onTap) paintInteraction(p, shape, this, pressed_);
}

void AppCard::mousePressEvent(QMouseEvent *event) {
    // A handled press does not reach the base class, which would ignore it. It stays accepted, so
    // the matching release comes to this card even if the pointer has left it.
    if (!options_.onTap || event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pressed_ = true;
    update();
}

void AppCard::mouseReleaseEvent(QMouseEvent *event) {
    if (!options_.onTap || !pressed_) return QWidget::mouseReleaseEvent(event);
    pressed_ = false;
    update();
    // Releasing outside the card cancels the tap. The handler runs last, when the pressed look is
    // already cleared.
    if (rect().contains(event->position().toPoint())) options_.onTap();
}

// ---- SectionLabel

SectionLabel::SectionLabel(const QString &text, QWidget *trailing, QWidget *parent) : QWidget(parent) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 10);
    layout->setSpacing(Space::s);
    auto *label = new AppText(text.toUpper(), TextRole::caps, this);
    // shownText() finds the label by this name, so the two strings must stay equal.
    label->setObjectName(QStringLiteral("section-label-text"));
    layout->addWidget(label, 1);
    if (trailing) layout->addWidget(trailing);
}

// Returns the text as displayed, which the constructor has already upper-cased, not the string the
// caller passed.
QString SectionLabel::shownText() const {
    auto *label = findChild<AppText *>(QStringLiteral("section-label-text"));
    return label ? label->text() : QString();
}

// ---- StatusPill

namespace {
TextStyle pillLabelStyle() {
    return PosType::text(TypeSize::caps, TextOptions{.weight = 600, .letterSpacing = 0.8});
}
constexpr double kPillIcon = 14;
}  // namespace

StatusPill::StatusPill(QString label, StatusTone tone, QString icon, QWidget *parent)
    : QWidget(parent), label_(std::move(label)), tone_(tone), icon_(std::move(icon)) {
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void StatusPill::setLabel(const QString &label) {
    label_ = label;
    // The label decides the width, so the layout must ask for sizeHint() again; a repaint alone
    // would keep the old width. A new tone needs only the repaint.
    updateGeometry();
    update();
}

void StatusPill::setTone(StatusTone tone) {
    tone_ = tone;
    update();
}

QColor StatusPill::fillColor() const {
    // The tone is mixed into the raised surface at 16 % in dark and 12 % in light.
    return blendOver(StatusToneColors::color(tone_), AppColors::brightness() == Brightness::dark ? 0.16 : 0.12,
                     AppColors::surfaceRaised());
}

QSize StatusPill::sizeHint() const {
    const QSizeF text = measureText(shownText(), pillLabelStyle(), 0, {});
    // Mirrors the offsets in paintEvent: 12 px at each end, plus 14 + 6 for an icon. A text 40.3
    // px wide with an icon needs 84.3, rounded up to 85 so the label is not cut. Change both
    // places together.
    const double w = 24 + text.width() + (icon_.isEmpty() ? 0 : kPillIcon + 6);
    const double h = 12 + std::max(text.height(), kPillIcon);
    return {static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(h))};
}

QSize StatusPill::minimumSizeHint() const {
    // Lets a layout squeeze the pill to 44 px wide whatever its label; the height is not reduced.
    return {static_cast<int>(24 + kPillIcon + 6), sizeHint().height()};
}

void StatusPill::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    // Half the height as the radius makes both ends full semicircles at whatever height the pill
    // has.
    const double r = box.height() / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(fillColor());
    p.drawRoundedRect(box, r, r);
    const QColor colour = StatusToneColors::color(tone_);
    double x = 12;
    if (!icon_.isEmpty()) {
        paintIcon(p, QRectF(x, (box.height() - kPillIcon) / 2, kPillIcon, kPillIcon), icon_, colour, kPillIcon);
        x += kPillIcon + 6;
    }
    paintText(p, QRectF(x, 0, box.width() - x - 12, box.height()), shownText(), pillLabelStyle(), colour,
              {.alignment = Qt::AlignLeft | Qt::AlignVCenter});
}

// ---- IconBox

IconBox::IconBox(QString icon, int size, ColorRole color, QWidget *parent)
    : QWidget(parent), icon_(std::move(icon)), size_(size), color_(color) {
    setFixedSize(size, size);
}

void IconBox::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::sunken());
    p.drawRoundedRect(rect(), radius(), radius());
    paintIcon(p, rect(), icon_, color_ ? color_() : AppColors::ink(), iconSize());
}

// ---- Hairline

Hairline::Hairline(QWidget *parent) : QWidget(parent) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Hairline::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), AppColors::line());
}

// ---- CenteredColumn

CenteredColumn::CenteredColumn(QWidget *child, int maxWidth, QWidget *parent) : QWidget(parent) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The child is used without a null check, so it is required. The limit is set on the child
    // itself and replaces a maximum width it had before.
    child->setMaximumWidth(maxWidth);
    layout->addWidget(child, 1, Qt::AlignHCenter | Qt::AlignTop);
}

// ---- CloseCircleButton

CloseCircleButton::CloseCircleButton(std::function<void()> onPressed, int size, QString tooltip, ColorRole color,
                                     QWidget *parent)
    : QAbstractButton(parent), size_(size), color_(color) {
    setObjectName(QStringLiteral("close-circle-button"));
    // Keeps the tap target at 48 px or more while the circle keeps its own size: for size 32 the
    // widget is 48 and paintEvent insets the circle by (48 - 32) / 2 = 8 on each side.
    const int target = std::max(48, size);
    setFixedSize(target, target);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    trackInteraction(this);
    if (!tooltip.isEmpty()) {
        setLabel_(tooltip);
    } else {
        bindTexts(this, [this](const AppLocalizations &l10n) { setLabel_(l10n.tr(cards_texts::close)); });
    }
    // Connected only when a handler was given, because calling an empty std::function throws.
    if (onPressed) connect(this, &QAbstractButton::clicked, this, [fn = std::move(onPressed)] { fn(); });
}

void CloseCircleButton::setLabel_(const QString &label) {
    label_ = label;
    // The keys go into the tooltip only; the accessible name stays the plain label. Both parts are
    // stored, so the label and the shortcut hint can be set in either order.
    setToolTip(actionTooltip(label_, keys_));
    setAccessibleName(label_);
}

void CloseCircleButton::setShortcutHint(const QString &keys) {
    keys_ = keys;
    setLabel_(label_);
}

QSize CloseCircleButton::sizeHint() const {
    return {std::max(48, size_), std::max(48, size_)};
}

void CloseCircleButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(QPointF((width() - size_) / 2.0, (height() - size_) / 2.0), QSizeF(size_, size_));
    const QRectF inner = circle.adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(AppColors::line(), 1));
    p.setBrush(AppColors::surfaceRaised());
    p.drawEllipse(inner);
    QPainterPath shape;
    shape.addEllipse(inner);
    paintInteraction(p, shape, this, isDown());
    paintIcon(p, circle, QStringLiteral("close"), color_ ? color_() : AppColors::ink(), iconSize());
}

// ---- PremiumHeader

PremiumHeader::PremiumHeader(const QString &title, PremiumHeaderOptions o, QWidget *parent) : QWidget(parent) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(o.padding);
    // Automatic spacing is off here and in the column, so each gap is added by hand beside its
    // optional part and an absent part leaves no hole.
    row->setSpacing(0);
    if (o.avatar) {
        row->addWidget(o.avatar, 0, Qt::AlignTop);
        row->addSpacing(14);
    }
    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    auto *titleText = new AppText(title, AppTextTheme::displaySmall(), &AppColors::ink, this);
    titleText->setMaxLines(0);
    titleText->setObjectName(QStringLiteral("premium-header-title"));
    column->addWidget(titleText);
    if (!o.subtitle.isEmpty()) {
        column->addSpacing(Space::s);
        auto *subtitle = new AppText(o.subtitle, AppTextTheme::bodyMedium(), &AppColors::muted, this);
        subtitle->setMaxLines(0);
        column->addWidget(subtitle);
    }
    if (o.below) {
        column->addSpacing(10);
        column->addWidget(o.below);
    }
    // The stretch gives the column the spare width, which pushes the actions to the right edge.
    row->addLayout(column, 1);
    for (QWidget *action : o.actions) {
        row->addSpacing(Space::s);
        row->addWidget(action, 0, Qt::AlignTop);
    }
}

}  // namespace ovra

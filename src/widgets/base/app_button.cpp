/*
 * Draws a themed push button and holds back its input while it is busy. The style drives
 * everything: applyPolicy_ turns it into a layout policy, sizeHint into a size, and paintEvent
 * into fill, interaction wash, icon and label. setBusy switches to a child spinner, which
 * placeSpinner_ recolours and centres again whenever the size, the enabled state or the style
 * changes. Clicks still come from QAbstractButton, which sees only the events the handlers pass
 * on.
 */
#include "widgets/base/app_button.h"

#include "core/theme/app_fonts.h"
#include "core/theme/type_scale.h"
#include "widgets/base/interaction.h"
#include "widgets/base/spinner.h"
#include "widgets/base/text_paint.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace ovra {

namespace button_styles {
TextStyle filledLabel() {
    return PosType::text(TypeSize::item, TextOptions{.weight = 600, .height = 1.2});
}
TextStyle secondaryLabel() {
    return PosType::text(TypeSize::body, TextOptions{.weight = 600, .height = 1.2});
}
}  // namespace button_styles

namespace {
constexpr double kIconSize = 20;
constexpr double kIconGap = 8;
constexpr int kSpinnerSize = 22;
}  // namespace

AppButton::AppButton(const QString &label, const ButtonStyle &style, QWidget *parent)
    : AppButton(QString(), label, style, parent) {}

AppButton::AppButton(const QString &icon, const QString &label, const ButtonStyle &style, QWidget *parent)
    : QAbstractButton(parent), style_(style), icon_(icon) {
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    trackInteraction(this);
    applyPolicy_();
}

void AppButton::setButtonStyle(const ButtonStyle &style) {
    style_ = style;
    placeSpinner_();
    applyPolicy_();
    update();
}

// Changes the button's own copy of the style, as setMinimumButtonWidth does, so a later
// setButtonStyle overwrites it.
void AppButton::setExpand(bool expand) {
    style_.expand = expand;
    applyPolicy_();
}

void AppButton::setMinimumButtonWidth(int width) {
    style_.minWidth = width;
    updateGeometry();
}

void AppButton::setActionName(const QString &action, const QString &keys) {
    setAccessibleName(action);
    setToolTip(actionTooltip(action, keys));
}

void AppButton::setBusy(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    if (busy_) {
        // Created on first use and then only hidden and shown again; as a child of the button it
        // is deleted with it.
        if (!spinner_) spinner_ = new Spinner(kSpinnerSize, style_.foreground, this);
        // Ends a press already under way. The release will be swallowed while busy, so without
        // this the button would stay down.
        setDown(false);
        placeSpinner_();
        spinner_->show();
    } else if (spinner_) {
        spinner_->hide();
    }
    update();
}

void AppButton::placeSpinner_() {
    if (!spinner_) return;
    spinner_->setColorRole(isEnabled() ? style_.foreground : style_.disabledForeground);
    spinner_->move((width() - spinner_->width()) / 2, (height() - spinner_->height()) / 2);
}

void AppButton::resizeEvent(QResizeEvent *event) {
    QAbstractButton::resizeEvent(event);
    placeSpinner_();
}

void AppButton::changeEvent(QEvent *event) {
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) placeSpinner_();
}

void AppButton::mousePressEvent(QMouseEvent *event) {
    // Accepted rather than ignored, so the press does not travel on to the parent widget.
    if (busy_) return event->accept();
    QAbstractButton::mousePressEvent(event);
}

void AppButton::mouseReleaseEvent(QMouseEvent *event) {
    if (busy_) return event->accept();
    QAbstractButton::mouseReleaseEvent(event);
}

void AppButton::keyPressEvent(QKeyEvent *event) {
    // Only the activating keys are held back; others, such as the arrows that move focus, still
    // reach the base class.
    if (busy_ && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter))
        return event->accept();
    QAbstractButton::keyPressEvent(event);
}

void AppButton::keyReleaseEvent(QKeyEvent *event) {
    if (busy_ && event->key() == Qt::Key_Space) return event->accept();
    QAbstractButton::keyReleaseEvent(event);
}

void AppButton::applyPolicy_() {
    setSizePolicy(style_.expand ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    updateGeometry();
}

// A label measured 80 wide with an icon and a padding of 20 gives 80 + 40 + 20 + 8 = 148.
// Fractions round up so the text is not cut, and the style's minimums win when larger. Busy plays
// no part, which keeps the size steady.
QSize AppButton::sizeHint() const {
    const TextStyle label = style_.label ? style_.label() : button_styles::secondaryLabel();
    const QSizeF measured = measureText(text(), label, 0, TextLayoutOptions{});
    double w = measured.width() + 2 * style_.horizontalPadding;
    if (!icon_.isEmpty()) w += kIconSize + (measured.width() > 0 ? kIconGap : 0);
    return {std::max(style_.minWidth, static_cast<int>(std::ceil(w))),
            std::max(style_.minHeight, static_cast<int>(std::ceil(measured.height())))};
}

// Leaves the label out, so a layout may squeeze the button below its text width.
QSize AppButton::minimumSizeHint() const {
    return {style_.minWidth, style_.minHeight};
}

void AppButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();
    const QRectF box = rect();
    QPainterPath shape;
    shape.addRoundedRect(box, style_.radius, style_.radius);
    // A disabled button without a fill of its own keeps the normal one; with neither, nothing is
    // filled.
    auto bg = enabled ? style_.background : (style_.disabledBackground ? style_.disabledBackground : style_.background);
    if (bg) p.fillPath(shape, bg());
    if (busy_) return;  // the spinner stands in for icon and label, and the button takes no presses
    // The state layer is the label's colour, so it shows on a filled button and on a bare one alike.
    paintInteraction(p, shape, this, isDown(), InteractionLook{.wash = style_.foreground});
    const QColor fg = enabled ? style_.foreground() : style_.disabledForeground();
    const TextStyle label = style_.label ? style_.label() : button_styles::secondaryLabel();
    // What is left for the text: a box 200 wide with padding 20 and an icon leaves 200 - 40 - 28 =
    // 132.
    const double available = box.width() - 2 * style_.horizontalPadding -
                             (icon_.isEmpty() ? 0 : kIconSize + (text().isEmpty() ? 0 : kIconGap));
    const QSizeF textSize = measureText(text(), label, std::max(0.0, available), TextLayoutOptions{});
    const double contentWidth =
        textSize.width() + (icon_.isEmpty() ? 0 : kIconSize + (text().isEmpty() ? 0 : kIconGap));
    // Icon and label are centred as one group: in a box 200 wide, text of 80 with an icon makes
    // 108, so the icon starts at 46 and the text at 74.
    double x = box.left() + (box.width() - contentWidth) / 2;
    if (!icon_.isEmpty()) {
        paintIcon(p, QRectF(x, box.center().y() - kIconSize / 2, kIconSize, kIconSize), icon_, fg, kIconSize);
        x += kIconSize + kIconGap;
    }
    if (!text().isEmpty())
        paintText(p, QRectF(x, box.top(), textSize.width() + 1, box.height()), text(), label.withColor(fg), fg,
                  TextLayoutOptions{.alignment = Qt::AlignLeft | Qt::AlignVCenter});
}

}  // namespace ovra

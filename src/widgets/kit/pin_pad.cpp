/*
 * Paints a twelve-key PIN pad and a row of dots that shows how many digits are typed. The pad has
 * no child widgets: painting and mouse handling both take their key areas from keyRect, so what is
 * seen and what is hit agree. A press is remembered in pressed_, and a release on the same key
 * runs the matching callback from the config. Neither widget stores the PIN; the owner counts the
 * digits and passes the results back through the two setState methods.
 */
#include "widgets/kit/pin_pad.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "widgets/kit/kit_paint.h"
#include "widgets/kit/kit_texts.h"
#include "widgets/navigation/root_navigator.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <array>

namespace ovra {
namespace {

constexpr double kGap = 14;
constexpr double kRadius = 14;
// The order is the layout, three to a row. The strings are also the key identifiers: digits go to
// onDigit as they stand, while "erase" and "enter" are matched by name in keyEnabled, tap_ and
// paintEvent.
const std::array<const char *, 12> kKeys = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "erase", "0", "enter"};

}  // namespace

// Takes the largest square that fits three across and, if a height is given, four down, then holds
// it between 64 and 96. For 300 by 340 the width allows 90.7 and the height 74.5, so the result is
// 74.5.
double pinKeySize(double width, std::optional<double> height) {
    double size = (width - 2 * kGap) / 3;
    if (height) size = std::min(size, (*height - 3 * kGap) / 4);
    return std::clamp(size, 64.0, 96.0);
}

PinPad::PinPad(Config config, QWidget *parent) : QWidget(parent), config_(std::move(config)) {
    setObjectName(QStringLiteral("pin-pad"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAttribute(Qt::WA_Hover, false);
}

void PinPad::setState(bool enabled, bool canSubmit, bool canErase) {
    if (config_.enabled == enabled && config_.canSubmit == canSubmit && config_.canErase == canErase) return;
    config_.enabled = enabled;
    config_.canSubmit = canSubmit;
    config_.canErase = canErase;
    // If the held key has just been disabled the press is dropped, so it does not stay drawn as
    // pressed.
    if (!pressed_.isEmpty() && !keyEnabled(pressed_)) pressed_.clear();
    update();
}

// The general switch overrides the other two, and digits depend on it alone.
bool PinPad::keyEnabled(const QString &key) const {
    if (!config_.enabled) return false;
    if (key == QLatin1String("erase")) return config_.canErase;
    if (key == QLatin1String("enter")) return config_.canSubmit;
    return true;
}

double PinPad::keySize() const {
    return pinKeySize(width(), double(height()));
}

// Below the 64 px minimum the keys and gaps shrink together. At a width of 200 three keys and two
// gaps need 220, so the scale is 0.91 if the height does not ask for less. It never enlarges.
double PinPad::scale() const {
    const double k = keySize();
    const double naturalW = 3 * k + 2 * kGap;
    const double naturalH = 4 * k + 3 * kGap;
    return std::min({1.0, width() / naturalW, height() / naturalH});
}

QRectF PinPad::keyRect(const QString &key) const {
    const auto it = std::find_if(kKeys.begin(), kKeys.end(), [&](const char *k) { return key == QLatin1String(k); });
    // An unknown key gets an empty rectangle, which contains no point and so can never be hit.
    if (it == kKeys.end()) return {};
    const int index = int(it - kKeys.begin());
    const double k = keySize();
    const double s = scale();
    const double w = (3 * k + 2 * kGap) * s;
    const double h = (4 * k + 3 * kGap) * s;
    const QPointF origin((width() - w) / 2, (height() - h) / 2);
    // The index gives column and row: "5" has index 4, so column 1 and row 1. In a 300 by 400 pad
    // the key size is 89.5 and the scale 1, which puts that key at 105.25, 103.5.
    return {origin.x() + (index % 3) * (k + kGap) * s, origin.y() + (index / 3) * (k + kGap) * s, k * s, k * s};
}

QSize PinPad::sizeHint() const {
    const int k = 88;
    return {int(3 * k + 2 * kGap), int(4 * k + 3 * kGap)};
}

// A point in a gap or margin gives an empty string, which the callers treat as no key.
QString PinPad::keyAt_(const QPointF &pos) const {
    for (const char *k : kKeys) {
        const QString key = QString::fromLatin1(k);
        if (keyRect(key).contains(pos)) return key;
    }
    return {};
}

void PinPad::mousePressEvent(QMouseEvent *event) {
    const QString key = keyAt_(event->position());
    if (!key.isEmpty() && keyEnabled(key)) {
        pressed_ = key;
        update();
    }
    // Accepted even between keys or on a disabled key, so the press does not pass to the widget
    // behind the pad.
    event->accept();
}

void PinPad::mouseMoveEvent(QMouseEvent *event) {
    // Dragging off the key cancels the touch.
    if (!pressed_.isEmpty() && !keyRect(pressed_).contains(event->position())) {
        // Moving back onto the key does not restore the press; it takes a new one.
        pressed_.clear();
        update();
    }
}

void PinPad::mouseReleaseEvent(QMouseEvent *event) {
    // pressed_ is emptied before the callback runs, so a setState or repaint from inside it no
    // longer sees a held key.
    const QString key = std::exchange(pressed_, QString());
    update();
    // The key is checked again because it may have been disabled since the press.
    if (!key.isEmpty() && keyRect(key).contains(event->position()) && keyEnabled(key)) tap_(key);
}

void PinPad::tap_(const QString &key) {
    if (key == QLatin1String("erase")) {
        if (config_.onErase) config_.onErase();
    } else if (key == QLatin1String("enter")) {
        if (config_.onSubmit) config_.onSubmit();
    } else if (config_.onDigit) {
        config_.onDigit(key);
    }
}

void PinPad::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = scale();
    for (const char *k : kKeys) {
        const QString key = QString::fromLatin1(k);
        QRectF box = keyRect(key);
        const bool enabled = keyEnabled(key);
        const bool down = pressed_ == key;
        if (down) {
            const QPointF c = box.center();
            // The pressed key is drawn 3% smaller around its centre. Only this local copy changes;
            // the area that reacts to the mouse stays full size.
            box.setSize(box.size() * 0.97);
            box.moveCenter(c);
        }
        const bool enter = key == QLatin1String("enter");
        const bool erase = key == QLatin1String("erase");
        // Left invalid for the erase key, which therefore gets no background and shows just its
        // icon.
        QColor fill;
        QColor content = enabled ? AppColors::ink() : AppColors::muted();
        if (enter) {
            fill = enabled ? AppColors::accent() : AppColors::sunken();
            content = enabled ? AppColors::onAccent() : AppColors::muted();
        } else if (!erase) {
            fill = down ? AppColors::line() : AppColors::sunken();
        }
        if (fill.isValid()) {
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
            p.drawRoundedRect(box, kRadius * s, kRadius * s);
        }
        const QRectF inner =
            box.adjusted(box.width() * 0.24, box.height() * 0.24, -box.width() * 0.24, -box.height() * 0.24);
        if (enter || erase) {
            paintIcon(p, inner, enter ? QStringLiteral("arrow_forward") : QStringLiteral("backspace"), content,
                      std::min(28.0 * s, inner.height()));
        } else {
            TextStyle style = PosType::money(std::min(30.0 * s, inner.height()), 600);
            paintText(p, box, key, style, content, {.fit = TextFit::shrink, .alignment = Qt::AlignCenter});
        }
    }
}

PinDots::PinDots(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pin-dots"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setState(0, false, std::nullopt);
}

void PinDots::setState(int typed, bool error, std::optional<int> length) {
    typed_ = typed;
    error_ = error;
    length_ = length;
    // The row's width depends on the number of dots, so the fixed size must follow each change of
    // state.
    setFixedSize(sizeHint());
    // One label for the row; the dots themselves say nothing.
    if (const RootNavigator *nav = RootNavigator::of(this)) {
        setAccessibleName(nav->localizations().tr(kit_texts::digitsTyped).arg(typed));
    }
    update();
}

int PinDots::dotCount() const {
    // Without a known length the row shows at least four dots and grows to six: 2 typed gives 4, 5
    // gives 5 and 8 gives 6.
    return length_ ? *length_ : std::clamp(typed_, 4, 6);
}

QSize PinDots::sizeHint() const {
    return {dotCount() * 34, 18};
}

void PinDots::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor border = error_ ? AppColors::danger() : AppColors::muted();
    const QColor fill = error_ ? AppColors::danger() : AppColors::ink();
    for (int i = 0; i < dotCount(); ++i) {
        // Each dot has a 34 px cell. The 16 px circle with its 2 px pen covers 18 px, which leaves
        // 8 px on either side and fills the 18 px height exactly.
        const QRectF dot(8 + i * 34 + 1, 1, 16, 16);
        p.setPen(QPen(border, 2));
        p.setBrush(i < typed_ ? fill : Qt::transparent);
        p.drawEllipse(dot);
    }
}

}  // namespace ovra

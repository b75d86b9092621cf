/*
 * Lays out and paints a text, and answers a layout's size questions from a small cache. Setters
 * store the new value and then do only what it calls for: one that can alter the measured size
 * drops the cache, one that alters only the look asks for a repaint. The const size methods refill
 * the cache on demand, measuring with the same text, style and options that painting uses.
 */
#include "widgets/base/app_text.h"

#include <QPainter>

#include <cmath>

namespace ovra {

AppText::AppText(QWidget *parent) : AppText(QString(), TextRole::body, parent) {}

AppText::AppText(QString text, TextRole role, QWidget *parent)
    : AppText(std::move(text), textRoleStyle(role), textRoleColor(role), parent) {}

AppText::AppText(QString text, const TextStyle &style, ColorRole colour, QWidget *parent)
    : QWidget(parent), text_(std::move(text)), style_(style), colour_(colour ? colour : &AppColors::ink) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    relayout_();
}

// An invalid size and -1 mark an answer as unknown. measuredHeight_ needs no reset, since a width
// that differs from measuredWidth_ measures it again.
void AppText::forgetSizes_() {
    sizeHint_ = QSize();
    lineHeight_ = -1;
    measuredWidth_ = -1;
}

void AppText::relayout_() {
    forgetSizes_();
    // The policy flag has to agree with hasHeightForWidth(): off for exactly one line, on for 0 or
    // 3, because the height then depends on the width.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(options_.maxLines != 1);
    setSizePolicy(policy);
    updateGeometry();
    update();
}

void AppText::setText(const QString &text) {
    if (text == text_) return;
    text_ = text;
    forgetSizes_();
    updateGeometry();
    update();
}

void AppText::setRole(TextRole role) {
    setStyle(textRoleStyle(role), textRoleColor(role));
}

void AppText::setStyle(const TextStyle &style, ColorRole colour) {
    style_ = style;
    colour_ = colour ? colour : &AppColors::ink;
    forgetSizes_();
    updateGeometry();
    update();
}

void AppText::setStyle(const TextStyle &style) {
    setStyle(style, colour_);
}

void AppText::setColorRole(ColorRole colour) {
    colour_ = colour ? colour : &AppColors::ink;
    update();
}

void AppText::setLayoutOptions(const TextLayoutOptions &options) {
    options_ = options;
    relayout_();
}

void AppText::setMaxLines(int lines) {
    // A negative count becomes 0, which wraps without a limit.
    options_.maxLines = std::max(0, lines);
    relayout_();
}

void AppText::setFit(TextFit fit) {
    options_.fit = fit;
    forgetSizes_();
    update();
}

void AppText::setAlignment(Qt::Alignment align) {
    options_.alignment = align;
    update();
}

void AppText::setOpacity(double opacity) {
    if (opacity == opacity_) return;
    opacity_ = opacity;
    update();
}

QStringList AppText::shownLines() const {
    return layoutTextLines(text_, style_, width(), options_);
}

QSize AppText::sizeHint() const {
    if (sizeHint_.isValid()) return sizeHint_;
    // The natural width: every paragraph on one line of its own.
    const QSizeF s = measureText(text_, style_, 0, options_);
    sizeHint_ = {static_cast<int>(std::ceil(s.width())), static_cast<int>(std::ceil(s.height()))};
    return sizeHint_;
}

QSize AppText::minimumSizeHint() const {
    if (lineHeight_ < 0) lineHeight_ = static_cast<int>(std::ceil(lineHeight(style_)));
    // Width 0 lets a layout squeeze the text, while the height still asks for one line of the
    // style.
    return {0, lineHeight_};
}

int AppText::heightForWidth(int width) const {
    // Only the last width is remembered: asking for 200, 300 and 200 again measures three times.
    if (width != measuredWidth_) {
        measuredHeight_ = static_cast<int>(std::ceil(measureText(text_, style_, width, options_).height()));
        measuredWidth_ = width;
    }
    return measuredHeight_;
}

void AppText::paintEvent(QPaintEvent *) {
    if (opacity_ <= 0) return;  // nothing to see
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setOpacity(opacity_);
    paintText(p, rect(), text_, style_, colour_(), options_);
}

}  // namespace ovra

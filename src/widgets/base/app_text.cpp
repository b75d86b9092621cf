#include "widgets/base/app_text.h"

#include <QPainter>

#include <cmath>

namespace ovra {

AppText::AppText(QString text, StyleFn style, QWidget *parent)
    : QWidget(parent), text_(std::move(text)), style_(std::move(style)), colour_(&AppColors::ink) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AppText::setText(const QString &text) {
    if (text == text_) return;
    text_ = text;
    updateGeometry();
    update();
}

void AppText::setStyle(StyleFn style) {
    style_ = std::move(style);
    updateGeometry();
    update();
}

void AppText::setLayoutOptions(const TextLayoutOptions &options) {
    options_ = options;
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(options.wrap);
    setSizePolicy(policy);
    updateGeometry();
    update();
}

void AppText::setColor(ColorFn colour) {
    colour_ = std::move(colour);
    update();
}

QSize AppText::sizeHint() const {
    TextLayoutOptions one = options_;
    one.wrap = false;
    const QSizeF s = measureText(text_, style_(), 0, one);
    return {static_cast<int>(std::ceil(s.width())), static_cast<int>(std::ceil(s.height()))};
}

QSize AppText::minimumSizeHint() const {
    const TextStyle s = style_();
    return {options_.wrap ? 0 : std::min(sizeHint().width(), 40), static_cast<int>(std::ceil(s.lineHeightPx()))};
}

int AppText::heightForWidth(int width) const {
    return static_cast<int>(std::ceil(measureText(text_, style_(), width, options_).height()));
}

void AppText::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    paintText(p, rect(), text_, style_(), colour_(), options_);
}

}  // namespace ovra

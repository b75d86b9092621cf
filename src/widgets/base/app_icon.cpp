/*
 * Paints one font glyph in a fixed square, holding the colour as a role that is called at each
 * paint, so a plain repaint is enough to follow a theme change.
 */
#include "widgets/base/app_icon.h"

#include "core/theme/app_fonts.h"

#include <QPainter>

#include <cmath>

namespace ovra {

AppIcon::AppIcon(QString name, double pixelSize, ColorRole colour, QWidget *parent)
    : QWidget(parent), name_(std::move(name)), pixelSize_(pixelSize), colour_(colour) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Rounded up so a fractional size still fits: 18.5 gives a 19 px box, while the glyph is still
    // painted at 18.5.
    const int side = static_cast<int>(std::ceil(pixelSize));
    setFixedSize(side, side);
}

void AppIcon::setName(const QString &name) {
    name_ = name;
    update();
}

void AppIcon::setColor(ColorRole colour) {
    colour_ = colour;
    update();
}

QSize AppIcon::sizeHint() const {
    const int side = static_cast<int>(std::ceil(pixelSize_));
    return {side, side};
}

void AppIcon::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    paintIcon(p, rect(), name_, colour_(), pixelSize_);
}

}  // namespace ovra

#include "widgets/kit/kit_paint.h"

#include "core/theme/app_fonts.h"
#include "core/theme/motion.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace ovra {
namespace kit {

double textWidth(const QString &text, const TextStyle &style) {
    return QFontMetricsF(style.font()).horizontalAdvance(text);
}

double lineHeight(const TextStyle &style) {
    return std::max(style.lineHeightPx(), QFontMetricsF(style.font()).height());
}

void drawText(QPainter &p, const QRectF &box, const QString &text, const TextStyle &style, const QColor &colour,
              Qt::Alignment align, Fit fit) {
    if (text.isEmpty() || box.width() <= 0) return;
    p.save();
    p.setPen(colour);
    const QFont font = style.font();
    p.setFont(font);
    const QFontMetricsF fm(font);
    const double natural = fm.horizontalAdvance(text);
    if (fit == Fit::shrink && natural > box.width()) {
        const double scale = box.width() / natural;
        // Scale around the box's anchor so the text keeps its alignment.
        QPointF anchor(box.left(), box.center().y());
        if (align & Qt::AlignRight) anchor.setX(box.right());
        if (align & Qt::AlignHCenter) anchor.setX(box.center().x());
        p.translate(anchor);
        p.scale(scale, scale);
        p.translate(-anchor);
        QRectF wide = box;
        const double extra = natural - box.width();
        if (align & Qt::AlignRight) {
            wide.setLeft(box.left() - extra);
        } else if (align & Qt::AlignHCenter) {
            wide.adjust(-extra / 2, 0, extra / 2, 0);
        } else {
            wide.setRight(box.right() + extra);
        }
        wide.adjust(0, -box.height(), 0, box.height());  // the scaled text keeps its vertical centre
        p.drawText(wide, static_cast<int>(align) | Qt::TextSingleLine, text);
    } else {
        const QString shown = fit == Fit::elide ? fm.elidedText(text, Qt::ElideRight, box.width()) : text;
        p.drawText(box, static_cast<int>(align) | Qt::TextSingleLine | Qt::TextDontClip, shown);
    }
    p.restore();
}

double drawWrapped(QPainter &p, const QRectF &box, const QString &text, const TextStyle &style, const QColor &colour,
                   int maxLines, Qt::Alignment align) {
    const QFont font = style.font();
    const QFontMetricsF fm(font);
    const double lh = lineHeight(style);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    while (lines.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(box.width());
        lines << text.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    if (lines.isEmpty()) return 0;
    const qsizetype used = std::accumulate(lines.begin(), lines.end(), qsizetype{0},
                                           [](qsizetype n, const QString &l) { return n + l.size(); });
    if (used < text.size())
        lines.last() = fm.elidedText(lines.last().trimmed() + text.mid(used), Qt::ElideRight, box.width());
    p.save();
    p.setPen(colour);
    p.setFont(font);
    for (int i = 0; i < lines.size(); ++i) {
        const QRectF row(box.left(), box.top() + i * lh, box.width(), lh);
        p.drawText(row, static_cast<int>((align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter), lines[i].trimmed());
    }
    p.restore();
    return lines.size() * lh;
}

QColor mix(const QColor &a, const QColor &b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                            static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                            static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t),
                            static_cast<float>(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

Tween::Tween(QWidget *owner, int durationMs, QEasingCurve curve, double initial)
    : QObject(owner),
      owner_(owner),
      animation_(new QVariantAnimation(this)),
      durationMs_(durationMs),
      value_(initial),
      target_(initial) {
    animation_->setEasingCurve(curve);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        value_ = v.toDouble();
        owner_->update();
    });
}

void Tween::animateTo(double target) {
    if (target == target_) return;
    target_ = target;
    const int ms = motionDuration(durationMs_);
    animation_->stop();
    if (ms <= 0) {
        jumpTo(target);
        return;
    }
    animation_->setDuration(ms);
    animation_->setStartValue(value_);
    animation_->setEndValue(target);
    animation_->start();
}

void Tween::jumpTo(double value) {
    animation_->stop();
    value_ = value;
    target_ = value;
    owner_->update();
}

bool Tween::running() const {
    return animation_->state() == QAbstractAnimation::Running;
}

}  // namespace kit

KitIconButton::KitIconButton(const QString &icon, double iconPx, const QString &accessibleText, QWidget *parent)
    : QAbstractButton(parent), icon_(icon), iconPx_(iconPx) {
    setText(accessibleText);
    setAccessibleName(accessibleText);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void KitIconButton::setIcon(const QString &icon) {
    icon_ = icon;
    update();
}

void KitIconButton::setRoles(ColorRole enabled, ColorRole disabled) {
    enabledRole_ = enabled;
    disabledRole_ = disabled;
    update();
}

void KitIconButton::setTargetSize(QSize size) {
    target_ = size;
    updateGeometry();
}

void KitIconButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintIcon(p, rect(), icon_, isEnabled() ? enabledRole_() : disabledRole_(), iconPx_);
}

KitText::KitText(QWidget *parent) : QWidget(parent), style_(PosType::text(15)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void KitText::setText(const QString &text) {
    if (text == text_) return;
    text_ = text;
    updateGeometry();
    update();
}

void KitText::setStyle(const TextStyle &style, ColorRole role) {
    style_ = style;
    role_ = role;
    updateGeometry();
    update();
}

void KitText::setColorRole(ColorRole role) {
    role_ = role;
    update();
}

void KitText::setFit(kit::Fit fit) {
    fit_ = fit;
    update();
}

void KitText::setMaxLines(int lines) {
    maxLines_ = std::max(1, lines);
    updateGeometry();
    update();
}

void KitText::setAlignment(Qt::Alignment align) {
    align_ = align;
    update();
}

void KitText::setOpacity(double opacity) {
    opacity_ = opacity;
    update();
}

QSize KitText::sizeHint() const {
    return QSize(static_cast<int>(std::ceil(kit::textWidth(text_, style_))),
                 static_cast<int>(std::ceil(kit::lineHeight(style_))));
}

QSize KitText::minimumSizeHint() const {
    return QSize(0, static_cast<int>(std::ceil(kit::lineHeight(style_))));
}

int KitText::heightForWidth(int width) const {
    if (maxLines_ <= 1) return sizeHint().height();
    QTextLayout layout(text_, style_.font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    while (lines < maxLines_) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    return static_cast<int>(std::ceil(std::max(1, lines) * kit::lineHeight(style_)));
}

void KitText::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setOpacity(opacity_);
    const QColor colour = role_();
    if (maxLines_ > 1) {
        kit::drawWrapped(p, rect(), text_, style_, colour, maxLines_, align_);
    } else {
        kit::drawText(p, rect(), text_, style_, colour, align_, fit_);
    }
}

}  // namespace ovra

/*
 * Paints a person's initials in a tinted circle, and a business logo in a circle or a rounded
 * square. Each class chooses its source in the constructor; a given URL adds a photo child that
 * lies over the painted background. When the photo fails, the child is hidden and the initials
 * show instead, so a failed download needs no separate widget.
 */
#include "widgets/kit/avatars.h"

#include "core/ui_rules/initials.h"
#include "widgets/kit/pos_photo.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace ovra {

namespace {

constexpr double kAvatarTint = 0.16;
constexpr double kAvatarBorder = 0.5;
constexpr double kRoundedRadius = 14;

}  // namespace

PersonAvatar::PersonAvatar(const QString &name, double size, std::optional<QColor> colour, const QString &photoUrl,
                           QWidget *parent)
    : QWidget(parent), initials_(initialsOf(name)), size_(size), colour_(colour) {
    // Widget sizes are whole pixels, so a fractional size is rounded up to avoid cutting the edge:
    // 40.5 gives a 41 px widget around a circle laid out in 40.5.
    const int side = static_cast<int>(std::ceil(size));
    setFixedSize(side, side);
    setAccessibleName(name);
    if (!photoUrl.trimmed().isEmpty()) {
        photo_ = new PosPhoto({.url = photoUrl, .cached = true}, this);
        photo_->setGeometry(rect());
        // Clipped to the circle; the initials underneath show while it loads and when it fails.
        photo_->setMask(QRegion(rect(), QRegion::Ellipse));
        connect(photo_, &PosPhoto::stateChanged, this, [this](PosPhoto::State state) {
            if (state == PosPhoto::State::failed) photo_->hide();
        });
        // The photo may already have failed before the signal was connected, so its state is also
        // checked once directly.
        if (photo_->state() == PosPhoto::State::failed) photo_->hide();
    }
}

bool PersonAvatar::showsPhoto() const {
    return photo_ && !photo_->isHidden() && photo_->state() == PosPhoto::State::loaded;
}

void PersonAvatar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The fallback accent is looked up on each paint rather than stored, so a repaint picks up the
    // current theme colour.
    const QColor colour = colour_.value_or(AppColors::accent());
    const QRectF circle = QRectF(0, 0, size_, size_).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(withOpacity(colour, kAvatarBorder), 1));
    p.setBrush(blendOver(colour, kAvatarTint, AppColors::surfaceRaised()));
    p.drawEllipse(circle);
    paintText(p, circle, initials_, PosType::title(0.34 * size_), AppColors::ink(),
              {.fit = TextFit::shrink, .alignment = Qt::AlignCenter});
}

QString BusinessLogo::initials(const QString &name) {
    return businessInitials(name);
}

BusinessLogo::BusinessLogo(const Options &options, QWidget *parent) : QWidget(parent), options_(options) {
    const int side = static_cast<int>(std::ceil(options.size));
    setFixedSize(side, side);
    setAccessibleName(options.name);
    // Bytes that do not decode fall through to the URL, so a damaged image does not block a usable
    // link.
    if (!options.bytes.isEmpty() && decoded_.loadFromData(options.bytes)) {
        content_ = Content::bytes;
    } else if (!options.url.trimmed().isEmpty()) {
        content_ = Content::photo;
        photo_ = new PosPhoto({.url = options.url.trimmed(), .cached = true, .placeholder = {}, .errorView = {}}, this);
        photo_->setGeometry(rect());
        const double radius = options.shape == BusinessLogoShape::circle ? options.size / 2 : kRoundedRadius;
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), radius, radius);
        // The clip path in paintEvent does not affect child widgets, so the photo needs a mask of
        // its own with the same radius: half the size for a circle, 14 otherwise.
        photo_->setMask(QRegion(clip.toFillPolygon().toPolygon()));
        connect(photo_, &PosPhoto::stateChanged, this, [this](PosPhoto::State state) {
            if (state == PosPhoto::State::failed) photo_->hide();
            // What is painted depends on the photo's state, so each change of state needs a
            // repaint.
            update();
        });
        if (photo_->state() == PosPhoto::State::failed) photo_->hide();
    }
}

void BusinessLogo::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const double s = options_.size;
    const double radius = options_.shape == BusinessLogoShape::circle ? s / 2 : kRoundedRadius;
    const QRectF box = QRectF(0, 0, s, s).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath frame;
    frame.addRoundedRect(box, radius, radius);
    p.fillPath(frame, AppColors::surfaceRaised());
    p.save();
    p.setClipPath(frame);
    if (content_ == Content::bytes) {
        // The picture is enlarged or reduced until it covers the box, and the clip cuts off the
        // overhang. In a 39 px box a 100 x 50 image becomes 78 x 39 and loses 19.5 px on each
        // side.
        const QSizeF scaled = QSizeF(decoded_.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
        p.drawImage(QRectF(box.center().x() - scaled.width() / 2, box.center().y() - scaled.height() / 2,
                           scaled.width(), scaled.height()),
                    decoded_);
    } else if (content_ == Content::initials || !photo_ || photo_->isHidden()) {
        // Also reached with a photo source once the failed photo has been hidden; content_ itself
        // is not changed then.
        p.fillRect(box, AppColors::accentSoft());
        paintText(p, box, initials(options_.name), PosType::title(0.36 * s), AppColors::accent(),
                  {.fit = TextFit::shrink, .alignment = Qt::AlignCenter});
    } else if (photo_->state() == PosPhoto::State::loading) {
        p.fillRect(box, AppColors::sunken());  // the skeleton under the loading picture
    }
    // The clip must be gone before the border is drawn, or the outer half of its 1 px line would
    // be cut away.
    p.restore();
    p.setPen(QPen(AppColors::line(), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(frame);
}

}  // namespace ovra

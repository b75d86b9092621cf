/*
 * Shows one picture from a file or a network address, scaled to cover the widget. The constructor
 * picks one of three routes: a local file is read at once, a cached address goes through
 * ImageCache, and an uncached one is fetched directly. All three report their result through
 * setState_, which swaps the overlay, repaints and emits stateChanged. The overlay is a child
 * widget built by the owner's placeholder or error builder; the picture itself is drawn only once
 * the state is loaded.
 */
#include "widgets/kit/pos_photo.h"

#include "core/ui_rules/bank_rules.h"
#include "widgets/kit/image_cache.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

namespace ovra {

bool PosPhoto::isLocal(const QString &url) {
    return isLocalPhotoUrl(url);
}

PosPhoto::PosPhoto(Options options, QWidget *parent) : QWidget(parent), options_(std::move(options)) {
    // A local file is settled before the constructor returns, so stateChanged has already been
    // emitted by then; an owner that connects afterwards has to read state().
    if (isLocal(options_.url)) {
        if (image_.load(localPhotoPath(options_.url))) {
            setState_(State::loaded);
        } else {
            setState_(State::failed);
        }
        return;
    }
    if (!options_.cached) {
        loadNetwork_();
        return;
    }
    ImageCache &cache = ImageCache::instance();
    // Every word of the cache about this address: it arrived, it failed, it was forgotten while loading (asked
    // for again), or a failed one may be tried again (asked for again; the error view stays until it arrives).
    connect(&cache, &ImageCache::finished, this, [this](const QString &url) {
        if (url != options_.url || state_ == State::loaded) return;
        const ImageCache::Status now = ImageCache::instance().request(url);
        // A failure counts only while still loading, so the error view is not built a second time;
        // a picture that has arrived is taken from the failed state too.
        if (now == ImageCache::Status::loaded || (now == ImageCache::Status::failed && state_ == State::loading))
            takeFromCache_();
    });
    const ImageCache::Status now = cache.request(options_.url);
    if (now == ImageCache::Status::loaded || now == ImageCache::Status::failed) {
        takeFromCache_();
        return;
    }
    showOverlay_(options_.placeholder);
}

void PosPhoto::takeFromCache_() {
    image_ = ImageCache::instance().image(options_.url);
    setState_(image_.isNull() ? State::failed : State::loaded);
}

void PosPhoto::loadNetwork_() {
    const QUrl url(options_.url);
    if (!url.isValid() || url.scheme().isEmpty()) {
        setState_(State::failed);
        return;
    }
    QNetworkRequest request(url);
    // The request neither reads nor fills the network manager's cache, so an uncached picture is
    // fetched anew each time.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    QNetworkReply *reply = ImageCache::instance().network().get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        QImage image;
        if (reply->error() == QNetworkReply::NoError && image.loadFromData(reply->readAll())) {
            image_ = image;
            setState_(State::loaded);
        } else {
            setState_(State::failed);
        }
    });
}

void PosPhoto::setState_(State state) {
    state_ = state;
    if (state == State::loaded && overlay_) overlay_->deleteLater();
    if (state == State::failed) showOverlay_(options_.errorView);
    update();
    emit stateChanged(state);
}

void PosPhoto::showOverlay_(const ViewBuilder &builder) {
    if (overlay_) overlay_->deleteLater();
    if (!builder) return;
    overlay_ = builder(this);
    if (!overlay_) return;
    overlay_->setGeometry(rect());
    overlay_->show();
}

void PosPhoto::resizeEvent(QResizeEvent *) {
    if (overlay_) overlay_->setGeometry(rect());
}

void PosPhoto::paintEvent(QPaintEvent *) {
    if (state_ != State::loaded || image_.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (options_.radius > 0) {
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), options_.radius, options_.radius);
        p.setClipPath(clip);
    }
    // Cover: scale to fill the box and crop the overflow, centred.
    const QSizeF box(size());
    // A 400x300 picture in a 100x100 box becomes 133.3x100 and the target starts at x = -16.7, so
    // equal strips fall outside on both sides.
    QSizeF scaled = QSizeF(image_.size()).scaled(box, Qt::KeepAspectRatioByExpanding);
    const QRectF target((box.width() - scaled.width()) / 2, (box.height() - scaled.height()) / 2, scaled.width(),
                        scaled.height());
    p.drawImage(target, image_);
}

}  // namespace ovra

/*
 * Loads pictures by address from local files or the network and keeps them in memory, along with
 * copies cropped to requested sizes. A view calls request, draws what is there, and asks again
 * when finished names its address. Decoding runs on worker threads, while the bookkeeping happens
 * in slots of the cache object. Each load carries a generation number, so an answer that outlived
 * a clear is dropped. Failures are remembered and retried after growing delays, once somebody asks
 * again.
 */
#include "widgets/kit/image_cache.h"

#include "core/ui_rules/bank_rules.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFutureWatcher>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QPainter>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <chrono>

namespace ovra {

namespace {

// Reads a picture on a worker thread, shrunk while decoding when it is larger than the cache keeps.
QImage decodePicture(QIODevice *device) {
    // The size is asked for before decoding, so that a large picture need not be decoded in full.
    // When the reader cannot tell it, the picture is decoded whole and shrunk afterwards.
    QImageReader reader(device);
    // Applies the orientation stored in the file, as photos often carry one.
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && std::max(size.width(), size.height()) > ImageCache::kMaxSide)
        reader.setScaledSize(size.scaled(ImageCache::kMaxSide, ImageCache::kMaxSide, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull()) return {};
    if (std::max(image.width(), image.height()) > ImageCache::kMaxSide)
        image = image.scaled(ImageCache::kMaxSide, ImageCache::kMaxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Converted here, on the worker, to the formats QPainter draws fastest.
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

// The cost of a cache entry in KiB, at least 1 so that small pictures also count: 500 bytes cost
// 1, 4 MiB cost 4096.
int costKiB(qsizetype bytes) {
    return static_cast<int>(std::max<qsizetype>(1, bytes / 1024));
}

}  // namespace

ImageCache &ImageCache::instance() {
    // Built once, on the first call, and owned by the application object. The clock has to run
    // before the first failure, whose time is read from it.
    static ImageCache *cache = [] {
        auto *c = new ImageCache;
        c->setParent(QCoreApplication::instance());
        c->clock_.start();
        return c;
    }();
    return *cache;
}

// Created on first use, so loading local photos alone sets up neither a network manager nor a disk
// cache.
QNetworkAccessManager &ImageCache::network() {
    if (!network_) {
        network_ = new QNetworkAccessManager(this);
        auto *cache = new QNetworkDiskCache(network_);
        cache->setCacheDirectory(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                                 QStringLiteral("/images"));
        network_->setCache(cache);
    }
    return *network_;
}

// The order matters: a failed address stays failed while its retry is loading, so request looks at
// loading_ separately. A picture dropped from images_ to make room reads as absent and can be
// loaded again.
ImageCache::Status ImageCache::status(const QString &url) const {
    if (images_.contains(url)) return Status::loaded;
    if (failedAt_.contains(url)) return Status::failed;  // also while a retry runs
    if (loading_.contains(url)) return Status::loading;
    return Status::absent;
}

qint64 ImageCache::retryDelayMs(const QString &url) const {
    // The delay doubles with each failure in a row: with a base d, the first three wait d, 2d and
    // 4d, up to the maximum, or up to the base if that is larger. The clamp keeps the shift
    // between 0 and 15.
    const int row = std::clamp(failures_.value(url, 1), 1, 16);
    return std::min(retryAfterMs_ << (row - 1), std::max(retryAfterMs_, kMaxRetryAfterMs));
}

// Starts a load unless the picture is here, is already being loaded, or failed too recently. An
// address in due_ skips the waiting time, because its retry timer has already run out.
ImageCache::Status ImageCache::request(const QString &url) {
    const Status now = status(url);
    if (now == Status::loaded || loading_.contains(url)) return now;
    if (now == Status::failed && !due_.contains(url) && clock_.elapsed() - failedAt_.value(url) < retryDelayMs(url))
        return now;
    due_.remove(url);
    // The number must be given before the loaders run, since they copy generation_ to recognise
    // their own answer.
    loading_.insert(url, ++generation_);
    if (isLocalPhotoUrl(url)) {
        loadLocal_(url);
    } else {
        loadNetwork_(url);
    }
    return status(url);
}

QImage ImageCache::image(const QString &url) const {
    const QImage *found = images_.object(url);
    return found ? *found : QImage();
}

// Returns a null pixmap for an empty size or a picture not loaded yet. Each size is kept under its
// own key, so drawing again at the same size skips the scaling.
QPixmap ImageCache::cover(const QString &url, QSize pixels) {
    if (pixels.isEmpty()) return {};
    const QString key = url + QStringLiteral("\n%1x%2").arg(pixels.width()).arg(pixels.height());
    if (const QPixmap *kept = covers_.object(key)) return *kept;
    const QImage *source = images_.object(url);
    if (!source) return {};
    // Cover: scale to fill the box, then crop the overflow evenly on both sides.
    const QImage scaled = source->scaled(pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // A 400 x 300 source for a 100 x 100 box is scaled to 133 x 100 and cropped from x = 16.
    const QImage cropped = scaled.copy((scaled.width() - pixels.width()) / 2, (scaled.height() - pixels.height()) / 2,
                                       pixels.width(), pixels.height());
    auto *pixmap = new QPixmap(QPixmap::fromImage(cropped));
    // Copied before the insert: the cache takes ownership of the pointer and deletes it at once if
    // its cost exceeds the limit.
    const QPixmap out = *pixmap;
    covers_.insert(key, pixmap, costKiB(cropped.sizeInBytes()));
    return out;
}

// Loads already running are not cancelled. Emptying loading_ makes their answers fail the check in
// current_, and generation_ keeps counting, so a new load of the same address is not mistaken for
// the old one.
void ImageCache::clear() {
    images_.clear();
    covers_.clear();
    failedAt_.clear();
    failures_.clear();
    due_.clear();
    loading_.clear();
}

void ImageCache::loadLocal_(const QString &url) {
    const QString path = localPhotoPath(url);
    auto *watcher = new QFutureWatcher<QImage>(this);
    const int generation = generation_;
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, url, generation] {
        watcher->deleteLater();
        if (current_(url, generation)) done_(url, watcher->result());
    });
    // The worker gets its own copy of the path and touches no member. A file that cannot be opened
    // gives a null image, which done_ records as a failure.
    watcher->setFuture(QtConcurrent::run([path] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return QImage();
        return decodePicture(&file);
    }));
}

void ImageCache::loadNetwork_(const QString &url) {
    const QUrl address(url);
    if (!address.isValid() || address.scheme().isEmpty()) {
        // Said on the next turn, like every other answer, so a view asking while it paints is never re-entered.
        const int generation = generation_;
        QMetaObject::invokeMethod(
            this,
            [this, url, generation] {
                if (current_(url, generation)) done_(url, {});
            },
            Qt::QueuedConnection);
        return;
    }
    QNetworkRequest request(address);
    // Takes the disk cache's copy even when it is stale, and goes to the network only without one.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, true);
    // A transfer stalled for 30 seconds ends with an error and so enters the usual retry cycle.
    request.setTransferTimeout(30'000);
    QNetworkReply *reply = network().get(request);
    const int generation = generation_;
    connect(reply, &QNetworkReply::finished, this, [this, reply, url, generation] {
        reply->deleteLater();
        if (!current_(url, generation)) return;
        if (reply->error() != QNetworkReply::NoError) {
            done_(url, {});
            return;
        }
        decode_(url, reply->readAll());
    });
}

void ImageCache::decode_(const QString &url, QByteArray bytes) {
    auto *watcher = new QFutureWatcher<QImage>(this);
    // Taken from loading_ rather than generation_, which other requests may have raised while this
    // one was downloading.
    const int generation = loading_.value(url);
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, url, generation] {
        watcher->deleteLater();
        if (current_(url, generation)) done_(url, watcher->result());
    });
    // The bytes move into the task, which keeps them alive while the buffer reads them; QBuffer
    // needs them non-const, hence mutable.
    watcher->setFuture(QtConcurrent::run([bytes = std::move(bytes)]() mutable {
        QBuffer buffer(&bytes);
        if (!buffer.open(QIODevice::ReadOnly)) return QImage();
        return decodePicture(&buffer);
    }));
}

// Tells whether an answer belongs to the load now running for the address. If a newer load has
// replaced it, the answer is dropped silently, as the newer one will report.
bool ImageCache::current_(const QString &url, int generation) {
    if (loading_.value(url) == generation) return true;
    // Forgotten meanwhile (clear): the views still waiting ask again.
    if (!loading_.contains(url)) emit finished(url);
    return false;
}

// Every load that is still current ends here, with a null image meaning failure. All records are
// updated before finished is emitted, so a listener that calls request or status from its slot
// sees the final state.
void ImageCache::done_(const QString &url, const QImage &image) {
    loading_.remove(url);
    if (image.isNull()) {
        const qint64 at = clock_.elapsed();
        failedAt_.insert(url, at);
        // Counted before the timer is set, as retryDelayMs reads the count.
        failures_[url] += 1;
        QTimer::singleShot(std::chrono::milliseconds(retryDelayMs(url)), this, [this, url, at] { retryDue_(url, at); });
    } else {
        failedAt_.remove(url);
        failures_.remove(url);
        due_.remove(url);
        images_.insert(url, new QImage(image), costKiB(image.sizeInBytes()));
    }
    emit finished(url);
}

void ImageCache::retryDue_(const QString &url, qint64 failedAt) {
    // Only for the failure this timer was set for: not after a clear, a success or a later failure.
    if (failedAt_.value(url, -1) != failedAt || loading_.contains(url)) return;
    // Only marks the address and announces it; the load itself starts when a listener calls
    // request.
    due_.insert(url);
    emit finished(url);
}

}  // namespace ovra

#pragma once

// The pictures of products and logos by address, decoded once and kept in memory for every view that shows them:
// PosPhoto widgets and painted views (the sell grid's tiles), which have no widget per picture.
//
//   painted view                          ImageCache
//   paint tile i: request(url) ─────────► absent: start the load, answer loading
//                 (paint a plain box)     file://  read and decoded on a worker thread
//                                         other    fetched through the persistent disk cache, decoded on a worker
//   finished(url) ◄────────────────────── loaded or failed
//   repaint the tiles showing url
//   paint tile i: cover(url, size) ─────► the picture scaled to cover that size, kept per size
//
// Nothing is fetched for what is not painted. Decoded pictures and their scaled copies are bounded in memory
// (least recently used go first); a picture that went is simply loaded again, from the disk cache, when asked for.
// A failed address is tried again, so a short outage or a server that was not up yet does not hide it for good:
// after a while (longer after each failure in a row, up to a few minutes) the cache says `finished` for it again,
// the views that still show it ask, and the load starts once more. While that retry runs the address stays
// failed, so views keep what they show for a failure until the picture is there. UI thread only.

#include <QCache>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QString>

class QNetworkAccessManager;

namespace ovra {

class ImageCache final : public QObject {
    Q_OBJECT
public:
    static ImageCache &instance();

    enum class Status { absent, loading, loaded, failed };

    // Starts loading `url` unless it is loaded, loading, or failed a short while ago; answers where it stands (a
    // retry of a failed address answers failed until it succeeds).
    Status request(const QString &url);
    [[nodiscard]] Status status(const QString &url) const;
    // The decoded picture (at most kMaxSide on its longer side); null unless loaded.
    [[nodiscard]] QImage image(const QString &url) const;
    // The picture scaled to cover `pixels` (scaled to fill, the overflow cropped evenly); null unless loaded.
    [[nodiscard]] QPixmap cover(const QString &url, QSize pixels);

    // The one network manager for pictures, with the persistent cache of downloaded ones.
    QNetworkAccessManager &network();

    // Forgets every picture and failure (tests). A load still in flight is dropped when it ends, and reported as
    // finished so that views waiting for it ask again.
    void clear();
    // How long a failed address stays failed before it is tried again (doubled after each further failure in a
    // row, up to kMaxRetryAfterMs).
    void setRetryAfterMs(qint64 ms) { retryAfterMs_ = ms; }
    [[nodiscard]] qint64 retryDelayMs(const QString &url) const;

    static constexpr int kMaxSide = 1280;
    static constexpr qint64 kMaxRetryAfterMs = 5 * 60'000;

signals:
    // `url` has loaded or failed, or a failed `url` may be tried again: views showing it ask (request) again.
    void finished(const QString &url);

private:
    ImageCache() = default;
    void loadLocal_(const QString &url);
    void loadNetwork_(const QString &url);
    void decode_(const QString &url, QByteArray bytes);
    void done_(const QString &url, const QImage &image);
    void retryDue_(const QString &url, qint64 failedAt);
    // Whether a load that just ended is the one in flight for `url`.
    bool current_(const QString &url, int generation);

    QNetworkAccessManager *network_ = nullptr;
    QCache<QString, QImage> images_{64 * 1024};  // cost in KiB
    QCache<QString, QPixmap> covers_{48 * 1024};
    QHash<QString, qint64> failedAt_;  // address -> when it failed (ms on clock_)
    QHash<QString, int> failures_;     // address -> failures in a row
    QSet<QString> due_;                // failed addresses whose wait is over
    QHash<QString, int> loading_;      // address -> generation of the load in flight
    int generation_ = 0;
    qint64 retryAfterMs_ = 30'000;
    QElapsedTimer clock_;
};

}  // namespace ovra

// The picture cache behind PosPhoto and the painted tiles: local files and network addresses, one load per
// address however many views ask, covers cut to size, failures kept for a while and then tried again.

#include "widgets/kit/image_cache.h"
#include "widgets/kit/pos_photo.h"

#include <gtest/gtest.h>

#include <QHttpServer>
#include <QHttpServerResponse>
#include <QBuffer>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace ovra {
namespace {

using namespace Qt::StringLiterals;

// A picture of two halves, red on the left and blue on the right, so a crop shows where it was cut.
QImage halves(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width() / 2; ++x) image.setPixelColor(x, y, Qt::red);
    return image;
}

QByteArray pngOf(const QImage &image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class ImageCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        ImageCache::instance().clear();
        ImageCache::instance().setRetryAfterMs(30'000);
    }
    void TearDown() override {
        ImageCache::instance().clear();
        ImageCache::instance().setRetryAfterMs(30'000);
    }
    QString writeFile(const QString &name, const QImage &image) {
        const QString path = dir.filePath(name);
        image.save(path, "PNG");
        return QUrl::fromLocalFile(path).toString();
    }
    static bool settled(const QString &url) {
        return QTest::qWaitFor([&] { return ImageCache::instance().status(url) != ImageCache::Status::loading; }, 5000);
    }
    QTemporaryDir dir;
};

TEST_F(ImageCacheTest, ALocalFileLoadsOnceAndCoversAnyBox) {
    ImageCache &cache = ImageCache::instance();
    const QString url = writeFile(u"wide.png"_s, halves(QSize(400, 100)));
    QSignalSpy finished(&cache, &ImageCache::finished);
    EXPECT_EQ(cache.status(url), ImageCache::Status::absent);
    EXPECT_EQ(cache.request(url), ImageCache::Status::loading);
    EXPECT_EQ(cache.request(url), ImageCache::Status::loading);  // the second ask joins the first
    ASSERT_TRUE(settled(url));
    EXPECT_EQ(cache.status(url), ImageCache::Status::loaded);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toString(), url);
    EXPECT_EQ(cache.image(url).size(), QSize(400, 100));

    // A square cut from the middle of a wide picture: both halves, evenly.
    const QImage square = cache.cover(url, QSize(50, 50)).toImage();
    ASSERT_EQ(square.size(), QSize(50, 50));
    EXPECT_EQ(square.pixelColor(2, 25), QColor(Qt::red));
    EXPECT_EQ(square.pixelColor(47, 25), QColor(Qt::blue));
    EXPECT_TRUE(cache.cover(url, QSize()).isNull());
}

TEST_F(ImageCacheTest, AnOversizedPictureIsShrunkWhenDecoded) {
    ImageCache &cache = ImageCache::instance();
    const QString url = writeFile(u"big.png"_s, halves(QSize(ImageCache::kMaxSide * 2, ImageCache::kMaxSide)));
    cache.request(url);
    ASSERT_TRUE(settled(url));
    EXPECT_EQ(cache.image(url).size(), QSize(ImageCache::kMaxSide, ImageCache::kMaxSide / 2));
}

TEST_F(ImageCacheTest, AFailureStaysForAWhileThenIsTriedAgain) {
    ImageCache &cache = ImageCache::instance();
    const QString path = dir.filePath(u"late.png"_s);
    const QString url = QUrl::fromLocalFile(path).toString();
    cache.request(url);
    ASSERT_TRUE(settled(url));
    EXPECT_EQ(cache.status(url), ImageCache::Status::failed);
    EXPECT_TRUE(cache.cover(url, QSize(10, 10)).isNull());

    halves(QSize(20, 20)).save(path, "PNG");
    EXPECT_EQ(cache.request(url), ImageCache::Status::failed);  // not yet asked again
    cache.setRetryAfterMs(0);
    // The retry runs; views keep showing the failure until the picture is there.
    EXPECT_EQ(cache.request(url), ImageCache::Status::failed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return cache.status(url) == ImageCache::Status::loaded; }, 5000));

    for (const QString &bad : {u"no address at all"_s, u"/tmp/bare/path.png"_s}) {
        cache.request(bad);
        ASSERT_TRUE(settled(bad));
        EXPECT_EQ(cache.status(bad), ImageCache::Status::failed) << bad.toStdString();
    }
}

TEST_F(ImageCacheTest, EachFailureInARowWaitsLongerUpToAFewMinutes) {
    ImageCache &cache = ImageCache::instance();
    const QString url = QUrl::fromLocalFile(dir.filePath(u"never.png"_s)).toString();
    cache.setRetryAfterMs(0);
    QSignalSpy finished(&cache, &ImageCache::finished);
    cache.request(url);
    // Nobody shows it: the cache says once that it may be tried again, and fetches nothing by itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() >= 2; }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.count(), 2);
    EXPECT_EQ(cache.status(url), ImageCache::Status::failed);

    cache.setRetryAfterMs(30'000);
    EXPECT_EQ(cache.retryDelayMs(url), 30'000);
    // Each retry that fails again says so, then says once more when it may be tried.
    for (const qint64 expected : {60'000, 120'000, 240'000, 300'000, 300'000}) {
        cache.setRetryAfterMs(0);
        const qsizetype before = finished.count();
        EXPECT_EQ(cache.request(url), ImageCache::Status::failed);
        ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == before + 2; }, 5000));
        cache.setRetryAfterMs(30'000);
        EXPECT_EQ(cache.retryDelayMs(url), expected);
    }
}

TEST_F(ImageCacheTest, APhotoThatFailedShowsItsErrorViewUntilARetryBringsThePicture) {
    // A picture server that is not ready at first (as the demo's, or a shop's after an outage).
    QHttpServer server;
    bool ready = false;
    int hits = 0;
    const QByteArray png = pngOf(halves(QSize(30, 30)));
    server.route(u"/p/<arg>"_s, [&](const QString &) {
        ++hits;
        if (!ready) return QHttpServerResponse(QHttpServerResponder::StatusCode::ServiceUnavailable);
        return QHttpServerResponse("image/png", png);
    });
    const quint16 port = server.listen(QHostAddress::LocalHost, 0);
    ASSERT_NE(port, 0);
    ImageCache &cache = ImageCache::instance();
    cache.setRetryAfterMs(0);
    int errorViews = 0;
    PosPhoto photo(
        {.url = u"http://127.0.0.1:%1/p/later.png"_s.arg(port), .cached = true, .errorView = [&](QWidget *parent) {
             ++errorViews;
             return new QWidget(parent);
         }});
    ASSERT_TRUE(QTest::qWaitFor([&] { return photo.state() == PosPhoto::State::failed && hits >= 2; }, 5000));
    EXPECT_EQ(errorViews, 1);
    // The server is ready: the photo, still shown, has asked again by itself and shows the picture, the error view
    // staying until then (no loading box between).
    ready = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return photo.state() == PosPhoto::State::loaded; }, 5000));
    EXPECT_EQ(errorViews, 1);
}

TEST_F(ImageCacheTest, ANetworkPictureIsFetchedOnceAndSharedWithPhotos) {
    QHttpServer server;
    int hits = 0;
    const QByteArray png = pngOf(halves(QSize(64, 36)));
    server.route(u"/p/<arg>"_s, [&](const QString &name) {
        ++hits;
        if (name == u"drawn.svg"_s)
            return QHttpServerResponse("image/svg+xml",
                                       "<svg xmlns='http://www.w3.org/2000/svg' width='64' "
                                       "height='48'><rect width='64' height='48' fill='#00ff00'/></svg>");
        if (name != u"ok.png"_s) return QHttpServerResponse(QHttpServerResponder::StatusCode::NotFound);
        return QHttpServerResponse("image/png", png);
    });
    const quint16 port = server.listen(QHostAddress::LocalHost, 0);
    ASSERT_NE(port, 0);
    const QString ok = u"http://127.0.0.1:%1/p/ok.png"_s.arg(port);
    const QString missing = u"http://127.0.0.1:%1/p/missing.png"_s.arg(port);

    ImageCache &cache = ImageCache::instance();
    PosPhoto first({.url = ok, .cached = true});
    EXPECT_EQ(first.state(), PosPhoto::State::loading);
    cache.request(ok);
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.state() != PosPhoto::State::loading; }, 5000));
    EXPECT_EQ(first.state(), PosPhoto::State::loaded);
    EXPECT_EQ(cache.image(ok).size(), QSize(64, 36));

    // A second view of the same address shows it at once, without another request.
    PosPhoto second({.url = ok, .cached = true});
    EXPECT_EQ(second.state(), PosPhoto::State::loaded);
    EXPECT_EQ(hits, 1);

    int errorViews = 0;
    PosPhoto broken({.url = missing, .cached = true, .errorView = [&](QWidget *parent) {
                         ++errorViews;
                         return new QWidget(parent);
                     }});
    ASSERT_TRUE(QTest::qWaitFor([&] { return broken.state() != PosPhoto::State::loading; }, 5000));
    EXPECT_EQ(broken.state(), PosPhoto::State::failed);
    EXPECT_EQ(errorViews, 1);
    EXPECT_EQ(cache.status(missing), ImageCache::Status::failed);

    // A picture the cache forgets while it loads is fetched again for the view still waiting.
    PosPhoto waiting({.url = ok + u"?again"_s, .cached = true});
    cache.clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return waiting.state() != PosPhoto::State::loading; }, 5000));
    EXPECT_EQ(waiting.state(), PosPhoto::State::loaded);

    // Drawn pictures (the demo business's) decode as well.
    const QString drawn = u"http://127.0.0.1:%1/p/drawn.svg"_s.arg(port);
    cache.request(drawn);
    ASSERT_TRUE(QTest::qWaitFor([&] { return cache.status(drawn) != ImageCache::Status::loading; }, 5000));
    ASSERT_EQ(cache.status(drawn), ImageCache::Status::loaded);
    EXPECT_EQ(cache.image(drawn).size(), QSize(64, 48));
    EXPECT_EQ(cache.image(drawn).pixelColor(10, 10), QColor(Qt::green));
}

}  // namespace
}  // namespace ovra

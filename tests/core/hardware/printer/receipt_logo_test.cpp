/*
 * Follows a receipt logo from its address to a black-and-white picture: fetchLogoBytes reads the
 * raw bytes, prepareReceiptLogo decodes, turns, shrinks and thresholds them, and ReceiptLogoCache
 * joins a fetcher to that step and keeps one result. The picture tests draw an image in memory and
 * encode it, so the input passes through a real decoder. The cache tests count calls to a fetcher
 * of their own, while the fetch tests read a temporary folder and servers on the loopback address.
 * The failures tested come back as an empty optional.
 */
#include "core/hardware/printer/receipt_logo.h"

#include "printer/sample_receipt.h"
#include "support/wait.h"

#include <QBuffer>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <string>

namespace ovra {
namespace {

// PNG is lossless, so the colours a test draws are exactly those decoded. JPG may shift values
// near an edge, so pixels checked there should lie well inside a flat area.
QByteArray encoded(const QImage &image, const char *format = "PNG") {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// RGB32 holds no transparency; a test that needs see-through pixels has to pass a format with an
// alpha channel.
QImage filled(int width, int height, QColor color, QImage::Format format = QImage::Format_RGB32) {
    QImage image(width, height, format);
    image.fill(color);
    return image;
}

// The comparison includes alpha, which qRgb sets to 255, so a see-through pixel fails just as a
// grey one does. An image without pixels passes, so the size needs its own check.
bool pureBlackAndWhite(const QImage &image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (p != qRgb(0, 0, 0) && p != qRgb(255, 255, 255)) return false;
        }
    return true;
}

struct SizeCase {
    const char *name;
    int width, height, paperMm, expectedWidth, expectedHeight;
};
class LogoSize : public ::testing::TestWithParam<SizeCase> {};

// One factor serves both sides, so the proportions hold. At 80 mm, 1000 x 500 shrinks by 0.2 to
// 200 x 100; 300 x 600 also shrinks by 0.2, because fitting only the width would leave it 400 high
// instead of 120. For 5000 x 1 at 58 mm the factor is 0.028, and the height must stay at 1 rather
// than round to 0.
TEST_P(LogoSize, ShrinksToThePaperAndNeverGrows) {
    const auto &c = GetParam();
    const auto logo = prepareReceiptLogo(encoded(filled(c.width, c.height, Qt::black)), c.paperMm);
    ASSERT_TRUE(logo.has_value());
    EXPECT_EQ(logo->size(), QSize(c.expectedWidth, c.expectedHeight));
    EXPECT_TRUE(pureBlackAndWhite(*logo));
}

INSTANTIATE_TEST_SUITE_P(Receipt, LogoSize,
                         ::testing::Values(SizeCase{"wide_on_80mm", 1000, 500, 80, 200, 100},
                                           SizeCase{"wide_on_58mm", 1000, 500, 58, 140, 70},
                                           SizeCase{"tall_height_decides", 300, 600, 80, 60, 120},
                                           SizeCase{"small_stays", 100, 50, 80, 100, 50},
                                           SizeCase{"one_pixel_line", 5000, 1, 58, 140, 1}),
                         [](const auto &info) { return std::string(info.param.name); });

struct GreyCase {
    const char *name;
    int grey;
    bool black;
};
class LogoThreshold : public ::testing::TestWithParam<GreyCase> {};

// A 4 x 4 image is small enough not to be scaled, so the pixel read back shows the grey conversion
// alone. The neighbours 133 and 134 pin the cut from both sides.
TEST_P(LogoThreshold, ContrastThenThreshold) {
    const auto &c = GetParam();
    const auto logo = prepareReceiptLogo(encoded(filled(4, 4, QColor(c.grey, c.grey, c.grey))), 80);
    ASSERT_TRUE(logo.has_value());
    EXPECT_EQ(logo->pixel(1, 1), c.black ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
}

// 128 stays 128 after the contrast (black); 133 becomes 138 (black); 134 becomes 140 (white); 100 becomes 73.
INSTANTIATE_TEST_SUITE_P(Receipt, LogoThreshold,
                         ::testing::Values(GreyCase{"g100", 100, true}, GreyCase{"g128", 128, true},
                                           GreyCase{"g133", 133, true}, GreyCase{"g134", 134, false},
                                           GreyCase{"g255", 255, false}, GreyCase{"g0", 0, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// A plain average of the channels would give 85 for both colours and print both black; only
// weighted channels tell them apart.
TEST(ReceiptLogo, GreyIsWeightedByChannel) {
    // Pure green weighs 0.587: 149, raised to 169, prints white; pure red weighs 0.299: 76, prints black.
    EXPECT_EQ(prepareReceiptLogo(encoded(filled(2, 2, QColor(0, 255, 0))), 80)->pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(prepareReceiptLogo(encoded(filled(2, 2, QColor(255, 0, 0))), 80)->pixel(0, 0), qRgb(0, 0, 0));
}

// Qt::transparent is black with alpha 0, so simply dropping the alpha channel would print the
// background as a solid black block.
TEST(ReceiptLogo, TransparentPartsPrintWhite) {
    QImage image = filled(20, 10, Qt::transparent, QImage::Format_ARGB32);
    // Only the left ten columns become opaque. At 20 x 10 the logo keeps its size, so the
    // coordinates checked below are the ones drawn here.
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y) image.setPixel(x, y, qRgba(0, 0, 0, 255));
    const auto logo = prepareReceiptLogo(encoded(image), 80);
    ASSERT_TRUE(logo.has_value());
    EXPECT_EQ(logo->pixel(2, 2), qRgb(0, 0, 0));
    EXPECT_EQ(logo->pixel(15, 5), qRgb(255, 255, 255));  // transparent black: white, not black
}

TEST(ReceiptLogo, TheRecordedOrientationIsApplied) {
    // A JPEG 40 x 20 whose metadata says "rotate 90": upright it is 20 x 40, dark on the right half first.
    QImage image = filled(40, 20, Qt::white);
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 20; ++y) image.setPixel(x, y, qRgb(0, 0, 0));
    QByteArray jpeg = encoded(image, "JPG");
    // An APP1 Exif segment with one entry: Orientation (0x0112) = 6, right after the start marker.
    const QByteArray exif = QByteArray::fromHex(
        "ffe10022457869660000"
        "4d4d002a00000008"
        "0001"
        "011200030000000100060000"
        "00000000");
    // Offset 2 is just behind the two-byte start marker; inserting anywhere earlier would split it
    // and the data would no longer be a JPEG.
    jpeg.insert(2, exif);
    const auto logo = prepareReceiptLogo(jpeg, 80);
    ASSERT_TRUE(logo.has_value());
    // Swapped sides prove the turn. A clockwise quarter turn moves the old column x to row x, so
    // row 5 comes from dark column 5 and row 35 from white column 35.
    EXPECT_EQ(logo->size(), QSize(20, 40));
    EXPECT_EQ(logo->pixel(10, 5), qRgb(0, 0, 0));  // the dark half is on top now
    EXPECT_EQ(logo->pixel(10, 35), qRgb(255, 255, 255));
}

TEST(ReceiptLogo, BytesThatAreNoImageGiveNone) {
    EXPECT_FALSE(prepareReceiptLogo(QByteArray("not a picture"), 80).has_value());
    EXPECT_FALSE(prepareReceiptLogo(QByteArray(), 58).has_value());
}

TEST(ReceiptLogoCache, FetchesOncePerAddressAndPaper) {
    int fetches = 0;
    QStringList asked;
    // The address is taken by value, so it stays valid for the life of the coroutine. A "broken"
    // address still delivers bytes, which makes the decoding fail rather than the fetch.
    ReceiptLogoCache cache([&](QString address) -> QCoro::Task<std::optional<QByteArray>> {
        ++fetches;
        asked << address;
        if (address.contains(QLatin1String("broken"))) co_return QByteArray("nope");
        co_return test::sampleLogoPng();
    });
    const auto first = test::waitFor(cache.load(QStringLiteral("  https://cdn.test/logo.png "), 80));
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(asked, QStringList{QStringLiteral("https://cdn.test/logo.png")});  // trimmed before fetching
    // The slot is matched on the trimmed address: this one lacks the blanks of the first call and
    // still causes no fetch.
    EXPECT_EQ(test::waitFor(cache.load(QStringLiteral("https://cdn.test/logo.png"), 80)), first);
    EXPECT_EQ(test::waitFor(cache.load(QStringLiteral("https://cdn.test/logo.png"), 80)), first);
    EXPECT_EQ(fetches, 1);

    // Another paper width fetches again; so does coming back to the first one (one slot).
    EXPECT_EQ(test::waitFor(cache.load(QStringLiteral("https://cdn.test/logo.png"), 58))->width(), 140);
    (void)test::waitFor(cache.load(QStringLiteral("https://cdn.test/logo.png"), 80));
    // The fetches were for 80, 58 and 80 again. A slot per width would have stopped at 2.
    EXPECT_EQ(fetches, 3);

    // A failed one gives none and leaves the slot as it was.
    EXPECT_FALSE(test::waitFor(cache.load(QStringLiteral("https://cdn.test/broken.png"), 80)).has_value());
    EXPECT_EQ(test::waitFor(cache.load(QStringLiteral("https://cdn.test/logo.png"), 80)), first);
    // The fourth fetch was the broken address; the load after it was answered from the slot.
    EXPECT_EQ(fetches, 4);

    // No address: none, nothing fetched.
    EXPECT_FALSE(test::waitFor(cache.load(std::nullopt, 80)).has_value());
    EXPECT_FALSE(test::waitFor(cache.load(QStringLiteral("   "), 80)).has_value());
    EXPECT_EQ(fetches, 4);
}

TEST(FetchLogoBytes, ReadsLocalFilesAndHttpAnswers) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("logo.png")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(test::sampleLogoPng());
    // Closing flushes the buffered bytes, so the fetch below can read the complete file.
    file.close();
    EXPECT_EQ(test::waitFor(fetchLogoBytes(QUrl::fromLocalFile(file.fileName()).toString())), test::sampleLogoPng());
    EXPECT_FALSE(test::waitFor(fetchLogoBytes(QStringLiteral("file:///no/such/logo.png"))).has_value());
    // Only a picture file is read: not a device that never ends, not a folder.
    EXPECT_FALSE(test::waitFor(fetchLogoBytes(QStringLiteral("file:///dev/zero"))).has_value());
    EXPECT_FALSE(test::waitFor(fetchLogoBytes(QUrl::fromLocalFile(dir.path()).toString())).has_value());

    // The server answers through this thread's event loop, so events must keep running while a
    // fetch is awaited.
    QHttpServer server;
    server.route(QStringLiteral("/logo.png"), [] { return QHttpServerResponse("image/png", test::sampleLogoPng()); });
    server.route(QStringLiteral("/gone.png"),
                 [] { return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound); });
    server.route(QStringLiteral("/empty.png"), [] { return QHttpServerResponse("image/png", QByteArray()); });
    // Port 0 lets the system pick a free one, so parallel runs don't collide.
    const quint16 port = server.listen(QHostAddress::LocalHost, 0);
    ASSERT_NE(port, 0);
    const auto at = [port](const char *path) { return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path); };
    EXPECT_EQ(test::waitFor(fetchLogoBytes(at("/logo.png"))), test::sampleLogoPng());
    QNetworkAccessManager network;
    EXPECT_EQ(test::waitFor(fetchLogoBytes(at("/logo.png"), &network)), test::sampleLogoPng());
    EXPECT_FALSE(test::waitFor(fetchLogoBytes(at("/gone.png"))).has_value());
    // A successful status is not enough: an empty body counts as no logo.
    EXPECT_FALSE(test::waitFor(fetchLogoBytes(at("/empty.png"))).has_value());
    EXPECT_FALSE(test::waitFor(fetchLogoBytes(QStringLiteral("ftp://127.0.0.1/logo.png"))).has_value());
}

// The system completes the connection for a listening socket, so connecting succeeds and only the
// reply is missing. A limit on connecting alone would not end this wait.
TEST(FetchLogoBytes, AHostThatNeverAnswersGivesNoneAfterTheBound) {
    // Accepts the connection and never says a word.
    QTcpServer mute;
    ASSERT_TRUE(mute.listen(QHostAddress::LocalHost, 0));
    const auto bytes =
        test::waitFor(fetchLogoBytes(QStringLiteral("http://127.0.0.1:%1/logo.png").arg(mute.serverPort()), nullptr,
                                     std::chrono::milliseconds(300)));
    EXPECT_FALSE(bytes.has_value());
}

}  // namespace
}  // namespace ovra

/*
 * Checks the parts of the program that are loaded as separate shared libraries while it runs. The
 * first tests open modules by name and look at the handle or the reason given for a failure. The
 * others go through the features instead: reading codes from a drawn QR picture, also on a second
 * thread, and starting a camera on a machine that has none.
 */
#include "core/hardware/qr_scanner/barcode_decoder.h"
#include "core/hardware/qr_scanner/camera_frame_source.h"
#include "core/platform/bluetooth_module.h"
#include "core/platform/media_module.h"
#include "widgets/kit/qr_code.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>

#include <thread>

#include <gtest/gtest.h>

namespace ovra::test {
namespace {

using platform::openModule;

TEST(PlatformModule, EachModuleOfTheBuildOpensOnceBesideTheLibrary) {
    for (const char *name : {platform::kMediaModule, platform::kBluetoothModule}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(QFileInfo::exists(
            QDir(platform::moduleFolder()).filePath(QStringLiteral("libovra_module_%1.so").arg(name))));
        // Filled beforehand so that the later check proves a successful call empties the text, and
        // does not just leave it alone.
        QString why = QStringLiteral("not asked");
        void *first = openModule(name, &why);
        ASSERT_NE(first, nullptr) << why.toStdString();
        EXPECT_TRUE(why.isEmpty());
        // A second request returns the same handle, and the reason argument may be left out.
        EXPECT_EQ(openModule(name), first);
    }
}

TEST(PlatformModule, AMissingModuleSaysWhichFileItLookedFor) {
    QString why;
    EXPECT_EQ(openModule("nothing", &why), nullptr);
    const QString file = QDir(platform::moduleFolder()).filePath(QStringLiteral("libovra_module_nothing.so"));
    EXPECT_EQ(why, QStringLiteral("the module %1 is missing").arg(file));
    // Asked again, the same answer without looking again.
    QString again;
    EXPECT_EQ(openModule("nothing", &again), nullptr);
    EXPECT_EQ(again, why);
}

// Draws a code as a picture a reader can find: 6 pixels for each module and a white border of 4
// modules, the quiet zone the QR standard asks for. A code 25 modules wide gives (25 + 8) * 6 =
// 198 pixels a side, with its first module at pixels 24 to 29.
QImage qrPicture(const QString &text) {
    const QrCode code = QrCode::encode(text);
    const int quiet = 4, dots = 6, side = (code.width() + 2 * quiet) * dots;
    QImage image(side, side, QImage::Format_RGB32);
    // The white fill supplies the border and the light modules, so the loops paint only the dark
    // ones.
    image.fill(Qt::white);
    for (int y = 0; y < code.width(); ++y)
        for (int x = 0; x < code.width(); ++x)
            if (code.dark(x, y))
                for (int dy = 0; dy < dots; ++dy)
                    for (int dx = 0; dx < dots; ++dx)
                        image.setPixel((x + quiet) * dots + dx, (y + quiet) * dots + dy, qRgb(0, 0, 0));
    return image;
}

TEST(PlatformModule, TheMediaModuleReadsCodesFromAnyThread) {
    const QImage picture = qrPicture(QStringLiteral("ovra://pair?code=7Q4K-2M9X"));
    const std::vector<DetectedCode> expected{{BarcodeKind::qrCode, QStringLiteral("ovra://pair?code=7Q4K-2M9X")}};
    EXPECT_EQ(decodeBarcodes(picture, {BarcodeKind::qrCode, BarcodeKind::ean13}), expected);
    // Only the kinds asked for, nothing from nothing.
    EXPECT_TRUE(decodeBarcodes(picture, {BarcodeKind::ean13}).empty());
    // An empty list of kinds means that nothing is looked for; it does not stand for every kind.
    EXPECT_TRUE(decodeBarcodes(picture, {}).empty());
    EXPECT_TRUE(decodeBarcodes(QImage(), {BarcodeKind::qrCode}).empty());
    // The scanner reads on a worker thread.
    std::vector<DetectedCode> onWorker;
    std::thread worker([&] { onWorker = decodeBarcodes(picture, {BarcodeKind::qrCode}); });
    // Joining before the comparison makes the worker's result visible here without a lock.
    worker.join();
    EXPECT_EQ(onWorker, expected);
}

TEST(PlatformModule, TheCameraSaysItIsUnavailableOnAMachineWithoutOne) {
    // Camera devices are neither regular files nor folders, so the listing finds them only with
    // the System filter.
    if (!QDir(QStringLiteral("/dev")).entryList({QStringLiteral("video*")}, QDir::System).isEmpty())
        GTEST_SKIP() << "this machine has a camera";
    CameraFrameSource camera;
    // The spy is connected before start(), so a failure sent too early would be counted and caught
    // by the check for 0.
    QSignalSpy failed(&camera, &FrameSource::failed);
    camera.start();
    // Told from the event loop, never during start().
    EXPECT_EQ(failed.count(), 0);
    // Returns as soon as the signal comes; the 20 seconds are only an upper limit.
    ASSERT_TRUE(failed.wait(20000));
    EXPECT_EQ(failed.takeFirst().at(0).value<ScannerFailure>(), ScannerFailure::unavailable);
    EXPECT_FALSE(camera.torchAvailable());
    camera.start();  // a failed camera stays failed and quiet
    // Here the wait is expected to run out: 50 milliseconds pass without a second signal.
    EXPECT_FALSE(failed.wait(50));
}

}  // namespace
}  // namespace ovra::test

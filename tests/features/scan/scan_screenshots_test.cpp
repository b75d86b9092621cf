// Pictures of the unknown-code sheet and the camera page (with a picture, and without a camera) in light and
// dark, Spanish and English, under <build>/screenshots/, for people to look at.

#include "core/state/providers.h"
#include "core/state/sync_links.h"
#include "features/scan/camera_scanner_page.h"
#include "features/scan/unknown_code_sheet.h"
#include "scan_fixture.h"
#include "support/screenshots/screenshots.h"
#include "widgets/overlay/app_sheet.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>

namespace ovra::test {
namespace {

// What a camera page needs, kept alive by the page it serves.
class PageBits final : public QObject {
public:
    explicit PageBits(Clock &clock) : scope(std::vector<Override>{overrideWithValue(clockProvider, &clock)}) {}
    [[nodiscard]] ScreenContext context(RootNavigator &navigator) { return ScreenContext(scope, nav, navigator); }

    Scope scope;
    RecordingNav nav;
};

// A counter top with a product box and a barcode label, as a camera might see it.
QImage cameraPicture() {
    QImage picture(1280, 720, QImage::Format_RGB32);
    QPainter p(&picture);
    QLinearGradient counter(0, 0, 0, 720);
    counter.setColorAt(0, QColor(0x6b, 0x5a, 0x4a));
    counter.setColorAt(1, QColor(0x3b, 0x30, 0x27));
    p.fillRect(picture.rect(), counter);
    p.fillRect(QRect(430, 180, 420, 380), QColor(0xd9, 0x4f, 0x3a));
    p.fillRect(QRect(500, 300, 280, 160), Qt::white);
    for (int x = 520, i = 0; x < 760; x += 6, ++i) p.fillRect(QRect(x, 320, (i % 3) + 1, 110), Qt::black);
    return picture;
}

// Shows the camera page, then feeds its running camera a picture or a failure.
void showCameraPage(ScreenshotScene &scene, CameraScanMode mode, std::optional<ScannerFailure> failure) {
    auto *bits = new PageBits(scene.clock);
    auto camera = std::make_unique<FakeCamera>();
    FakeCamera *raw = camera.get();
    auto *page = new CameraScannerPage(bits->context(scene.navigator), std::move(camera), mode);
    bits->setParent(page);
    scene.navigator.replaceAll(page);
    page->resize(scene.navigator.size());
    QCoreApplication::processEvents();
    if (failure)
        raw->fail(*failure);
    else
        emit raw->frameReady(cameraPicture());
    for (int pass = 0; pass < 2; ++pass) {
        bits->scope.flush();
        QCoreApplication::processEvents();
    }
}

OVRA_PAGE_SCREENSHOT(camera_products, "scan-camera-products") {
    showCameraPage(scene, CameraScanMode::product, std::nullopt);
}

OVRA_PAGE_SCREENSHOT(camera_card, "scan-camera-card") {
    showCameraPage(scene, CameraScanMode::returnCode, std::nullopt);
}

OVRA_PAGE_SCREENSHOT(camera_none, "scan-camera-unavailable") {
    showCameraPage(scene, CameraScanMode::product, ScannerFailure::unavailable);
}

OVRA_PAGE_SCREENSHOT(camera_denied, "scan-camera-denied") {
    showCameraPage(scene, CameraScanMode::returnCode, ScannerFailure::permissionDenied);
}

OVRA_PAGE_SCREENSHOT(unknown_code, "scan-unknown-code-sheet") {
    auto *bits = new PageBits(scene.clock);
    bits->setParent(&scene.page);
    (void)showUnknownCodeSheet(&scene.page, bits->context(scene.navigator), QStringLiteral("7460123456789"));
}

TEST(ScanScreenshots, RenderInBothThemesAndLanguages) {
    const auto files = renderRegisteredScreenshots();
    EXPECT_EQ(files.size(), 40u);
    for (const QString &file : files) EXPECT_GT(QFileInfo(file).size(), 0) << file.toStdString();
}

}  // namespace
}  // namespace ovra::test

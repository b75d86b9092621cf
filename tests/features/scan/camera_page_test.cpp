// The camera page with a fake camera: codes down the scan road in product mode, back to the opener in return
// mode, the cool-down between reads, and what it says without a camera.

#include "core/hardware/qr_scanner/code_scanner.h"
#include "features/scan/camera_scanner_page.h"
#include "scan_fixture.h"
#include "widgets/base/app_text.h"
#include "widgets/kit/kit_paint.h"
#include "widgets/navigation/screen_registry.h"

namespace ovra {
// Declared by hand so that the route test can fill a registry. The signature has to match the
// definition, or the test program will not link.
void registerScanScreens(ScreenRegistry &screens);
}

namespace ovra::test {
namespace {

// One detection holding a single code. The kind is ean13 even for texts such as "8002" or
// "card_42", so these tests rest on the text and not on the symbology.
std::vector<DetectedCode> seen(const QString &code) {
    return {DetectedCode{BarcodeKind::ean13, code}};
}

class CameraPage : public ScanFixture {
protected:
    // Keeps a plain pointer to the fake camera before its ownership moves into the page, so a test
    // can drive it and count its starts and stops. The callback is passed in both modes, which
    // lets the product test prove that it is not called there.
    CameraScannerPage *open(CameraScanMode mode) {
        auto camera = std::make_unique<FakeCamera>();
        camera_ = camera.get();
        ScanCardReturn result{[this](const QString &code) { returned << code; }};
        return rig.show(new CameraScannerPage(rig.context(), std::move(camera), mode, result));
    }
    // Moves only the fake clock, so the cool-down is tested exactly and without real waiting.
    void advance(int ms) { rig.clock.advance(std::chrono::milliseconds(ms)); }
    // Adds up all lines of the product, so it makes no difference whether a second reading raises
    // a line's quantity or adds another line. Gives 0 when the product is not on the ticket.
    [[nodiscard]] std::int64_t quantityOf(const QString &productId) {
        std::int64_t n = 0;
        for (const auto &line : ticket().lines)
            if (line.productId == productId) n += line.quantity;
        return n;
    }

    // Not owned: it dangles once the page is gone.
    FakeCamera *camera_ = nullptr;
    QStringList returned;
};

// Fake-clock times of the readings: cola at 0, shirt at 300, cola at 600 (dropped), cola at 1200
// (taken).
TEST_F(CameraPage, ProductModeAddsEachReadingAndHoldsBackRepeatsFor1200Ms) {
    auto *page = open(CameraScanMode::product);
    EXPECT_EQ(camera_->starts, 1);
    EXPECT_EQ(rig.find<AppText>(QStringLiteral("scan-title"))->text(), QStringLiteral("Scan products"));
    EXPECT_NE(rig.find(QStringLiteral("scan-done")), nullptr);
    EXPECT_NE(rig.find(QStringLiteral("scan-hint")), nullptr);

    const QString cola = QStringLiteral("7501055300075");
    const QString shirt = QStringLiteral("8002");
    page->onDetect(seen(cola));
    advance(300);
    page->onDetect(seen(shirt));  // another code is never held back
    advance(300);
    // The shirt read in between does not lift the hold on the cola, so remembering just the latest
    // code would not be enough.
    page->onDetect(seen(cola));  // 600 ms after the first: ignored
    ASSERT_TRUE(rig.waitUntil([&] { return ticket().lines.size() == 2; }));
    // Gives a wrongly accepted second cola time to reach the ticket; without it, the check for 1
    // could pass too early.
    rig.settle();
    EXPECT_EQ(quantityOf(QStringLiteral("p_cola")), 1);
    // The hold runs from the last accepted reading, and 1200 ms exactly is enough. Had the dropped
    // reading at 600 started it again, only 600 ms would have passed and this cola would be
    // dropped too.
    advance(600);                // 1200 ms after the first cola
    page->onDetect(seen(cola));  // taken again
    page->onDetect({});          // an empty detection changes nothing
    ASSERT_TRUE(rig.waitUntil([&] { return quantityOf(QStringLiteral("p_cola")) == 2; }));
    EXPECT_TRUE(returned.isEmpty());
    EXPECT_TRUE(rig.nav.steps.empty());  // the page stays for the next product

    rig.click(QStringLiteral("scan-done"));
    EXPECT_EQ(rig.nav.log(), QStringList{QStringLiteral("pop")});
    EXPECT_GE(camera_->stops, 1);
}

TEST_F(CameraPage, ReturnModeHandsTheFirstCodeBackUntouchedAndCloses) {
    auto *page = open(CameraScanMode::returnCode);
    EXPECT_EQ(rig.find<AppText>(QStringLiteral("scan-title"))->text(), QStringLiteral("Scan the loyalty card"));
    EXPECT_EQ(rig.find(QStringLiteral("scan-done")), nullptr);
    EXPECT_EQ(rig.find(QStringLiteral("scan-hint")), nullptr);
    // Two codes in one detection, and only the first may go back. Its outer spaces are there on
    // purpose: the opener must get the text as it was read.
    page->onDetect({DetectedCode{BarcodeKind::qrCode, QStringLiteral(" ovra:card:XYZ ")},
                    DetectedCode{BarcodeKind::qrCode, QStringLiteral("second")}});
    // Well past the 1200 ms hold, and with a different code, so if "later" is dropped it is
    // because the page has already given its answer.
    advance(5000);
    page->onDetect(seen(QStringLiteral("later")));
    rig.settle();
    EXPECT_EQ(returned, QStringList{QStringLiteral(" ovra:card:XYZ ")});
    EXPECT_EQ(rig.nav.log(), QStringList{QStringLiteral("pop")});
    EXPECT_EQ(sounds->played, std::vector{PosSound::added});
    EXPECT_TRUE(ticket().lines.empty());
    EXPECT_FALSE(ticket().loyaltyCardToken.has_value());  // the opener decides what the card does
}

TEST_F(CameraPage, ClosingInReturnModeReturnsNothing) {
    open(CameraScanMode::returnCode);
    rig.click(QStringLiteral("scan-close"));
    EXPECT_TRUE(returned.isEmpty());
    EXPECT_EQ(rig.nav.log(), QStringList{QStringLiteral("pop")});
}

struct NoCameraCase {
    const char *name;
    ScannerFailure failure;
    const char *message;
};

// CameraPage is already a gtest fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class WithoutCamera : public CameraPage, public ::testing::WithParamInterface<NoCameraCase> {};

TEST_P(WithoutCamera, SaysWhyAndTheButtonsStillWork) {
    open(CameraScanMode::product);
    // The failure arrives after the page is shown, so the page has to switch from the camera view
    // to the message and take the torch button away.
    camera_->fail(GetParam().failure);
    rig.settle();
    auto *text = rig.find<AppText>(QStringLiteral("scan-unavailable-text"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QString::fromUtf8(GetParam().message));
    EXPECT_EQ(rig.find(QStringLiteral("scan-torch")), nullptr);
    rig.press(Qt::Key_Escape);
    EXPECT_EQ(rig.nav.log(), QStringList{QStringLiteral("pop")});
}

INSTANTIATE_TEST_SUITE_P(Camera, WithoutCamera,
                         ::testing::Values(NoCameraCase{"no_camera", ScannerFailure::unavailable,
                                                        "The camera is not available. Type the code instead."},
                                           NoCameraCase{"access_denied", ScannerFailure::permissionDenied,
                                                        "Allow camera access in Settings to scan codes."}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(CameraPage, TheTorchButtonOffersTheOppositeOfItsState) {
    open(CameraScanMode::product);
    auto *torch = rig.find<KitIconButton>(QStringLiteral("scan-torch"));
    ASSERT_NE(torch, nullptr);
    EXPECT_EQ(torch->toolTip(), QStringLiteral("Flashlight"));
    // Both clicks go to the same pointer, so the page has to keep this button when the torch
    // changes and not build a new one.
    rig.click(torch);
    EXPECT_TRUE(camera_->torch);
    rig.click(torch);
    EXPECT_FALSE(camera_->torch);
}

// The app builds "/scan" in product mode and "/scan/card" in return mode, the latter handing the code to the
// ScanCardReturn its opener gave.
TEST_F(CameraPage, RoutesBuildBothModes) {
    ScreenRegistry screens;
    registerScanScreens(screens);
    const ScreenContext context = rig.context();
    const std::any none;
    const auto product = matchLocation(QStringLiteral("/scan"));
    ASSERT_TRUE(product.has_value());
    auto *scanPage = qobject_cast<CameraScannerPage *>(screens.make({context, *product, none}));
    ASSERT_NE(scanPage, nullptr);
    EXPECT_EQ(scanPage->mode(), CameraScanMode::product);
    // This page is never shown, so nothing else owns it; the card page below is handed to the rig
    // instead.
    delete scanPage;

    const auto card = matchLocation(QStringLiteral("/scan/card"));
    ASSERT_TRUE(card.has_value());
    // The value inside std::any must be a ScanCardReturn itself, since any_cast matches the exact
    // type and a bare lambda would not be found.
    const std::any extra = ScanCardReturn{[this](const QString &code) { returned << code; }};
    auto *cardPage = rig.show(qobject_cast<CameraScannerPage *>(screens.make({context, *card, extra})));
    ASSERT_NE(cardPage, nullptr);
    EXPECT_EQ(cardPage->mode(), CameraScanMode::returnCode);
    cardPage->onDetect(seen(QStringLiteral("card_42")));
    EXPECT_EQ(returned, QStringList{QStringLiteral("card_42")});
}

}  // namespace
}  // namespace ovra::test

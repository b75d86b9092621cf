#pragma once

// The pairing pages on the screen rig (support/screen_rig): the app's cells over the fake staff API, a shown root
// navigator with a fake clock, a router stand-in that records where pages go, a camera that shows the pictures
// a test hands it, and QR pictures made with ZXing's writer.

#include "core/hardware/qr_scanner/frame_source.h"
#include "core/state/providers.h"
#include "features/pairing/pair_flow.h"
#include "support/screen_rig/screen_rig.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QImage>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <memory>

namespace ovra::test {

// A camera that shows what the test hands it.
class FakeCamera final : public FrameSource {
public:
    void start() override { ++starts; }
    void stop() override { ++stops; }
    [[nodiscard]] bool torchAvailable() const override { return torchFitted; }
    void setTorch(bool on) override { torch = on; }
    void show(const QImage &picture) { emit frameReady(picture); }
    void fail(ScannerFailure failure) { emit failed(failure); }

    int starts = 0;
    int stops = 0;
    bool torch = false;
    bool torchFitted = true;
};

// A picture of a QR code holding `text`, black on white with a quiet zone, as a camera would see it.
inline QImage qrPicture(const QString &text, int side = 360) {
    const ZXing::BitMatrix bits =
        ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode).setMargin(4).encode(text.toStdString(), side, side);
    QImage out(bits.width(), bits.height(), QImage::Format_Grayscale8);
    for (int y = 0; y < bits.height(); ++y)
        for (int x = 0; x < bits.width(); ++x) out.setPixel(x, y, bits.get(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    return out.convertToFormat(QImage::Format_RGB32);
}

class PairingFixture : public ::testing::Test {
protected:
    void SetUp() override {
        client = scope->read(apiClientProvider);
        ASSERT_TRUE(rig.waitUntil([this] { return auth().state().phase != AuthPhase::loading; }));
        nav.here = QStringLiteral("/pair");
    }

    // Runs what is queued (cell passes, queued calls, deferred deletions).
    void flush() { rig.settle(); }
    // Shows `page` on the navigator and lets it lay out.
    template <typename P>
    P *show(P *page) {
        return rig.show(page);
    }
    [[nodiscard]] ScreenContext context() { return rig.context(); }

    AuthController &auth() { return scope->read(authProvider.notifier())->controller(); }
    [[nodiscard]] std::optional<PairCelebration> celebration() { return scope->read(pairCelebrationProvider); }
    [[nodiscard]] int pairRequests() const {
        int n = 0;
        for (const auto &r : api.requests())
            if (r.path == QLatin1String("/devices/pair")) ++n;
        return n;
    }

    FakeCamera *lastCamera = nullptr;
    ScreenRig rig{
        ScreenRigOptions{.overrides = {overrideWithValue(frameSourceFactoryProvider, FrameSourceFactory([this] {
                                                             auto camera = std::make_unique<FakeCamera>();
                                                             lastCamera = camera.get();
                                                             return std::unique_ptr<FrameSource>(std::move(camera));
                                                         }))}}};
    FakeApi &api = rig.api;
    QString &code = rig.pairingCode;
    FakeClock &clock = rig.clock;
    RecordingNav &nav = rig.nav;
    std::shared_ptr<MemorySecretStore> &secrets = rig.secrets;
    std::unique_ptr<Scope> &scope = rig.scope;
    std::unique_ptr<RootNavigator> &navigator = rig.navigator;
    std::shared_ptr<ApiClient> client;
};

}  // namespace ovra::test

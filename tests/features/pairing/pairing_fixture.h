#pragma once

// The pairing screens over the fake staff API: the app's cell graph (client, repository, in-memory keychain,
// sign-in controller) read from the fake server's address, a shown root navigator with a fake clock, a router
// stand-in that records where screens go, a camera that shows the pictures a test hands it, and QR pictures
// made with ZXing's writer.

#include "support/spin.h"
#include "core/hardware/qr_scanner/frame_source.h"
#include "core/router/router_nav.h"
#include "core/state/providers.h"
#include "core/theme/theme_state.h"
#include "fake_api/fake_api.h"
#include "fake_api/memory_secret_store.h"
#include "features/pairing/pair_flow.h"
#include "support/clock/fake_clock.h"
// After the fake clock, whose header names its own internals unqualified.
#include "support/wait.h"
#include "widgets/base/app_theme_binding.h"
#include "widgets/navigation/overlay_entry.h"
#include "widgets/navigation/root_navigator.h"

#include <gtest/gtest.h>

#include <QAbstractAnimation>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <any>
#include <functional>
#include <memory>

namespace ovra::test {

// Records every navigation; pages are never really swapped.
class RecordingNav final : public RouterNav {
public:
    struct Step {
        QString kind;  // "go", "push", "pop"
        QString location;
        std::any extra;
    };
    void go(const QString &location, std::any extra) override {
        steps.push_back({QStringLiteral("go"), location, std::move(extra)});
        here = location;
    }
    void push(const QString &location, std::any extra) override {
        steps.push_back({QStringLiteral("push"), location, std::move(extra)});
    }
    [[nodiscard]] bool canPop() const override { return poppable; }
    void pop() override { steps.push_back({QStringLiteral("pop"), QString(), {}}); }
    [[nodiscard]] QString location() const override { return here; }

    [[nodiscard]] QStringList log() const {
        QStringList out;
        for (const auto &s : steps) out << (s.location.isEmpty() ? s.kind : s.kind + QLatin1Char(' ') + s.location);
        return out;
    }

    std::vector<Step> steps;
    bool poppable = true;
    QString here = QStringLiteral("/pair");
};

// A camera that shows what the test hands it.
class FakeCamera final : public FrameSource {
public:
    void start() override { ++starts; }
    void stop() override { ++stops; }
    [[nodiscard]] bool torchAvailable() const override { return true; }
    void setTorch(bool on) override { torch = on; }
    void show(const QImage &picture) { emit frameReady(picture); }
    void fail(ScannerFailure failure) { emit failed(failure); }

    int starts = 0;
    int stops = 0;
    bool torch = false;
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
        bindApplicationTheme();
        ThemeState::instance().reset();
        code = api.seedDemo();
        secrets = std::make_shared<MemorySecretStore>();
        client = std::make_shared<ApiClient>(api.baseAddress());
        scope = std::make_unique<Scope>(
            std::vector<Override>{overrideWithValue(apiClientProvider, client),
                                  overrideWithValue(secretStoreProvider, std::shared_ptr<SecretStore>(secrets)),
                                  overrideWithValue(frameSourceFactoryProvider, FrameSourceFactory([this] {
                                                        auto camera = std::make_unique<FakeCamera>();
                                                        lastCamera = camera.get();
                                                        return std::unique_ptr<FrameSource>(std::move(camera));
                                                    }))});
        ASSERT_TRUE(spinUntil([this] { return auth().state().phase != AuthPhase::loading; }));
        navigator = std::make_unique<RootNavigator>(lookupAppLocalizations(QStringLiteral("en")));
        navigator->setClock(clock);
        navigator->resize(1366, 860);
        navigator->show();
        QApplication::setActiveWindow(navigator.get());
    }
    void TearDown() override {
        for (OverlayEntry *e : navigator->entries()) e->removeNow();
        navigator.reset();
        flush();
        scope.reset();
        flush();
        ThemeState::instance().reset();
    }

    static void flush() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // Shows `page` on the navigator and lets it lay out.
    template <typename P>
    P *show(P *page) {
        navigator->push(page);
        flush();
        return page;
    }

    AuthController &auth() { return scope->read(authProvider.notifier())->controller(); }
    [[nodiscard]] PairDeps deps() { return PairDeps{.scope = *scope, .nav = nav, .clock = clock}; }
    [[nodiscard]] std::optional<PairCelebration> celebration() { return scope->read(pairCelebrationProvider); }
    [[nodiscard]] int pairRequests() const {
        int n = 0;
        for (const auto &r : api.requests())
            if (r.path == QLatin1String("/devices/pair")) ++n;
        return n;
    }

    FakeApi api;
    QString code;
    std::shared_ptr<MemorySecretStore> secrets;
    std::shared_ptr<ApiClient> client;
    std::unique_ptr<Scope> scope;
    FakeClock clock;
    RecordingNav nav;
    FakeCamera *lastCamera = nullptr;
    std::unique_ptr<RootNavigator> navigator;
};

}  // namespace ovra::test

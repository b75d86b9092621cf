// Pictures of the pairing page, the code entry, the scanner without a camera and the success page in light and
// dark, Spanish and English, under <build>/screenshots/, for people to look at.

#include "core/state/providers.h"
#include "core/state/sync_links.h"
#include "fake_api/memory_secret_store.h"
#include "features/pairing/pair_code_page.h"
#include "features/pairing/pair_done_page.h"
#include "features/pairing/pair_page.h"
#include "features/pairing/pair_scan_page.h"
#include "pairing_fixture.h"
#include "support/screenshots/screenshots.h"

#include <gtest/gtest.h>

#include <QFileInfo>

namespace ovra::test {
namespace {

// What a pairing page needs, kept alive by the page it serves. No request is ever sent.
class PairBits final : public QObject {
public:
    explicit PairBits(Clock &clock)
        : scope(std::vector<Override>{
              overrideWithValue(apiClientProvider, std::make_shared<ApiClient>(QStringLiteral("http://127.0.0.1:9"))),
              overrideWithValue(secretStoreProvider,
                                std::shared_ptr<SecretStore>(std::make_shared<MemorySecretStore>())),
              overrideWithValue(clockProvider, &clock)}) {}
    [[nodiscard]] ScreenContext context(RootNavigator &navigator) { return ScreenContext(scope, nav, navigator); }

    Scope scope;
    RecordingNav nav;
};

template <typename Build>
void showPage(ScreenshotScene &scene, Build build) {
    auto *bits = new PairBits(scene.clock);
    QWidget *page = build(*bits);
    bits->setParent(page);  // after the page's own watchers: they let go of the scope first
    scene.navigator.replaceAll(page);
    page->resize(scene.navigator.size());
    for (int pass = 0; pass < 2; ++pass) {
        bits->scope.flush();
        QCoreApplication::processEvents();
    }
}

OVRA_PAGE_SCREENSHOT(pair_page, "pairing-page") {
    showPage(scene, [&](PairBits &bits) { return new PairPage(bits.context(scene.navigator), std::nullopt); });
}

OVRA_PAGE_SCREENSHOT(pair_code, "pairing-code") {
    showPage(scene, [&](PairBits &bits) {
        return new PairCodePage(bits.context(scene.navigator), QStringLiteral("AB12CD3"));
    });
}

OVRA_PAGE_SCREENSHOT(pair_scan_unavailable, "pairing-scan-no-camera") {
    showPage(scene, [&](PairBits &bits) {
        auto camera = std::make_unique<FakeCamera>();
        FakeCamera *raw = camera.get();
        auto *page = new PairScanPage(bits.context(scene.navigator), std::move(camera), PairScanReturn{});
        raw->fail(ScannerFailure::unavailable);
        return page;
    });
}

OVRA_PAGE_SCREENSHOT(pair_done, "pairing-done") {
    showPage(scene, [&](PairBits &bits) {
        bits.scope.read(pairCelebrationProvider.notifier())
            ->celebrate(PairCelebration{QStringLiteral("Colmado La Esquina"), QStringLiteral("Caja principal")});
        return new PairDonePage(bits.context(scene.navigator));
    });
}

TEST(PairingScreenshots, RenderInBothThemesAndLanguages) {
    const auto files = renderRegisteredScreenshots();
    EXPECT_EQ(files.size(), 32u);
    for (const QString &file : files) EXPECT_GT(QFileInfo(file).size(), 0) << file.toStdString();
}

}  // namespace
}  // namespace ovra::test

// Pictures of the settings hub, the unpair screen (warning and PIN), the printer setup and the scanner test in
// light and dark, Spanish and English, at the main window's initial and smallest sizes, for people to look at.

#include "settings_fixture.h"

#include "core/hardware/printer/printer_config.h"
#include "features/settings/printer_setup_page.h"
#include "features/settings/scanner_test_page.h"
#include "features/settings/settings_page.h"
#include "support/screenshots/screenshots.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QScrollArea>
#include <QScrollBar>

namespace ovra::test {
namespace {

// A signed-in register for one shot. It outlives the shot's navigator (the pages on it use its scope) and goes
// when the next shot starts.
class ShotRig final {
public:
    explicit ShotRig(ScreenshotScene &scene) : settings({.language = scene.l10n.localeName()}) {
        // The rig starts from the light look; the shot's brightness is the device's chosen theme.
        const AppThemeMode mode = scene.brightness == Brightness::dark ? AppThemeMode::dark : AppThemeMode::light;
        test::waitFor(settings.rig.scope->read(appearanceProvider.notifier())->set(mode));
        ThemeState::instance().setMode(mode);
    }
    [[nodiscard]] ScreenContext context(RootNavigator &navigator) {
        return ScreenContext(*settings.rig.scope, settings.rig.nav, navigator);
    }
    void settle() {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 250) {
            settings.rig.scope->flush();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }
    SettingsRig settings;
};

std::unique_ptr<ShotRig> &currentRig() {
    static std::unique_ptr<ShotRig> rig;
    return rig;
}

ShotRig *newRig(ScreenshotScene &scene) {
    currentRig().reset();
    currentRig() = std::make_unique<ShotRig>(scene);
    return currentRig().get();
}

OVRA_PAGE_SCREENSHOT(hub, "settings-hub") {
    auto *bits = newRig(scene);
    scene.navigator.replaceAll(new SettingsPage(bits->context(scene.navigator)));
    bits->settle();
}

// The end of the hub: the device switches, the display, the cash shortcuts, unpairing and the version.
OVRA_PAGE_SCREENSHOT(hub_end, "settings-hub-end") {
    auto *bits = newRig(scene);
    auto *page = new SettingsPage(bits->context(scene.navigator));
    scene.navigator.replaceAll(page);
    bits->settle();
    if (auto *scroll = page->findChild<QScrollArea *>())
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    bits->settle();
}

OVRA_PAGE_SCREENSHOT(unpair_pin, "settings-unpair") {
    auto *bits = newRig(scene);
    auto *page = new SettingsPage(bits->context(scene.navigator));
    scene.navigator.replaceAll(page);
    bits->settle();
    page->unpair();
    bits->settle();
    settleAnimations(&scene.navigator);
    if (auto *screen = scene.navigator.findChild<UnpairScreen *>())
        for (const char *d : {"1", "2"}) screen->typeDigit(QString::fromLatin1(d));
    bits->settle();
}

OVRA_PAGE_SCREENSHOT(unpair_warning, "settings-unpair-warning") {
    auto *bits = newRig(scene);
    test::waitFor(bits->settings.db->enqueue(QStringLiteral("s1"), toWire(OutboxKind::saleCreate), Json::object()));
    test::waitFor(bits->settings.db->enqueue(QStringLiteral("s2"), toWire(OutboxKind::saleCreate), Json::object()));
    test::waitFor(
        bits->settings.db->markFailed(QStringLiteral("s2"), QStringLiteral("VALIDATION"), QStringLiteral("no")));
    auto *page = new SettingsPage(bits->context(scene.navigator));
    scene.navigator.replaceAll(page);
    bits->settle();
    page->unpair();
    bits->settle();
    settleAnimations(&scene.navigator);
}

OVRA_PAGE_SCREENSHOT(printer, "settings-printer") {
    auto *bits = newRig(scene);
    test::waitFor(bits->settings.rig.scope->read(printerConfigProvider.notifier())
                      ->set(PrinterConfig{.kind = PrinterKind::network,
                                          .address = QStringLiteral("192.168.1.50"),
                                          .name = QStringLiteral("192.168.1.50"),
                                          .paperMm = 80,
                                          .hasDrawer = true}));
    scene.navigator.replaceAll(new PrinterSetupPage(bits->context(scene.navigator)));
    bits->settle();
}

OVRA_PAGE_SCREENSHOT(printer_bluetooth, "settings-printer-bluetooth") {
    auto *bits = newRig(scene);
    bits->settings.bluetooth->paired = {{QStringLiteral("AA:BB:CC:DD:EE:01"), QStringLiteral("PT-210")},
                                        {QStringLiteral("AA:BB:CC:DD:EE:02"), QStringLiteral("Xprinter XP-58")}};
    test::waitFor(bits->settings.rig.scope->read(printerConfigProvider.notifier())
                      ->set(PrinterConfig{.kind = PrinterKind::bluetooth,
                                          .address = QStringLiteral("AA:BB:CC:DD:EE:01"),
                                          .name = QStringLiteral("PT-210"),
                                          .paperMm = 58}));
    auto *page = new PrinterSetupPage(bits->context(scene.navigator));
    scene.navigator.replaceAll(page);
    page->search();
    bits->settle();
}

OVRA_PAGE_SCREENSHOT(scanner, "settings-scanner") {
    auto *bits = newRig(scene);
    bits->settings.loadCatalog();
    auto *page = new ScannerTestPage(bits->context(scene.navigator));
    scene.navigator.replaceAll(page);
    bits->settle();
    page->onScan(QStringLiteral("7460001000028"));
    bits->settle();
}

TEST(SettingsScreenshots, RenderInBothThemesAndLanguages) {
    const auto files = renderRegisteredScreenshots();
    currentRig().reset();
    EXPECT_EQ(files.size(), 56u);
    for (const QString &file : files) EXPECT_GT(QFileInfo(file).size(), 0) << file.toStdString();
}

}  // namespace
}  // namespace ovra::test

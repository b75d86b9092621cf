// Pictures of the settings hub, the unpair screen (warning and PIN), the printer setup and the scanner test in
// light and dark, Spanish and English, at the main window's initial and smallest sizes, for people to look at.

#include "settings_fixture.h"

#include "core/hardware/printer/printer_config.h"
#include "features/settings/admin_screen.h"
#include "features/settings/printer_setup_page.h"
#include "features/settings/scanner_test_page.h"
#include "features/settings/settings_page.h"
#include "support/at_rest.h"
#include "support/screenshots/screenshots.h"
#include "widgets/base/app_text.h"
#include "widgets/cards/cards.h"
#include "widgets/cards/pos_text_field.h"

#include <gtest/gtest.h>

#include <QBoxLayout>
#include <QFileInfo>
#include <QScrollArea>
#include <QScrollBar>

namespace ovra::test {
namespace {

// A signed-in register for one shot. It outlives the shot's navigator (the pages on it use its scope) and goes
// when the next shot starts.
class ShotRig final {
public:
    // The scene supplies only its language and brightness here. The API client is replaced by one
    // that counts its unanswered requests in requestsWaiting, which settle() reads later.
    explicit ShotRig(ScreenshotScene &scene)
        : settings({.language = scene.l10n.localeName(), .overrides = {countingApiClient(requestsWaiting)}}),
          shown(&scene.navigator) {
        // The rig starts from the light look; the shot's brightness is the device's chosen theme.
        const AppThemeMode mode = scene.brightness == Brightness::dark ? AppThemeMode::dark : AppThemeMode::light;
        // Both places have to change: the provider holds the choice that the settings page shows
        // as selected, and ThemeState holds the look that is painted. Setting one alone could give
        // a dark picture with another theme marked as chosen.
        test::waitFor(settings.rig.scope->read(appearanceProvider.notifier())->set(mode));
        ThemeState::instance().setMode(mode);
    }
    // The scope and the route recorder come from the rig, but the navigator is the scene's own, so
    // pages and the sheets they open end up inside the widget that is pictured.
    [[nodiscard]] ScreenContext context(RootNavigator &navigator) {
        return ScreenContext(*settings.rig.scope, settings.rig.nav, navigator);
    }
    // Until the page is at rest.
    void settle() {
        // Rest is judged on three things together: no request waiting, the local database, and the
        // widgets under the scene's navigator. ADD_FAILURE does not stop the shot, so a page that
        // never rests still gives a picture to look at while the test fails.
        if (!settleUntilAtRest(*settings.rig.scope,
                               {.requestsWaiting = requestsWaiting, .stores = {settings.db}, .root = shown}))
            ADD_FAILURE() << "the page never came to rest";
    }
    // Has to stay declared above settings: members are built in this order, and the initialiser of
    // settings already hands this counter to the API client. It is shared, so the client and
    // settle() see the same number.
    std::shared_ptr<int> requestsWaiting = std::make_shared<int>(0);
    SettingsRig settings;
    // A QPointer, because the rig is still alive after the shot's navigator has been deleted; it
    // then reads as null instead of pointing at a dead widget.
    QPointer<QWidget> shown;
};

// Returned by reference to the owning pointer, so that newRig() can replace the rig and the test
// at the end can drop it.
std::unique_ptr<ShotRig> &currentRig() {
    static std::unique_ptr<ShotRig> rig;
    return rig;
}

// The old rig is reset first on purpose. With the assignment alone, the new rig would be built
// while the old one was still alive, and two registers would exist at once. The returned pointer
// is not owned by the caller and ends with the next call.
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
    // The scroll range is known only once the rows have been laid out. Before the first settle the
    // maximum could still be too small, and the bar would stop short of the end.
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
    // The unpair screen is brought to the end of its opening before it is searched for. Two digits
    // leave the PIN part-filled, so the picture shows filled and empty places with nothing
    // submitted.
    settleAnimations(&scene.navigator);
    if (auto *screen = scene.navigator.findChild<UnpairScreen *>())
        for (const char *d : {"1", "2"}) screen->typeDigit(QString::fromLatin1(d));
    bits->settle();
}

OVRA_PAGE_SCREENSHOT(unpair_warning, "settings-unpair-warning") {
    auto *bits = newRig(scene);
    // One sale stays waiting and the other is marked as refused. The warning adds both kinds, so
    // the picture speaks of 2 sales and has no PIN pad. A sale has to be queued before markFailed
    // can name it.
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
    // The printer is stored before the page is built, so the page opens on a configured printer.
    // Nothing is printed in this shot, so no printer has to answer at the address.
    test::waitFor(bits->settings.rig.scope->read(printerConfigProvider.notifier())
                      ->set(PrinterConfig{.kind = PrinterKind::network,
                                          .address = QStringLiteral("192.168.1.50"),
                                          .name = QStringLiteral("192.168.1.50"),
                                          .paperMm = 80,
                                          .hasDrawer = true}));
    scene.navigator.replaceAll(new PrinterSetupPage(bits->context(scene.navigator)));
    bits->settle();
}

// An address that does not read: the reason under the field, the last good address kept.
OVRA_PAGE_SCREENSHOT(printer_address_problem, "settings-printer-address-problem") {
    auto *bits = newRig(scene);
    test::waitFor(bits->settings.rig.scope->read(printerConfigProvider.notifier())
                      ->set(PrinterConfig{.kind = PrinterKind::network,
                                          .address = QStringLiteral("192.168.1.50"),
                                          .name = QStringLiteral("192.168.1.50"),
                                          .paperMm = 80}));
    auto *page = new PrinterSetupPage(bits->context(scene.navigator));
    scene.navigator.replaceAll(page);
    // The host part reads, but 91000 is above the highest port, 65535, so the sentence about the
    // port appears. The text is never confirmed, which is why the stored address stays.
    page->hostField()->setText(QStringLiteral("192.168.1.50:91000"));
    bits->settle();
}

OVRA_PAGE_SCREENSHOT(printer_bluetooth, "settings-printer-bluetooth") {
    auto *bits = newRig(scene);
    // The fake adapter's list has to be filled before search() asks for it. The first entry has
    // the same address as the printer stored below, so the results show the printer in use next to
    // another one.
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
    // The catalog has to be in the database before the scan, because the page looks the code up
    // there. This code belongs to a product in it, so the picture shows the found state.
    bits->settings.loadCatalog();
    auto *page = new ScannerTestPage(bits->context(scene.navigator));
    scene.navigator.replaceAll(page);
    bits->settle();
    page->onScan(QStringLiteral("7460001000028"));
    bits->settle();
}

// The frames later settings pages are built on: a form with its notice, cards, preview and bottom button, and a
// management page with its action.
OVRA_PAGE_SCREENSHOT(kit_form, "settings-kit-form") {
    auto *bits = newRig(scene);
    const AppLocalizations &l10n = scene.l10n;
    auto *form = new SettingsScreen(bits->context(scene.navigator));
    form->header()->setTitle(l10n.isSpanish() ? QStringLiteral("Recibo") : QStringLiteral("Receipt"));
    form->header()->setSubtitle(l10n.isSpanish() ? QStringLiteral("Lo que se imprime arriba y abajo de cada venta.")
                                                 : QStringLiteral("What prints above and below every sale."));
    form->setStatus(SettingsFormStatus::unsaved);
    // Edit allowed and offline: this pair of flags gives the notice with the wifi_off icon. Status
    // and notice are set by hand here, with no form state behind them, so they need not agree with
    // the switch below.
    form->notice()->setNotice(settingsNotice(l10n, true, true));
    auto *rows = new QWidget;
    auto *v = new QVBoxLayout(rows);
    v->setContentsMargins(0, 0, 0, 0);
    auto *logo = new SettingsSwitchRow;
    logo->setTexts(l10n.isSpanish() ? QStringLiteral("Logo en el recibo") : QStringLiteral("Logo on the receipt"),
                   l10n.isSpanish() ? QStringLiteral("Se imprime en blanco y negro.")
                                    : QStringLiteral("It prints in black and white."));
    logo->setValue(true);
    // The callback does nothing but must be there: a switch row given an empty function is shown
    // as disabled.
    logo->setOnChanged([](bool) {});
    v->addWidget(logo);
    auto *card = new SettingsCard(rows);
    card->setLabel(l10n.isSpanish() ? QStringLiteral("Encabezado") : QStringLiteral("Header"));
    form->cards()->addWidget(card);
    auto *options = new QWidget;
    auto *ov = new QVBoxLayout(options);
    ov->setContentsMargins(0, 0, 0, 0);
    // The first pass makes the selected B02 card and the second the unselected B01 card, so both
    // looks of an option are in the picture.
    for (int i = 0; i < 2; ++i) {
        auto *option = new SettingsOptionCard([] {});
        option->setTexts(
            i == 0 ? QStringLiteral("B02") : QStringLiteral("B01"),
            l10n.isSpanish() ? QStringLiteral("Comprobante por defecto") : QStringLiteral("Default receipt"));
        option->setSelected(i == 0);
        ov->addWidget(option);
    }
    auto *dimmed = new SettingsCard(options);
    dimmed->setLabel(l10n.isSpanish() ? QStringLiteral("Comprobante") : QStringLiteral("Fiscal receipt"));
    dimmed->setCardEnabled(false);
    form->cards()->addWidget(dimmed);
    auto *preview = new QWidget;
    preview->setMinimumHeight(240);
    auto *pv = new QVBoxLayout(preview);
    pv->addWidget(new AppCard(new QWidget, QMargins(16, 16, 16, 16)));
    form->setPreview(preview);
    // The action is an empty lambda rather than an empty std::function, because a button without
    // an action is disabled. The last argument says that the button is not busy.
    form->setButton(
        l10n.isSpanish() ? QStringLiteral("Guardar") : QStringLiteral("Save"), [] {}, false);
    scene.navigator.replaceAll(form);
    bits->settle();
}

OVRA_PAGE_SCREENSHOT(kit_admin, "settings-kit-admin") {
    auto *bits = newRig(scene);
    const AppLocalizations &l10n = scene.l10n;
    auto *page = new AdminScreen(bits->context(scene.navigator));
    page->header()->setTitle(l10n.isSpanish() ? QStringLiteral("Cajas") : QStringLiteral("Registers"));
    page->header()->setSubtitle(l10n.isSpanish() ? QStringLiteral("Las cajas de tu negocio y sus códigos.")
                                                 : QStringLiteral("Your business's registers and their codes."));
    page->setAction(makeAdminAction(QStringLiteral("add"),
                                    l10n.isSpanish() ? QStringLiteral("Nueva caja") : QStringLiteral("New register"),
                                    [] {}));
    page->notice()->setNotice(settingsNotice(l10n, false, false));
    auto *body = new QWidget;
    auto *v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 0, 0);
    // Register names are the business's own data, so they stay the same in the English pictures
    // while the texts around them change.
    for (const char *name : {"Caja principal", "Caja 2"}) {
        auto *t = new AppText(QString::fromUtf8(name), PosType::text(16, 600));
        v->addWidget(new AppCard(t, QMargins(16, 16, 16, 16)));
    }
    page->setBody(body);
    scene.navigator.replaceAll(page);
    bits->settle();
}

TEST(SettingsScreenshots, RenderInBothThemesAndLanguages) {
    const auto files = renderRegisteredScreenshots();
    // The last shot has no successor to clear its rig. Dropping it here keeps a whole register
    // from living on in a function static until the process exits.
    currentRig().reset();
    // Ten pages, each in 2 themes, 2 languages and 2 window sizes: 10 × 2 × 2 × 2 = 80. A page
    // added to or removed from this file moves the number by 8.
    EXPECT_EQ(files.size(), 80u);
    for (const QString &file : files) EXPECT_GT(QFileInfo(file).size(), 0) << file.toStdString();
}

}  // namespace
}  // namespace ovra::test

// Pictures of the business settings pages (taxes, tax receipts, register, business, receipt, bills and coins) in
// light and dark, Spanish and English, at the main window's initial and smallest sizes, for people to look at.

#include "business_rig.h"

#include "features/settings_business/business_settings_page.h"
#include "features/settings_business/cash_settings_page.h"
#include "features/settings_business/ncf_settings_page.h"
#include "features/settings_business/receipt_settings_page.h"
#include "features/settings_business/register_settings_page.h"
#include "features/settings_business/tax_settings_page.h"
#include "support/at_rest.h"
#include "support/screenshots/screenshots.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileInfo>

namespace ovra::test {
namespace {

// A signed-in register for one shot; it outlives the shot's navigator and goes when the next shot starts.
class BusinessShotRig final {
public:
    explicit BusinessShotRig(ScreenshotScene &scene, std::function<void(FakeApi &)> seed = {})
        : business({.language = scene.l10n.localeName(),
                    .overrides = {countingApiClient(requestsWaiting)},
                    .seed = std::move(seed)}) {
        const AppThemeMode mode = scene.brightness == Brightness::dark ? AppThemeMode::dark : AppThemeMode::light;
        test::waitFor(business.rig.scope->read(appearanceProvider.notifier())->set(mode));
        ThemeState::instance().setMode(mode);
    }
    [[nodiscard]] ScreenContext context(RootNavigator &navigator) {
        return ScreenContext(*business.rig.scope, business.rig.nav, navigator);
    }
    // Until the page built from the server's answer is there (bounded), then until it is at rest.
    template <typename Form>
    void settleOn(RootNavigator &navigator) {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 5000 && !navigator.findChild<Form *>()) {
            business.rig.scope->flush();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        if (!settleUntilAtRest(*business.rig.scope,
                               {.requestsWaiting = requestsWaiting, .stores = {business.db}, .root = &navigator}))
            ADD_FAILURE() << "the page never came to rest";
    }
    std::shared_ptr<int> requestsWaiting = std::make_shared<int>(0);
    BusinessRig business;
};

std::unique_ptr<BusinessShotRig> &currentBusinessShotRig() {
    static std::unique_ptr<BusinessShotRig> rig;
    return rig;
}

BusinessShotRig *newBusinessShotRig(ScreenshotScene &scene, std::function<void(FakeApi &)> seed = {}) {
    currentBusinessShotRig().reset();
    currentBusinessShotRig() = std::make_unique<BusinessShotRig>(scene, std::move(seed));
    return currentBusinessShotRig().get();
}

OVRA_PAGE_SCREENSHOT(taxes, "settings-taxes") {
    auto *bits = newBusinessShotRig(scene);
    scene.navigator.replaceAll(makeTaxSettingsPage(bits->context(scene.navigator)));
    bits->settleOn<TaxSettingsForm>(scene.navigator);
    scene.expectVisible(QStringLiteral("tax-rates"));
}

// "Other" chosen with a rate that does not read: the sentence under the field, the save held back.
OVRA_PAGE_SCREENSHOT(taxes_other, "settings-taxes-other") {
    auto *bits = newBusinessShotRig(scene);
    scene.navigator.replaceAll(makeTaxSettingsPage(bits->context(scene.navigator)));
    bits->settleOn<TaxSettingsForm>(scene.navigator);
    if (auto *form = scene.navigator.findChild<TaxSettingsForm *>()) {
        form->flow()->chooseOther();
        form->flow()->setOtherText(QStringLiteral("1000"));
    }
    bits->settleOn<TaxSettingsForm>(scene.navigator);
}

OVRA_PAGE_SCREENSHOT(ncf, "settings-ncf") {
    auto *bits = newBusinessShotRig(scene);
    scene.navigator.replaceAll(makeNcfSettingsPage(bits->context(scene.navigator)));
    bits->settleOn<NcfSettingsForm>(scene.navigator);
}

// A B02 range running low and expiring soon, and B01 being added with a range that ends before it starts.
OVRA_PAGE_SCREENSHOT(ncf_alerts, "settings-ncf-alerts") {
    auto *bits = newBusinessShotRig(scene, [](FakeApi &api) {
        const QDate soon = QDateTime::currentDateTimeUtc().addSecs(-4 * 3600).date().addDays(6);
        api.data().ncfSequences = {{{"type", "B02"},
                                    {"prefix", "B02"},
                                    {"next", 980},
                                    {"max", 1000},
                                    {"active", true},
                                    {"expires_on", soon.toString(Qt::ISODate).toStdString()}}};
    });
    scene.navigator.replaceAll(makeNcfSettingsPage(bits->context(scene.navigator)));
    bits->settleOn<NcfSettingsForm>(scene.navigator);
    if (auto *form = scene.navigator.findChild<NcfSettingsForm *>()) {
        form->flow()->edit(NcfType::b01, [](NcfDraft &d) {
            d.active = true;
            d.next = QStringLiteral("200");
            d.last = QStringLiteral("100");
        });
    }
    bits->settleOn<NcfSettingsForm>(scene.navigator);
}

OVRA_PAGE_SCREENSHOT(register_rules, "settings-register") {
    auto *bits = newBusinessShotRig(scene);
    scene.navigator.replaceAll(makeRegisterSettingsPage(bits->context(scene.navigator)));
    bits->settleOn<RegisterSettingsForm>(scene.navigator);
}

OVRA_PAGE_SCREENSHOT(business, "settings-business") {
    auto *bits = newBusinessShotRig(scene);
    scene.navigator.replaceAll(makeBusinessSettingsPage(bits->context(scene.navigator)));
    bits->settleOn<BusinessSettingsForm>(scene.navigator);
}

OVRA_PAGE_SCREENSHOT(receipt, "settings-receipt") {
    auto *bits = newBusinessShotRig(scene);
    scene.navigator.replaceAll(makeReceiptSettingsPage(bits->context(scene.navigator)));
    bits->settleOn<ReceiptSettingsForm>(scene.navigator);
}

OVRA_PAGE_SCREENSHOT(cash, "settings-cash") {
    auto *bits = newBusinessShotRig(scene);
    scene.navigator.replaceAll(makeCashSettingsPage(bits->context(scene.navigator)));
    bits->settleOn<CashSettingsForm>(scene.navigator);
}

TEST(SettingsBusinessScreenshots, RenderInBothThemesAndLanguages) {
    const auto files = renderRegisteredScreenshots();
    currentBusinessShotRig().reset();  // before the application goes
    EXPECT_EQ(files.size(), 64u);
    for (const QString &file : files) EXPECT_GT(QFileInfo(file).size(), 0) << file.toStdString();
}

}  // namespace
}  // namespace ovra::test

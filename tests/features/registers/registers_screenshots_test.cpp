// Pictures of the registers screen, a register's sheet and the pairing code screen in light and dark, Spanish and
// English, at both window sizes, under <build>/screenshots/, for people to look at.

#include "core/async/detach.h"
#include "core/db/pos_database.h"
#include "core/state/admin/admin_cells.h"
#include "core/state/providers.h"
#include "core/state/session_context.h"
#include "core/state/sync_links.h"
#include "fake_api/fake_api.h"
#include "fake_api/memory_secret_store.h"
#include "features/registers/pairing_screen.h"
#include "features/registers/register_sheets.h"
#include "features/registers/registers_page.h"
#include "support/clock/fake_clock.h"
#include "support/screen_rig/screen_rig.h"
#include "support/screenshots/screenshots.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

namespace ovra::test {
namespace {

using namespace Qt::StringLiterals;

// The demo business over the fake API, signed in as the owner, with a linked tablet and an open shift on the
// second register and a third one turned off; kept alive by the page.
class ShotScope final : public QObject {
public:
    explicit ShotScope(FakeClock &clock) {
        api.seedDemo();
        auto &registers = api.data().registers;
        registers[0]["is_current"] = true;
        registers[1]["device"] = {{"name", "Tablet del mostrador"}};
        registers[1]["open_shift"] = {{"number", 12}};
        registers.push_back({{"id", "reg_3"}, {"name", "Caja de la terraza"}, {"code", "C3"}, {"active", false}});
        secrets->values = {{u"pos_device_secret"_s, api.addDevice(u"reg_1"_s)},
                           {u"pos_register_id"_s, u"reg_1"_s},
                           {u"pos_business_name"_s, u"Colmado La Esquina"_s},
                           {u"pos_register_name"_s, u"Caja principal"_s}};
        db = std::make_shared<PosDatabase>(PosDatabase::Options{.path = dir.filePath(PosDatabase::fileName()),
                                                                .tempDirectory = dir.filePath(u"tmp"_s)});
        AppConfig config;
        config.apiBaseUrl = api.baseAddress();
        scope = std::make_unique<Scope>(std::vector<Override>{
            overrideWithValue(appConfigProvider, config),
            overrideWithValue(secretStoreProvider, std::shared_ptr<SecretStore>(secrets)),
            overrideWithValue(clockProvider, static_cast<Clock *>(&clock)), overrideWithValue(databaseProvider, db)});
        AuthController &auth = scope->read(authProvider.notifier())->controller();
        test::waitFor(auth.restore());
        test::waitFor(auth.openSession(u"emp_owner"_s, u"2580"_s));
        settle([this] {
            const PosContextValue ctx = scope->read(posContextProvider);
            return ctx.value() && ctx.value()->has_value();
        });
    }
    [[nodiscard]] ScreenContext context(RootNavigator &navigator) { return ScreenContext(*scope, nav, navigator); }
    void settle(const std::function<bool()> &until = {}) {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 3000) {
            scope->flush();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            if (until && until()) break;
            if (!until && waited.elapsed() > 300) break;
        }
    }

    QTemporaryDir dir;
    FakeApi api;
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    std::shared_ptr<PosDatabase> db;
    std::unique_ptr<Scope> scope;
    RecordingNav nav;
};

QWidget *showRegisters(ScreenshotScene &scene, ShotScope *bits) {
    QWidget *page = new RegistersPage(bits->context(scene.navigator));
    bits->setParent(page);  // after the page's own watchers: they let go of the scope first
    scene.navigator.replaceAll(page);
    page->resize(scene.navigator.size());
    bits->settle([bits] { return bits->scope->read(registersProvider).hasValue(); });
    bits->settle();
    return page;
}

RegisterEntry secondRegister() {
    RegisterEntry entry;
    entry.id = u"reg_2"_s;
    entry.name = u"Caja 2"_s;
    entry.device = RegisterDevice{u"Tablet del mostrador"_s};
    entry.openShiftNumber = 12;
    return entry;
}

OVRA_PAGE_SCREENSHOT(registers, "registers") {
    showRegisters(scene, new ShotScope(scene.clock));
}

OVRA_PAGE_SCREENSHOT(register_sheet, "registers-sheet") {
    auto *bits = new ShotScope(scene.clock);
    QWidget *page = showRegisters(scene, bits);
    ovra::detach(showRegisterSheet(page, bits->context(scene.navigator), secondRegister()), u"shot"_s);
    bits->settle();
}

OVRA_PAGE_SCREENSHOT(pairing_code, "registers-pairing-code") {
    auto *bits = new ShotScope(scene.clock);
    QWidget *page = showRegisters(scene, bits);
    // The fake server dates its codes on the real clock.
    scene.clock.setNow(QDateTime::currentDateTime());
    ovra::detach(showPairingScreen(page, bits->context(scene.navigator), secondRegister()), u"shot"_s);
    bits->settle([&] {
        auto *code = scene.navigator.findChild<QWidget *>(u"pairing-code"_s);
        return code && code->isVisible();
    });
    bits->settle();
}

TEST(RegistersScreenshots, RenderInBothThemesAndLanguages) {
    const auto files = renderRegisteredScreenshots();
    EXPECT_EQ(files.size(), 24u);
    for (const QString &file : files) EXPECT_GT(QFileInfo(file).size(), 0) << file.toStdString();
}

}  // namespace
}  // namespace ovra::test

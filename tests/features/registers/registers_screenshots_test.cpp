// Pictures of the registers screen, a register's sheet and the pairing code screen in light and dark, Spanish and
// English, at both window sizes, under <build>/screenshots/, for people to look at.

#include "core/async/detach.h"
#include "core/state/admin/admin_cells.h"
#include "features/registers/pairing_screen.h"
#include "features/registers/register_sheets.h"
#include "features/registers/registers_page.h"
#include "support/clock/fake_clock.h"
#include "support/screen_rig/signed_in_rig.h"
#include "support/screenshots/screenshots.h"

#include <gtest/gtest.h>

#include <QFileInfo>

namespace ovra::test {
namespace {

using namespace Qt::StringLiterals;

// The demo business signed in as the owner, with a linked tablet and an open shift on the second register and a
// third one turned off.
ShotSession *ownerSession(FakeClock &clock) {
    return new ShotSession(
        nullptr, clock,
        [](FakeApi &api) {
            auto &registers = api.data().registers;
            registers[0]["is_current"] = true;
            registers[1]["device"] = {{"name", "Tablet del mostrador"}};
            registers[1]["open_shift"] = {{"number", 12}};
            registers.push_back({{"id", "reg_3"}, {"name", "Caja de la terraza"}, {"code", "C3"}, {"active", false}});
        },
        {}, {.id = u"emp_owner"_s, .pin = u"2580"_s});
}

QWidget *showRegisters(ScreenshotScene &scene, ShotSession *bits) {
    QWidget *page = new RegistersPage(bits->context(scene.navigator));
    bits->setParent(page);  // after the page's own watchers: they let go of the scope first
    scene.navigator.replaceAll(page);
    page->resize(scene.navigator.size());
    bits->settle([bits] { return bits->scope->read(registersProvider).hasValue(); }, 3000);
    bits->idle();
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
    showRegisters(scene, ownerSession(scene.clock));
}

OVRA_PAGE_SCREENSHOT(register_sheet, "registers-sheet") {
    auto *bits = ownerSession(scene.clock);
    QWidget *page = showRegisters(scene, bits);
    ovra::detach(showRegisterSheet(page, bits->context(scene.navigator), secondRegister()), u"shot"_s);
    bits->idle();
    scene.expectVisible(u"register-rename"_s);
}

OVRA_PAGE_SCREENSHOT(pairing_code, "registers-pairing-code") {
    auto *bits = ownerSession(scene.clock);
    QWidget *page = showRegisters(scene, bits);
    // The fake server dates its codes on the real clock.
    scene.clock.setNow(QDateTime::currentDateTime());
    ovra::detach(showPairingScreen(page, bits->context(scene.navigator), secondRegister()), u"shot"_s);
    bits->settle(
        [&] {
            auto *code = scene.navigator.findChild<QWidget *>(u"pairing-code"_s);
            return code && code->isVisible();
        },
        3000);
    bits->idle();
}

TEST(RegistersScreenshots, RenderInBothThemesAndLanguages) {
    const auto files = renderRegisteredScreenshots();
    EXPECT_EQ(files.size(), 24u);
    for (const QString &file : files) EXPECT_GT(QFileInfo(file).size(), 0) << file.toStdString();
}

}  // namespace
}  // namespace ovra::test

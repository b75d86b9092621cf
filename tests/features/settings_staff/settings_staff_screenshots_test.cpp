// Pictures of the staff and money settings (professionals and their form, tips, transfer accounts and their sheet,
// credit, services and the service form) in light and dark, Spanish and English, at both window sizes, under
// <build>/screenshots/, for people to look at.

#include "core/async/detach.h"
#include "core/state/services_state.h"
#include "core/state/settings/business_setup.h"
#include "core/state/sync_controller.h"
#include "features/settings_staff/bank_account_sheet.h"
#include "features/settings_staff/bank_accounts_page.h"
#include "features/settings_staff/credit_settings_page.h"
#include "features/settings_staff/services_settings_page.h"
#include "features/settings_staff/settings_staff_flow.h"
#include "features/settings_staff/staff_form_page.h"
#include "features/settings_staff/staff_settings_page.h"
#include "features/settings_staff/tips_settings_page.h"
#include "support/clock/fake_clock.h"
#include "support/screen_rig/signed_in_rig.h"
#include "support/screenshots/screenshots.h"

#include <gtest/gtest.h>

#include <QFileInfo>

namespace ovra::test {
namespace {

using namespace Qt::StringLiterals;

// The demo business signed in as the owner, with a second transfer account turned off and hidden from the customer
// and two book accounts to adopt.
ShotSession *ownerSession(FakeClock &clock) {
    // The session starts with a null parent and is handed back as a raw pointer. Its owner comes
    // later, when showPage gives it to the page, so a scene that calls this has to go on to
    // showPage.
    return new ShotSession(nullptr, clock,
                           [](FakeApi &api) {
                               // The seed has to come first: the lines below add to its bank
                               // accounts and change its second professional and one of its
                               // services in place.
                               api.seedSettingsStaffDemo();
                               api.data().bankAccounts.push_back({{"id", "bank_2"},
                                                                  {"bank_name", "BHD"},
                                                                  {"kind", "savings"},
                                                                  {"account_number", "2045567781"},
                                                                  {"holder_name", "Colmado La Esquina"},
                                                                  {"holder_tax_id", "131000001"},
                                                                  {"show_to_customer", false},
                                                                  {"is_default", false},
                                                                  {"active", false},
                                                                  {"position", 1}});
                               api.data().professionals[1]["active"] = false;
                               // The service is looked up by id, not by position, so the order of
                               // the seed does not matter. 3000 basis points give svc_tinte a
                               // share of 30 % of its own.
                               for (Json &s : api.data().services)
                                   if (s.value("id", "") == "svc_tinte") s["staff_share_bp"] = 3000;
                           },
                           {}, {.id = u"emp_owner"_s, .pin = u"2580"_s});
}

// Puts the page on the scene's navigator, waits until `done` holds and lets the session go idle.
// `done` is any callable that says whether the page's data is in. The page is returned so that a
// scene can open a sheet over it.
template <typename Done>
QWidget *showPage(ScreenshotScene &scene, ShotSession *bits, QWidget *page, Done done) {
    // Qt deletes children in the order they were added, so a session added last outlives the
    // watchers the page made in its constructor. From here on the page owns the session.
    bits->setParent(page);  // after the page's own watchers: they let go of the scope first
    scene.navigator.replaceAll(page);
    // The size is taken from the navigator, so the same scene is laid out to fit whichever window
    // size is being drawn.
    page->resize(scene.navigator.size());
    bits->settle(done, 3000);
    bits->idle();
    return page;
}

// The local services catalog, as the sell screen has it after start-up.
void loadServices(ShotSession *bits) {
    // Runs the real refresh and blocks until it ends. Only then is the provider waited for,
    // because the refresh is what fills the catalog it reads.
    ovra::test::waitFor(bits->scope->read(syncControllerProvider.notifier())->refreshServices(true));
    bits->settle([bits] { return bits->scope->read(servicesCatalogProvider).hasValue(); }, 3000);
}

// The services page asks for the catalog again when it opens: it is shown once that answer is in.
bool servicesShown(ShotSession *bits) {
    // A value alone is not enough: loadServices has already put one there, so the test for loading
    // is what tells the page's own request has ended.
    const AsyncValue<ServicesCatalog> catalog = bits->scope->read(servicesCatalogProvider);
    return catalog.hasValue() && !catalog.isLoading();
}

OVRA_PAGE_SCREENSHOT(settings_staff, "settings-staff") {
    auto *bits = ownerSession(scene.clock);
    loadServices(bits);
    showPage(scene, bits, new StaffSettingsPage(bits->context(scene.navigator)),
             [bits] { return bits->scope->read(staffDirectoryProvider).hasValue(); });
}

OVRA_PAGE_SCREENSHOT(settings_staff_form, "settings-staff-form") {
    auto *bits = ownerSession(scene.clock);
    loadServices(bits);
    // The form takes the directory as an argument and does not start from a page that loaded it,
    // so it is fetched here before the form is built.
    const StaffDirectory directory = ovra::test::waitFor(bits->scope->read(posApiProvider)->staffDirectory());
    StaffMember member = directory.staff.front();
    // Only this copy of the member gets the salary and commission plan; the directory passed
    // beside it and the fake server keep the seeded one.
    member.plan = StaffPlan{PayModel::salaryCommission, 2000, 500, 1500000, FixedPeriod::biweekly};
    showPage(scene, bits, new StaffFormPage(bits->context(scene.navigator), StaffFormArgs{member, directory}),
             [bits] { return bits->scope->read(staffFormFlowProvider.notifier())->started(); });
}

OVRA_PAGE_SCREENSHOT(settings_tips, "settings-tips") {
    auto *bits = ownerSession(scene.clock);
    loadServices(bits);
    auto *page = new TipsSettingsPage(bits->context(scene.navigator));
    // The flow belongs to the page, so the page is asked, not the scope. The first preset stops
    // being empty once the saved settings have been loaded into the form.
    showPage(scene, bits, page, [page] { return !page->flow()->saved().presets[0].isEmpty(); });
}

OVRA_PAGE_SCREENSHOT(settings_bank_accounts, "settings-bank-accounts") {
    auto *bits = ownerSession(scene.clock);
    showPage(scene, bits, makeBankAccountsSettingsPage(bits->context(scene.navigator)),
             [bits] { return bits->scope->read(bankAccountsProvider).hasValue(); });
}

OVRA_PAGE_SCREENSHOT(settings_bank_sheet, "settings-bank-sheet") {
    auto *bits = ownerSession(scene.clock);
    QWidget *page = showPage(scene, bits, makeBankAccountsSettingsPage(bits->context(scene.navigator)),
                             [bits] { return bits->scope->read(bankAccountsProvider).hasValue(); });
    // The sheet's task ends only when the sheet is closed, so waiting for it here would block the
    // picture. It is detached and left open, with no account given, which makes it the sheet for a
    // new one.
    ovra::detach(showBankAccountSheet(page, bits->context(scene.navigator), false, std::nullopt), u"shot"_s);
    // The book accounts offered for adoption are a second request, separate from the list behind
    // the sheet, and need their own wait.
    bits->settle([bits] { return bits->scope->read(adoptableBankAccountsProvider).hasValue(); }, 3000);
    bits->idle();
}

OVRA_PAGE_SCREENSHOT(settings_credit, "settings-credit") {
    auto *bits = ownerSession(scene.clock);
    showPage(scene, bits, makeCreditSettingsPage(bits->context(scene.navigator)),
             [bits] { return bits->scope->read(creditSettingsProvider).hasValue(); });
}

OVRA_PAGE_SCREENSHOT(settings_services, "settings-services") {
    auto *bits = ownerSession(scene.clock);
    loadServices(bits);
    showPage(scene, bits, new ServicesSettingsPage(bits->context(scene.navigator)),
             [bits] { return servicesShown(bits); });
}

OVRA_PAGE_SCREENSHOT(settings_service_form, "settings-service-form") {
    auto *bits = ownerSession(scene.clock);
    loadServices(bits);
    QWidget *page = showPage(scene, bits, new ServicesSettingsPage(bits->context(scene.navigator)),
                             [bits] { return servicesShown(bits); });
    const auto catalog = bits->scope->read(servicesCatalogProvider);
    std::optional<PosService> service;
    // The service is copied out of the catalog, and stays empty if there is no catalog or no such
    // id.
    if (catalog.value()) service = catalog.value()->serviceById(u"svc_tinte"_s);
    ovra::detach(showServiceForm(page, bits->context(scene.navigator), u"DOP"_s, service), u"shot"_s);
    bits->idle();
}

TEST(SettingsStaffScreenshots, RenderInBothThemesAndLanguages) {
    const auto files = renderRegisteredScreenshots();
    // Eight scenes, each in two themes, two languages and two window sizes: 8 x 2 x 2 x 2 = 64.
    // Adding or removing a scene in this file moves the number by 8.
    EXPECT_EQ(files.size(), 64u);
    for (const QString &file : files) EXPECT_GT(QFileInfo(file).size(), 0) << file.toStdString();
}

}  // namespace
}  // namespace ovra::test

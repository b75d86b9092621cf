// The services view: which tiles, the quantities on them, the service sheet's choice, and the grid with its
// sheets driven over the fake server.

#include "features/services/service_sheet.h"
#include "features/services/services_grid.h"
#include "features/services/services_rules.h"

#include "core/async/detach.h"
#include "core/models/json.h"
#include "core/state/services_state.h"
#include "core/ticket/catalog_cells.h"
#include "core/ticket/ticket_controller.h"
#include "support/screen_rig/signed_in_rig.h"
#include "l10n/app_localizations.h"
#include "support/screenshots/screenshots.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_text.h"
#include "widgets/cards/cards.h"
#include "widgets/lists/virtual_view.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTest>

using namespace Qt::StringLiterals;

namespace ovra::test {
namespace {

// Held as a pointer and passed as *en; the price texts expected below, such as "From RD$300.00",
// are the English ones.
const auto en = lookupAppLocalizations(u"en"_s);

// The price is in minor units, so 40000 reads as RD$400.00. Variants, extras and staff stay empty
// unless a test fills them in.
PosService service(const char *id, const char *name, std::int64_t price, bool active = true) {
    return PosService{
        .id = QString::fromUtf8(id), .name = QString::fromUtf8(name), .priceMinor = price, .active = active};
}

ServicesCatalog catalogOf(std::vector<PosService> services) {
    ServicesCatalog c;
    c.services = std::move(services);
    return c;
}

struct QueryCase {
    // Becomes the last part of the test's name, so it must be unique in the list and made of
    // letters, digits and underscores.
    const char *name;
    const char *query;
    bool appointments;
    // The ids expected, in the order the grid should give them.
    std::vector<const char *> ids;
};
class GridItems : public ::testing::TestWithParam<QueryCase> {};
TEST_P(GridItems, FollowTheSearchText) {
    // Two active services and one inactive. The third has a name that matches one of the queries,
    // so that case can tell "inactive" from "not found".
    const auto items = servicesGridItems(catalogOf({service("a", "Corte de pelo", 500), service("b", "Barba", 300),
                                                    service("c", "Tinte viejo", 900, false)}),
                                         QString::fromUtf8(GetParam().query));
    EXPECT_EQ(items.appointments, GetParam().appointments);
    std::vector<QString> ids;
    for (const auto &s : items.services) ids.push_back(s.id);
    std::vector<QString> expected;
    for (const char *id : GetParam().ids) expected.push_back(QString::fromLatin1(id));
    EXPECT_EQ(ids, expected);
}
// The first two cases show that a query of blanks equals no query: the appointments tile and both
// active services. With "  PELO " the blanks and the case are ignored, "Corte de pelo" matches,
// and the appointments tile goes away as it does for any real search text. The query "tinte"
// matches just the inactive service, so the list is empty.
INSTANTIATE_TEST_SUITE_P(Services, GridItems,
                         ::testing::Values(QueryCase{"empty_shows_appointments_and_active", "", true, {"a", "b"}},
                                           QueryCase{"blanks_only_count_as_empty", "   ", true, {"a", "b"}},
                                           QueryCase{"trimmed_any_case", "  PELO ", false, {"a"}},
                                           QueryCase{"inactive_never", "tinte", false, {}}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ServicesRules, QuantitiesAddUpAndTypesShowTheirLowestPrice) {
    TicketState ticket = TicketState::empty();
    // The same service on two lines, 1 and 2, must count as 3. The product line of 5 has no
    // service id and must not add an entry of its own, hence the size of 1.
    TicketLine one;
    one.serviceId = u"a"_s;
    one.quantity = 1;
    TicketLine two = one;
    two.quantity = 2;
    TicketLine product;
    product.productId = u"p"_s;
    product.quantity = 5;
    ticket.lines = TicketLines{one, two, product};
    const auto quantities = serviceQuantities(ticket);
    EXPECT_EQ(quantities.at(u"a"_s), 3);
    EXPECT_EQ(quantities.size(), 1u);

    PosService typed = service("t", "Corte", 40000);
    // The cheapest type stands second and the service's own price is 40000, so neither "take the
    // first" nor "take the base price" would give the expected 300.00. A service without types
    // shows its plain price, without "From".
    typed.variants = {{u"v1"_s, u"Largo"_s, 50000}, {u"v2"_s, u"Corto"_s, 30000}};
    EXPECT_EQ(serviceTilePrice(typed, u"DOP"_s, *en), u"From RD$300.00"_s);
    EXPECT_EQ(serviceTilePrice(service("x", "Cejas", 15000), u"DOP"_s, *en), u"RD$150.00"_s);
}

TEST(ServicesRules, TheServicesOwnProfessionalsComeFirst) {
    StaffDefaults defaults;
    // The third professional takes no appointments and must drop out of the list, which leaves two
    // of three.
    defaults.staff = {Professional{.id = u"p1"_s, .name = u"Uno"_s}, Professional{.id = u"p2"_s, .name = u"Dos"_s},
                      Professional{.id = u"p3"_s, .name = u"Tres"_s, .takesAppointments = false}};
    PosService s = service("a", "Corte", 500);
    // Naming the second professional moves that one ahead of the first. The other is still
    // offered, after the service's own.
    s.staffIds = {u"p2"_s};
    const auto staff = staffForService(s, defaults);
    ASSERT_EQ(staff.size(), 2u);
    EXPECT_EQ(staff[0].id, u"p2"_s);
    EXPECT_EQ(staff[1].id, u"p1"_s);
}

// ---- the service sheet ----

PosService withOptions() {
    PosService s = service("s", "Corte y barba", 40000);
    // Two extras with different prices, so a total tells which of them are on.
    s.extras = {{u"e1"_s, u"Toalla"_s, 10000}, {u"e2"_s, u"Mascarilla"_s, 5000}};
    return s;
}

TEST(ServiceSheetChoice, ExtrasAddUpInTheServicesOrderAndToggle) {
    // The sheet writes its running price into this button's text, so the test reads the label to
    // check what the user would see.
    auto *add = new AppButton(QString(), kFilledButton);
    ServiceSheet sheet(*en, u"DOP"_s, withOptions(), {}, std::nullopt, add);
    EXPECT_EQ(add->text(), u"Add RD$400.00"_s);
    // Tapped in the reverse of the service's order: 40000 + 5000 + 10000 = 55000, shown as
    // RD$550.00.
    sheet.toggleExtra(u"e2"_s);
    sheet.toggleExtra(u"e1"_s);
    EXPECT_EQ(sheet.priceMinor(), 55000);
    EXPECT_EQ(add->text(), u"Add RD$550.00"_s);
    const auto extras = sheet.choice().extras;
    ASSERT_EQ(extras.size(), 2u);
    EXPECT_EQ(extras[0].name, u"Toalla"_s);  // the service's order, not the taps'
    // A second toggle takes an extra off again, which brings the price back to the base 40000.
    sheet.toggleExtra(u"e1"_s);
    sheet.toggleExtra(u"e2"_s);
    EXPECT_EQ(sheet.priceMinor(), 40000);
    delete add;
}

TEST(ServiceSheetChoice, TheFirstTypeIsTakenAndOnlyATappedProfessionalReturns) {
    PosService s = service("s", "Corte", 40000);
    // The first type is neither the cheapest nor priced like the service itself, so RD$500.00 on
    // the button proves that the first one is taken and that its price replaces the base 40000.
    s.variants = {{u"v1"_s, u"Largo"_s, 50000}, {u"v2"_s, u"Corto"_s, 30000}, {u"v3"_s, u"Niño"_s, 20000}};
    const Professional pedro{.id = u"p1"_s, .name = u"Pedro"_s};
    // Handed over as the suggested professional although not in the list of those offered; the
    // choice must then carry no staff until somebody is tapped.
    const Professional stranger{.id = u"zz"_s, .name = u"Nadie"_s};
    auto *add = new AppButton(QString(), kFilledButton);
    ServiceSheet sheet(*en, u"DOP"_s, s, {pedro}, stranger, add);
    EXPECT_EQ(sheet.choice().variant->id, u"v1"_s);
    EXPECT_EQ(add->text(), u"Add RD$500.00"_s);
    EXPECT_FALSE(sheet.choice().staff);
    sheet.pickVariant(u"v3"_s);
    sheet.pickProfessional(pedro);
    EXPECT_EQ(sheet.choice().variant->id, u"v3"_s);
    EXPECT_EQ(sheet.choice().staff->id, u"p1"_s);
    EXPECT_EQ(add->text(), u"Add RD$200.00"_s);
    delete add;
}

// ---- the grid over the fake server ----

struct GridRig {
    // The override has to exist before the rig does, but the data to fill it sits in the rig's
    // fake API. So the cell reads through a shared pointer that starts out empty; the body fills
    // the catalog from the API's demo data and invalidates the cell to have it read again.
    GridRig()
        : catalog(std::make_shared<ServicesCatalog>()),
          s(u"en"_s, u"emp_cashier"_s, u"4826"_s, {},
            {overrideWith(servicesCatalogProvider,
                          [c = catalog](Ref &) -> QCoro::Task<ServicesCatalog> { co_return *c; })}) {
        // Copied into JSON arrays so that ServicesCatalog::fromJson can parse them in one object,
        // as it would a server's answer.
        Json services = Json::array();
        for (const Json &j : s.rig.api.data().services) services.push_back(j);
        Json staff = Json::array();
        for (const Json &j : s.rig.api.data().professionals) staff.push_back(j);
        *catalog = ServicesCatalog::fromJson(Json{{"services", services}, {"staff", staff}});
        s.rig.scope->invalidate(servicesCatalogProvider);
        grid = s.rig.show(new ServicesGrid(s.rig.context()));
        // Seven tiles mean the filled catalog, not the empty one, has reached the grid. EXPECT is
        // used because googletest's ASSERT macros cannot be used in a constructor.
        EXPECT_TRUE(s.rig.waitUntil([&] { return grid->items().count() == 7; }));
    }
    // Must stay declared before s, whose initializer copies this pointer into the override.
    std::shared_ptr<ServicesCatalog> catalog;
    SignedInRig s;
    ServicesGrid *grid = nullptr;
    // Reads the ticket afresh at each call, so the waits can poll it.
    [[nodiscard]] TicketState ticket() { return s.rig.scope->read(ticketProvider); }
};

TEST(ServicesGridPage, APlainServiceGoesInAtOnceAndATypedOneThroughItsSheet) {
    GridRig g;
    ScreenRig &rig = g.s.rig;
    // A real click on the beard tile (index 2: appointments, cut, beard...).
    const QRectF beard = g.grid->view()->itemRectInViewport(2);
    // The rectangle is in viewport coordinates, so the click goes to the viewport and not to the
    // view around it.
    QTest::mouseClick(g.grid->view()->viewport(), Qt::LeftButton, {}, beard.center().toPoint());
    // The ticket is polled because the line may arrive after the click has returned. This service
    // has no types, so no sheet may show up on the way.
    ASSERT_TRUE(rig.waitUntil([&] { return g.ticket().lines.size() == 1; }));
    EXPECT_EQ(g.ticket().lines.front().serviceId, u"svc_barba"_s);
    EXPECT_EQ(g.ticket().lines.front().unitPriceMinor, 30000);
    EXPECT_EQ(rig.find(u"service-sheet"_s), nullptr);

    g.grid->tap(1);  // the cut has types
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"variant-var_corte_degradado"_s) != nullptr; }));
    // The first type is taken before any tap, giving 500.00; tapping the other type moves the
    // button to 600.00.
    EXPECT_EQ(rig.find<AppButton>(u"service-add"_s)->text(), u"Add RD$500.00"_s);
    rig.click(u"variant-var_corte_degradado"_s);
    EXPECT_EQ(rig.find<AppButton>(u"service-add"_s)->text(), u"Add RD$600.00"_s);
    rig.click(u"service-staff-pro_carla"_s);
    rig.click(u"service-add"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return g.ticket().lines.size() == 2; }));
    const TicketLine &cut = g.ticket().lines.back();
    EXPECT_EQ(cut.unitPriceMinor, 60000);

    // A long press always opens the sheet; dismissing it adds nothing.
    g.grid->longPress(2);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"service-sheet"_s) != nullptr; }));
    rig.press(Qt::Key_Escape);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"service-sheet"_s) == nullptr; }));
    // Gives a line added late by the dismissed sheet time to appear, so the unchanged count of 2
    // means something.
    rig.settle();
    EXPECT_EQ(g.ticket().lines.size(), 2u);
}

TEST(ServicesGridPage, AnAppointmentBuildsTheTicketWithItsDepositAndClient) {
    GridRig g;
    ScreenRig &rig = g.s.rig;
    // Tile 0 is the appointments tile, which opens a sheet and does not add a line itself.
    g.grid->tap(0);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"appointment-apt_1"_s) != nullptr; }));
    EXPECT_NE(rig.find(u"appointment-paid"_s), nullptr);
    EXPECT_TRUE(rig.find(u"appointment-apt_2"_s) != nullptr);
    rig.click(u"appointment-apt_1"_s);
    // Picking an appointment closes the sheet by itself, so its disappearance is the sign that the
    // pick went through.
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"appointments-sheet"_s) == nullptr; }));
    // One copy for the checks that follow. The appointment brings three things at once: its line,
    // its client and the deposit already paid, 20000 or RD$200.00.
    const TicketState ticket = g.ticket();
    ASSERT_EQ(ticket.lines.size(), 1u);
    EXPECT_EQ(ticket.lines.front().appointmentId, u"apt_1"_s);
    ASSERT_TRUE(ticket.customer);
    EXPECT_EQ(ticket.customer->id, u"cust_5"_s);
    ASSERT_EQ(ticket.deposits.size(), 1u);
    EXPECT_EQ(ticket.deposits.front().amountMinor, 20000);
    // Open again: the appointment is on the ticket and can no longer be tapped.
    g.grid->tap(0);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"appointment-in-ticket"_s) != nullptr; }));
    // A click that must do nothing; after settling, the ticket still has its single line.
    rig.click(u"appointment-apt_1"_s);
    rig.settle();
    EXPECT_EQ(g.ticket().lines.size(), 1u);
}

TEST(ServicesGridPage, NoAppointmentsLeftShowsTheEmptyState) {
    auto catalog = std::make_shared<ServicesCatalog>();
    // The seeding hook empties the fake server's appointments, so the sheet has nothing to list
    // and shows its empty state.
    SignedInRig s(u"es"_s, u"emp_cashier"_s, u"4826"_s, [](FakeApi &api) { api.data().appointments.clear(); });
    auto *host = s.host;
    // Started without waiting for its result; the test watches for the widget in the sheet
    // instead.
    detach(showTodayAppointments(host, s.rig.context()), u"test"_s);
    ASSERT_TRUE(s.rig.waitUntil([&] { return s.rig.find(u"appointments-empty"_s) != nullptr; }));
}

// ---- screenshots ----

OVRA_PAGE_SCREENSHOT(service_sheet, "service-sheet") {
    PosService s = PosService::fromJson(Json{{"id", "svc_corte_barba"},
                                             {"name", "Corte y barba"},
                                             {"price_minor", 70000},
                                             {"duration_min", 45},
                                             {"category_name", "Barbería"}});
    // Types and extras are set by hand, so the picture shows both sections of the sheet whatever
    // the demo data holds.
    s.variants = {{u"v1"_s, u"Clásico"_s, 70000, 45}, {u"v2"_s, u"Degradado"_s, 80000, 60}};
    s.extras = {{u"e1"_s, u"Toalla caliente"_s, 10000}, {u"e2"_s, u"Mascarilla"_s, 15000}};
    const std::vector<Professional> pros{{.id = u"p1"_s, .name = u"Pedro Almonte"_s},
                                         {.id = u"p2"_s, .name = u"Carla Méndez"_s}};
    auto *session = new ShotSession(&scene.navigator, scene.clock);
    detach(showServiceSheet(
               &scene.page, session->context(scene.navigator),
               ServiceSheetRequest{
                   .currencyCode = u"DOP"_s, .professional = pros.front(), .service = s, .professionals = pros}),
           u"shot"_s);
    // Lets the detached task run far enough to put the sheet up. Were it not found, the picture
    // would show the scene without the picks below.
    QCoreApplication::processEvents();
    if (auto *sheet = scene.navigator.findChild<ServiceSheet *>()) {
        // The second type with one extra: 80000 + 10000 = 90000.
        sheet->pickVariant(u"v2"_s);
        sheet->toggleExtra(u"e1"_s);
    }
}

OVRA_PAGE_SCREENSHOT(appointments_sheet, "appointments-sheet") {
    auto *session = new ShotSession(&scene.navigator, scene.clock);
    detach(showTodayAppointments(&scene.page, session->context(scene.navigator)), u"shot"_s);
    session->settle([&] { return scene.navigator.findChild<QWidget *>(u"appointment-apt_1"_s) != nullptr; }, 5000);
}

OVRA_PAGE_SCREENSHOT(services_grid, "services-grid") {
    // The demo's services, as the local store would hold them after a sync.
    auto catalog = std::make_shared<ServicesCatalog>();
    auto *session =
        new ShotSession(&scene.navigator, scene.clock, {},
                        {overrideWith(servicesCatalogProvider, [catalog](Ref &) -> QCoro::Task<ServicesCatalog> {
                            ServicesCatalog copy = *catalog;  // never moved from
                            co_return copy;
                        })});
    // Filled after the session is built, because the demo data lives in the session's own API.
    Json services = Json::array();
    for (const Json &j : session->api.data().services) services.push_back(j);
    Json staff = Json::array();
    for (const Json &j : session->api.data().professionals) staff.push_back(j);
    *catalog = ServicesCatalog::fromJson(Json{{"services", services}, {"staff", staff}});
    session->scope->invalidate(servicesCatalogProvider);  // read once already while signing in
    const ScreenContext context = session->context(scene.navigator);
    auto *grid = new ServicesGrid(context);
    scene.column.addWidget(grid, 1);
    // The same seven tiles as in GridRig: the filled catalog has arrived, so the pictures do not
    // catch an empty grid.
    session->settle([&] { return grid->items().count() == 7; }, 5000);
    auto ticket = context.read(ticketProvider.notifier());
    ASSERT_GT(catalog->services.size(), 1u);
    // Added twice, so the tile has a quantity of 2 to show; serviceQuantities sums by service,
    // whether the ticket holds one line or two.
    ticket->addService(catalog->services[1]);
    ticket->addService(catalog->services[1]);
    session->settle();
}

TEST(ServicesScreenshots, RenderInBothThemesAndLanguages) {
    const auto files = renderRegisteredScreenshots();
    // Three page scenes at eight pictures each: two window sizes, two themes and two languages.
    EXPECT_EQ(files.size(), 24u);
    for (const QString &file : files) EXPECT_GT(QFileInfo(file).size(), 0) << file.toStdString();
}

}  // namespace
}  // namespace ovra::test

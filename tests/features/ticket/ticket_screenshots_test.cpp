// The ticket panel and its sheets drawn in both themes and languages, at the main window's sizes.

#include "features/staff_pick/staff_picker.h"
#include "features/ticket/ticket_panel.h"
#include "features/ticket/ticket_sheets.h"
#include "core/ticket/missing_staff.h"
#include "support/screen_rig/screen_rig.h"
#include "support/screenshots/screenshots.h"
#include "support/wait.h"
#include "ticket_fixture.h"
#include "widgets/kit/pill_row.h"
#include "widgets/overlay/run_action.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHBoxLayout>

#include <gtest/gtest.h>

namespace ovra::test {
namespace {

using namespace Qt::StringLiterals;

// The panel's cells, owned by the scene's navigator.
class ShotBits final : public QObject {
public:
    ShotBits(QObject *owner, Clock &clock, StaffDefaults staff) : QObject(owner) {
        // The staff list is looked at before it is moved into the overrides on the next line; read
        // afterwards, it could be empty and the services would be off in every picture.
        const bool servicesOn = !staff.staff.empty();
        auto overrides = cells.overrides(servicesOn, std::move(staff));
        // Only the clock's address is handed over, so the scene's clock has to outlive this scope.
        overrides.push_back(overrideWithValue(clockProvider, &clock));
        scope = std::make_unique<Scope>(std::move(overrides));
    }
    // Alternates the scope's passes with the event loop until `done` holds. The body runs before
    // the test, so the default `done` still gives one full round. After 5 s it gives up without
    // failing, and the picture shows whatever is there by then.
    void settle(const std::function<bool()> &done = [] { return true; }) {
        QElapsedTimer waited;
        waited.start();
        do {
            scope->flush();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        } while (!done() && waited.elapsed() < 5000);
        // The last events may have changed cells again: one more pass takes that in, and the loop
        // then delivers what the pass queued.
        scope->flush();
        QCoreApplication::processEvents();
    }
    // Declared before the scope, so it is destroyed after it: the scope's overrides were made from
    // these cells.
    TicketCells cells;
    std::unique_ptr<Scope> scope;
    RecordingNav nav;
};

// The register's page as the sell page lays it out: the catalog's room, and the panel in a 400-px column.
struct Shot {
    // Owned by the navigator, not by Shot. A Shot is a handful of pointers and may be copied into
    // lambdas, but it is of use only while the scene lives.
    ShotBits *bits;
    TicketPanel *panel;
    ScreenContext context;
    std::shared_ptr<TicketNotifier> ticket() const { return bits->scope->read(ticketProvider.notifier()); }
};

// Gives back a page that has already settled once. An empty staff list, the default, also turns
// services off in ShotBits, so a picture with services must pass at least one person.
Shot shotPage(ScreenshotScene &scene, StaffDefaults staff = {}) {
    auto *bits = new ShotBits(&scene.navigator, scene.clock, std::move(staff));
    const ScreenContext context(*bits->scope, bits->nav, scene.navigator);
    auto *page = new QWidget;
    auto *row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The stretch takes all the width the fixed column leaves, which keeps the panel at the right
    // edge at every window size.
    row->addStretch(1);
    auto *panel = new TicketPanel(context);
    panel->setFixedWidth(400);
    row->addWidget(panel);
    scene.navigator.replaceAll(page);
    bits->settle();
    return Shot{bits, panel, context};
}

// Puts a discount, a changed price, a weighed line and a customer with credit on one ticket. It
// relies on fillTicket() leaving at least two lines, as the second one is edited.
void fillRich(const Shot &shot) {
    fillTicket(*shot.bits->scope);
    auto ticket = shot.ticket();
    // The key is copied out, so it stays valid while the calls below change the lines.
    const QString oil = ticket->state().lines.at(1).key;
    ticket->setLineDiscount(oil, Discount{.type = DiscountType::percent, .value = 10});
    ticket->setPriceOverride(oil, 9500);
    CatalogProduct cheese = catalogProduct("cheese", "Queso de freír", 32000);
    cheese.saleUnit = SaleUnit::pound;
    ticket->addWeighed(cheese, 1.25);
    PosCustomer customer{.id = u"c1"_s, .name = u"María Fernández"_s, .taxId = u"001-1234567-8"_s};
    customer.credit = CreditAccountRow{.balanceMinor = 125000, .availableMinor = 75000, .overdueMinor = 5000};
    ticket->setCustomer(customer);
    shot.bits->settle();
}

// The context comes by value because a coroutine keeps its parameters in its own frame: it is
// still there when the picker resumes it. The choice itself is dropped, since only the open picker
// matters. "p_ana" must be among the staff given to shotPage() for a row to be selected.
QCoro::Task<> pickSeller(QWidget *panel, ScreenContext context) {
    const AppLocalizations &l10n = context.texts();
    auto picker =
        showStaffPicker(panel, context, context.read(staffDefaultsProvider).staff,
                        StaffPickerOptions{.title = l10n.isSpanish() ? u"¿Quién lo vendió?"_s : u"Who sold it?"_s,
                                           .icon = u"storefront"_s,
                                           .selectedId = u"p_ana"_s,
                                           .allowNone = true});
    (void)co_await std::move(picker);
}
// Needs a ticket with at least one line. The editor stays open for the picture, so the code after
// the await runs only once it is closed.
QCoro::Task<> editFirst(QWidget *panel, ScreenContext context) {
    auto editor = showLineEditor(panel, context, context.read(ticketProvider).lines.at(0));
    (void)co_await std::move(editor);
}
QCoro::Task<> park(QWidget *panel, ScreenContext context) {
    auto sheet = showParkSheet(panel, context);
    (void)co_await std::move(sheet);
}

// Starts the opener as an action on the panel and settles, without waiting for the action to end.
// Waiting would never return, as nobody is there to close the sheet.
template <typename Open>
void openSheet(const Shot &shot, Open opener) {
    startAction(shot.panel, [opener] { return opener(); });
    shot.bits->settle();
}

OVRA_PAGE_SCREENSHOT(panel_empty, "ticket-panel-empty") {
    shotPage(scene);
}

OVRA_PAGE_SCREENSHOT(panel_lines, "ticket-panel") {
    const Shot shot = shotPage(scene);
    fillRich(shot);
}

OVRA_PAGE_SCREENSHOT(panel_undo, "ticket-panel-undo") {
    const Shot shot = shotPage(scene);
    fillTicket(*shot.bits->scope);
    // The second line goes after the ticket is filled, so the picture shows the panel just after a
    // removal.
    shot.ticket()->remove(shot.ticket()->state().lines.at(1).key);
    shot.bits->settle();
}

OVRA_PAGE_SCREENSHOT(panel_staff, "ticket-panel-staff") {
    const Shot shot =
        shotPage(scene, StaffDefaults{.staff = {Professional{.id = u"p_ana"_s, .name = u"Ana Pérez"_s},
                                                Professional{.id = u"p_luis"_s, .name = u"Luis Gómez"_s}}});
    fillTicket(*shot.bits->scope);
    PosService cut{.id = u"s1"_s, .name = u"Corte clásico"_s, .priceMinor = 40000};
    shot.ticket()->addService(cut);
    // The set is written directly, with no attempt to charge. The service was added last, so
    // back() is its line and the only one marked.
    shot.bits->scope->set(missingStaffProvider, std::set<QString>{shot.ticket()->state().lines.back().key});
    shot.bits->settle();
    openSheet(shot, [shot] { return pickSeller(shot.panel, shot.context); });
}

OVRA_PAGE_SCREENSHOT(panel_services, "ticket-panel-services") {
    const Shot shot = shotPage(scene, StaffDefaults{.staff = {Professional{.id = u"p_ana"_s, .name = u"Ana Pérez"_s}}});
    fillTicket(*shot.bits->scope);
    shot.ticket()->addService(PosService{.id = u"s1"_s, .name = u"Corte clásico"_s, .priceMinor = 40000});
    shot.ticket()->addService(PosService{.id = u"s2"_s, .name = u"Barba"_s, .priceMinor = 25000});
    // at(3) is the fourth line, so this depends on how many lines fillTicket() makes: with three,
    // it is the first service, and back() below is the second, left without staff.
    shot.ticket()->setLineStaff(shot.ticket()->state().lines.at(3).key,
                                Professional{.id = u"p_ana"_s, .name = u"Ana Pérez"_s});
    shot.bits->scope->set(missingStaffProvider, std::set<QString>{shot.ticket()->state().lines.back().key});
    shot.bits->settle();
}

OVRA_PAGE_SCREENSHOT(line_editor, "ticket-line-editor") {
    const Shot shot = shotPage(scene);
    fillRich(shot);
    // The session is set before the editor opens, so the editor is built for this cashier from the
    // start.
    shot.bits->cells.session->setState(PosContextValue::data(cashierContext({})));
    openSheet(shot, [shot] { return editFirst(shot.panel, shot.context); });
    // Emits the signal itself instead of faking a click, choosing the second pill (index 1) of
    // each row. The rows are found by object name; if that changes, the loop does nothing and the
    // picture shows the first state.
    for (auto *chips : scene.navigator.findChildren<PosPillRowView *>(u"discount-chips"_s)) emit chips->pillTapped(1);
    shot.bits->settle();
}

OVRA_PAGE_SCREENSHOT(ticket_discount, "ticket-discount-sheet") {
    const Shot shot = shotPage(scene);
    fillTicket(*shot.bits->scope);
    // Set before the sheet opens, so the sheet is drawn with a discount already in place.
    shot.ticket()->setTicketDiscount(Discount{.type = DiscountType::percent, .value = 15}, u"Cliente frecuente"_s);
    openSheet(shot, [shot] { return showTicketDiscountSheet(shot.panel, shot.context); });
}

OVRA_PAGE_SCREENSHOT(coupon, "ticket-coupon-sheet") {
    const Shot shot = shotPage(scene);
    fillTicket(*shot.bits->scope);
    shot.ticket()->setCoupon(u"VERANO10"_s);
    openSheet(shot, [shot] { return showCouponSheet(shot.panel, shot.context); });
}

OVRA_PAGE_SCREENSHOT(park, "ticket-park-sheet") {
    const Shot shot = shotPage(scene);
    fillTicket(*shot.bits->scope);
    openSheet(shot, [shot] { return park(shot.panel, shot.context); });
}

OVRA_PAGE_SCREENSHOT(parked, "ticket-parked-sheet") {
    const Shot shot = shotPage(scene);
    fillTicket(*shot.bits->scope);
    // Parking has to be finished before bread is added, or the bread could land on the ticket
    // being parked. The second sale is parked without a note, so the list shows both kinds.
    ovra::test::waitFor(parkCurrentTicket(*shot.bits->scope, u"Señora del vestido rojo"_s));
    shot.ticket()->addProduct(catalogProduct("bread", "Pan sobao", 2500));
    ovra::test::waitFor(parkCurrentTicket(*shot.bits->scope));
    openSheet(shot, [shot] { return showParkedSalesSheet(shot.panel, shot.context); });
    // openSheet() settles for a single round, which may end before the parked sales are loaded;
    // this waits up to 5 s for the total to appear.
    shot.bits->settle([&] { return scene.navigator.findChild<QWidget *>(u"parked-total"_s) != nullptr; });
}

TEST(TicketPanelScreenshots, RenderInBothThemesAndLanguages) {
    const auto files = renderRegisteredScreenshots();
    // Ten pictures are registered above, each drawn in 8 variants: 80 files. Adding or removing a
    // picture means changing the 10.
    EXPECT_EQ(files.size(), 10u * 8u);
    // A file that was never written also has size 0 here, and EXPECT goes on to name each bad
    // file.
    for (const QString &file : files) EXPECT_GT(QFileInfo(file).size(), 0) << file.toStdString();
}

}  // namespace
}  // namespace ovra::test

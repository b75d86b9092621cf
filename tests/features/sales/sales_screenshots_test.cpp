// Pictures of the sales screens in light and dark, Spanish and English, at both window sizes, under
// <build>/screenshots/, for people to look at: the list (refused, waiting and discarded sales beside the
// server's), the refused-sale sheet, the sale detail of a transfer and of a cash sale, the void sheet, the return
// and the tax-credit invoice, and a barber's sale with its professionals and their correction form.

#include "core/async/detach.h"
#include "core/db/pos_database.h"
#include "core/state/sales_list/sale_detail.h"
#include "core/state/sales_list/sales_list.h"
#include "core/state/shift_controller.h"
#include "fake_api/fake_api_internal.h"
#include "features/sales/failed_sale_sheet.h"
#include "features/sales/invoice_b01_page.h"
#include "features/sales/return_page.h"
#include "features/sales/sale_detail_page.h"
#include "features/sales/sales_flow.h"
#include "features/sales/sales_page.h"
#include "features/sales/staff_correction.h"
#include "core/state/services_state.h"
#include "features/sales/void_sale_sheet.h"
#include "support/clock/fake_clock.h"
#include "support/screen_rig/signed_in_rig.h"
#include "support/screenshots/screenshots.h"

#include <gtest/gtest.h>

#include <QFileInfo>

namespace ovra::test {
namespace {

using namespace Qt::StringLiterals;

// The demo business with its sales history, signed in as the owner, a shift open and three sales kept on this
// register: one waiting, one refused, one discarded.
ShotSession *salesSession(FakeClock &clock) {
    // Returned without an owner; showPage makes it a child of the page, which then deletes it.
    auto *session = new ShotSession(nullptr, clock, [](FakeApi &api) { seedDemoSalesHistory(api.data()); }, {},
                                    {.id = u"emp_owner"_s, .pin = u"2580"_s});
    // The shift has to be open before anything else is set up, because both the demo history and
    // the kept copies are tied to its id.
    const Shift shift = test::waitFor(session->scope->read(shiftProvider.notifier())->open(100000));
    moveDemoHistoryTo(session->api.data(), shift.id);  // the history as this shift's own sales
    // Stores one sale with its outbox entry and then brings the entry to the wanted state. The
    // same id serves as sale id, local code, outbox id and client_sale_id, which is how markFailed
    // and markDone below find the entry again. With neither flag set, the entry is left as it was
    // queued.
    auto keep = [&](const char *id, int minutesAgo, std::int64_t total, bool refused, bool discarded) {
        Json copy = {
            {"id", id},
            {"code", ""},
            {"local_code", id},
            {"status", "completed"},
            {"sold_at",
             QDateTime::currentDateTimeUtc().addSecs(-60LL * minutesAgo).toString(Qt::ISODate).toStdString()},
            {"employee", {{"name", "Ana Rodríguez"}}},
            {"totals", {{"total_minor", total}, {"subtotal_minor", total}}},
            {"lines",
             Json::array(
                 {{{"id", "l1"}, {"name", "Malta Morena 12 oz"}, {"quantity", 2}, {"line_total_minor", total}}})},
            {"payments", Json::array({{{"method", "cash"}, {"amount_minor", total}}})},
            {"currency_code", "DOP"},
            {"pending_sync", !discarded}};
        // A discarded copy carries its reason and has pending_sync false. A refused one keeps
        // pending_sync true, and its refusal is recorded through markFailed below, not in this
        // JSON.
        if (discarded) {
            copy["discarded"] = true;
            copy["discard_reason"] = "Cobrada dos veces";
        }
        test::waitFor(session->database->saveLocalSaleAndEnqueue(
            LocalSaleCopy{.id = QString::fromLatin1(id),
                          .json = copy,
                          .shiftId = shift.id,
                          .soldAt = QDateTime::currentDateTimeUtc().addSecs(-60LL * minutesAgo)},
            OutboxEntry{.id = QString::fromLatin1(id),
                        .kind = toWire(OutboxKind::saleCreate),
                        .payload = {{"client_sale_id", id}}}));
        if (refused)
            test::waitFor(session->database->markFailed(QString::fromLatin1(id), u"PRODUCT_NOT_FOUND"_s, u"x"_s));
        // Closes the outbox entry too, so that the queue agrees with the copy, which no longer
        // says it is pending.
        if (discarded) test::waitFor(session->database->markDone(QString::fromLatin1(id)));
    };
    // The scenes below use these ids: C1-0042 for the waiting detail and C1-0041 for the refused
    // sheet. Changing one here means changing it there as well.
    keep("C1-0042", 3, 12000, false, false);
    keep("C1-0041", 6, 6000, true, false);
    keep("C1-0040", 70, 4500, false, true);
    return session;
}

// Puts a page on the scene and ties the session's life to it. The build callback gets the
// session's context and returns a new page without a parent. The session pointer stays usable for
// as long as the page lives, which is what lets the scenes go on reading from its scope
// afterwards.
template <typename Build>
QWidget *showPage(ScreenshotScene &scene, ShotSession *bits, Build build) {
    QWidget *page = build(bits->context(scene.navigator));
    // Qt deletes children in the order they were added, so a session added last is still there
    // while the earlier children are being destroyed.
    bits->setParent(page);  // after the page's own watchers: they let go of the scope first
    scene.navigator.replaceAll(page);
    page->resize(scene.navigator.size());
    bits->idle();
    return page;
}

QWidget *showList(ScreenshotScene &scene, ShotSession *bits) {
    QWidget *page = showPage(scene, bits, [](ScreenContext c) { return new SalesPage(c); });
    // The three sales kept on this register cannot reach ten rows by themselves, so this holds on
    // until the server's history has joined the list. The value is tested before its size is read,
    // since there is none while the list loads.
    bits->settle(
        [bits] {
            const auto rows = bits->scope->read(salesListProvider);
            return rows.value() && rows.value()->size() >= 10;
        },
        3000);
    bits->idle();
    return page;
}

// Works for a server sale and for one kept on this register alike, as the id is all that the
// provider and the page are given. Waiting for the provider keeps a half-loaded page out of the
// picture.
QWidget *showDetail(ScreenshotScene &scene, ShotSession *bits, const QString &id) {
    QWidget *page = showPage(scene, bits, [id](ScreenContext c) { return new SaleDetailPage(c, id); });
    bits->settle([bits, id] { return bits->scope->read(saleDetailProvider(id)).hasValue(); }, 3000);
    bits->idle();
    return page;
}

// scene comes from the macro and brings the clock, the navigator and the size of the picture being
// taken. The body runs again for each combination of theme, language and size, so it has to build
// its session afresh.
OVRA_PAGE_SCREENSHOT(sales_list, "sales-list") {
    showList(scene, salesSession(scene.clock));
}

OVRA_PAGE_SCREENSHOT(sales_refused_sheet, "sales-refused-sheet") {
    auto *bits = salesSession(scene.clock);
    QWidget *page = showList(scene, bits);
    // Written by hand to match the refused sale that salesSession keeps: same id and same error
    // code. The sheet gets this row directly, without looking it up in the list.
    SaleRow row{.id = u"C1-0041"_s, .code = u"C1-0041"_s, .syncError = u"PRODUCT_NOT_FOUND"_s};
    // The sheet is started without waiting for its result, because nobody answers it here and the
    // picture needs it open. The sheets in the scenes below are opened the same way.
    ovra::detach(showFailedSaleSheet(page, bits->context(scene.navigator), row), u"shot"_s);
    bits->idle();
}

OVRA_PAGE_SCREENSHOT(sale_detail_transfer, "sale-detail-transfer") {
    showDetail(scene, salesSession(scene.clock), u"sale_demo_3"_s);
}

OVRA_PAGE_SCREENSHOT(sale_detail_cash, "sale-detail-cash") {
    showDetail(scene, salesSession(scene.clock), u"sale_demo_1"_s);
}

// This sale was put straight into the register's database, so the picture shows a detail built
// from the local copy.
OVRA_PAGE_SCREENSHOT(sale_detail_waiting, "sale-detail-waiting") {
    showDetail(scene, salesSession(scene.clock), u"C1-0042"_s);
}

OVRA_PAGE_SCREENSHOT(sale_void, "sale-void-sheet") {
    auto *bits = salesSession(scene.clock);
    QWidget *page = showDetail(scene, bits, u"sale_demo_4"_s);
    // Can be read at once because showDetail has already waited for this same provider to have a
    // value.
    const Sale sale = bits->scope->read(saleDetailProvider(u"sale_demo_4"_s)).value()->sale;
    ovra::detach(showVoidSaleSheet(page, bits->context(scene.navigator), sale, std::nullopt), u"shot"_s);
    bits->idle();
    scene.expectVisible(u"void-reasons"_s);
    scene.expectVisible(u"void-submit"_s);
}

OVRA_PAGE_SCREENSHOT(sale_return, "sale-return") {
    auto *bits = salesSession(scene.clock);
    QWidget *page =
        showPage(scene, bits, [](ScreenContext c) { return new ReturnPage(c, u"sale_demo_6"_s, std::nullopt); });
    // The wait is on the sale's own provider: the reasons and the summary expected below belong to
    // a loaded sale.
    bits->settle([bits] { return bits->scope->read(saleDetailProvider(u"sale_demo_6"_s)).hasValue(); }, 3000);
    bits->idle();
    (void)page;
    scene.expectVisible(u"return-reasons"_s);
    scene.expectVisible(u"return-summary"_s);
}

OVRA_PAGE_SCREENSHOT(sale_invoice, "sale-invoice") {
    auto *bits = salesSession(scene.clock);
    // showPage returns a plain QWidget, and the callback builds nothing but an InvoiceB01Page, so
    // the static cast holds. The typed pointer is needed to reach the page's flow.
    auto *page = static_cast<InvoiceB01Page *>(
        showPage(scene, bits, [](ScreenContext c) { return new InvoiceB01Page(c, u"sale_demo_2"_s, std::nullopt); }));
    // The customer is set on the flow once the page is up, so the picture shows the form filled in
    // without any clicks.
    page->flow()->setCustomer(
        PosCustomer{.id = u"cust_3"_s, .name = u"Ferretería El Clavo SRL"_s, .taxId = u"130123456"_s});
    bits->idle();
}

// A barber's sale whose cut names the wrong professional, with the professionals to choose from.
ShotSession *barberSession(FakeClock &clock) {
    // The provider is overridden with this fixed list, so the choice of professionals does not
    // depend on what the fake server holds. pro_pedro must stay in it, as the cut below names him.
    StaffDefaults staff;
    staff.staff = {Professional{.id = u"pro_carla"_s, .name = u"Carla Méndez"_s, .position = 0},
                   Professional{.id = u"pro_pedro"_s, .name = u"Pedro Almonte"_s, .position = 1},
                   Professional{.id = u"pro_luisa"_s, .name = u"Luisa Fermín"_s, .position = 2}};
    std::vector<Override> more;
    more.push_back(overrideWithValue(staffDefaultsProvider, staff));
    return new ShotSession(nullptr, clock,
                           [](FakeApi &api) {
                               // Seeding comes first, since the sale changed below is part of that
                               // history and the result of find is dereferenced straight away.
                               seedDemoSalesHistory(api.data());
                               Json &sale = *api.data().find(api.data().sales, u"sale_demo_2"_s);
                               // Replaces the seeded lines with a service done by a professional
                               // and a product with none. The line totals include 18% tax: 50000 ×
                               // 18 / 118 = 7627 and 26000 × 18 / 118 = 3966, rounded.
                               sale["lines"] = Json::array({{{"id", "line_cut"},
                                                             {"service_id", "svc_corte"},
                                                             {"staff_id", "pro_pedro"},
                                                             {"staff_name", "Pedro Almonte"},
                                                             {"name", "Corte de pelo"},
                                                             {"quantity", 1},
                                                             {"line_total_minor", 50000},
                                                             {"tax_minor", 7627}},
                                                            {{"id", "line_gel"},
                                                             {"product_id", "p_gel"},
                                                             {"staff_id", nullptr},
                                                             {"name", "Gel fijador"},
                                                             {"quantity", 1},
                                                             {"line_total_minor", 26000},
                                                             {"tax_minor", 3966}}});
                           },
                           std::move(more), {.id = u"emp_owner"_s, .pin = u"2580"_s});
}

OVRA_PAGE_SCREENSHOT(sale_detail_staff, "sale-detail-staff") {
    showDetail(scene, barberSession(scene.clock), u"sale_demo_2"_s);
}

OVRA_PAGE_SCREENSHOT(sale_correction, "sale-correction") {
    auto *bits = barberSession(scene.clock);
    QWidget *page = showDetail(scene, bits, u"sale_demo_2"_s);
    const Sale sale = bits->scope->read(saleDetailProvider(u"sale_demo_2"_s)).value()->sale;
    // The form corrects one line at a time. front() is the haircut, because barberSession puts it
    // first; swapping the lines there would open the form for the hair gel.
    ovra::detach(showStaffCorrection(page, bits->context(scene.navigator), sale.lines.front(), sale), u"shot"_s);
    bits->idle();
}

TEST(SalesScreenshots, RenderInBothThemesAndLanguages) {
    const auto files = renderRegisteredScreenshots();
    // Ten scenes above, each in two themes, two languages and two sizes: 10 × 2 × 2 × 2 = 80.
    // Adding or removing a scene changes this by eight.
    EXPECT_EQ(files.size(), 80u);
    for (const QString &file : files) EXPECT_GT(QFileInfo(file).size(), 0) << file.toStdString();
}

}  // namespace
}  // namespace ovra::test

// Pictures of the reports pages in light and dark, Spanish and English, at both window sizes, under
// <build>/screenshots/: the week by day, the professionals, a pay detail, the payout form and the change history.

#include "core/async/detach.h"
#include "core/state/reports/report_cells.h"
#include "core/state/settings/staff_pay.h"
#include "features/reports/payout_page.h"
#include "features/reports/reports_flow.h"
#include "features/reports/reports_page.h"
#include "features/reports/staff_audit_page.h"
#include "features/reports/staff_detail_page.h"
#include "reports_seed.h"
#include "support/clock/fake_clock.h"
#include "support/screen_rig/signed_in_rig.h"
#include "support/screenshots/screenshots.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QFileInfo>

namespace ovra::test {
namespace {

using namespace Qt::StringLiterals;

// The March week with one payout to Pedro and one voided, and a payout to Carla that overlaps the week.
void seedReportsShots(FakeApi &api) {
    // This has to run first: seedMarch empties the payouts, so a list set before it would be lost.
    seedMarch(api);
    auto payout = [](const char *id, const char *staff, const char *from, const char *to, std::int64_t amount,
                     const char *method, Json voided) {
        // The name follows from the staff id, so an id other than Pedro's is shown as Carla. A
        // null in voided_at marks a payout still in force, and a time there marks a voided one.
        return Json{{"id", id},
                    {"staff_id", staff},
                    {"staff_name", std::string(staff) == "pro_pedro" ? "Pedro Almonte" : "Carla Méndez"},
                    {"period_from", from},
                    {"period_to", to},
                    {"amount_minor", amount},
                    {"method", method},
                    {"note", "Adelanto"},
                    {"created_at", "2024-03-14T22:00:00Z"},
                    {"created_by_name", "Ana Rodríguez"},
                    {"voided_at", voided}};
    };
    api.data().payouts = {
        payout("po_1", "pro_pedro", "2024-03-11", "2024-03-13", 500000, "transfer", nullptr),
        payout("po_2", "pro_pedro", "2024-03-11", "2024-03-12", 150000, "cash_register", "2024-03-14T23:00:00Z"),
        payout("po_3", "pro_carla", "2024-03-01", "2024-03-12", 40000, "cash", nullptr)};
}

ShotSession *reportsSession(FakeClock &clock) {
    // The session has no parent yet. showReportsPage hands it to the page, which then owns and
    // deletes it.
    auto *session = new ShotSession(nullptr, clock, seedReportsShots, {}, {.id = u"emp_owner"_s, .pin = u"2580"_s});
    // The range is picked and waited for before a page exists, so the page starts on this week's
    // figures.
    test::waitFor(session->scope->read(reportRangeProvider.notifier())->pick(ReportPreset::thisWeek));
    return session;
}

// Takes a function that builds the page from the session's context, so one helper serves the
// different pages. The page is shown and sized first, and the wait comes last so that its data can
// load before the picture.
template <typename Build>
QWidget *showReportsPage(ScreenshotScene &scene, ShotSession *bits, Build build) {
    QWidget *page = build(bits->context(scene.navigator));
    bits->setParent(page);  // after the page's own watchers: they let go of the scope first
    scene.navigator.replaceAll(page);
    page->resize(scene.navigator.size());
    bits->idle();
    return page;
}

OVRA_PAGE_SCREENSHOT(reports_sales, "reports-sales") {
    auto *bits = reportsSession(scene.clock);
    showReportsPage(scene, bits, [](ScreenContext c) { return new ReportsPage(c); });
    scene.expectVisible(u"reports-title"_s);
    scene.expectVisible(u"chart-bars"_s);
}

OVRA_PAGE_SCREENSHOT(reports_staff, "reports-staff") {
    auto *bits = reportsSession(scene.clock);
    // The tab is set before the page is built, so the page opens on the professionals.
    bits->scope->set(reportsTabProvider, ReportsTab::staff);
    showReportsPage(scene, bits, [](ScreenContext c) { return new ReportsPage(c); });
    // Waits once more, after the wait inside showReportsPage, before the row is looked for.
    bits->idle();
    scene.expectVisible(u"staff-row-pro_pedro"_s);
}

OVRA_PAGE_SCREENSHOT(staff_detail, "reports-staff-detail") {
    auto *bits = reportsSession(scene.clock);
    showReportsPage(scene, bits, [](ScreenContext c) { return new StaffDetailPage(c, u"pro_pedro"_s); });
    bits->idle();
}

OVRA_PAGE_SCREENSHOT(payout_form, "reports-payout") {
    auto *bits = reportsSession(scene.clock);
    QWidget *page =
        showReportsPage(scene, bits, [](ScreenContext c) { return new StaffDetailPage(c, u"pro_pedro"_s); });
    // The detail page has already asked for this provider, so after the wait its value can be read
    // here and its summary given to the form.
    const AsyncValue<StaffReportDetail> detail = bits->scope->read(staffDetailProvider(u"pro_pedro"_s));
    if (!detail.value()) return;
    // The task is detached, not awaited, so the scene can go on and be pictured with the form
    // open.
    ovra::detach(showPayoutPage(page, bits->context(scene.navigator), bits->scope->read(reportRangeProvider),
                                detail.value()->summary),
                 u"shot"_s);
    bits->idle();
}

OVRA_PAGE_SCREENSHOT(staff_audit, "reports-history") {
    auto *bits = reportsSession(scene.clock);
    // No staff id is passed, unlike the detail page, which is built for one professional.
    showReportsPage(scene, bits, [](ScreenContext c) { return new StaffAuditScreen(c, std::nullopt); });
    bits->idle();
}

TEST(ReportsScreenshots, RenderInBothThemesAndLanguages) {
    const auto files = renderRegisteredScreenshots();
    // Five pages, each in two themes, two languages and two window sizes, make 5 × 8 = 40. Another
    // registered page adds eight, and this number has to follow.
    EXPECT_EQ(files.size(), 40u);
    for (const QString &file : files) EXPECT_GT(QFileInfo(file).size(), 0) << file.toStdString();
}

}  // namespace
}  // namespace ovra::test

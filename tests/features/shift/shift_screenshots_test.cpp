// Pictures of the shift pages and sheets in light and dark, Spanish and English, at both window sizes, under
// <build>/screenshots/, for people to look at: opening the register, the shift with sales, credit, transfers and
// methods, cash in, the X report, the cash count, and the register closed.

#include "core/async/detach.h"
#include "core/state/providers.h"
#include "core/state/shift_controller.h"
#include "core/state/shift_summary.h"
#include "features/shift/count_cash_page.h"
#include "features/shift/open_shift_page.h"
#include "features/shift/shift_flows.h"
#include "features/shift/shift_page.h"
#include "features/shift/shift_sheets.h"
#include "support/clock/fake_clock.h"
#include "support/screen_rig/signed_in_rig.h"
#include "support/screenshots/screenshots.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QFileInfo>

namespace ovra::test {
namespace {

using namespace Qt::StringLiterals;

// The demo business over the fake API with its own database, signed in as the owner.
ShotSession *ownerSession(FakeClock &clock) {
    return new ShotSession(nullptr, clock, {}, {}, {.id = u"emp_owner"_s, .pin = u"2580"_s});
}

// A shift opened with 2,000.00 and a morning of sales in cash, card, transfers and on credit.
void openBusyShift(ShotSession &session) {
    const Shift shift = test::waitFor(session.scope->read(shiftProvider.notifier())->open(200000));
    auto sale = [&](int n, Json payments) {
        std::int64_t total = 0;
        for (const Json &p : payments) total += p["amount_minor"].get<std::int64_t>();
        session.api.data().sales.push_back({{"id", "sale_" + std::to_string(n)},
                                            {"status", "completed"},
                                            {"shift_id", shift.id.toStdString()},
                                            {"payments", payments},
                                            {"totals", {{"total_minor", total}, {"tax_minor", total * 18 / 118}}}});
    };
    sale(1, Json::array({{{"method", "cash"}, {"amount_minor", 125000}}}));
    sale(2, Json::array({{{"method", "card"}, {"amount_minor", 86050}}}));
    sale(3, Json::array({{{"method", "transfer"},
                          {"amount_minor", 45000},
                          {"bank_name", "Banreservas"},
                          {"last4", "4821"},
                          {"proof_url", "https://x.invalid/p.jpg"}}}));
    sale(4, Json::array({{{"method", "transfer"}, {"amount_minor", 30000}, {"bank_name", "Popular"}}}));
    sale(5, Json::array({{{"method", "cash"}, {"amount_minor", 27575}}}));
    session.api.data().shifts.back()["cash_movements"].push_back({{"kind", "out"}, {"amount_minor", 15000}});
}

template <typename Build>
QWidget *showPage(ScreenshotScene &scene, ShotSession *bits, Build build) {
    QWidget *page = build(bits->context(scene.navigator));
    bits->setParent(page);  // after the page's own watchers: they let go of the scope first
    scene.navigator.replaceAll(page);
    page->resize(scene.navigator.size());
    bits->idle();
    return page;
}

OVRA_PAGE_SCREENSHOT(open_shift, "shift-open") {
    auto *bits = ownerSession(scene.clock);
    test::waitFor(bits->database->setKv(u"last_counted_cash"_s, u"350000"_s));
    showPage(scene, bits, [](ScreenContext c) { return new OpenShiftPage(c); });
}

OVRA_PAGE_SCREENSHOT(shift_closed, "shift-closed") {
    auto *bits = ownerSession(scene.clock);
    showPage(scene, bits, [](ScreenContext c) { return new ShiftPage(c); });
}

OVRA_PAGE_SCREENSHOT(shift_open, "shift-section") {
    auto *bits = ownerSession(scene.clock);
    openBusyShift(*bits);
    showPage(scene, bits, [](ScreenContext c) { return new ShiftPage(c); });
}

OVRA_PAGE_SCREENSHOT(cash_in, "shift-cash-in") {
    auto *bits = ownerSession(scene.clock);
    openBusyShift(*bits);
    QWidget *page = showPage(scene, bits, [](ScreenContext c) { return new ShiftPage(c); });
    ovra::detach(showCashMovementSheet(page, bits->context(scene.navigator), u"DOP"_s, u"in"_s), u"shot"_s);
    bits->idle();
}

OVRA_PAGE_SCREENSHOT(x_report, "shift-x-report") {
    auto *bits = ownerSession(scene.clock);
    openBusyShift(*bits);
    QWidget *page = showPage(scene, bits, [](ScreenContext c) { return new ShiftPage(c); });
    const Shift shift = *bits->scope->read(shiftProvider);
    const AsyncValue<ShiftSummary> summary = bits->scope->read(shiftSummaryProvider);
    if (!summary.value()) return;
    ovra::detach(showShiftReportSheet(page, bits->context(scene.navigator), shift, *summary.value()), u"shot"_s);
    bits->idle();
}

OVRA_PAGE_SCREENSHOT(count_cash, "shift-count") {
    auto *bits = ownerSession(scene.clock);
    openBusyShift(*bits);
    showPage(scene, bits, [](ScreenContext c) { return new CountCashPage(c); });
    auto flow = bits->scope->read(countCashFlowProvider.notifier());
    flow->setCount(200000, 1);
    flow->setCount(100000, 2);
    flow->setCount(50000, 1);
    flow->setCount(10000, 3);
    flow->setCount(2500, 1);
    bits->idle();
}

TEST(ShiftScreenshots, RenderInBothThemesAndLanguages) {
    const auto files = renderRegisteredScreenshots();
    EXPECT_EQ(files.size(), 48u);
    for (const QString &file : files) EXPECT_GT(QFileInfo(file).size(), 0) << file.toStdString();
}

}  // namespace
}  // namespace ovra::test

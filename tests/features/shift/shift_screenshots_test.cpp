// Pictures of the shift pages and sheets in light and dark, Spanish and English, at both window sizes, under
// <build>/screenshots/, for people to look at: opening the register, the shift with sales, credit, transfers and
// methods, cash in, the X report, the cash count, and the register closed.

#include "core/async/detach.h"
#include "core/db/pos_database.h"
#include "core/state/providers.h"
#include "core/state/session_context.h"
#include "core/state/shift_controller.h"
#include "core/state/shift_summary.h"
#include "core/state/sync_links.h"
#include "fake_api/fake_api.h"
#include "fake_api/memory_secret_store.h"
#include "features/shift/count_cash_page.h"
#include "features/shift/open_shift_page.h"
#include "features/shift/shift_flows.h"
#include "features/shift/shift_page.h"
#include "features/shift/shift_sheets.h"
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

// The demo business over the fake API with its own database, signed in as the owner; kept alive by the page.
class ShotScope final : public QObject {
public:
    explicit ShotScope(FakeClock &clock) {
        api.seedDemo();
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
    // A shift opened with 2,000.00 and a morning of sales in cash, card, transfers and on credit.
    void openBusyShift() {
        const Shift shift = test::waitFor(scope->read(shiftProvider.notifier())->open(200000));
        auto sale = [&](int n, Json payments) {
            std::int64_t total = 0;
            for (const Json &p : payments) total += p["amount_minor"].get<std::int64_t>();
            api.data().sales.push_back({{"id", "sale_" + std::to_string(n)},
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
        api.data().shifts.back()["cash_movements"].push_back({{"kind", "out"}, {"amount_minor", 15000}});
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

template <typename Build>
QWidget *showPage(ScreenshotScene &scene, ShotScope *bits, Build build) {
    QWidget *page = build(bits->context(scene.navigator));
    bits->setParent(page);  // after the page's own watchers: they let go of the scope first
    scene.navigator.replaceAll(page);
    page->resize(scene.navigator.size());
    bits->settle();
    return page;
}

OVRA_PAGE_SCREENSHOT(open_shift, "shift-open") {
    auto *bits = new ShotScope(scene.clock);
    test::waitFor(bits->db->setKv(u"last_counted_cash"_s, u"350000"_s));
    showPage(scene, bits, [](ScreenContext c) { return new OpenShiftPage(c); });
}

OVRA_PAGE_SCREENSHOT(shift_closed, "shift-closed") {
    auto *bits = new ShotScope(scene.clock);
    showPage(scene, bits, [](ScreenContext c) { return new ShiftPage(c); });
}

OVRA_PAGE_SCREENSHOT(shift_open, "shift-section") {
    auto *bits = new ShotScope(scene.clock);
    bits->openBusyShift();
    showPage(scene, bits, [](ScreenContext c) { return new ShiftPage(c); });
}

OVRA_PAGE_SCREENSHOT(cash_in, "shift-cash-in") {
    auto *bits = new ShotScope(scene.clock);
    bits->openBusyShift();
    QWidget *page = showPage(scene, bits, [](ScreenContext c) { return new ShiftPage(c); });
    ovra::detach(showCashMovementSheet(page, bits->context(scene.navigator), u"DOP"_s, u"in"_s), u"shot"_s);
    bits->settle();
}

OVRA_PAGE_SCREENSHOT(x_report, "shift-x-report") {
    auto *bits = new ShotScope(scene.clock);
    bits->openBusyShift();
    QWidget *page = showPage(scene, bits, [](ScreenContext c) { return new ShiftPage(c); });
    const Shift shift = *bits->scope->read(shiftProvider);
    const AsyncValue<ShiftSummary> summary = bits->scope->read(shiftSummaryProvider);
    if (!summary.value()) return;
    ovra::detach(showShiftReportSheet(page, bits->context(scene.navigator), shift, *summary.value()), u"shot"_s);
    bits->settle();
}

OVRA_PAGE_SCREENSHOT(count_cash, "shift-count") {
    auto *bits = new ShotScope(scene.clock);
    bits->openBusyShift();
    showPage(scene, bits, [](ScreenContext c) { return new CountCashPage(c); });
    auto flow = bits->scope->read(countCashFlowProvider.notifier());
    flow->setCount(200000, 1);
    flow->setCount(100000, 2);
    flow->setCount(50000, 1);
    flow->setCount(10000, 3);
    flow->setCount(2500, 1);
    bits->settle();
}

TEST(ShiftScreenshots, RenderInBothThemesAndLanguages) {
    const auto files = renderRegisteredScreenshots();
    EXPECT_EQ(files.size(), 48u);
    for (const QString &file : files) EXPECT_GT(QFileInfo(file).size(), 0) << file.toStdString();
}

}  // namespace
}  // namespace ovra::test

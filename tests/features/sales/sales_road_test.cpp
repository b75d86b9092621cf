// The sales screens on the screen rig over the fake staff API, signed in as the owner: the list and a refused
// sale discarded from its sheet (the list, the detail and the shift summary agree afterwards).

#include "core/auth/auth_phase.h"
#include "core/db/pos_database.h"
#include "core/platform/online_state.h"
#include "core/state/providers.h"
#include "core/state/sales_list/sale_detail.h"
#include "core/state/sales_list/sales_list.h"
#include "core/state/session_context.h"
#include "core/state/shift_controller.h"
#include "core/state/shift_summary.h"
#include "features/sales/sales_page.h"
#include "support/screen_rig/screen_rig.h"
#include "support/wait.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_text.h"
#include "widgets/cards/pos_text_field.h"
#include "widgets/lists/list_section.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

namespace ovra::test {
namespace {

using namespace Qt::StringLiterals;

std::shared_ptr<PosDatabase> openSalesDatabase(const QTemporaryDir &dir) {
    return std::make_shared<PosDatabase>(
        PosDatabase::Options{.path = dir.filePath(PosDatabase::fileName()), .tempDirectory = dir.filePath(u"tmp"_s)});
}

// A paired register with its own database, signed in as the owner (every right) or as someone else.
struct SalesDesk {
    explicit SalesDesk(const QString &employee = u"emp_owner"_s, const QString &pin = u"2580"_s,
                       std::function<void(FakeApi &)> seed = {})
        : db(openSalesDatabase(dir)),
          rig({.paired = true, .overrides = {overrideWithValue(databaseProvider, db)}, .seed = std::move(seed)}) {
        AuthController &auth = rig.scope->read(authProvider.notifier())->controller();
        test::waitFor(auth.restore());
        test::waitFor(auth.openSession(employee, pin));
        EXPECT_TRUE(rig.waitUntil([&] {
            const PosContextValue ctx = rig.scope->read(posContextProvider);
            return ctx.value() && ctx.value()->has_value();
        }));
    }
    // A sale kept on this register and queued; refused by the server when `refusedCode` is given.
    void keepLocalSale(const QString &id, const QString &shiftId, std::int64_t cashMinor,
                       std::optional<QString> refusedCode = std::nullopt) {
        const Json copy = {{"id", id.toStdString()},
                           {"code", ""},
                           {"local_code", id.toStdString()},
                           {"status", "completed"},
                           {"sold_at", "2026-12-17T12:00:00Z"},
                           {"totals", {{"total_minor", cashMinor}, {"subtotal_minor", cashMinor}}},
                           {"lines", Json::array()},
                           {"payments", Json::array({{{"method", "cash"}, {"amount_minor", cashMinor}}})},
                           {"currency_code", "DOP"},
                           {"pending_sync", true}};
        test::waitFor(db->saveLocalSaleAndEnqueue(
            LocalSaleCopy{.id = id, .json = copy, .shiftId = shiftId, .soldAt = QDateTime::currentDateTimeUtc()},
            OutboxEntry{.id = id, .kind = toWire(OutboxKind::saleCreate), .payload = {{"client_sale_id", "x"}}}));
        if (refusedCode) test::waitFor(db->markFailed(id, *refusedCode, u"refused"_s));
    }
    void goOffline() {
        rig.online->set(false);
        EXPECT_TRUE(rig.waitUntil([&] {
            rig.scope->read(onlineProvider.notifier())->reportUnreachable();
            return !rig.scope->read(onlineProvider);
        }));
    }
    template <typename T>
    T keepAndWait(const AsyncCell<T> &cell, std::vector<Subscription> &keep) {
        keep.push_back(rig.scope->listen(cell, [](const auto &, const auto &) {}));
        rig.scope->invalidate(cell);
        EXPECT_TRUE(rig.waitUntil([&] {
            const auto value = rig.scope->read(cell);
            return value.hasValue() && !value.isLoading();
        }));
        return *rig.scope->read(cell).value();
    }

    QTemporaryDir dir;
    std::shared_ptr<PosDatabase> db;
    ScreenRig rig;
};

TEST(SalesPage, ARefusedSaleDiscardedWithAReasonLeavesTheListTheDetailAndTheDrawerAgreeing) {
    SalesDesk desk;
    auto shifts = desk.rig.scope->read(shiftProvider.notifier());
    const Shift shift = test::waitFor(shifts->open(100000));
    desk.keepLocalSale(u"L-0001"_s, shift.id, 2000);
    desk.keepLocalSale(u"L-0002"_s, shift.id, 5000, u"STOCK_INSUFFICIENT"_s);
    desk.goOffline();

    auto *page = desk.rig.show(new SalesPage(desk.rig.context()));
    ASSERT_TRUE(desk.rig.waitUntil([&] { return page->list()->rows().size() == 2; }));
    // The refused sale sits on top and opens its sheet, never the detail.
    EXPECT_EQ(page->list()->rows()[0].id, u"L-0002"_s);
    EXPECT_TRUE(page->list()->rows()[0].syncError.has_value());
    EXPECT_TRUE(page->list()->rows()[1].pendingSync);
    page->list()->listView()->setCurrentIndex(0);
    desk.rig.press(page->list()->listView(), Qt::Key_Return);
    ASSERT_TRUE(desk.rig.waitUntil([&] { return desk.rig.find(u"failed-sale-start-discard"_s) != nullptr; }));
    EXPECT_TRUE(desk.rig.nav.steps.empty());
    desk.rig.click(u"failed-sale-start-discard"_s);
    auto *discard = desk.rig.find<AppButton>(u"failed-sale-discard"_s);
    ASSERT_NE(discard, nullptr);
    desk.rig.type(desk.rig.find<PosTextField>(u"failed-sale-reason"_s)->lineEdit(), u"   "_s);
    EXPECT_FALSE(discard->isEnabled());  // spaces are no reason
    desk.rig.type(desk.rig.find<PosTextField>(u"failed-sale-reason"_s)->lineEdit(), u"Duplicada"_s);
    ASSERT_TRUE(discard->isEnabled());
    desk.rig.click(discard);
    ASSERT_TRUE(desk.rig.waitUntil([&] { return desk.rig.find(u"failed-sale-sheet"_s) == nullptr; }));

    // The list: no longer refused, nor waiting, but discarded.
    ASSERT_TRUE(desk.rig.waitUntil([&] {
        const auto &rows = page->list()->rows();
        return rows.size() == 2 && std::any_of(rows.begin(), rows.end(), [](const SaleRow &r) {
                   return r.id == u"L-0002"_s && r.discarded && !r.pendingSync && !r.syncError;
               });
    }));
    std::vector<Subscription> keep;
    // The detail: the kept copy, with its reason, not a sale waiting to be sent.
    const SaleDetail detail = desk.keepAndWait(saleDetailProvider(u"L-0002"_s), keep);
    EXPECT_TRUE(detail.discarded());
    EXPECT_FALSE(detail.pendingSync);
    EXPECT_EQ(detail.discardReason, u"Duplicada"_s);
    // The drawer: only the sale that happened.
    const ShiftSummary summary = desk.keepAndWait(shiftSummaryProvider, keep);
    EXPECT_EQ(summary.salesOrders, 1);
    EXPECT_EQ(summary.salesTotalMinor, 2000);
    EXPECT_EQ(summary.expectedCashMinor, 102000);
    // Nothing of it is left to send.
    EXPECT_TRUE(test::waitFor(desk.db->failed()).empty());
}

TEST(SalesPage, WithoutTheVoidRightTheRefusedSheetOnlyExplains) {
    SalesDesk desk(u"emp_cashier"_s, u"4826"_s);
    desk.keepLocalSale(u"L-0003"_s, u"shift-x"_s, 700, u"NOT_A_KNOWN_CODE"_s);
    desk.goOffline();
    auto *page = desk.rig.show(new SalesPage(desk.rig.context()));
    ASSERT_TRUE(desk.rig.waitUntil([&] { return page->list()->rows().size() == 1; }));
    page->list()->listView()->setCurrentIndex(0);
    desk.rig.press(page->list()->listView(), Qt::Key_Return);
    ASSERT_TRUE(desk.rig.waitUntil([&] { return desk.rig.find(u"failed-sale-note"_s) != nullptr; }));
    EXPECT_EQ(desk.rig.find<AppText>(u"failed-sale-note"_s)->text(),
              u"A supervisor has to review this sale. It is kept safe on this device."_s);
    EXPECT_EQ(desk.rig.find(u"failed-sale-retry"_s), nullptr);
    EXPECT_EQ(desk.rig.find(u"failed-sale-start-discard"_s), nullptr);
}

}  // namespace
}  // namespace ovra::test

// The sales screens on the screen rig over the fake staff API, signed in as the owner: the list and a refused
// sale discarded from its sheet (the list, the detail and the shift summary agree afterwards); the detail's
// sources; the void, the return and the tax-credit invoice against the server, with their lost answers, a
// supervisor's approval on the second try, and the refusals a person must read.

#include "core/async/detach.h"
#include "core/async/failure_as.h"
#include "core/auth/auth_phase.h"
#include "core/state/sales/after_sale_rules.h"
#include "core/state/sales/sale_service.h"
#include "core/state/sync_controller.h"
#include "core/money/pos_totals.h"
#include "l10n/app_localizations.h"
#include "core/db/pos_database.h"
#include "core/platform/online_state.h"
#include "core/state/providers.h"
#include "core/state/sales_list/sale_detail.h"
#include "core/state/sales_list/sales_list.h"
#include "core/state/session_context.h"
#include "core/state/shift_controller.h"
#include "core/state/shift_summary.h"
#include "core/models/requests.h"
#include "fake_api/fake_api_internal.h"
#include "features/sales/invoice_b01_page.h"
#include "features/sales/return_page.h"
#include "widgets/kit/selection_controls.h"
#include "features/sales/sale_detail_page.h"
#include "features/sales/sales_flow.h"
#include "features/sales/sales_page.h"
#include "features/sales/void_sale_sheet.h"
#include "widgets/cards/cards.h"
#include "widgets/kit/brand_bits.h"
#include "widgets/overlay/pos_menu.h"
#include "support/screen_rig/rig_database.h"
#include "support/screen_rig/screen_rig.h"
#include "support/wait.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_text.h"
#include "widgets/cards/pos_text_field.h"
#include "widgets/cards/states.h"
#include "widgets/lists/list_section.h"
#include "widgets/lists/virtual_view.h"

#include <gtest/gtest.h>

#include <memory>

#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QTest>

namespace ovra::test {
namespace {

using namespace Qt::StringLiterals;

// A paired register with its own database, signed in as the owner (every right) or as someone else.
// A sale of one line of a product, paid in cash to the cent.
SaleSubmission cashSaleOf(const QString &id, const QString &productId, const QString &name, std::int64_t quantity) {
    SaleSubmission sale;
    sale.clientSaleId = id;
    // The receipt token is derived from the sale id, so two sales built here with different ids
    // never share a token.
    sale.receiptToken = u"tok-"_s + id;
    // The ticket line and the totals input below describe the same line: key, price and quantity
    // must stay equal in both, or the submitted totals would belong to another ticket.
    sale.ticket = TicketState::empty().copyWith(
        {.lines = std::vector<TicketLine>{TicketLine{
             .key = u"l1"_s, .productId = productId, .name = name, .unitPriceMinor = 5000, .quantity = quantity}}});
    PosTotalsInput input;
    input.taxRate = 18;
    input.lines.push_back(PosLineInput{.key = u"l1"_s, .unitPriceMinor = 5000, .quantity = quantity});
    sale.totals = computePosTotals(input);
    // The amount due comes straight from price times quantity, so two units at 5000 give 10000 and
    // one cash payment of 10000. The 18 percent rate adds nothing here: the price counts as what
    // the customer pays.
    const std::int64_t due = 5000 * quantity;
    sale.plan = ChargePlan{.dueMinor = due, .payments = {PaymentDraft{.method = PayMethod::cash, .amountMinor = due}}};
    return sale;
}

// A signed-in register for one test. The constructor opens a database in a temporary folder, hands
// it to the rig as an override, seeds the fake server with the demo sales history and signs the
// employee in. The helpers then work on either side: the register's own database and providers, or
// the fake server's data and request log.
struct SalesDesk {
    explicit SalesDesk(const QString &employee = u"emp_owner"_s, const QString &pin = u"2580"_s,
                       std::vector<Override> more = {})
        : db(openDatabase(dir)),
          rig({.paired = true, .overrides = withDatabase(db, std::move(more)), .seed = [](FakeApi &api) {
                   // The seed fills the fake server only. None of this history is in the
                   // register's database, so a test that needs a local copy has to write one
                   // itself.
                   seedDemoSalesHistory(api.data());
               }}) {
        AuthController &auth = rig.scope->read(authProvider.notifier())->controller();
        test::waitFor(auth.restore());
        test::waitFor(auth.openSession(employee, pin));
        // The sign-in has finished only when the session context has loaded and also holds a
        // session, hence the two checks, one inside the other. EXPECT is used because the fatal
        // ASSERT macros return from the function, which a constructor does not allow.
        EXPECT_TRUE(rig.waitUntil([&] {
            const PosContextValue ctx = rig.scope->read(posContextProvider);
            return ctx.value() && ctx.value()->has_value();
        }));
    }
    // A sale kept on this register and queued; refused by the server when `refusedCode` is given.
    void keepLocalSale(const QString &id, const QString &shiftId, std::int64_t cashMinor,
                       std::optional<QString> refusedCode = std::nullopt) {
        // The shape of a sale the server has not numbered yet: an empty code, a local code equal
        // to the id, and "pending_sync" set. With no lines, the total is simply the cash amount,
        // which keeps the drawer sums easy to follow.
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
        // The copy and its outbox entry are saved in one call under the same id. That shared id is
        // what lets the call below mark the right entry as refused; without a refusal code the
        // sale just stays waiting.
        test::waitFor(db->saveLocalSaleAndEnqueue(
            LocalSaleCopy{.id = id, .json = copy, .shiftId = shiftId, .soldAt = QDateTime::currentDateTimeUtc()},
            OutboxEntry{.id = id, .kind = toWire(OutboxKind::saleCreate), .payload = {{"client_sale_id", "x"}}}));
        if (refusedCode) test::waitFor(db->markFailed(id, *refusedCode, u"refused"_s));
    }
    // Switches the rig's connection off and then waits until the provider agrees. The failure
    // report is repeated on each check, so the helper does not depend on how many reports it takes
    // before the register counts itself offline.
    void goOffline() {
        rig.online->set(false);
        EXPECT_TRUE(rig.waitUntil([&] {
            rig.scope->read(onlineProvider.notifier())->reportUnreachable();
            return !rig.scope->read(onlineProvider);
        }));
    }
    // Loads a cell afresh and returns a copy of its value. It listens first so that the cell stays
    // in use, then invalidates it, and waits until there is a value and no loading: during a
    // reload the previous value can still be there. The caller owns the subscriptions and decides
    // how long the cell is held. Use it only for cells expected to succeed.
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

    // Reads the fake server's data directly, without a request, so it shows what was really
    // recorded and adds nothing to the request log. An unknown id fails the test and yields a sale
    // read from an empty object instead of dereferencing null.
    Sale serverSale(const QString &id) {
        const Json *sale = rig.api.data().find(rig.api.data().sales, id);
        EXPECT_NE(sale, nullptr);
        return Sale::fromJson(sale ? *sale : Json::object());
    }
    // The bodies the server got on a path, in order.
    std::vector<Json> bodiesTo(const QString &path) const {
        // Requests whose answer was dropped are in the log as well, so the size of this list is
        // the number of attempts. The tests on lost answers compare its entries to prove that a
        // repeat was the same request.
        std::vector<Json> out;
        for (const FakeRequest &r : rig.api.requests())
            if (r.path == path) out.push_back(r.body);
        return out;
    }
    // Gives the flow for a key and keeps a listener on it for as long as the desk lives, so its
    // choices last from one call to the next. Two different keys give two independent flows, as if
    // two screens were open.
    template <typename Flow>
    std::shared_ptr<Flow> flow(const Family<QString, NotifierCell<Flow>> &family, const QString &key) {
        keep.push_back(rig.scope->listen(family(key), [](const auto &, const auto &) {}));
        return rig.scope->read(family(key).notifier());
    }

    // The order of these members matters. They are built from top to bottom, the folder before the
    // database in it and the database before the rig that uses it, and destroyed in reverse: the
    // subscriptions go first, while their scope still exists, and the folder goes last.
    QTemporaryDir dir;
    std::shared_ptr<PosDatabase> db;
    ScreenRig rig;
    std::vector<Subscription> keep;
};

// On the list, the proof clip of a transfer with its proof says what it is where the pointer rests on it.
TEST(SalesPage, TheProofClipOfARowSaysHasTransferProof) {
    SalesDesk desk;
    // With a shift open the list holds that shift's sales only, so the seeded history is moved to
    // the new shift before the page is shown; otherwise the row looked for below would never
    // appear.
    const Shift shift = test::waitFor(desk.rig.scope->read(shiftProvider.notifier())->open(100000));
    moveDemoHistoryTo(desk.rig.api.data(), shift.id);  // the history as this shift's own sales
    auto *page = desk.rig.show(new SalesPage(desk.rig.context()));
    int index = -1;
    ASSERT_TRUE(desk.rig.waitUntil([&] {
        // The rows arrive asynchronously, so the search runs again on each check. The index stays
        // at -1 until the sale is found, and that ends the wait.
        const auto &rows = page->list()->rows();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].id == u"sale_demo_3"_s) index = static_cast<int>(i);
        return index >= 0;
    }));
    VirtualListView *view = page->list()->listView();
    // The row's rectangle is measured in the viewport, so the row has to be scrolled into view and
    // the layout settled before its marks are worked out.
    view->scrollToItem(index);
    desk.rig.settle();
    const SaleRow &row = page->list()->rows()[static_cast<std::size_t>(index)];
    ASSERT_TRUE(row.hasProof);
    std::optional<SaleRowMark> clip;
    // The clip's place is computed from the row's current rectangle instead of being written down
    // as pixels, and the page is then asked what lies at its center. The test therefore survives a
    // change of layout as long as drawing and pointing agree.
    for (const SaleRowMark &mark : saleRowMarks(row, view->itemRectInViewport(index), desk.rig.texts(), u"DOP"_s))
        if (mark.key == u"sale-proof-sale_demo_3"_s) clip = mark;
    ASSERT_TRUE(clip.has_value());
    const std::optional<SaleRowMark> atClip = page->markAt(clip->box.center().toPoint());
    ASSERT_TRUE(atClip.has_value());
    EXPECT_EQ(atClip->label, u"Has transfer proof"_s);
    // Beside it, on the row's title, there is nothing to say.
    EXPECT_FALSE(page->markAt(view->itemRectInViewport(index).topLeft().toPoint() + QPoint(80, 20)).has_value());
}

TEST(SalesPage, ARefusedSaleDiscardedWithAReasonLeavesTheListTheDetailAndTheDrawerAgreeing) {
    SalesDesk desk;
    auto shifts = desk.rig.scope->read(shiftProvider.notifier());
    const Shift shift = test::waitFor(shifts->open(100000));
    desk.keepLocalSale(u"L-0001"_s, shift.id, 2000);
    desk.keepLocalSale(u"L-0002"_s, shift.id, 5000, u"STOCK_INSUFFICIENT"_s);
    // Offline, the list can be built only from what this register keeps, so exactly the two sales
    // above are expected, and the one still waiting cannot be sent in the middle of the test.
    desk.goOffline();

    auto *page = desk.rig.show(new SalesPage(desk.rig.context()));
    ASSERT_TRUE(desk.rig.waitUntil([&] { return page->list()->rows().size() == 2; }));
    // The refused sale sits on top and opens its sheet, never the detail.
    EXPECT_EQ(page->list()->rows()[0].id, u"L-0002"_s);
    EXPECT_TRUE(page->list()->rows()[0].syncError.has_value());
    EXPECT_TRUE(page->list()->rows()[1].pendingSync);
    // The row is opened from the keyboard: made current first, then Return is pressed on the list.
    // The sheet is no route, so the navigation log must still be empty once it shows.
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
        // All the conditions are checked on the same row in the same pass, because the list
        // refreshes in its own time. The row count stays at two: a discarded sale is marked, not
        // removed.
        const auto &rows = page->list()->rows();
        return rows.size() == 2 && std::any_of(rows.begin(), rows.end(), [](const SaleRow &r) {
                   return r.id == u"L-0002"_s && r.discarded && !r.pendingSync && !r.syncError;
               });
    }));
    // Declared here so that both the detail and the shift summary stay listened to until the end
    // of the test.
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
    // The opening 100000 plus the 2000 of the sale that still counts make 102000. If the discarded
    // 5000 were still in the drawer this would read 107000.
    EXPECT_EQ(summary.expectedCashMinor, 102000);
    // Nothing of it is left to send.
    EXPECT_TRUE(test::waitFor(desk.db->failed()).empty());
}

// The list's line and its rows agree: in a shift, that shift's sales only (the demo's history of another cashier
// before it stays out); without one, every sale this register keeps, and the line says so. A search that finds
// nothing says that, not "No sales yet".
TEST(SalesPage, TheLineSaysWhichSalesTheListHoldsAndASearchWithoutMatchSaysSo) {
    SalesDesk desk;
    // The sale belongs to a shift that is not open. With no shift open at all it must still be
    // listed, because the list then holds whatever the register keeps.
    desk.keepLocalSale(u"L-0200"_s, u"shift-before"_s, 900);
    auto *page = desk.rig.show(new SalesPage(desk.rig.context()));
    // Reads the label again at each call, since its text changes when the shift opens.
    const auto line = [&] { return page->findChild<AppText *>(u"sales-subtitle"_s)->text(); };
    ASSERT_TRUE(desk.rig.waitUntil([&] { return page->list()->rows().size() == 1; }));
    EXPECT_EQ(line(), u"The sales made on this register, including the ones waiting to be sent."_s);

    auto shifts = desk.rig.scope->read(shiftProvider.notifier());
    const Shift shift = test::waitFor(shifts->open(100000));
    desk.keepLocalSale(u"L-0201"_s, shift.id, 1500);
    // The sale above was written straight into the database, past the sale service, so nothing has
    // told the list about it and it has to be invalidated by hand.
    desk.rig.scope->invalidate(salesListProvider);
    ASSERT_TRUE(desk.rig.waitUntil([&] {
        // Counting rows would not be enough: the list held one row before the shift opened and
        // holds one now. The id tells the new list from the old, and the data phase rules out a
        // list still loading.
        const auto &rows = page->list()->rows();
        return page->list()->phase() == AsyncSectionView::Phase::data && rows.size() == 1 && rows[0].id == u"L-0201"_s;
    }));
    EXPECT_EQ(line(), u"This shift's sales, including the ones waiting to be sent."_s);
    // The server was asked for this shift's sales and gave none of the history's.
    EXPECT_TRUE(std::any_of(desk.rig.api.requests().begin(), desk.rig.api.requests().end(), [&](const FakeRequest &r) {
        // Looks for a request that names the shift in its query. This shows that the server was
        // asked for the shift's sales only, and not that the register filtered a longer answer
        // afterwards.
        return r.method == u"GET"_s && r.path == u"/pos/sales"_s && r.query.queryItemValue(u"shift_id"_s) == shift.id;
    }));

    desk.rig.type(desk.rig.find<PosTextField>(u"sales-search"_s)->lineEdit(), u"zz-9"_s);
    // An empty search result and an empty shift share the same phase, so the title is what tells
    // them apart: it has to quote the words that were typed.
    ASSERT_TRUE(desk.rig.waitUntil([&] { return page->list()->phase() == AsyncSectionView::Phase::empty; }));
    EXPECT_EQ(page->list()->emptyView()->titleText()->text(), u"No sale matches “zz-9”"_s);
}

TEST(SalesPage, WithoutTheVoidRightTheRefusedSheetOnlyExplains) {
    SalesDesk desk(u"emp_cashier"_s, u"4826"_s);
    // The refusal code is one the app does not know, which must not keep the sheet from opening.
    // Together with the cashier's missing right this gives the barest form of the sheet: an
    // explanation, with neither retry nor discard.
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

TEST(DemoRefusal, ASaleOfTheDemosRefusedProductWaitsInTheOutboxAndIsThenRefused) {
    SalesDesk desk;
    auto shifts = desk.rig.scope->read(shiftProvider.notifier());
    (void)test::waitFor(shifts->open(0));
    const SaleSubmission sale = cashSaleOf(u"demo-refused"_s, u"p_dulce"_s, u"Dulce de leche"_s, 1);
    // The first attempt ends as queued, not refused. The refusal shows up only afterwards, when
    // the outbox is flushed.
    const SaleOutcome outcome = test::waitFor(desk.rig.scope->read(saleServiceProvider)->submit(sale));
    EXPECT_TRUE(outcome.queued);
    auto sync = desk.rig.scope->read(syncControllerProvider.notifier());
    // Each check reports the server reachable, flushes the outbox and reads the failed entries
    // again, so the test does not depend on how many flushes pass before the refusal is recorded.
    ASSERT_TRUE(desk.rig.waitUntil([&] {
        desk.rig.scope->read(onlineProvider.notifier())->reportReachable();
        (void)test::waitFor(sync->flush());
        return !test::waitFor(desk.db->failed()).empty();
    }));
    EXPECT_EQ(test::waitFor(desk.db->failed()).front().lastErrorCode, u"PRODUCT_NOT_FOUND"_s);
}

// A sale made here, then returned or voided: the list, asked again afterwards, says what the detail says, with a
// shift open (the server's list) and without one (the register's own copies, which follow what it recorded).
struct ListAfterRefundCase {
    const char *name;
    std::int64_t returned;  // units returned of two; 0 voids the sale
    bool shiftOpen;
    SaleStatus status;
};

TEST(SalesList, ASaleReturnedOrVoidedHereShowsItsNewStatusOnTheList) {
    const std::vector<ListAfterRefundCase> cases = {
        {"one of two returned in a shift", 1, true, SaleStatus::partiallyRefunded},
        {"both returned without a shift", 2, false, SaleStatus::refunded},
        {"one of two returned without a shift", 1, false, SaleStatus::partiallyRefunded},
        {"voided without a shift", 0, false, SaleStatus::voided},
    };
    // Each case gets its own desk, with its own database and server data, so the same sale id and
    // flow key can be used again without one case seeing the refunds of another. The trace names
    // the case when a check fails.
    for (const ListAfterRefundCase &c : cases) {
        SCOPED_TRACE(c.name);
        SalesDesk desk;
        if (c.shiftOpen) (void)test::waitFor(desk.rig.scope->read(shiftProvider.notifier())->open(0));
        const SaleSubmission sale = cashSaleOf(u"returned-here"_s, u"p_platanitos"_s, u"Platanitos"_s, 2);
        const SaleOutcome outcome = test::waitFor(desk.rig.scope->read(saleServiceProvider)->submit(sale));
        // The return and the void below go to the server, so the sale must already be there; a
        // queued one would exist only on this register.
        ASSERT_FALSE(outcome.queued);
        std::vector<Subscription> keep;
        const std::vector<SaleRow> rows = desk.keepAndWait(salesListProvider, keep);
        // Just the sale made above: with a shift or without one, the seeded history stays off the
        // list. That makes the first row the right one to follow.
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].status, SaleStatus::completed);

        const Sale sold = desk.serverSale(rows[0].id);
        if (c.returned > 0) {
            auto flow = desk.flow(returnFlowProvider, u"t-list"_s);
            flow->start(std::nullopt);
            // The arguments are the sold line, its position on the sale and the units to return.
            // One unit of two leaves the sale partly refunded, two of two refund it in full.
            flow->setQuantity(sold.lines[0], 0, c.returned);
            flow->pick(u"Defective product"_s);
            // No approval callback is supplied, because the owner is signed in and the server
            // should not ask for a supervisor.
            const std::optional<Sale> done = test::waitFor(flow->submit(sold, false, {}));
            ASSERT_TRUE(done.has_value());
        } else {
            auto flow = desk.flow(voidFlowProvider, u"t-list"_s);
            flow->pick(u"Customer changed their mind"_s);
            test::waitFor(flow->submit(sold, std::nullopt));
        }
        EXPECT_EQ(desk.serverSale(rows[0].id).status, c.status);
        // The list is deliberately not invalidated here. It is still listened to, so it has to
        // follow because the return or the void refreshed it; the test would fail if the flow
        // changed the server alone.
        EXPECT_TRUE(desk.rig.waitUntil([&] {
            const auto value = desk.rig.scope->read(salesListProvider);
            return value.hasValue() && !value.isLoading() && value.value()->size() == 1 &&
                   value.value()->front().status == c.status;
        }));
    }
}

TEST(SaleDetail, WaitingCopyFirstServerOtherwiseTheCopyWhenTheServerFailsAndOfflineWithoutACopyTheOfflineError) {
    SalesDesk desk;
    desk.keepLocalSale(u"L-0100"_s, u"shift-x"_s, 900);
    std::vector<Subscription> keep;
    // Waiting to be sent: the copy, and the server is not asked.
    desk.rig.api.clearRequests();
    EXPECT_TRUE(desk.keepAndWait(saleDetailProvider(u"L-0100"_s), keep).pendingSync);
    EXPECT_TRUE(desk.bodiesTo(u"/pos/sales/L-0100"_s).empty());
    // The server's own sale.
    EXPECT_EQ(desk.keepAndWait(saleDetailProvider(u"sale_demo_2"_s), keep).sale.code, u"V-00902"_s);
    // A sent copy and a failing server: the copy.
    const Json sent = {{"id", "sale_demo_1"}, {"code", "V-00901"}, {"pending_sync", false}, {"lines", Json::array()}};
    test::waitFor(desk.db->saveLocalSale(u"sale_demo_1"_s, sent, std::nullopt, QDateTime::currentDateTimeUtc()));
    // The fault is queued five times, so that repeated requests for the same sale also fail and
    // cannot reach the server's real answer before the copy is used.
    desk.rig.api.failNext(FakeFault::error(u"SALE_NOT_FOUND"_s, 404).on(u"GET"_s, u"/pos/sales/sale_demo_1"_s), 5);
    const SaleDetail fallback = desk.keepAndWait(saleDetailProvider(u"sale_demo_1"_s), keep);
    EXPECT_TRUE(fallback.fromLocalCopy);
    // Offline without a copy: the offline error.
    desk.goOffline();
    // Listened to directly instead of through keepAndWait, since that helper waits for a value and
    // this cell is expected to end in an error.
    keep.push_back(desk.rig.scope->listen(saleDetailProvider(u"sale_demo_3"_s), [](const auto &, const auto &) {}));
    ASSERT_TRUE(
        desk.rig.waitUntil([&] { return desk.rig.scope->read(saleDetailProvider(u"sale_demo_3"_s)).hasError(); }));
    // Gives null when the error is of another kind, which the next assertion turns into a clear
    // failure before the code is read.
    const auto *offline = failureAs<ApiException>(desk.rig.scope->read(saleDetailProvider(u"sale_demo_3"_s)).error());
    ASSERT_NE(offline, nullptr);
    EXPECT_EQ(offline->code(), u"OFFLINE"_s);
}

TEST(SaleDetailPage, SendWaitsForTheReceiptLinkAndTheMenuFollowsTheStatus) {
    SalesDesk desk;
    desk.keepLocalSale(u"L-0101"_s, u"shift-x"_s, 900);
    desk.rig.show(new SaleDetailPage(desk.rig.context(), u"L-0101"_s));
    ASSERT_TRUE(desk.rig.waitUntil([&] { return desk.rig.find(u"sale-receipt"_s) != nullptr; }));
    // A sale that has not reached the server has no receipt link to share yet, so the button is
    // disabled and a note stands beside it.
    EXPECT_FALSE(desk.rig.find<AppButton>(u"sale-send"_s)->isEnabled());
    EXPECT_NE(desk.rig.find(u"sale-send-note"_s), nullptr);

    // The menu's rules are checked straight on server sales, without opening a page for each. The
    // order counts, because the menu answers with a position. The sale without a void entry,
    // sale_demo_6, already has a unit returned; a sale that offers nothing gets an empty list.
    EXPECT_EQ(saleActionsFor(desk.serverSale(u"sale_demo_2"_s)),
              (std::vector{SaleAction::returnSale, SaleAction::invoice, SaleAction::voidSale}));
    EXPECT_EQ(saleActionsFor(desk.serverSale(u"sale_demo_6"_s)),
              (std::vector{SaleAction::returnSale, SaleAction::invoice}));
    EXPECT_EQ(saleActionsFor(desk.serverSale(u"sale_demo_8"_s)),
              (std::vector{SaleAction::returnSale, SaleAction::voidSale}));
    EXPECT_TRUE(saleActionsFor(desk.serverSale(u"sale_demo_7"_s)).empty());
}

TEST(SaleDetailPage, EscClosesThePageAsItsCloseButtonSays) {
    SalesDesk desk;
    auto *page = new SaleDetailPage(desk.rig.context(), u"sale_demo_1"_s);
    desk.rig.show(page);
    ASSERT_TRUE(desk.rig.waitUntil([&] { return desk.rig.find(u"sale-receipt"_s) != nullptr; }));
    // Escape goes to whatever holds the keyboard, so the press has to wait until the page has
    // taken the focus.
    ASSERT_TRUE(desk.rig.waitUntil([&] { return desk.rig.focused() != nullptr; }));
    desk.rig.press(Qt::Key_Escape);
    EXPECT_EQ(desk.rig.nav.log(), QStringList{u"pop"_s});
}

TEST(SaleDetailPage, VoidFromTheMenuOpensTheSheetAtOnceForWhoHoldsTheRightAndTheDetailShowsItVoided) {
    SalesDesk desk;
    desk.rig.show(new SaleDetailPage(desk.rig.context(), u"sale_demo_1"_s));
    ASSERT_TRUE(desk.rig.waitUntil([&] { return desk.rig.find(u"sale-receipt"_s) != nullptr; }));
    EXPECT_TRUE(desk.rig.find<AppButton>(u"sale-send"_s)->isEnabled());
    desk.rig.click(u"sale-more"_s);
    ::ovra::detail::PosMenuRoute *menu = nullptr;
    ASSERT_TRUE(desk.rig.waitUntil(
        [&] { return (menu = desk.rig.find<::ovra::detail::PosMenuRoute>(u"pos-menu"_s)) != nullptr; }));
    // Closes the menu with the position of the chosen entry, counted from zero: 0 is the return, 1
    // the invoice and 2 the void. A new entry placed before the void would shift this number.
    menu->close(2);  // Return, Tax-credit invoice, Void
    ASSERT_TRUE(desk.rig.waitUntil([&] { return desk.rig.find(u"void-reasons"_s) != nullptr; }));
    EXPECT_EQ(desk.rig.find(u"approval-sheet"_s), nullptr);  // the owner holds "pos.void"
    desk.rig.click(desk.rig.find<ReasonPicker>(u"void-reasons"_s)->row(2));
    desk.rig.click(u"void-submit"_s);
    ASSERT_TRUE(desk.rig.waitUntil([&] {
        // The pill is looked up again on each check, as the page may rebuild its contents when the
        // sale changes. The sheet must be gone and the new status shown at the same time.
        auto *pill = desk.rig.find<StatusPill>(u"sale-status"_s);
        return desk.rig.find(u"void-sheet"_s) == nullptr && pill && pill->shownText() == u"VOIDED"_s;
    }));
    // A voided sale has no actions left, so the button that opens the menu goes as well.
    EXPECT_EQ(desk.rig.find(u"sale-more"_s), nullptr);
    EXPECT_EQ(desk.bodiesTo(u"/pos/sales/sale_demo_1/void"_s).front()["refund_method"], "cash");
}

TEST(VoidSale, AMixedSaleLeavesTheRefundToTheServerAndAnAnswerLostIsAskedAgainAtOnceAndNotRefundedTwice) {
    SalesDesk desk;
    const QString path = u"/pos/sales/sale_demo_4/void"_s;
    // An empty widget is enough to host the sheet, which keeps the detail page and its own
    // requests out of this test.
    QWidget *host = desk.rig.show(new QWidget);
    // The task is kept, not awaited, because it ends only when the sheet closes and the test has
    // to press its buttons first. Its result is collected further down, once the sheet is gone.
    QCoro::Task<bool> sheet =
        showVoidSaleSheet(host, desk.rig.context(), desk.serverSale(u"sale_demo_4"_s), std::nullopt);
    ASSERT_TRUE(desk.rig.waitUntil([&] { return desk.rig.find(u"void-reasons"_s) != nullptr; }));
    // Card and transfer: no cash-out line.
    for (auto *line : desk.rig.findAll<QWidget>(u"void-consequence"_s))
        for (auto *text : line->findChildren<AppText *>()) EXPECT_FALSE(text->text().contains(u"cash out"_s));
    auto *submit = desk.rig.find<AppButton>(u"void-submit"_s);
    EXPECT_FALSE(submit->isEnabled());
    desk.rig.click(desk.rig.find<ReasonPicker>(u"void-reasons"_s)->row(0));
    ASSERT_TRUE(submit->isEnabled());
    // The server voids, and the answer is lost on the way back: the register asks again at once under the same
    // refund id and takes "already recorded" as the void done, before the cashier is told anything.
    desk.rig.api.failNext(FakeFault::dropAfterCommit().on(u"POST"_s, path));
    desk.rig.click(submit);
    ASSERT_TRUE(desk.rig.waitUntil([&] { return desk.rig.find(u"void-sheet"_s) == nullptr; }));
    EXPECT_TRUE(test::waitFor(std::move(sheet)));
    EXPECT_EQ(desk.rig.toasts(), QStringList{u"Sale voided"_s});
    EXPECT_EQ(desk.serverSale(u"sale_demo_4"_s).status, SaleStatus::voided);
    const std::vector<Json> bodies = desk.bodiesTo(path);
    // Two requests reached the server for a single press. The shared refund id is what lets the
    // server recognise the second as the same void, so a fresh id on the repeat would break this.
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[0]["refund_id"], bodies[1]["refund_id"]);
    // Without a method in the request the server decides how each payment goes back. A sale paid
    // only in cash does name "cash", as the void from the detail page shows.
    EXPECT_FALSE(bodies[0].contains("refund_method"));
    const Json *sale = desk.rig.api.data().find(desk.rig.api.data().sales, u"sale_demo_4"_s);
    EXPECT_EQ((*sale)["refunds"].size(), 2u);  // one void, each payment back its own way
}

TEST(VoidSale, AnAnswerLostTwiceLocksTheReasonAndSaysTheVoidMayBeRecordedUntilTheSameVoidIsAskedAgain) {
    SalesDesk desk;
    const QString path = u"/pos/sales/sale_demo_2/void"_s;
    QWidget *host = desk.rig.show(new QWidget);
    QCoro::Task<bool> sheet =
        showVoidSaleSheet(host, desk.rig.context(), desk.serverSale(u"sale_demo_2"_s), std::nullopt);
    ASSERT_TRUE(desk.rig.waitUntil([&] { return desk.rig.find(u"void-reasons"_s) != nullptr; }));
    desk.rig.click(desk.rig.find<ReasonPicker>(u"void-reasons"_s)->row(0));
    // Two faults for one press: the first lets the server record the void and loses the answer,
    // the second cuts off the automatic repeat. After both, the register cannot know the outcome,
    // while the server already holds the void.
    desk.rig.api.failNext(FakeFault::closeAfterCommit().on(u"POST"_s, path));
    desk.rig.api.failNext(FakeFault::dropBeforeAnswer().on(u"POST"_s, path));
    auto *submit = desk.rig.find<AppButton>(u"void-submit"_s);
    desk.rig.click(submit);
    AppText *unknown = nullptr;
    ASSERT_TRUE(desk.rig.waitUntil([&] {
        unknown = desk.rig.find<AppText>(u"void-unknown"_s);
        // The notice alone is not enough to go on: the button must be enabled again, or the second
        // press below would be lost.
        return unknown && unknown->isVisible() && submit->isEnabled();
    }));
    EXPECT_TRUE(unknown->text().startsWith(u"The answer was lost: this sale may already be voided."_s));
    EXPECT_EQ(submit->text(), u"Try again"_s);
    EXPECT_FALSE(desk.rig.find<ReasonPicker>(u"void-reasons"_s)->isEnabled());
    EXPECT_TRUE(desk.rig.toasts().isEmpty());  // said on the sheet, not as "No connection"
    EXPECT_EQ(desk.serverSale(u"sale_demo_2"_s).status, SaleStatus::voided);
    // The same void again: recorded once, and the sheet closes as done.
    desk.rig.click(submit);
    ASSERT_TRUE(desk.rig.waitUntil([&] { return desk.rig.find(u"void-sheet"_s) == nullptr; }));
    EXPECT_TRUE(test::waitFor(std::move(sheet)));
    const std::vector<Json> bodies = desk.bodiesTo(path);
    ASSERT_EQ(bodies.size(), 3u);
    // Attempts one and two belong to the first press and the third to "Try again". The whole
    // bodies are equal, refund id and reason included, which is why the reason is locked while the
    // outcome is unknown.
    EXPECT_EQ(bodies[0], bodies[2]);
    const Json *sale = desk.rig.api.data().find(desk.rig.api.data().sales, u"sale_demo_2"_s);
    // Three attempts, one refund: had the server taken the last one as new, there would be more.
    EXPECT_EQ((*sale)["refunds"].size(), 1u);
}

TEST(VoidSale, AlreadyVoidedOnAnotherRegisterIsSaidPlainly) {
    SalesDesk desk;
    // The copy is taken before the server's sale is marked voided, so the sheet opens on an
    // outdated sale, as it would on a register that has not heard of the void.
    Sale sale = desk.serverSale(u"sale_demo_2"_s);
    (*desk.rig.api.data().find(desk.rig.api.data().sales, u"sale_demo_2"_s))["status"] = "voided";
    QWidget *host = desk.rig.show(new QWidget);
    // Nobody waits for the result here: the refusal leaves the sheet open, so the task would not
    // finish before the test does.
    detach(showVoidSaleSheet(host, desk.rig.context(), sale, std::nullopt), u"test"_s);
    ASSERT_TRUE(desk.rig.waitUntil([&] { return desk.rig.find(u"void-reasons"_s) != nullptr; }));
    desk.rig.click(desk.rig.find<ReasonPicker>(u"void-reasons"_s)->row(1));
    desk.rig.click(u"void-submit"_s);
    ASSERT_TRUE(desk.rig.waitUntil([&] { return !desk.rig.toasts().isEmpty(); }));
    EXPECT_EQ(desk.rig.toasts().front(), u"This sale was already voided on another register."_s);
    EXPECT_NE(desk.rig.find(u"void-sheet"_s), nullptr);
}

TEST(ReturnPage, StepsUnitsShowsTheRefundWithTheSalesTaxAndRecordsTheReturnWithTheRoutesToken) {
    SalesDesk desk;
    // The last argument is an approval token that came with the route. The page must pass it on
    // unchanged in the request, which the check on the body confirms.
    desk.rig.show(new ReturnPage(desk.rig.context(), u"sale_demo_1"_s, u"tok-detail"_s));
    ASSERT_TRUE(desk.rig.waitUntil([&] { return desk.rig.find(u"return-stepper-0"_s) != nullptr; }));
    EXPECT_EQ(desk.rig.find<AppText>(u"return-summary"_s)->text(), u"Choose what to return · ITBIS included"_s);
    auto *stepper = desk.rig.find<Stepper2>(u"return-stepper-0"_s);
    desk.rig.click(stepper->plusButton());
    // The stepper is looked up again for the second press, so the test does not rely on the first
    // one surviving the page's refresh after the quantity changed.
    desk.rig.click(desk.rig.find<Stepper2>(u"return-stepper-0"_s)->plusButton());
    desk.rig.click(desk.rig.find<ReasonPicker>(u"return-reasons"_s)->row(0));
    ASSERT_TRUE(desk.rig.waitUntil([&] { return desk.rig.find<AppButton>(u"return-submit"_s)->isEnabled(); }));
    // Two of the five units sold, at 4500 each, make 9000 in minor units, shown as RD$90.00. The
    // price already includes the tax, so none is added on top.
    EXPECT_EQ(desk.rig.find<AppText>(u"return-amount"_s)->text(), u"RD$90.00"_s);
    EXPECT_EQ(desk.rig.find<AppText>(u"return-summary"_s)->text(), u"Returning 2 items · ITBIS included"_s);
    desk.rig.click(u"return-submit"_s);
    ASSERT_TRUE(desk.rig.waitUntil([&] { return !desk.rig.nav.steps.empty(); }));
    EXPECT_TRUE(desk.rig.toasts().contains(u"Return recorded"_s));
    const std::vector<Json> bodies = desk.bodiesTo(u"/pos/sales/sale_demo_1/returns"_s);
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0]["approval_token"], "tok-detail");
    EXPECT_EQ(bodies[0]["reason"], "Defective product");
}

// "Another reason" opens its field under the choices, below the fold of a small window: the field comes into view
// with the keyboard in it.
TEST(ReturnPage, AnotherReasonsFieldComesIntoViewOnASmallWindow) {
    SalesDesk desk;
    // The size is set before the page is shown, so the first layout is already the small one and
    // the reasons start low on the page.
    desk.rig.navigator->resize(1024, 680);
    desk.rig.show(new ReturnPage(desk.rig.context(), u"sale_demo_1"_s, std::nullopt));
    ASSERT_TRUE(desk.rig.waitUntil([&] { return desk.rig.find(u"return-stepper-0"_s) != nullptr; }));
    auto *reasons = desk.rig.find<ReasonPicker>(u"return-reasons"_s);
    PosTextField *field = reasons->otherField();
    QScrollArea *area = nullptr;
    // Climbs from the field through its parents and stops at the nearest scroll area, the one that
    // has to move to bring the field into view.
    for (QWidget *up = field->parentWidget(); up && !area; up = up->parentWidget())
        area = qobject_cast<QScrollArea *>(up);
    ASSERT_NE(area, nullptr);
    // Starts from the very top, so that a field found in view later was scrolled there by the page
    // and did not merely happen to be visible.
    area->verticalScrollBar()->setValue(0);
    // Asking for a row past the end gives null, so the loop stops at the last one. "Another
    // reason" is found there however many reasons come before it.
    int another = 0;
    while (reasons->row(another + 1)) ++another;  // the last row
    desk.rig.click(reasons->row(another));
    desk.rig.finishAnimations();
    ASSERT_TRUE(desk.rig.waitUntil([&] {
        // The field's rectangle is translated to the viewport's coordinates and must fit inside it
        // completely; one cut off at the lower edge does not count as visible.
        const QRect at(field->mapTo(area->viewport(), QPoint(0, 0)), field->size());
        return field->isVisible() && field->height() > 0 && area->viewport()->rect().contains(at);
    }));
    EXPECT_EQ(desk.rig.focused(), field->lineEdit());
}

TEST(ReturnFlow, PartialReturnWithRestockAsksASupervisorOnceAndRetriesWithTheSameRefund) {
    SalesDesk desk;
    const Sale sale = desk.serverSale(u"sale_demo_1"_s);
    auto flow = desk.flow(returnFlowProvider, u"t-return"_s);
    flow->start(std::nullopt);
    flow->setQuantity(sale.lines[0], 0, 9);  // more than was sold: held to what is left
    EXPECT_EQ(flow->state().quantityOf(0), 5);
    // A new quantity replaces the one before and does not add to it. The first call was held to 5,
    // and this one leaves exactly 2, which gives the 9000 checked below.
    flow->setQuantity(sale.lines[0], 0, 2);
    flow->pick(u"Defective product"_s);
    const bool addTax = returnAddsTax(sale, true);
    EXPECT_FALSE(addTax);
    EXPECT_EQ(flow->refundMinor(sale, addTax), 9000);
    const QString path = u"/pos/sales/sale_demo_1/returns"_s;
    // Only the first request is refused. The one sent with the supervisor's token meets the fake
    // server's own handling, so the final status comes from a return that was really recorded.
    desk.rig.api.failNext(FakeFault::error(u"APPROVAL_REQUIRED"_s, 403).on(u"POST"_s, path));
    int asked = 0;
    // Stands in for the supervisor's sheet. It is handed the amount to approve and answers with a
    // token wrapped in two optionals, both filled here. The counter proves that one refusal leads
    // to one question.
    AskReturnApproval ask = [&asked](std::int64_t refund) -> QCoro::Task<std::optional<std::optional<QString>>> {
        ++asked;
        EXPECT_EQ(refund, 9000);
        co_return std::optional<QString>(u"tok-sup"_s);
    };
    const std::optional<Sale> done = test::waitFor(flow->submit(sale, addTax, ask));
    ASSERT_TRUE(done.has_value());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(done->status, SaleStatus::partiallyRefunded);
    const std::vector<Json> bodies = desk.bodiesTo(path);
    ASSERT_EQ(bodies.size(), 2u);
    // The approval changes who allowed the return, not which return it is: the refund id stays the
    // same and only the token is added to the second request.
    EXPECT_EQ(bodies[0]["refund_id"], bodies[1]["refund_id"]);
    EXPECT_FALSE(bodies[0].contains("approval_token"));
    EXPECT_EQ(bodies[1]["approval_token"], "tok-sup");
    EXPECT_EQ(bodies[1]["restock"], true);
    EXPECT_EQ(bodies[1]["refund_method"], "cash");
    // The line goes out under the server's own id for it, with the two units last chosen and not
    // the nine first asked for.
    EXPECT_EQ(bodies[1]["lines"], Json::parse(R"([{"order_item_id":"line_d1a","quantity":2}])"));
}

TEST(ReturnFlow, ALostAnswerIsAskedAgainAtOnceNotReturnedTwiceAndMoreThanIsLeftIsRefused) {
    SalesDesk desk;
    const Sale sale = desk.serverSale(u"sale_demo_6"_s);
    auto flow = desk.flow(returnFlowProvider, u"t-lost"_s);
    flow->start(std::nullopt);
    flow->setQuantity(sale.lines[0], 0, 2);
    flow->pickOther();
    flow->type(u"  Vencido  "_s);
    // Building the request sends nothing, so it can be inspected beforehand; the log further down
    // still counts two. The typed reason has lost the spaces around it.
    EXPECT_EQ(flow->request(sale).reason, u"Vencido"_s);
    const QString path = u"/pos/sales/sale_demo_6/returns"_s;
    desk.rig.api.failNext(FakeFault::dropAfterCommit().on(u"POST"_s, path));
    const std::optional<Sale> done = test::waitFor(flow->submit(sale, false, {}));
    ASSERT_TRUE(done.has_value());
    EXPECT_EQ(done->lines[0].refundedQuantity, 3);  // 1 before and 2 now, once
    const std::vector<Json> bodies = desk.bodiesTo(path);
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[0], bodies[1]);
    // Another screen still showing the old sale asks for what is no longer there.
    auto other = desk.flow(returnFlowProvider, u"t-other"_s);
    other->start(std::nullopt);
    other->setQuantity(sale.lines[0], 0, 1);
    other->pick(u"Defective product"_s);
    try {
        (void)test::waitFor(other->submit(sale, false, {}));
        // Reached only if no exception was thrown. Without this line a return that wrongly
        // succeeded would pass unnoticed, since the checks are all in the handler.
        ADD_FAILURE() << "a return beyond what is left went through";
    } catch (const ApiException &e) {
        EXPECT_EQ(e.code(), u"RETURN_EXCEEDS_SOLD"_s);
        EXPECT_EQ(describeError(e, AppLocalizationsEn()), u"You can't return more than was sold."_s);
    }
}

// What the return page says and offers when the answer is lost after the server committed, asked again and lost
// again: locked choices, the notice, "Try again" sending the very same return, and a page opened afterwards that
// offers only what is left on the server.
struct ReturnLostCase {
    const char *name;
    std::vector<FakeFault> faults;  // on the return's route, in order
    bool committed;                 // the server took the return before the answers went missing
};
class ReturnPageLost : public ::testing::TestWithParam<ReturnLostCase> {};

TEST_P(ReturnPageLost, LocksTheChoicesSaysItMayBeRecordedAndTheSameReturnGoesAgain) {
    const ReturnLostCase &c = GetParam();
    SalesDesk desk;
    const QString path = u"/pos/sales/sale_demo_1/returns"_s;
    desk.rig.show(new ReturnPage(desk.rig.context(), u"sale_demo_1"_s, u"tok-detail"_s));
    ASSERT_TRUE(desk.rig.waitUntil([&] { return desk.rig.find(u"return-stepper-0"_s) != nullptr; }));
    desk.rig.click(desk.rig.find<Stepper2>(u"return-stepper-0"_s)->plusButton());
    desk.rig.click(desk.rig.find<ReasonPicker>(u"return-reasons"_s)->row(0));
    ASSERT_TRUE(desk.rig.waitUntil([&] { return desk.rig.find<AppButton>(u"return-submit"_s)->isEnabled(); }));
    const QString amount = desk.rig.find<AppText>(u"return-amount"_s)->text();
    // Each case brings two faults, one for the press and one for the automatic repeat that
    // follows, so both attempts go wrong before the page says anything.
    for (const FakeFault &f : c.faults) desk.rig.api.failNext(f.on(u"POST"_s, path));
    desk.rig.click(u"return-submit"_s);
    ASSERT_TRUE(desk.rig.waitUntil([&] {
        auto *unknown = desk.rig.find<AppText>(u"return-unknown"_s);
        auto *submit = desk.rig.find<AppButton>(u"return-submit"_s);
        return unknown && unknown->isVisible() && submit && submit->isEnabled();
    }));
    EXPECT_TRUE(desk.rig.find<AppText>(u"return-unknown"_s)
                    ->text()
                    .startsWith(u"The answer was lost: this return may already be recorded."_s));
    EXPECT_EQ(desk.rig.find<AppButton>(u"return-submit"_s)->text(), u"Try again"_s);
    // The amount is compared with the one shown before the press: the page must go on showing the
    // refund that was sent, even where the server has already recorded it.
    EXPECT_EQ(desk.rig.find<AppText>(u"return-amount"_s)->text(), amount);  // the refund sent, kept
    EXPECT_FALSE(desk.rig.find<ReasonPicker>(u"return-reasons"_s)->isEnabled());
    EXPECT_TRUE(desk.rig.toasts().isEmpty());
    EXPECT_TRUE(desk.rig.nav.steps.empty());
    // The page looks the same in all the cases, but the server differs: one unit is already
    // returned where the answer was lost after the commit, and none where the request never took
    // effect.
    EXPECT_EQ(desk.serverSale(u"sale_demo_1"_s).lines[0].refundedQuantity, c.committed ? 1 : 0);

    // A page opened now reads the sale again: it offers only what the server still has to return.
    auto second = std::make_unique<ReturnPage>(desk.rig.context(), u"sale_demo_1"_s, std::nullopt);
    ASSERT_TRUE(desk.rig.waitUntil([&] { return second->findChild<QWidget *>(u"return-line-0"_s) != nullptr; }));
    // Five were sold and the first page asked for one. If the server took it, four are left; if
    // not, all five still are.
    const QString left = c.committed ? u"Sold 5 · you can return 4"_s : u"Sold 5 · you can return 5"_s;
    bool saysLeft = false;
    for (auto *text : second->findChild<QWidget *>(u"return-line-0"_s)->findChildren<AppText *>())
        saysLeft = saysLeft || text->text() == left;
    EXPECT_TRUE(saysLeft) << left.toStdString();
    second.reset();

    // "Try again" on the first page: the same return, recorded once.
    desk.rig.click(u"return-submit"_s);
    ASSERT_TRUE(desk.rig.waitUntil([&] { return !desk.rig.nav.steps.empty(); }));
    EXPECT_TRUE(desk.rig.toasts().contains(u"Return recorded"_s));
    EXPECT_EQ(desk.serverSale(u"sale_demo_1"_s).lines[0].refundedQuantity, 1);
    const std::vector<Json> bodies = desk.bodiesTo(path);
    // Two attempts from the first press and one from "Try again". The first and the last are
    // equal, so a server that already holds the return recognises it, and one that does not
    // records it now: one unit either way.
    ASSERT_EQ(bodies.size(), 3u);
    EXPECT_EQ(bodies[0], bodies[2]);
}

// A 503 answer belongs here with the lost ones, because it does not tell the register whether the
// return was taken. Only the first case has the return recorded before "Try again"; the other two
// have it recorded by that press.
INSTANTIATE_TEST_SUITE_P(
    Lost, ReturnPageLost,
    ::testing::Values(
        ReturnLostCase{
            "committed_then_lost_again", {FakeFault::closeAfterCommit(), FakeFault::closeAfterCommit()}, true},
        ReturnLostCase{"dead_port_twice", {FakeFault::dropBeforeAnswer(), FakeFault::dropBeforeAnswer()}, false},
        ReturnLostCase{
            "server_503_twice",
            {FakeFault::error(u"SERVICE_UNAVAILABLE"_s, 503), FakeFault::error(u"SERVICE_UNAVAILABLE"_s, 503)},
            false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(InvoicePage, AnRncThatFailsItsCheckDigitIsWarnedAboutAndStillIssuesTheB01) {
    SalesDesk desk;
    auto *page = desk.rig.show(new InvoiceB01Page(desk.rig.context(), u"sale_demo_2"_s, u"tok-1"_s));
    auto flow = page->flow();
    // The id differs only in its last digit from the 130123454 used by the other invoice tests,
    // which is enough to fail the check.
    PosCustomer bad{.id = u"cust_7"_s, .name = u"Distribuidora Caribe SRL"_s, .taxId = u"130123456"_s};
    flow->setCustomer(bad);
    desk.rig.settle();
    auto *line = desk.rig.find<AppText>(u"invoice-customer-line"_s);
    EXPECT_TRUE(line->text().contains(u"check digit"_s)) << line->text().toStdString();
    // Compares the color's role, not its value, so the check holds whichever theme is in use.
    EXPECT_EQ(line->colorRole(), &AppColors::warning);
    ASSERT_TRUE(desk.rig.find<AppButton>(u"invoice-issue"_s)->isEnabled());
    desk.rig.click(u"invoice-issue"_s);
    ASSERT_TRUE(desk.rig.waitUntil([&] { return !desk.rig.nav.steps.empty(); }));
    const std::vector<Json> bodies = desk.bodiesTo(u"/pos/sales/sale_demo_2/invoice"_s);
    ASSERT_EQ(bodies.size(), 1u);
    // The whole body is compared, so a field added to the request by mistake would fail here too.
    // The token is the one given with the route.
    EXPECT_EQ(bodies[0], Json::parse(R"({"ncf_type":"B01","customer_id":"cust_7","approval_token":"tok-1"})"));
    EXPECT_EQ(desk.serverSale(u"sale_demo_2"_s).ncfType, NcfType::b01);
}

// The demo's customers with a tax id pass its check digit; one without a tax id is shown on the card as unable to
// have the invoice, with no toast saying otherwise.
TEST(InvoicePage, TheDemoCustomersTaxIdsAreValidAndOneWithoutATaxIdGetsNoSuccessToast) {
    SalesDesk desk;
    int withTaxId = 0;
    for (const Json &customer : desk.rig.api.data().customers) {
        // Customers without a tax id are allowed in the demo and skipped. The count keeps the loop
        // honest: if every id vanished, no check would run, and the test would still fail on the
        // minimum of two.
        if (!customer["tax_id"].is_string()) continue;
        ++withTaxId;
        EXPECT_TRUE(taxIdCheckDigitOk(QString::fromStdString(customer["tax_id"].get<std::string>())))
            << customer["tax_id"];
    }
    EXPECT_GE(withTaxId, 2);

    auto *page = desk.rig.show(new InvoiceB01Page(desk.rig.context(), u"sale_demo_2"_s, u"tok-1"_s));
    (void)page;
    // The customer without a tax id comes first on purpose. In the other order, the toast for the
    // valid one could still be on screen when the test checks that there is none.
    for (const auto &[id, search] : {std::pair{u"cust_1"_s, u"Jos"_s}, std::pair{u"cust_3"_s, u"Ferre"_s}}) {
        desk.rig.click(u"invoice-customer-card"_s);
        ASSERT_TRUE(desk.rig.waitUntil([&] { return desk.rig.find(u"customer-search"_s) != nullptr; }));
        desk.rig.type(desk.rig.find<PosTextField>(u"customer-search"_s)->lineEdit(), search);
        // The rig's clock moves only when told to, so the pause after typing has to be passed by
        // hand before the search brings its results.
        desk.rig.clock.advance(std::chrono::milliseconds(300));
        ASSERT_TRUE(desk.rig.waitUntil([&] { return desk.rig.find(u"customer-tile-"_s + id) != nullptr; }))
            << id.toStdString();
        desk.rig.click(desk.rig.find(u"customer-tile-"_s + id));
        ASSERT_TRUE(desk.rig.waitUntil([&] { return desk.rig.find(u"customer-sheet"_s) == nullptr; }));
        desk.rig.settle();
        const bool hasTaxId = id == u"cust_3"_s;
        EXPECT_EQ(desk.rig.find<AppButton>(u"invoice-issue"_s)->isEnabled(), hasTaxId) << id.toStdString();
        EXPECT_EQ(desk.rig.find(u"app-toast"_s) != nullptr, hasTaxId) << id.toStdString();
    }
}

// A tax-credit invoice whose answer is lost, or that meets a refusal, reads the sale again and shows the B01 it
// holds: never "failed" for a receipt the server issued.
struct InvoiceLostCase {
    const char *name;
    std::vector<FakeFault> faults;
    bool issuedBefore;  // another press (under another key) already issued it
};
class InvoiceLost : public ::testing::TestWithParam<InvoiceLostCase> {};

TEST_P(InvoiceLost, ShowsTheB01TheSaleHolds) {
    const InvoiceLostCase &c = GetParam();
    SalesDesk desk;
    // Sets the next B01 number to 4, so that whichever request gets through issues B0100000004:
    // the type, then the number filled up to eight digits. All the cases can then expect the same
    // text.
    desk.rig.api.data().ncfNext[u"B01"_s] = 4;
    const QString path = u"/pos/sales/sale_demo_2/invoice"_s;
    // Writes the invoice into the server's sale as if it had been issued elsewhere. That case has
    // no faults, so the request gets the server's own refusal, and the page must find the number
    // by reading the sale again.
    if (c.issuedBefore) {
        (*desk.rig.api.data().find(desk.rig.api.data().sales, u"sale_demo_2"_s))["fiscal"] = {{"ncf_type", "B01"},
                                                                                              {"ncf", "B0100000004"}};
    }
    for (const FakeFault &f : c.faults) desk.rig.api.failNext(f.on(u"POST"_s, path));
    auto *page = desk.rig.show(new InvoiceB01Page(desk.rig.context(), u"sale_demo_2"_s, std::nullopt));
    auto flow = page->flow();
    flow->setCustomer(PosCustomer{.id = u"cust_7"_s, .name = u"Distribuidora Caribe SRL"_s, .taxId = u"130123454"_s});
    desk.rig.settle();
    desk.rig.click(u"invoice-issue"_s);
    ASSERT_TRUE(desk.rig.waitUntil([&] { return !desk.rig.nav.steps.empty(); }));
    // The only toast allowed is the success with its number. An error shown first and corrected
    // afterwards would add a second entry and fail.
    EXPECT_EQ(desk.rig.toasts(), QStringList{u"Invoice issued · B0100000004"_s});
    const Sale sale = desk.serverSale(u"sale_demo_2"_s);
    EXPECT_EQ(sale.ncfType, NcfType::b01);
    EXPECT_EQ(sale.ncf, u"B0100000004"_s);
}

// The cases cover three ways to the same end: both answers lost after the commit, one lost and its
// repeat told that the invoice exists, and a plain refusal because it was issued earlier.
INSTANTIATE_TEST_SUITE_P(
    Invoice, InvoiceLost,
    ::testing::Values(InvoiceLostCase{"lost_after_commit_twice",
                                      {FakeFault::closeAfterCommit(), FakeFault::closeAfterCommit()},
                                      false},
                      InvoiceLostCase{"lost_then_already_recorded", {FakeFault::dropAfterCommit()}, false},
                      InvoiceLostCase{"refused_as_already_invoiced", {}, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(InvoicePage, AnAnswerLostWithoutAB01LocksTheCustomerAndSaysItMayBeIssued) {
    SalesDesk desk;
    const QString path = u"/pos/sales/sale_demo_2/invoice"_s;
    // Both the press and its automatic repeat are cut off before the server acts. Reading the sale
    // again then finds no B01, so the page can claim neither success nor failure.
    desk.rig.api.failNext(FakeFault::dropBeforeAnswer().on(u"POST"_s, path), 2);
    auto *page = desk.rig.show(new InvoiceB01Page(desk.rig.context(), u"sale_demo_2"_s, std::nullopt));
    auto flow = page->flow();
    const PosCustomer caribe{.id = u"cust_7"_s, .name = u"Distribuidora Caribe SRL"_s, .taxId = u"130123454"_s};
    flow->setCustomer(caribe);
    desk.rig.settle();
    desk.rig.click(u"invoice-issue"_s);
    ASSERT_TRUE(desk.rig.waitUntil([&] {
        auto *unknown = desk.rig.find<AppText>(u"invoice-unknown"_s);
        return unknown && unknown->isVisible() && !flow->state().submitting;
    }));
    EXPECT_EQ(desk.rig.find<AppButton>(u"invoice-issue"_s)->text(), u"Try again"_s);
    EXPECT_TRUE(desk.rig.toasts().isEmpty());
    // A direct call to the flow, past the page, to show that the flow itself holds the customer. A
    // changed customer would make the next press a different request from the one whose outcome is
    // unknown.
    flow->setCustomer(PosCustomer{.id = u"cust_3"_s, .name = u"Otro"_s, .taxId = u"130123454"_s});
    EXPECT_EQ(flow->state().customer, caribe);  // locked while the outcome is unknown
    desk.rig.click(u"invoice-issue"_s);
    ASSERT_TRUE(desk.rig.waitUntil([&] { return !desk.rig.nav.steps.empty(); }));
    const std::vector<Json> bodies = desk.bodiesTo(path);
    ASSERT_EQ(bodies.size(), 3u);
    EXPECT_EQ(bodies[0], bodies[2]);
    // The server issued nothing in the first two attempts, so it is the third, identical request
    // that creates the invoice.
    EXPECT_EQ(desk.serverSale(u"sale_demo_2"_s).ncfType, NcfType::b01);
}

TEST(CorrectionFlow, SavesOnlyAnotherProfessionalWithAReasonAndPassesThePaidPeriodWarningOn) {
    SalesDesk desk;
    auto flow = desk.flow(correctionFlowProvider, u"sale_demo_1/line_d1a"_s);
    flow->start(u"pro_carla"_s);
    flow->start(u"pro_other"_s);  // only the first opening counts
    EXPECT_EQ(flow->state().staffId, u"pro_carla"_s);
    flow->setReason(u"Lo hizo Pedro"_s);
    EXPECT_FALSE(flow->canSave(u"pro_carla"_s));  // the same professional
    // No professional at all is also a change from pro_carla, so from here on only the reason
    // decides whether the correction can be saved. Trimmed, the next one is a single letter.
    flow->choose(std::nullopt);
    flow->setReason(u"  a "_s);
    EXPECT_FALSE(flow->canSave(u"pro_carla"_s));  // two letters are no reason
    flow->setReason(u" Lo hizo Pedro "_s);
    ASSERT_TRUE(flow->canSave(u"pro_carla"_s));
    // A prepared answer that returns the sale together with a warning. The save must hand the
    // warning on to its caller and not treat it as a failure.
    desk.rig.api.respondWith(u"PATCH"_s, u"/pos/sales/sale_demo_1/lines/line_d1a/staff"_s, 200,
                             {{"data",
                               {{"sale", *desk.rig.api.data().find(desk.rig.api.data().sales, u"sale_demo_1"_s)},
                                {"warnings", Json::array({"PERIOD_ALREADY_PAID"})}}}});
    const std::vector<QString> warnings = test::waitFor(flow->save(u"sale_demo_1"_s, u"line_d1a"_s));
    EXPECT_EQ(warnings, std::vector<QString>{u"PERIOD_ALREADY_PAID"_s});
    // Choosing nobody is sent as an explicit null; leaving the field out would not say that the
    // professional is to be removed. The reason goes out without its outer spaces.
    EXPECT_EQ(desk.rig.api.lastRequest().body, Json::parse(R"({"staff_id":null,"reason":"Lo hizo Pedro"})"));
}

// "View" on a transfer proof: an answer the reader refuses ends the busy state with a message, and the next press
// asks again; a PDF proof uploaded in the run is answered as a PDF by the demo server and opens in the viewer.
TEST(Proofs, AnUnreadableLinkSaysSoAndAPdfProofOpensInTheViewer) {
    // Shared with the launcher below, which keeps its own hold on the list, so addresses are
    // recorded however long the override lives. Answering true tells the app that the viewer
    // opened.
    auto opened = std::make_shared<std::vector<QUrl>>();
    std::vector<Override> launcher;
    launcher.push_back(
        overrideWithValue(proofLauncherProvider, std::function<bool(const QUrl &)>([opened](const QUrl &url) {
                              opened->push_back(url);
                              return true;
                          })));
    SalesDesk desk(u"emp_owner"_s, u"2580"_s, std::move(launcher));
    const QString linkPath = u"/pos/sales/sale_demo_3/payments/pay_d3/proof"_s;
    // The address is fine but the kind of file is a number where text belongs, so the answer
    // arrives with status 200 and fails only when it is read.
    desk.rig.api.respondWith(u"GET"_s, linkPath, 200,
                             {{"data", {{"url", "https://files.invalid/proofs/pay_d3"}, {"mime", 42}}}});
    desk.rig.show(new SaleDetailPage(desk.rig.context(), u"sale_demo_3"_s));
    ASSERT_TRUE(desk.rig.waitUntil([&] { return desk.rig.find(u"sale-proof-open"_s) != nullptr; }));
    auto asked = [&] {
        int n = 0;
        for (const FakeRequest &r : desk.rig.api.requests())
            if (r.path == linkPath) ++n;
        return n;
    };
    auto *view = desk.rig.find<AppButton>(u"sale-proof-open"_s);
    desk.rig.click(view);
    // The message has to come from the app's own handling of the bad answer. After it the button
    // must be free again, or the second press would do nothing and the count below would stay at
    // one.
    ASSERT_TRUE(desk.rig.waitUntil([&] { return desk.rig.toasts().contains(u"Couldn't load the proof."_s); }))
        << desk.rig.toasts().join(u" | "_s).toStdString();
    EXPECT_FALSE(view->isBusy());
    EXPECT_EQ(asked(), 1);
    desk.rig.click(view);
    ASSERT_TRUE(desk.rig.waitUntil([&] { return asked() == 2; }));

    // The demo server keeps what kind of file each upload was and answers the proof's link with it.
    auto api = desk.rig.scope->read(posApiProvider);
    const UploadedReceipt uploaded =
        test::waitFor(api->uploadReceipt(QByteArray("%PDF-1.4\n%comprobante\n"), u"application/pdf"_s));
    EXPECT_EQ(uploaded.mime, u"application/pdf"_s);
    // Ties the uploaded file to one payment of another sale. The proof's address further down ends
    // in that payment's id, so it shows that the right payment's proof was opened.
    test::waitFor(api->attachProof(u"sale_demo_4"_s, u"pay_d4b"_s, uploaded.path));
    desk.rig.show(new SaleDetailPage(desk.rig.context(), u"sale_demo_4"_s));
    ASSERT_TRUE(desk.rig.waitUntil([&] { return desk.rig.find(u"sale-proof-open"_s) != nullptr; }));
    desk.rig.click(u"sale-proof-open"_s);
    ASSERT_TRUE(desk.rig.waitUntil([&] { return !opened->empty(); }));
    EXPECT_EQ(opened->back(), QUrl(u"https://files.invalid/proofs/pay_d4b"_s));
    EXPECT_FALSE(desk.rig.find<AppButton>(u"sale-proof-open"_s)->isBusy());
}

TEST(Proofs, NothingToAskForIsSaidWithoutARequestAndAFileAddressStaysInTheProofsFolder) {
    QTemporaryDir files;
    const QString folder = files.filePath(u"proofs"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    auto touch = [](const QString &path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    };
    touch(folder + u"/sale_demo_3.jpg"_s);
    // A real file next to the proofs folder. Since it exists, a refusal to open it can only come
    // from where it lies and not from its being missing.
    touch(files.filePath(u"elsewhere.jpg"_s));
    std::vector<Override> proofs;
    proofs.push_back(overrideWithValue(proofsFolderProvider, folder));
    SalesDesk desk(u"emp_owner"_s, u"2580"_s, std::move(proofs));
    Scope &scope = *desk.rig.scope;

    // Known only here, and its file is gone: nothing to open, and no ".../payments//proof" request.
    SalePayment queued{.method = PayMethod::transfer, .proofLocal = files.filePath(u"gone.jpg"_s)};
    desk.rig.api.clearRequests();
    EXPECT_THROW(test::waitFor(findProof(scope, u"L-1"_s, queued)), ProofUnavailable);
    EXPECT_TRUE(desk.rig.api.requests().empty());
    // Known only here with its file: the file.
    queued.proofLocal = folder + u"/sale_demo_3.jpg"_s;
    EXPECT_TRUE(test::waitFor(findProof(scope, u"L-1"_s, queued)).localFile);
    // A path out of the folder is never opened, whether named directly, through "..", or by a link in the folder.
    ASSERT_TRUE(QFile::link(files.filePath(u"elsewhere.jpg"_s), folder + u"/link.jpg"_s));
    // The link sits inside the folder but leads out of it, so judging by the path's text alone
    // would let it through. The last entry names a proper proof by a relative path, and that is
    // refused as well.
    for (const QString &outside : {files.filePath(u"elsewhere.jpg"_s), folder + u"/../elsewhere.jpg"_s,
                                   folder + u"/link.jpg"_s, u"/etc/hostname"_s, u"proofs/sale_demo_3.jpg"_s}) {
        queued.proofLocal = outside;
        EXPECT_THROW(test::waitFor(findProof(scope, u"L-1"_s, queued)), ProofUnavailable) << outside.toStdString();
    }

    // The server's link: a file address inside the folder is shown, one outside it never.
    SalePayment sent{.method = PayMethod::transfer, .id = u"pay_d3"_s};
    const QString linkPath = u"/pos/sales/sale_demo_3/payments/pay_d3/proof"_s;
    desk.rig.api.respondWith(u"GET"_s, linkPath, 200,
                             {{"data",
                               {{"url", QUrl::fromLocalFile(folder + u"/sale_demo_3.jpg"_s).toString().toStdString()},
                                {"mimetype", "image/jpeg"}}}});
    EXPECT_TRUE(test::waitFor(findProof(scope, u"sale_demo_3"_s, sent)).localFile);
    desk.rig.api.respondWith(
        u"GET"_s, linkPath, 200,
        {{"data",
          {{"url", QUrl::fromLocalFile(files.filePath(u"elsewhere.jpg"_s)).toString().toStdString()},
           {"mimetype", "image/jpeg"}}}});
    EXPECT_THROW(test::waitFor(findProof(scope, u"sale_demo_3"_s, sent)), ProofUnavailable);
    // Nor a bare path or another program's address, which the desktop would open as it is.
    for (const char *url : {"/etc/hostname", "smb://host/share/p.pdf", "ssh://host", "https:///p.pdf"}) {
        desk.rig.api.respondWith(u"GET"_s, linkPath, 200, {{"data", {{"url", url}, {"mime", "application/pdf"}}}});
        EXPECT_THROW(test::waitFor(findProof(scope, u"sale_demo_3"_s, sent)), ProofUnavailable) << url;
    }
    desk.rig.api.respondWith(u"GET"_s, linkPath, 200,
                             {{"data", {{"url", "https://files.invalid/p.pdf"}, {"mime", "application/pdf"}}}});
    // Closes with an address that must be accepted, which shows that the refusals above were about
    // those addresses and not about links in general. The kind sent along marks it as a PDF.
    EXPECT_TRUE(test::waitFor(findProof(scope, u"sale_demo_3"_s, sent)).pdf);
}

}  // namespace
}  // namespace ovra::test

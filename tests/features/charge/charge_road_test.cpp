// The whole road of a sale through the real router, pages and sale service against the fake API: sign in, two
// lines on the ticket, the gate, the charge page, the sale done page; cash and card split, the same offline
// (queued, then sent once), a transfer to the business's account with its proof, figures that agree to the centavo
// from the screen to the paper, fiscal numbers, QR payments that complete or expire, refusals said once, and a
// server slow to answer.

#include "../../app/frame_fixture.h"

#include "core/hardware/printer/receipt_layout.h"
#include "core/state/session_context.h"
#include "core/ticket/catalog_cells.h"
#include "core/state/services_state.h"
#include "core/state/settings/business_setup.h"
#include "core/state/sync_controller.h"
#include "core/ticket/staff_assignment.h"
#include "core/ticket/ticket_controller.h"
#include "core/ticket/ticket_totals.h"
#include "core/router/routes.h"
#include "features/charge/charge_flow.h"
#include "features/charge/charge_page.h"
#include "features/checkout/go_to_charge.h"
#include "features/charge/ovra_pay_qr_page.h"
#include "features/charge/sale_done_page.h"
#include "features/sales/sales_flow.h"
#include "core/state/providers.h"
#include "features/sale_actions/whatsapp.h"
#include "core/state/scan_cells.h"
#include "widgets/kit/phone_pad_field.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_text.h"
#include "widgets/cards/cards.h"
#include "widgets/overlay/app_toast.h"

#include <gtest/gtest.h>

#include <set>

#include <QAbstractButton>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

namespace ovra::test {
namespace {

using namespace Qt::StringLiterals;

class ChargeRoad : public ::testing::Test {
public:
    void SetUp() override {
        rig.clock.setNow(QDateTime::currentDateTime());
        rig.startServices();
        ASSERT_TRUE(spinUntil([&] { return rig.location() == u"/roster"_s; }));
        test::waitFor(rig.auth().openSession(employee, pin));
        ASSERT_TRUE(spinUntil([&] {
            return rig.scope->read(posContextProvider.notifier())->current().has_value() &&
                   rig.location() == u"/sell"_s;
        }));
    }

    ScreenContext context() { return ScreenContext(*rig.scope, *rig.app->router(), *rig.app->navigator()); }
    std::shared_ptr<TicketNotifier> ticket() { return rig.scope->read(ticketProvider.notifier()); }
    std::shared_ptr<ChargeFlow> flow() { return rig.scope->read(chargeFlowProvider.notifier()); }

    // Two lines, then the gate opens the charge page.
    ChargePage *toCharge(std::int64_t first = 32500, std::int64_t second = 18900) {
        ticket()->addFree(u"Arroz selecto"_s, first, false);
        ticket()->addFree(u"Aceite de soya"_s, second, false);
        detach(goToCharge(rig.app->navigator()->currentPage(), context()), u"Charge"_s);
        EXPECT_TRUE(spinUntil([&] { return rig.find<ChargePage>(u"charge-page"_s) != nullptr; }, 5000))
            << rig.location().toStdString();
        return rig.find<ChargePage>(u"charge-page"_s);
    }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : rig.app.get();
        QTest::keyClick(target, k, mods);
        QCoreApplication::processEvents();
    }
    void typeDigits(const char *digits) {
        for (const char *c = digits; *c; ++c) key(static_cast<Qt::Key>(Qt::Key_0 + (*c - '0')));
    }
    // One line of `priceMinor`, then the gate opens the charge page.
    ChargePage *toChargeWith(std::int64_t priceMinor) {
        ticket()->addFree(u"Recarga"_s, priceMinor, false);
        detach(goToCharge(rig.app->navigator()->currentPage(), context()), u"Charge"_s);
        EXPECT_TRUE(spinUntil([&] { return rig.find<ChargePage>(u"charge-page"_s) != nullptr; }, 5000));
        return rig.find<ChargePage>(u"charge-page"_s);
    }
    // The printed receipt of a sale the register got back, line by line.
    QStringList paperOf(const Sale &sale) {
        const auto context = rig.scope->read(posContextProvider.notifier())->current();
        const ReceiptData data{
            .business = context->bootstrap.business, .sale = sale, .labels = ReceiptLabels::spanish()};
        QStringList lines;
        for (const ReceiptItem &item : saleReceiptItems(data, 80))
            if (const auto *text = std::get_if<RText>(&item)) lines << text->text.simplified();
        return lines;
    }
    std::vector<Json> salesOnServer() { return rig.api.data().sales; }
    // "coca" typed on the sell page as a cashier types it, once the catalog is in; the search then shows one
    // product.
    QLineEdit *searchCoca() {
        QLineEdit *search = nullptr;
        EXPECT_TRUE(spinUntil([&] {
            const auto catalog = rig.scope->read(catalogProvider);
            search = rig.find<QLineEdit>(u"sell-search-input"_s);
            return search && catalog.value() && catalog.value()->find(u"p_coca"_s);
        }));
        for (const char c : std::string("coca")) QTest::keyClick(static_cast<QWidget *>(nullptr), c);
        EXPECT_TRUE(spinUntil([&] {
            const auto shown = rig.scope->read(visibleProductsProvider);
            return shown.value() && shown.value()->size() == 1;
        }));
        settleAll(rig.app.get());
        return search;
    }
    bool atDone() { return rig.location().startsWith(u"/done/"_s) && rig.find(u"done-page"_s) != nullptr; }

    QString employee = u"emp_cashier"_s;
    QString pin = u"4826"_s;
    FrameRig rig;
};

// Pedro is a barber who also sells at the counter.
class ChargeRoadAsBarber : public ChargeRoad {
public:
    ChargeRoadAsBarber() {
        employee = u"emp_barber"_s;
        pin = u"9173"_s;
    }
};

// The owner, who may return without a supervisor.
class ChargeRoadAsOwner : public ChargeRoad {
public:
    ChargeRoadAsOwner() {
        employee = u"emp_owner"_s;
        pin = u"2580"_s;
    }
    // The server's report of today, as the reports screen asks for it.
    TodayReport today() {
        const QString day = QDate::currentDate().toString(Qt::ISODate);
        return test::waitFor(rig.scope->read(posApiProvider)->reportRange(day, day));
    }
};

// ---- The gate before the charge page ----

TEST_F(ChargeRoad, TheGateAsksWhoDidEachServiceAndADismissedPickerKeepsTheTicketOnTheSellScreen) {
    // The gate knows who takes services once the services catalog is in (Pedro and Carla).
    test::waitFor(rig.scope->read(syncControllerProvider.notifier())->refreshServices(true));
    ASSERT_TRUE(spinUntil([&] { return !rig.scope->read(staffDefaultsProvider).serviceStaff().empty(); }));
    ticket()->addService(PosService{.id = u"svc_corte"_s, .name = u"Corte de pelo"_s, .priceMinor = 50000});
    ASSERT_FALSE(ticket()->state().servicesWithoutStaff().empty());

    // Dismissed: no charge page, nothing set.
    detach(goToCharge(rig.app->navigator()->currentPage(), context()), u"Charge"_s);
    ASSERT_TRUE(spinUntil([&] { return rig.find(u"staff-option-pro_pedro"_s) != nullptr; }));
    key(Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return rig.find(u"staff-option-pro_pedro"_s) == nullptr; }));
    settleAll(rig.app.get());
    EXPECT_EQ(rig.location(), u"/sell"_s);
    EXPECT_FALSE(ticket()->state().servicesWithoutStaff().empty());

    // The screen that asked goes while the picker is open: the pick reaches no one and no charge page opens.
    auto *asker = new QWidget(rig.app->navigator()->currentPage());
    detach(goToCharge(asker, context()), u"Charge"_s);
    ASSERT_TRUE(spinUntil([&] { return rig.find(u"staff-option-pro_pedro"_s) != nullptr; }));
    delete asker;
    rig.click(rig.find(u"staff-option-pro_pedro"_s));
    ASSERT_TRUE(spinUntil([&] { return rig.find(u"staff-option-pro_pedro"_s) == nullptr; }));
    settleAll(rig.app.get());
    EXPECT_EQ(rig.location(), u"/sell"_s);
    EXPECT_FALSE(ticket()->state().servicesWithoutStaff().empty());

    // Picked: the line names the professional and the charge page opens, with the tip section for them.
    detach(goToCharge(rig.app->navigator()->currentPage(), context()), u"Charge"_s);
    ASSERT_TRUE(spinUntil([&] { return rig.find(u"staff-option-pro_pedro"_s) != nullptr; }));
    rig.click(rig.find(u"staff-option-pro_pedro"_s));
    ASSERT_TRUE(spinUntil([&] { return rig.find<ChargePage>(u"charge-page"_s) != nullptr; }, 5000))
        << rig.location().toStdString();
    EXPECT_EQ(rig.location(), u"/charge"_s);
    EXPECT_EQ(ticket()->state().lines.front().staffId, std::optional<QString>(u"pro_pedro"_s));
}

TEST_F(ChargeRoad, SellingMoreThanTheStockAsksFirstAndFixingTheQuantitiesStaysOnTheTicket) {
    // The catalog the register kept locally may answer before the first sync has brought the products.
    ASSERT_TRUE(spinUntil([&] {
        const AsyncValue<CatalogData> held = rig.scope->read(catalogProvider);
        return held.hasValue() && held.value()->byId(u"p_suavizante"_s).has_value();
    }));
    const CatalogData catalog = *rig.scope->read(catalogProvider).value();
    const auto softener = catalog.byId(u"p_suavizante"_s);  // 12 in stock
    ASSERT_TRUE(softener.has_value());
    ticket()->addProductWith(*softener, std::nullopt, 13);

    detach(goToCharge(rig.app->navigator()->currentPage(), context()), u"Charge"_s);
    ASSERT_TRUE(spinUntil([&] { return rig.find(u"confirm-sheet-cancel"_s) != nullptr; }));
    rig.click(rig.find(u"confirm-sheet-cancel"_s));  // "Fix quantities"
    ASSERT_TRUE(spinUntil([&] { return rig.find(u"confirm-sheet-cancel"_s) == nullptr; }));
    settleAll(rig.app.get());
    EXPECT_EQ(rig.location(), u"/sell"_s);

    detach(goToCharge(rig.app->navigator()->currentPage(), context()), u"Charge"_s);
    ASSERT_TRUE(spinUntil([&] { return rig.find(u"confirm-sheet-confirm"_s) != nullptr; }));
    rig.click(rig.find(u"confirm-sheet-confirm"_s));  // "Sell anyway"
    ASSERT_TRUE(spinUntil([&] { return rig.find<ChargePage>(u"charge-page"_s) != nullptr; }, 5000))
        << rig.location().toStdString();
    EXPECT_EQ(rig.location(), u"/charge"_s);
}

TEST_F(ChargeRoadAsBarber, LinesCreditedToThemselvesNeedASupervisorOnceAndTheApprovalStaysWithTheTicket) {
    test::waitFor(rig.scope->read(syncControllerProvider.notifier())->refreshServices(true));
    ASSERT_TRUE(spinUntil([&] { return rig.scope->read(staffDefaultsProvider).employeeStaff().has_value(); }));
    const StaffDefaults staff = rig.scope->read(staffDefaultsProvider);
    // Carla did the cut; Pedro credited the product to himself.
    ticket()->addService(PosService{.id = u"svc_corte"_s, .name = u"Corte de pelo"_s, .priceMinor = 50000});
    ticket()->setLineStaff(ticket()->state().lines.back().key, staff.byId(u"pro_carla"_s));
    ASSERT_TRUE(spinUntil([&] {
        const AsyncValue<CatalogData> held = rig.scope->read(catalogProvider);
        return held.hasValue() && held.value()->byId(u"p_jabon"_s).has_value();
    }));
    const CatalogData catalog = *rig.scope->read(catalogProvider).value();
    ticket()->addProduct(*catalog.byId(u"p_jabon"_s));
    ticket()->setLineStaff(ticket()->state().lines.back().key, staff.employeeStaff());
    ASSERT_FALSE(selfAssignedLines(ticket()->state(), staff).empty());

    // Dismissed: no charge page.
    detach(goToCharge(rig.app->navigator()->currentPage(), context()), u"Charge"_s);
    ASSERT_TRUE(spinUntil([&] { return rig.find(u"approval-chip-emp_owner"_s) != nullptr; }));
    EXPECT_NE(rig.find<AppText>(u"approval-detail"_s), nullptr);
    rig.click(rig.find(u"approval-close"_s));
    ASSERT_TRUE(spinUntil([&] { return rig.find(u"approval-sheet"_s) == nullptr; }));
    settleAll(rig.app.get());
    EXPECT_EQ(rig.location(), u"/sell"_s);

    // The owner authorizes: the charge page opens and the approval is kept on the ticket for the sale.
    detach(goToCharge(rig.app->navigator()->currentPage(), context()), u"Charge"_s);
    ASSERT_TRUE(spinUntil([&] { return rig.find(u"approval-chip-emp_owner"_s) != nullptr; }));
    rig.click(rig.find(u"approval-chip-emp_owner"_s));
    for (const char *k : {"2", "5", "8", "0"}) rig.click(rig.find(u"keypad-key-"_s + QString::fromLatin1(k)));
    for (int i = 0; i < 10 && !rig.find<ChargePage>(u"charge-page"_s); ++i) {
        rig.clock.advance(std::chrono::milliseconds(500));
        spinUntil([&] { return rig.find<ChargePage>(u"charge-page"_s) != nullptr; }, 500);
    }
    ASSERT_NE(rig.find<ChargePage>(u"charge-page"_s), nullptr) << rig.location().toStdString();
    const auto &approvals = ticket()->state().approvals;
    ASSERT_EQ(approvals.count(u"pos.staff.self_assign"_s), 1u);
    ASSERT_TRUE(ticket()->state().saleId.has_value());
    EXPECT_EQ(flow()->ids()->clientSaleId, *ticket()->state().saleId);  // the approval and the sale name one sale
}

// ---- The charge page and after ----

TEST_F(ChargeRoad, F1OpensTheShortcutsSheetWithTheChargeKeysFirst) {
    ChargePage *page = toCharge();
    ASSERT_NE(page, nullptr);
    key(Qt::Key_F1);
    ASSERT_TRUE(spinUntil([&] { return rig.find(u"shortcuts-sheet"_s) != nullptr; }));
    QList<AppText *> labels = rig.find(u"shortcuts-sheet"_s)->findChildren<AppText *>(u"shortcut-label"_s);
    ASSERT_FALSE(labels.isEmpty());
    EXPECT_EQ(labels.front()->text(), u"Type the amount received"_s);
}

// The everyday road by keyboard alone: the search had the keyboard when F9 opened the charge page, and the page
// has it from then on. The digits are the amount received, Enter charges, and the search beneath gets nothing.
TEST_F(ChargeRoad, TheChargePageTakesTheKeyboardFromTheSearchThatHadIt) {
    QLineEdit *search = searchCoca();
    ASSERT_NE(search, nullptr);
    ASSERT_TRUE(search->hasFocus());
    key(Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return ticket()->state().lines.size() == 1; }));
    ASSERT_TRUE(search->hasFocus());
    const TicketState before = ticket()->state();
    const std::int64_t total = rig.scope->read(ticketTotalsProvider).totals.totalMinor;
    key(Qt::Key_F9);
    ASSERT_TRUE(spinUntil([&] { return rig.find<ChargePage>(u"charge-page"_s) != nullptr; }));
    ChargePage *page = rig.find<ChargePage>(u"charge-page"_s);
    typeDigits("500");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(flow()->state().cashText, u"500"_s);
    ASSERT_TRUE(spinUntil([&] { return rig.find<AppText>(u"charge-received"_s)->text() == u"RD$500.00"_s; }))
        << rig.find<AppText>(u"charge-received"_s)->text().toStdString();
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_EQ(ticket()->state(), before);
    key(Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return atDone(); })) << rig.location().toStdString();
    ASSERT_EQ(salesOnServer().size(), 1u);
    const Json sale = salesOnServer().front();
    ASSERT_EQ(sale["lines"].size(), 1u);
    EXPECT_EQ(sale["lines"][0]["product_id"], "p_coca");
    EXPECT_EQ(sale["payments"][0]["cash_received_minor"], 50000);
    EXPECT_EQ(sale["payments"][0]["amount_minor"], total);
    EXPECT_TRUE(search->text().isEmpty());
}

// "Send by WhatsApp" after a sale: the number typed fast on the keyboard goes into the pad and Enter sends it;
// the shell's keyboard-wedge scanner, which hears every key, takes none of it for a broken scan.
TEST(ChargeRoadWhatsApp, ThePhoneNumberIsTypedIntoThePadAndEnterSendsIt) {
    QUrl opened;
    FrameRig rig(u"en"_s, true, PosAppOptions{.intro = false}, {},
                 {overrideWithValue(messagingLauncherProvider, std::function<bool(const QUrl &)>([&](const QUrl &url) {
                                        opened = url;
                                        return true;
                                    }))});
    rig.clock.setNow(QDateTime::currentDateTime());
    rig.startServices();
    ASSERT_TRUE(spinUntil([&] { return rig.location() == u"/roster"_s; }));
    test::waitFor(rig.auth().openSession(u"emp_cashier"_s, u"4826"_s));
    ASSERT_TRUE(spinUntil([&] {
        return rig.scope->read(posContextProvider.notifier())->current().has_value() && rig.location() == u"/sell"_s;
    }));
    rig.scope->read(ticketProvider.notifier())->addFree(u"Recarga"_s, 50000, false);
    const auto key = [](Qt::Key k) {
        QTest::keyClick(static_cast<QWidget *>(nullptr), k);
        QCoreApplication::processEvents();
    };
    key(Qt::Key_F9);
    ASSERT_TRUE(spinUntil([&] { return rig.find<ChargePage>(u"charge-page"_s) != nullptr; }));
    for (const char c : std::string("1000")) QTest::keyClick(static_cast<QWidget *>(nullptr), c);
    key(Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return rig.location().startsWith(u"/done/"_s) && rig.find(u"done-whatsapp"_s); }))
        << rig.location().toStdString();
    rig.click(rig.find(u"done-whatsapp"_s));
    ASSERT_TRUE(spinUntil([&] { return rig.find(u"phone-pad"_s) != nullptr; }));
    settleAll(rig.app.get());
    for (const char c : std::string("8095551234")) QTest::keyClick(static_cast<QWidget *>(nullptr), c);
    EXPECT_EQ(rig.find<PhonePadField>(u"phone-pad"_s)->digits(), u"8095551234"_s);
    key(Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return !opened.isEmpty(); }));
    EXPECT_TRUE(opened.toString().contains(u"18095551234?text="_s)) << opened.toString().toStdString();
    EXPECT_EQ(rig.scope->read(scanCountProvider), 0);
}

TEST_F(ChargeRoad, EscapeClosesTheChargePageOpenedFromTheSearchAndTheSearchGetsNothing) {
    QLineEdit *search = searchCoca();
    ASSERT_NE(search, nullptr);
    key(Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return ticket()->state().lines.size() == 1; }));
    key(Qt::Key_F9);
    ASSERT_TRUE(spinUntil([&] { return rig.find<ChargePage>(u"charge-page"_s) != nullptr; }));
    typeDigits("12");
    key(Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return rig.location() == u"/sell"_s; })) << rig.location().toStdString();
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_EQ(ticket()->state().lines.size(), 1u);
}

TEST_F(ChargeRoad, CashAndCardSplitEndsOnTheDonePageWithOneSaleOnTheServer) {
    ChargePage *page = toCharge();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(rig.location(), u"/charge"_s);
    rig.click(rig.find(u"charge-split-toggle"_s));
    key(Qt::Key_2, Qt::ControlModifier);  // card
    typeDigits("200");
    ASSERT_TRUE(spinUntil([&] { return page->primaryButton()->text().startsWith(u"Add payment of RD$200.00"_s); }))
        << page->primaryButton()->text().toStdString();
    key(Qt::Key_Return);
    key(Qt::Key_1, Qt::ControlModifier);  // cash for the rest
    key(Qt::Key_Tab);                     // typing goes to the cash received
    typeDigits("500");
    ASSERT_TRUE(spinUntil([&] { return page->primaryButton()->text() == u"Charge RD$514.00"_s; }))
        << page->primaryButton()->text().toStdString();
    key(Qt::Key_F9);
    ASSERT_TRUE(spinUntil([&] { return atDone(); })) << rig.location().toStdString();
    ASSERT_EQ(salesOnServer().size(), 1u);
    const Json payments = salesOnServer().front()["payments"];
    ASSERT_EQ(payments.size(), 2u);
    EXPECT_EQ(payments[0]["method"], "card");
    EXPECT_EQ(payments[0]["amount_minor"], 20000);
    EXPECT_EQ(payments[1]["method"], "cash");
    EXPECT_EQ(payments[1]["amount_minor"], 31400);
    EXPECT_TRUE(ticket()->state().isEmpty());
    auto *change = rig.find<AppText>(u"done-change"_s);
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(change->text(), u"RD$186.00"_s);
}

TEST_F(ChargeRoad, AtTheSmallestWindowTheCashPadFitsAboveTheChargeBarAndScrollsIntoViewWithTheChange) {
    rig.app->resize(1024, 680);
    settleAll(rig.app.get());
    ChargePage *page = toCharge();
    ASSERT_NE(page, nullptr);
    for (const bool withChange : {false, true}) {
        if (withChange) rig.click(rig.find(u"charge-tender-100000"_s));  // the change panel takes room too
        settleAll(rig.app.get());
        QWidget *pad = rig.find(u"charge-cash-pad"_s);
        QWidget *bottom = rig.find(u"charge-bottom"_s);
        ASSERT_TRUE(pad && bottom);
        QScrollArea *scroll = nullptr;
        for (QScrollArea *s : page->findChildren<QScrollArea *>())
            if (s->widget() && s->widget()->isAncestorOf(pad)) scroll = s;
        ASSERT_NE(scroll, nullptr);
        const int barTop = bottom->mapTo(page, QPoint(0, 0)).y();
        for (QAbstractButton *key : pad->findChildren<QAbstractButton *>()) {
            // Before a bill is tapped the whole pad is in sight as the page opens; with the change shown, each
            // key can be scrolled to.
            if (withChange) scroll->ensureWidgetVisible(key, 0, 0);
            QCoreApplication::processEvents();
            const QRect shown(key->mapTo(page, QPoint(0, 0)), key->size());
            EXPECT_LE(shown.bottom(), barTop) << key->objectName().toStdString() << " change " << withChange;
            const QRect inView(key->mapTo(scroll->viewport(), QPoint(0, 0)), key->size());
            EXPECT_TRUE(scroll->viewport()->rect().contains(inView))
                << key->objectName().toStdString() << " change " << withChange;
        }
    }
}

TEST_F(ChargeRoad, AtTheUsualWindowTheCashPadStaysWholeInSightWithTheChangeShown) {
    rig.app->resize(1366, 860);
    settleAll(rig.app.get());
    ChargePage *page = toCharge();
    ASSERT_NE(page, nullptr);
    QWidget *pad = rig.find(u"charge-cash-pad"_s);
    ASSERT_NE(pad, nullptr);
    QScrollArea *scroll = nullptr;
    for (QScrollArea *s : page->findChildren<QScrollArea *>())
        if (s->widget() && s->widget()->isAncestorOf(pad)) scroll = s;
    ASSERT_NE(scroll, nullptr);
    const int fullKey = rig.find(u"keypad-key-1"_s)->height();
    // Without the change, with the change (the panel takes room the keys give up), and in a taller window again.
    for (const int step : {0, 1, 2}) {
        if (step == 1) rig.click(rig.find(u"charge-tender-100000"_s));
        if (step == 2) rig.app->resize(1366, 1000);
        settleAll(rig.app.get());
        ASSERT_EQ(rig.find(u"charge-change-panel"_s) != nullptr, step > 0);
        EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << "step " << step;
        const int barTop = rig.find(u"charge-bottom"_s)->mapTo(page, QPoint(0, 0)).y();
        for (QAbstractButton *key : pad->findChildren<QAbstractButton *>()) {
            const QRect shown(key->mapTo(page, QPoint(0, 0)), key->size());
            EXPECT_LE(shown.bottom(), barTop) << key->objectName().toStdString() << " step " << step;
            if (step != 1) EXPECT_EQ(key->height(), fullKey) << key->objectName().toStdString() << " step " << step;
        }
    }
}

TEST_F(ChargeRoad, OfflineTheSaleIsQueuedShownAsSoldOfflineAndSentOnceBackOnline) {
    ChargePage *page = toCharge();
    ASSERT_NE(page, nullptr);
    // The server is out of reach too: a request that got through would bring the register back online.
    rig.api.failNext(FakeFault::dropBeforeAnswer(), 1000);
    rig.online->set(false);
    ASSERT_TRUE(spinUntil([&] { return !rig.scope->read(onlineProvider); }));
    typeDigits("600");
    ASSERT_TRUE(spinUntil([&] { return page->primaryButton()->isEnabled(); }));
    key(Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return atDone(); }));
    EXPECT_NE(rig.find(u"done-offline"_s), nullptr);
    EXPECT_TRUE(salesOnServer().empty());
    rig.api.clearFaults();
    rig.online->set(true);
    ASSERT_TRUE(spinUntil([&] { return salesOnServer().size() == 1; }, 20000));
    // The flush that sent it ends (the server has the sale before the register has its answer); another finds
    // nothing left to send.
    const auto sync = rig.scope->read(syncControllerProvider.notifier());
    ASSERT_TRUE(spinUntil([&] { return !sync->state().syncing && sync->state().pending == 0; }, 20000));
    test::waitFor(sync->flush());
    EXPECT_EQ(salesOnServer().size(), 1u);
}

TEST_F(ChargeRoad, ATransferGoesWithItsAccountAndProof) {
    ChargePage *page = toCharge();
    ASSERT_NE(page, nullptr);
    key(Qt::Key_3, Qt::ControlModifier);
    QByteArray pdf("%PDF-1.4\n%comprobante\n");
    flow()->setProof(ProofFile{.bytes = pdf, .mime = u"application/pdf"_s, .name = u"comprobante.pdf"_s});
    ASSERT_TRUE(spinUntil([&] { return rig.find(u"proof-attached"_s) != nullptr; }));
    rig.click(rig.find(u"charge-primary"_s));
    ASSERT_TRUE(spinUntil([&] { return atDone(); }));
    ASSERT_EQ(salesOnServer().size(), 1u);
    const Json payment = salesOnServer().front()["payments"][0];
    EXPECT_EQ(payment["method"], "transfer");
    ASSERT_TRUE(spinUntil([&] {
        const Json p = rig.api.data().sales.front()["payments"][0];
        return p.contains("proof") || !rig.api.requests().empty();
    }));
    bool uploaded = false;
    for (const auto &r : rig.api.requests())
        if (r.path == u"/pos/receipts"_s || r.path.endsWith(u"/proof"_s)) uploaded = true;
    EXPECT_TRUE(uploaded);
}

TEST_F(ChargeRoad, ATransferShowsTheDemoBusinesssOwnAccountAsACardAndTheSaleNamesIt) {
    ChargePage *page = toCharge();
    ASSERT_NE(page, nullptr);
    key(Qt::Key_3, Qt::ControlModifier);
    ASSERT_TRUE(spinUntil([&] { return rig.find(u"bank-choice-bank_1"_s) != nullptr; }));
    QWidget *card = rig.find(u"bank-choice-bank_1"_s);
    EXPECT_EQ(card->accessibleName(), u"Banco Popular ···4567"_s);
    // The only account, and the default one: chosen without a tap, so the payment names it.
    int cards = 0;
    for (AppCard *c : rig.app->findChildren<AppCard *>())
        if (c->objectName().startsWith(u"bank-choice-"_s) && c->isVisible()) ++cards;
    EXPECT_EQ(cards, 1);
    rig.click(rig.find(u"charge-primary"_s));
    ASSERT_TRUE(spinUntil([&] { return atDone(); }));
    ASSERT_EQ(salesOnServer().size(), 1u);
    EXPECT_EQ(salesOnServer().front()["payments"][0]["bank_account_id"], "bank_1");
}

// An account added in the transfer accounts settings (here straight through their service) shows among the
// transfer cards of a charge page that is already open.
TEST_F(ChargeRoad, AnAccountAddedInTheSettingsShowsAmongTheTransferCardsAtOnce) {
    ChargePage *page = toCharge();
    ASSERT_NE(page, nullptr);
    key(Qt::Key_3, Qt::ControlModifier);
    ASSERT_TRUE(spinUntil([&] { return rig.find(u"bank-choice-bank_1"_s) != nullptr; }));
    const Json body{{"bank_name", "BHD"},       {"kind", "savings"},        {"account_number", "2045567781"},
                    {"holder_name", "Colmado"}, {"holder_tax_id", nullptr}, {"show_to_customer", true},
                    {"is_default", false}};
    const auto accounts = test::waitFor(createBankAccount(*rig.scope, body, newFormCreate<BankAccount>()));
    ASSERT_EQ(accounts.size(), 2u);
    ASSERT_TRUE(spinUntil([&] { return rig.find(u"bank-choice-"_s + accounts[1].id) != nullptr; }));
}

TEST_F(ChargeRoad, ATwentyFivePesoTransferReadsTheSameOnTheChargePageAndOnPaper) {
    ChargePage *page = toChargeWith(2500);
    ASSERT_NE(page, nullptr);
    key(Qt::Key_3, Qt::ControlModifier);
    ASSERT_TRUE(spinUntil([&] { return rig.find<AppText>(u"charge-items"_s) != nullptr; }));
    EXPECT_EQ(rig.find<AppText>(u"charge-items"_s)->text(), u"1 item · ITBIS RD$3.81"_s);
    rig.click(rig.find(u"charge-primary"_s));
    ASSERT_TRUE(spinUntil([&] { return atDone(); }));
    ASSERT_EQ(salesOnServer().size(), 1u);
    const Sale sale = Sale::fromJson(salesOnServer().front());
    EXPECT_EQ(sale.subtotalMinor, 2119);
    EXPECT_EQ(sale.taxMinor, 381);
    const QStringList paper = paperOf(sale);
    EXPECT_TRUE(paper.contains(u"Subtotal RD$21.19"_s)) << paper.join(u"\n"_s).toStdString();
    EXPECT_TRUE(paper.contains(u"ITBIS RD$3.81"_s)) << paper.join(u"\n"_s).toStdString();
}

TEST_F(ChargeRoad, DiscountsReachTheSalesFiguresAndAnOnlineB02SaleGetsItsFiscalNumber) {
    ticket()->addFree(u"Arroz selecto"_s, 32500, false);
    ticket()->addFree(u"Aceite de soya"_s, 18900, false);
    ticket()->setLineDiscount(ticket()->state().lines.front().key, Discount{DiscountType::percent, 20});
    ticket()->setTicketDiscount(Discount{DiscountType::percent, 15});
    detach(goToCharge(rig.app->navigator()->currentPage(), context()), u"Charge"_s);
    ChargePage *page = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (page = rig.find<ChargePage>(u"charge-page"_s)) != nullptr; }, 5000));
    const PosTotals totals = rig.scope->read(ticketTotalsProvider).totals;
    key(Qt::Key_2, Qt::ControlModifier);  // card
    ASSERT_TRUE(spinUntil([&] { return page->primaryButton()->isEnabled(); }));
    key(Qt::Key_F9);
    ASSERT_TRUE(spinUntil([&] { return atDone(); })) << rig.location().toStdString();
    const Sale sale = Sale::fromJson(salesOnServer().front());
    EXPECT_EQ(sale.totalMinor, totals.totalMinor);
    EXPECT_EQ(sale.lineDiscountsMinor, totals.lineDiscountsMinor);
    EXPECT_EQ(sale.ticketDiscountMinor, totals.ticketDiscountMinor);
    EXPECT_EQ(sale.taxMinor, totals.taxMinor);
    EXPECT_EQ(sale.ncfType, NcfType::b02);
    ASSERT_TRUE(sale.ncf.has_value());
    EXPECT_TRUE(sale.ncf->startsWith(u"B02"_s)) << sale.ncf->toStdString();
    EXPECT_EQ(sale.ncf->size(), 11);
    const QStringList paper = paperOf(sale);
    EXPECT_TRUE(paper.contains(*sale.ncf));
    EXPECT_FALSE(paper.contains(u"Comprobante fiscal: se emite al sincronizar"_s));
}

// A service sale with a tip, paid in cash with change: the tip, who it goes to, the total paid and the change are
// on the server's record, the sale done page, the paper and the sale's detail, and the line names its professional.
TEST_F(ChargeRoad, AServiceSalesTipAndProfessionalReachTheServerThePaperAndTheDetail) {
    // Pedro's pay today, as the staff report gives it.
    const auto pedroToday = [&] {
        const QString day = QDate::currentDate().toString(Qt::ISODate);
        const StaffReport report = test::waitFor(rig.scope->read(posApiProvider)->staffReport(day, day));
        for (const StaffReportRow &row : report.staff)
            if (row.id == u"pro_pedro"_s) return row;
        return StaffReportRow{};
    };
    const StaffReportRow before = pedroToday();
    test::waitFor(rig.scope->read(syncControllerProvider.notifier())->refreshServices(true));
    ASSERT_TRUE(spinUntil([&] { return !rig.scope->read(staffDefaultsProvider).serviceStaff().empty(); }));
    const StaffDefaults staff = rig.scope->read(staffDefaultsProvider);
    ticket()->addService(PosService{.id = u"svc_corte_barba"_s, .name = u"Corte y barba"_s, .priceMinor = 70000},
                         ServiceChoice{.extras = {ServiceExtra{
                                           .id = u"ext_toalla"_s, .name = u"Toalla caliente"_s, .priceMinor = 10000}},
                                       .staff = staff.byId(u"pro_pedro"_s)});
    detach(goToCharge(rig.app->navigator()->currentPage(), context()), u"Charge"_s);
    ChargePage *page = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (page = rig.find<ChargePage>(u"charge-page"_s)) != nullptr; }, 5000))
        << rig.location().toStdString();
    ASSERT_TRUE(spinUntil([&] { return rig.find(u"tip-1000"_s) != nullptr; }));
    rig.click(rig.find(u"tip-1000"_s));
    typeDigits("900");
    ASSERT_TRUE(spinUntil([&] { return page->primaryButton()->text() == u"Charge RD$880.00"_s; }))
        << page->primaryButton()->text().toStdString();
    key(Qt::Key_F9);
    ASSERT_TRUE(spinUntil([&] { return atDone(); })) << rig.location().toStdString();

    // What the server holds.
    ASSERT_EQ(salesOnServer().size(), 1u);
    const Json held = salesOnServer().front();
    EXPECT_EQ(held["tips"],
              Json::parse(R"([{"staff_id":"pro_pedro","staff_name":"Pedro Almonte","amount_minor":8000}])"));
    EXPECT_EQ(held["change_minor"], 2000);
    EXPECT_EQ(held["payments"][0]["amount_minor"], 88000);
    EXPECT_EQ(held["payments"][0]["change_minor"], 2000);
    EXPECT_EQ(held["lines"][0]["staff_id"], "pro_pedro");
    EXPECT_EQ(held["lines"][0]["staff_name"], "Pedro Almonte");
    // His pay counts the service and the tip.
    const StaffReportRow after = pedroToday();
    EXPECT_EQ(after.servicesCount, before.servicesCount + 1);
    EXPECT_EQ(after.servicesGrossMinor, before.servicesGrossMinor + 80000);
    EXPECT_EQ(after.tipsMinor, before.tipsMinor + 8000);

    // The sale done page.
    EXPECT_EQ(rig.find<AppText>(u"done-total-amount"_s)->text(), u"RD$800.00"_s);
    ASSERT_NE(rig.find(u"done-tip-0"_s), nullptr);
    EXPECT_EQ(rig.find<AppText>(u"done-tip-0-amount"_s)->text(), u"RD$80.00"_s);
    EXPECT_EQ(rig.find<AppText>(u"done-total-paid-amount"_s)->text(), u"RD$880.00"_s);
    EXPECT_EQ(rig.find<AppText>(u"done-change"_s)->text(), u"RD$20.00"_s);

    // The paper.
    const QStringList paper = paperOf(Sale::fromJson(held));
    const QString all = paper.join(u"\n"_s);
    EXPECT_TRUE(paper.contains(u"Propina Pedro Almonte RD$80.00"_s)) << all.toStdString();
    EXPECT_TRUE(paper.contains(u"TOTAL PAGADO RD$880.00"_s)) << all.toStdString();
    EXPECT_TRUE(paper.contains(u"Devuelta RD$20.00"_s)) << all.toStdString();

    // The sale's detail: the professional on the line, the tip and the total paid.
    rig.app->router()->push(Routes::saleFor(QString::fromStdString(held["id"].get<std::string>())));
    ASSERT_TRUE(spinUntil([&] { return rig.find(u"sale-receipt"_s) != nullptr; }, 5000))
        << rig.location().toStdString();
    QStringList shown;
    for (AppText *t : rig.find(u"sale-receipt"_s)->findChildren<AppText *>()) shown << t->text();
    EXPECT_TRUE(shown.contains(u"Done by Pedro Almonte"_s)) << shown.join(u" | "_s).toStdString();
    EXPECT_TRUE(shown.contains(u"Tip · Pedro Almonte"_s)) << shown.join(u" | "_s).toStdString();
    EXPECT_TRUE(shown.contains(u"RD$880.00"_s)) << shown.join(u" | "_s).toStdString();
    EXPECT_FALSE(shown.contains(u"Nobody"_s));
}

// The demo server follows the run: a sale made now is in today's report, and a return on a sale with a ticket
// discount gives back what the return page said, which the report then takes off.
TEST_F(ChargeRoadAsOwner, TheReportsAndARefundFollowTheSalesMadeInTheRun) {
    const TodayReport before = today();
    ticket()->addFree(u"Arroz selecto"_s, 11000, false);
    ticket()->addFree(u"Aceite de soya"_s, 18900, false);
    ticket()->setQuantity(ticket()->state().lines.front().key, 2);
    ticket()->setTicketDiscount(Discount{DiscountType::percent, 15});
    detach(goToCharge(rig.app->navigator()->currentPage(), context()), u"Charge"_s);
    ChargePage *page = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (page = rig.find<ChargePage>(u"charge-page"_s)) != nullptr; }, 5000));
    key(Qt::Key_2, Qt::ControlModifier);  // card
    ASSERT_TRUE(spinUntil([&] { return page->primaryButton()->isEnabled(); }));
    key(Qt::Key_F9);
    ASSERT_TRUE(spinUntil([&] { return atDone(); })) << rig.location().toStdString();
    const Sale sale = Sale::fromJson(salesOnServer().front());

    const TodayReport sold = today();
    EXPECT_EQ(sold.orders, before.orders + 1);
    EXPECT_EQ(sold.salesMinor, before.salesMinor + sale.totalMinor);

    // One rice back: the page's figure is the one the server records.
    // Watched, as its page does, so that the flow lives through the return's answer.
    const Subscription watching =
        rig.scope->listen(returnFlowProvider(u"road-return"_s), [](const auto &, const auto &) {});
    auto flow = rig.scope->read(returnFlowProvider(u"road-return"_s).notifier());
    flow->start(std::nullopt);
    flow->setQuantity(sale.lines[0], 0, 1);
    flow->pick(u"Defective product"_s);
    const std::int64_t quoted = flow->refundMinor(sale, false);
    EXPECT_LT(quoted, 11000);  // the ticket discount's share stays with the store
    const std::optional<Sale> returned = test::waitFor(flow->submit(sale, false, {}));
    ASSERT_TRUE(returned.has_value());
    EXPECT_EQ(returned->refundedMinor, quoted);
    EXPECT_EQ(Sale::fromJson(salesOnServer().front()).refundedMinor, quoted);

    const TodayReport after = today();
    EXPECT_EQ(after.orders, sold.orders);
    EXPECT_EQ(after.salesMinor, sold.salesMinor - quoted);
}

// ---- The page follows the charge flow's steps ----

struct RefusedRoadCase {
    const char *name;
    const char *code;
    bool newPrice;         // the refusal names the first line's new price
    const char *said;      // the one toast
    const char *location;  // where the cashier is afterwards
};

class ChargeRoadRefused : public ChargeRoad, public ::testing::WithParamInterface<RefusedRoadCase> {
public:
    QStringList toasts() {
        QStringList out;
        for (auto *t : rig.app->findChildren<ovra::detail::AppToastView *>(u"app-toast"_s)) out << t->message();
        return out;
    }
};

TEST_P(ChargeRoadRefused, IsSaidOnceAndTheCashierStaysOrGoesBackToTheTicket) {
    const auto &c = GetParam();
    ChargePage *page = toCharge();
    ASSERT_NE(page, nullptr);
    Json details = nullptr;
    if (c.newPrice)
        details = Json{{"lines", Json::array({{{"key", ticket()->state().lines.front().key.toStdString()},
                                               {"unit_price_minor", 33000}}})}};
    rig.api.failNext(FakeFault::error(QString::fromLatin1(c.code), 409, details).on(u"POST"_s, u"/pos/sales"_s));
    typeDigits("600");
    ASSERT_TRUE(spinUntil([&] { return page->primaryButton()->isEnabled(); }));
    const QStringList before = toasts();
    key(Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return toasts().size() > before.size(); }));
    settleAll(rig.app.get());
    EXPECT_EQ(toasts().mid(before.size()), QStringList{QString::fromUtf8(c.said)});
    EXPECT_EQ(rig.location(), QString::fromLatin1(c.location));
    EXPECT_TRUE(salesOnServer().empty());
    EXPECT_FALSE(ticket()->state().isEmpty());
    if (rig.location() != u"/charge"_s) return;

    // The page renders again without saying it again; the controls are back and another press charges the sale.
    EXPECT_FALSE(flow()->state().busy);
    key(Qt::Key_Backspace);
    typeDigits("0");
    settleAll(rig.app.get());
    EXPECT_EQ(toasts().size(), before.size() + 1);
    key(Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return atDone(); })) << rig.location().toStdString();
    EXPECT_EQ(salesOnServer().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ChargeRoadRefused,
    ::testing::Values(RefusedRoadCase{"stays", "OVRA_PAY_UNAVAILABLE", false,
                                      "Ovra Pay is not available for this business.", "/charge"},
                      RefusedRoadCase{"closed", "TOTAL_MISMATCH", false,
                                      "The total does not match the server. The catalog was reloaded.", "/sell"},
                      RefusedRoadCase{"prices_changed", "PRICE_CHANGED", true, "The price of 1 product changed",
                                      "/sell"}),
    [](const auto &info) { return std::string(info.param.name); });

// A dismissed supervisor sheet ends the charge on the page with the controls back; the next press asks again.
TEST_F(ChargeRoad, ADismissedSupervisorSheetGivesTheControlsBackAndTheNextPressAsksAgain) {
    ChargePage *page = toCharge();
    ASSERT_NE(page, nullptr);
    rig.api.failNext(
        FakeFault::error(u"APPROVAL_REQUIRED"_s, 403, Json{{"action", "discount"}}).on(u"POST"_s, u"/pos/sales"_s), 2);
    typeDigits("600");
    ASSERT_TRUE(spinUntil([&] { return page->primaryButton()->isEnabled(); }));
    for (int round = 0; round < 2; ++round) {
        key(Qt::Key_Return);
        ASSERT_TRUE(spinUntil([&] { return rig.find(u"approval-close"_s) != nullptr; })) << round;
        EXPECT_TRUE(flow()->state().busy);
        rig.click(rig.find(u"approval-close"_s));
        ASSERT_TRUE(spinUntil([&] { return rig.find(u"approval-sheet"_s) == nullptr; }));
        ASSERT_TRUE(spinUntil([&] { return !flow()->state().busy && page->primaryButton()->isEnabled(); }));
        settleAll(rig.app.get());
        EXPECT_EQ(rig.find(u"approval-sheet"_s), nullptr);  // the step is followed once: no second sheet
        EXPECT_EQ(rig.location(), u"/charge"_s);
    }
    QStringList keys;  // one sale asked twice, under one key
    for (const auto &r : rig.api.requests())
        if (r.method == u"POST"_s && r.path == u"/pos/sales"_s) keys << QString::fromUtf8(r.header("Idempotency-Key"));
    ASSERT_EQ(keys.size(), 2);
    EXPECT_EQ(keys[0], keys[1]);
    EXPECT_TRUE(salesOnServer().empty());
}

TEST_F(ChargeRoad, AServerSlowToAnswerIsSaidAfterAFewSecondsAndTheSaleIsKeptHereWhenNoAnswerComes) {
    ChargePage *page = toCharge();
    ASSERT_NE(page, nullptr);
    rig.api.failNext(FakeFault::hang().on(u"POST"_s, u"/pos/sales"_s));
    typeDigits("600");
    ASSERT_TRUE(spinUntil([&] { return page->primaryButton()->isEnabled(); }));
    key(Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] {
        for (const auto &r : rig.api.requests())
            if (r.path == u"/pos/sales"_s) return true;
        return false;
    }));
    rig.clock.advance(std::chrono::seconds(4));
    QCoreApplication::processEvents();
    EXPECT_EQ(rig.find(u"charge-slow-server"_s), nullptr);
    rig.clock.advance(std::chrono::seconds(1));
    ASSERT_TRUE(spinUntil([&] { return rig.find(u"charge-slow-server"_s) != nullptr; }));
    EXPECT_EQ(rig.find<AppText>(u"charge-slow-server"_s)->text(),
              u"The server is slow to answer. If no answer comes, the sale is kept on this register and sent later."_s);
    // The connection ends without an answer: the sale is kept on this register and the notice goes.
    rig.api.dropHungConnections();
    ASSERT_TRUE(spinUntil([&] { return atDone(); }, 10000)) << rig.location().toStdString();
    EXPECT_NE(rig.find(u"done-offline"_s), nullptr);
    EXPECT_EQ(flow()->state().slow, SlowServer::none);
}

TEST_F(ChargeRoad, AQrPaymentCompletesAfterAFewChecks) {
    ChargePage *page = toCharge();
    ASSERT_NE(page, nullptr);
    key(Qt::Key_4, Qt::ControlModifier);
    ASSERT_TRUE(spinUntil([&] { return page->primaryButton()->text().startsWith(u"Show Ovra Pay QR"_s); }));
    key(Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return rig.location().startsWith(u"/charge/pay/"_s); }));
    for (int i = 0; i < 4 && !atDone(); ++i) {
        rig.clock.advance(std::chrono::seconds(3));
        spinUntil([&] { return atDone(); }, 2000);
    }
    ASSERT_TRUE(spinUntil([&] { return atDone(); }));
    EXPECT_EQ(salesOnServer().front()["status"], "completed");
    EXPECT_TRUE(ticket()->state().isEmpty());
}

// The server asks for a supervisor before it takes the QR sale; the owner approves in the sheet; the same sale
// goes again with the approval, the QR page shows, and the customer's payment ends on the sale done page.
TEST_F(ChargeRoad, AnApprovalRoundThenTheQrHandOffEndOnTheDonePageWithOneSale) {
    ChargePage *page = toCharge();
    ASSERT_NE(page, nullptr);
    rig.api.failNext(
        FakeFault::error(u"APPROVAL_REQUIRED"_s, 403, Json{{"action", "discount"}}).on(u"POST"_s, u"/pos/sales"_s));
    key(Qt::Key_4, Qt::ControlModifier);
    ASSERT_TRUE(spinUntil([&] { return page->primaryButton()->text().startsWith(u"Show Ovra Pay QR"_s); }));
    key(Qt::Key_Return);

    // The session asks: the supervisor sheet opens over the busy charge page.
    ASSERT_TRUE(spinUntil([&] { return rig.find(u"approval-chip-emp_owner"_s) != nullptr; }));
    EXPECT_TRUE(flow()->state().busy);
    EXPECT_TRUE(salesOnServer().empty());
    rig.click(rig.find(u"approval-chip-emp_owner"_s));
    for (const char *k : {"2", "5", "8", "0"}) rig.click(rig.find(u"keypad-key-"_s + QString::fromLatin1(k)));
    for (int i = 0; i < 10 && !rig.location().startsWith(u"/charge/pay/"_s); ++i) {
        rig.clock.advance(std::chrono::milliseconds(500));
        spinUntil([&] { return rig.location().startsWith(u"/charge/pay/"_s); }, 500);
    }
    ASSERT_TRUE(spinUntil([&] { return rig.find(u"qr-page"_s) != nullptr; })) << rig.location().toStdString();

    // Both submissions named one sale; the second carried the approval.
    std::vector<FakeRequest> posts;
    for (const auto &r : rig.api.requests())
        if (r.method == u"POST"_s && r.path == u"/pos/sales"_s) posts.push_back(r);
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0].header("Idempotency-Key"), posts[1].header("Idempotency-Key"));
    EXPECT_FALSE(posts[0].body.contains("approval_tokens") && !posts[0].body["approval_tokens"].empty());
    ASSERT_TRUE(posts[1].body.contains("approval_tokens"));
    EXPECT_EQ(posts[1].body["approval_tokens"].size(), 1u);
    ASSERT_EQ(salesOnServer().size(), 1u);
    EXPECT_EQ(salesOnServer().front()["status"], "awaiting_payment");

    // The fake server reports it paid after a few checks on the fake clock.
    for (int i = 0; i < 6 && !atDone(); ++i) {
        rig.clock.advance(std::chrono::seconds(3));
        spinUntil([&] { return atDone(); }, 2000);
    }
    ASSERT_TRUE(spinUntil([&] { return atDone(); })) << rig.location().toStdString();
    EXPECT_EQ(salesOnServer().size(), 1u);
    EXPECT_EQ(salesOnServer().front()["status"], "completed");
    EXPECT_TRUE(ticket()->state().isEmpty());
    EXPECT_EQ(ticket()->state().approvals.size(), 0u);  // the ticket is over, its approvals with it
}

// The QR sale's answer is lost after the server took it, and lost again when asked once more: the page cannot know,
// so it locks what goes into the sale, says it may already be recorded and offers "Try again", which sends the same
// sale and opens the QR charge the server kept. Leaving meanwhile is refused: the ticket and its ids stay.
TEST_F(ChargeRoad, AQrSaleWhoseAnswerIsLostTwiceLocksThePageAndTryAgainOpensTheChargeTheServerKept) {
    ChargePage *page = toCharge();
    ASSERT_NE(page, nullptr);
    rig.api.failNext(FakeFault::dropAfterCommit().on(u"POST"_s, u"/pos/sales"_s));
    rig.api.failNext(FakeFault::dropAfterCommit().on(u"POST"_s, u"/pos/sales"_s));
    key(Qt::Key_4, Qt::ControlModifier);
    ASSERT_TRUE(spinUntil([&] { return page->primaryButton()->text().startsWith(u"Show Ovra Pay QR"_s); }));
    key(Qt::Key_Return);

    ASSERT_TRUE(spinUntil([&] { return flow()->state().unknown && !flow()->state().busy; }, 10000));
    settleAll(rig.app.get());
    EXPECT_EQ(rig.location(), u"/charge"_s);
    ASSERT_NE(rig.find<AppText>(u"charge-slow-server"_s), nullptr);
    EXPECT_EQ(rig.find<AppText>(u"charge-slow-server"_s)->text(),
              u"The answer was lost: this sale may already be recorded. Try again to make sure; the customer is "
              "never charged twice."_s);
    EXPECT_EQ(page->primaryButton()->text(), u"Try again"_s);
    EXPECT_TRUE(page->primaryButton()->isEnabled());
    ASSERT_EQ(salesOnServer().size(), 1u);

    // Nothing that goes into the sale changes: the method keys, the customer, leaving.
    const ChargeEntry before = flow()->state();
    key(Qt::Key_1, Qt::ControlModifier);
    typeDigits("5");
    rig.click(rig.find(u"charge-customer"_s));
    key(Qt::Key_Escape);
    settleAll(rig.app.get());
    EXPECT_EQ(flow()->state().chosenMethod, before.chosenMethod);
    EXPECT_EQ(flow()->state().cashText, before.cashText);
    EXPECT_EQ(rig.location(), u"/charge"_s);
    EXPECT_FALSE(ticket()->state().isEmpty());

    // Offline the QR sale is not sent: the register says so and the outcome stays unknown.
    rig.online->set(false);
    ASSERT_TRUE(spinUntil([&] { return !rig.scope->read(onlineProvider); }));
    ASSERT_TRUE(spinUntil([&] { return page->primaryButton()->isEnabled() && !flow()->state().busy; }));
    rig.click(page->primaryButton());
    ASSERT_TRUE(spinUntil([&] { return std::holds_alternative<ChargeSays>(flow()->state().step); }));
    EXPECT_TRUE(flow()->state().unknown);
    EXPECT_EQ(page->primaryButton()->text(), u"Try again"_s);

    // Back online, try again: the same key, and the server answers with the sale it kept.
    rig.online->set(true);
    ASSERT_TRUE(spinUntil([&] { return rig.scope->read(onlineProvider); }));
    ASSERT_TRUE(spinUntil([&] { return page->primaryButton()->isEnabled() && !flow()->state().busy; }));
    rig.click(page->primaryButton());
    ASSERT_TRUE(spinUntil([&] { return rig.find(u"qr-page"_s) != nullptr; })) << rig.location().toStdString();
    EXPECT_FALSE(flow()->state().unknown);
    std::set<QByteArray> keys;
    for (const auto &r : rig.api.requests())
        if (r.method == u"POST"_s && r.path == u"/pos/sales"_s) keys.insert(r.header("Idempotency-Key"));
    EXPECT_EQ(keys.size(), 1u);
    ASSERT_EQ(salesOnServer().size(), 1u);
    for (int i = 0; i < 6 && !atDone(); ++i) {
        rig.clock.advance(std::chrono::seconds(3));
        spinUntil([&] { return atDone(); }, 2000);
    }
    ASSERT_TRUE(spinUntil([&] { return atDone(); })) << rig.location().toStdString();
    EXPECT_EQ(salesOnServer().size(), 1u);
    EXPECT_EQ(salesOnServer().front()["status"], "completed");
    EXPECT_TRUE(ticket()->state().isEmpty());
}

TEST_F(ChargeRoad, AnExpiredQrIsCancelledOnTheServerWhenClosedAndTheTicketStays) {
    ChargePage *page = toCharge(4500, 2500);  // under RD$100: the demo never pays it
    ASSERT_NE(page, nullptr);
    key(Qt::Key_4, Qt::ControlModifier);
    key(Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return rig.location().startsWith(u"/charge/pay/"_s); }));
    for (int i = 0; i < 50; ++i) rig.clock.advance(std::chrono::seconds(1));
    ASSERT_TRUE(spinUntil([&] { return rig.find(u"qr-another"_s) != nullptr; }));
    rig.click(rig.find(u"qr-close"_s));
    ASSERT_TRUE(spinUntil([&] { return rig.location() == u"/charge"_s; }));
    EXPECT_EQ(salesOnServer().front()["status"], "cancelled");
    bool cancelSent = false;
    for (const auto &r : rig.api.requests())
        if (r.path.endsWith(u"/cancel-payment"_s)) cancelSent = true;
    EXPECT_TRUE(cancelSent);
    EXPECT_FALSE(ticket()->state().isEmpty());
}

}  // namespace
}  // namespace ovra::test

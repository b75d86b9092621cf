// The sale done page in the whole frame, through the real router: a cash sale in Spanish at the smallest window
// with a shift open, the page going back to selling by itself, and what the cashier does next with the mouse
// (a click where "New sale" stood, the register section, the wheel) under the sanitizers.

#include "../../app/frame_fixture.h"

#include "core/state/session_context.h"
#include "core/state/shift_controller.h"
#include "core/ticket/ticket_controller.h"
#include "features/charge/charge_page.h"
#include "features/checkout/go_to_charge.h"
#include "features/charge/sale_done_page.h"
#include "widgets/kit/product_grid.h"
#include "widgets/lists/virtual_view.h"
#include "features/shell/pos_shell.h"
#include "widgets/base/app_button.h"
#include "widgets/kit/navigation_bars.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTest>
#include <QWheelEvent>
#include <QAbstractScrollArea>
#include <QPointer>

#include <cstdlib>

namespace ovra::test {
namespace {

using namespace Qt::StringLiterals;

// Counts the presses that reach the widget it watches.
class PressCounter final : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::MouseButtonPress) ++count;
        return false;
    }
};

class SaleDoneRoad : public ::testing::Test {
public:
    SaleDoneRoad() : rig(u"es"_s) {}

    void SetUp() override {
        rig.clock.setNow(QDateTime::currentDateTime());
        rig.api.data().settings["require_open_shift"] = true;
        rig.app->resize(1024, 680);
        rig.startServices();
        ASSERT_TRUE(spinUntil([&] { return rig.location() == u"/roster"_s; }));
        test::waitFor(rig.auth().openSession(u"emp_owner"_s, u"2580"_s));
        ASSERT_TRUE(spinUntil([&] { return rig.location() == u"/shift/open"_s; })) << rig.location().toStdString();
        QCoro::Task<Shift> opening = rig.scope->read(shiftProvider.notifier())->open(50000);
        (void)test::waitFor(std::move(opening));
        ASSERT_TRUE(spinUntil([&] { return rig.location() == u"/sell"_s; })) << rig.location().toStdString();
    }

    ScreenContext context() { return ScreenContext(*rig.scope, *rig.app->router(), *rig.app->navigator()); }
    std::shared_ptr<TicketNotifier> ticket() { return rig.scope->read(ticketProvider.notifier()); }
    bool atDone() { return rig.location().startsWith(u"/done/"_s) && rig.find(u"done-page"_s) != nullptr; }

    // RD$125 paid with the RD$200 bill: the done page with RD$75 of change.
    void sellWithTheTwoHundredBill() {
        ticket()->addFree(u"Coca-Cola 2 L"_s, 12500, false);
        detach(goToCharge(rig.app->navigator()->currentPage(), context()), u"Charge"_s);
        ASSERT_TRUE(spinUntil([&] { return rig.find<ChargePage>(u"charge-page"_s) != nullptr; }, 5000))
            << rig.location().toStdString();
        ASSERT_TRUE(spinUntil([&] { return rig.find(u"charge-tender-20000"_s) != nullptr; }));
        rig.click(rig.find(u"charge-tender-20000"_s));
        auto *page = rig.find<ChargePage>(u"charge-page"_s);
        ASSERT_TRUE(spinUntil([&] { return page->primaryButton()->isEnabled(); }));
        rig.click(page->primaryButton());
        ASSERT_TRUE(spinUntil([&] { return atDone(); })) << rig.location().toStdString();
    }

    // What the event loop of the running program does between events: the pages and sections that were
    // replaced are deleted.
    static void deleteReplaced() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    void clickAt(QPoint global) {
        QWidget *window = rig.app.get();
        const QPoint local = window->mapFromGlobal(global);
        QWidget *target = window->childAt(local);
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFromGlobal(global));
        QCoreApplication::processEvents();
    }

    // Wheel steps down (a negative `steps` turns the wheel up).
    void wheelAt(QPoint global, int steps) {
        const int down = steps < 0 ? 120 : -120;
        for (int i = 0; i < std::abs(steps); ++i) {
            QWidget *window = rig.app.get();
            QWidget *target = window->childAt(window->mapFromGlobal(global));
            if (!target) target = window;
            QWheelEvent wheel(target->mapFromGlobal(QPointF(global)), QPointF(global), QPoint(), QPoint(0, down),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(target, &wheel);
            deleteReplaced();
        }
    }

    FrameRig rig;
};

TEST_F(SaleDoneRoad, AfterTheCountdownAClickWhereNewSaleStoodTheRegisterSectionAndTheWheelAreSafe) {
    sellWithTheTwoHundredBill();
    auto *newSale = rig.find<AppButton>(u"done-new-sale"_s);
    ASSERT_NE(newSale, nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    settleAll(rig.app.get());
    const QPoint newSaleSpot = newSale->mapToGlobal(newSale->rect().center());

    // Ten quiet seconds: back on the sell screen by itself.
    rig.clock.advance(std::chrono::seconds(11));
    ASSERT_TRUE(spinUntil([&] { return rig.location() == u"/sell"_s; })) << rig.location().toStdString();
    ASSERT_TRUE(spinUntil([&] { return rig.find(u"done-page"_s) == nullptr; }));
    deleteReplaced();
    rig.clock.advance(std::chrono::seconds(10));
    settleAll(rig.app.get());
    deleteReplaced();

    clickAt(newSaleSpot);
    settleAll(rig.app.get());
    deleteReplaced();
    // The wheel both ways over what the sell screen shows at this size: the grid, the category chips, the ticket.
    for (const QString &name : {u"sell-grid"_s, u"sell-chips"_s, u"ticket-panel"_s}) {
        QWidget *part = rig.find(name);
        ASSERT_NE(part, nullptr) << name.toStdString();
        const QPoint spot = part->mapToGlobal(part->rect().center());
        wheelAt(spot, 10);
        wheelAt(spot, -10);
    }
    settleAll(rig.app.get());
    EXPECT_EQ(rig.location(), u"/sell"_s);
    auto *shell = rig.find<PosShell>(u"pos-shell"_s);
    ASSERT_NE(shell, nullptr);
    int shiftIndex = -1;
    for (std::size_t i = 0; i < shell->sections().size(); ++i)
        if (shell->sections()[i] == PosDestination::shift) shiftIndex = static_cast<int>(i);
    ASSERT_GE(shiftIndex, 0);
    QWidget *registerItem = shell->rail()->item(shiftIndex);
    const QPoint railSpot = registerItem->mapToGlobal(registerItem->rect().center());
    rig.click(registerItem);
    ASSERT_TRUE(spinUntil([&] { return rig.location() == u"/shift"_s; })) << rig.location().toStdString();
    ASSERT_TRUE(spinUntil([&] { return rig.find(u"shift-page"_s) != nullptr; }));
    deleteReplaced();
    wheelAt(railSpot, 10);
    settleAll(rig.app.get());
    const QPoint middle = rig.app->mapToGlobal(rig.app->rect().center());
    wheelAt(middle, 10);
    wheelAt(middle, -10);
    settleAll(rig.app.get());
    EXPECT_EQ(rig.location(), u"/shift"_s);
}

TEST_F(SaleDoneRoad, NewSaleComesBackToTheSameSellScreenAndSigningOutFromTheDonePageDropsIt) {
    QPointer<QWidget> sell = rig.find(u"sell-page"_s);
    ASSERT_NE(sell, nullptr);
    for (int sale = 0; sale < 2; ++sale) {
        sellWithTheTwoHundredBill();
        deleteReplaced();
        // The sell screen waits hidden beneath the done page, which stands alone.
        ASSERT_FALSE(sell.isNull());
        EXPECT_FALSE(sell->isVisible());
        EXPECT_EQ(rig.app->navigator()->depth(), 1);
        EXPECT_FALSE(rig.app->router()->canPop());
        rig.click(rig.find(u"done-new-sale"_s));
        ASSERT_TRUE(spinUntil([&] { return rig.location() == u"/sell"_s && rig.find(u"sell-page"_s) != nullptr; }));
        deleteReplaced();
        EXPECT_EQ(rig.find(u"sell-page"_s), sell.data());
        EXPECT_EQ(rig.find(u"done-page"_s), nullptr);
        EXPECT_TRUE(ticket()->state().isEmpty());
    }

    // The shift ends while the done page shows: the sell screen kept for the next sale goes with it.
    sellWithTheTwoHundredBill();
    test::waitFor(rig.auth().endShift());
    ASSERT_TRUE(spinUntil([&] { return rig.location() == u"/roster"_s; })) << rig.location().toStdString();
    deleteReplaced();
    EXPECT_TRUE(sell.isNull());
}

TEST_F(SaleDoneRoad, EnterStartsTheNewSaleAndOtherKeysOnlyRestartTheCount) {
    sellWithTheTwoHundredBill();
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : rig.app.get();
    // A held key's repeats and a modified Enter leave the page where it is.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(target, &repeat);
    QTest::keyClick(target, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(target, Qt::Key_A);
    QCoreApplication::processEvents();
    EXPECT_TRUE(atDone()) << rig.location().toStdString();

    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : rig.app.get(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return rig.location() == u"/sell"_s && rig.find(u"sell-page"_s) != nullptr; }))
        << rig.location().toStdString();
    deleteReplaced();
    EXPECT_EQ(rig.find(u"done-page"_s), nullptr);
    EXPECT_TRUE(ticket()->state().isEmpty());
}

TEST_F(SaleDoneRoad, ThePrinterPageOverTheDonePageStopsTheCountAndAClickRightAfterTheReturnIsDropped) {
    sellWithTheTwoHundredBill();
    // No printer yet: Print opens its settings over the page, and the page waits however long they take.
    rig.click(rig.find(u"done-print"_s));
    ASSERT_TRUE(spinUntil([&] { return rig.location() == u"/settings/printer"_s; })) << rig.location().toStdString();
    for (int i = 0; i < 6; ++i) {
        rig.clock.advance(std::chrono::seconds(5));
        QCoreApplication::processEvents();
    }
    settleAll(rig.app.get());
    EXPECT_EQ(rig.location(), u"/settings/printer"_s);
    EXPECT_EQ(rig.app->navigator()->depth(), 2);

    // Back on the page, a whole count from then.
    rig.app->router()->pop();
    ASSERT_TRUE(spinUntil([&] { return atDone(); }));
    rig.clock.advance(std::chrono::seconds(9));
    settleAll(rig.app.get());
    EXPECT_TRUE(atDone()) << rig.location().toStdString();
    rig.clock.advance(std::chrono::milliseconds(1100));
    ASSERT_TRUE(spinUntil([&] { return rig.location() == u"/sell"_s; })) << rig.location().toStdString();

    // A click that comes at once was meant for the page that just left: the sell screen never gets it. A moment
    // later it does.
    ProductGrid *grid = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (grid = rig.find<ProductGrid>(u"sell-grid"_s)) != nullptr; }));
    settleAll(rig.app.get());
    QWidget *viewport = grid->view()->viewport();
    PressCounter presses;
    viewport->installEventFilter(&presses);
    const QPoint spot = viewport->rect().center();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, spot);
    EXPECT_EQ(presses.count, 0);
    rig.clock.advance(std::chrono::seconds(1));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, spot);
    EXPECT_EQ(presses.count, 1);
    viewport->removeEventFilter(&presses);
}

}  // namespace
}  // namespace ovra::test

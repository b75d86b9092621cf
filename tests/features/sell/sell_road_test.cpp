// The sell page inside the shell, fed by a keyboard-wedge scanner: the scanner's keys go through the sell
// keyboard into the search, the scan road adds the product once, and the search is empty again.

#include "sell_fixture.h"

#include "core/state/scan_cells.h"
#include "core/ticket/ticket_controller.h"
#include "features/shell/pos_shell.h"
#include "widgets/lists/virtual_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace ovra::test {
namespace {
using namespace Qt::StringLiterals;

TEST(SellRoad, AScannerReadAddsTheProductOnceAndEmptiesTheSearch) {
    SellFixture f;
    auto *shell = f.rig->show(new PosShell(f.rig->context()));
    auto *page = new SellPage(f.rig->context());
    shell->setSection(page, u"/sell"_s);
    f.page = page;
    ASSERT_TRUE(f.rig->waitUntil([&] { return !page->gridProducts().empty(); }));
    page->grid()->view()->setFocus();
    const QString code = u"7460001000059"_s;
    for (const QChar c : code) {
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        f.rig->clock.advance(std::chrono::milliseconds(5));
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(f.rig->waitUntil([&] { return !f.rig->scope->read(ticketProvider).lines.empty(); }));
    f.rig->settle();
    const TicketState ticket = f.rig->scope->read(ticketProvider);
    ASSERT_EQ(ticket.lines.size(), 1u);
    EXPECT_EQ(ticket.lines[0].productId, u"malta"_s);
    EXPECT_EQ(ticket.lines[0].quantity, 1);
    EXPECT_EQ(f.rig->scope->read(scanCountProvider), 1);
    EXPECT_EQ(page->searchLine()->text(), QString());

    // A cashier's own typing is not a scan: "3*" and a code, at a person's pace, adds three.
    for (const QChar c : u"3*7501"_s) {
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        f.rig->clock.advance(std::chrono::milliseconds(180));
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(f.rig->waitUntil([&] { return f.rig->scope->read(ticketProvider).lines.size() == 2; }));
    EXPECT_EQ(f.rig->scope->read(ticketProvider).lines[1].quantity, 3);
    EXPECT_EQ(f.rig->scope->read(scanCountProvider), 1);
}

}  // namespace
}  // namespace ovra::test

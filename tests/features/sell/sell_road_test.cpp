// The sell page inside the shell, fed by a keyboard-wedge scanner: the scanner's keys go through the sell
// keyboard into the search, the scan road adds the product once, and the search is empty again.

#include "sell_fixture.h"

#include "core/async/detach.h"
#include "core/state/scan_cells.h"
#include "core/ticket/ticket_controller.h"
#include "features/approval/approval.h"
#include "features/shell/pos_shell.h"
#include "support/screen_rig/signed_in_rig.h"
#include "widgets/base/app_text.h"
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

// A supervisor types their PIN on the keyboard while the approval sheet lies over the sell page: the digits reach
// the approval's pad wherever the keyboard focus was, and not one reaches the sell search behind it.
TEST(SellRoad, ASupervisorsTypedPinReachesTheApprovalPadAndNotTheSearch) {
    SignedInRig s(
        u"en"_s, u"emp_cashier"_s, u"4826"_s, {},
        {overrideWith(catalogStoreProvider, [](Ref &ref) { return catalogStoreFor(ref.watch(databaseProvider)); })});
    ovra::test::waitFor(s.database->applyCatalog(sellCatalog()));
    ScreenRig &rig = s.rig;
    auto *shell = rig.show(new PosShell(rig.context()));
    auto *page = new SellPage(rig.context());
    shell->setSection(page, u"/sell"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return !page->gridProducts().empty(); }));
    rig.click(page->searchLine());  // the cashier was about to search
    ASSERT_EQ(QApplication::focusWidget(), page->searchLine());

    std::optional<Authorization> result;
    const auto ask = [](std::optional<Authorization> *out, QWidget *host, ScreenContext context,
                        ApprovalContext info) -> QCoro::Task<> {
        *out =
            co_await authorize(host, context, ApprovalAction::discount, std::move(info), u"pos.discount.unlimited"_s);
    };
    detach(ask(&result, page, rig.context(), ApprovalDetails::discountTotal(rig.texts(), u"DOP"_s, 2000, 10000)),
           u"test"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"approval-chip-emp_manager"_s) != nullptr; }));
    rig.finishAnimations();
    rig.click(u"approval-chip-emp_manager"_s);
    // The tapped chip went with the strip that was rebuilt for the choice; the keyboard stays on the sheet.
    QWidget *sheet = rig.find(u"approval-sheet"_s);
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(QApplication::focusWidget() == sheet || sheet->isAncestorOf(QApplication::focusWidget()));
    // The keys go where the application sends them: to whatever holds the focus now.
    for (const Qt::Key key : {Qt::Key_1, Qt::Key_3, Qt::Key_9, Qt::Key_Backspace, Qt::Key_5, Qt::Key_7}) {
        QTest::keyClick(QApplication::focusWidget(), key);
        rig.settle();
    }
    const auto status = [&] {
        auto *t = rig.find<AppText>(u"approval-status"_s);
        return t ? t->text() : QString();
    };
    ASSERT_TRUE(rig.waitUntil([&] { return status() == u"Authorized by Luis Peña"_s; })) << status().toStdString();
    QStringList pins;
    for (const FakeRequest &r : rig.api.requests())
        if (r.path == u"/pos/approvals"_s) pins << QString::fromStdString(r.body.value("pin", std::string()));
    EXPECT_EQ(pins, QStringList{u"1357"_s});
    EXPECT_EQ(page->searchLine()->text(), QString());
    EXPECT_EQ(rig.scope->read(searchQueryProvider), QString());
    rig.clock.advance(std::chrono::milliseconds(700));
    ASSERT_TRUE(rig.waitUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(result->granted);
    rig.finishAnimations();
    rig.settle();
    EXPECT_EQ(page->searchLine()->text(), QString());
}

}  // namespace
}  // namespace ovra::test

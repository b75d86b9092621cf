// The whole road of a discount above the cashier's limit: lines on the ticket, the line editor asks a supervisor,
// the manager types their PIN on the approval sheet over the fake server, the discount lands with its approval,
// and the sale the charge page would send carries the approval's token.

#include "core/state/sales/sale_service.h"
#include "core/ticket/catalog_cells.h"
#include "core/ticket/ticket_controller.h"
#include "core/ticket/ticket_totals.h"
#include "support/screen_rig/signed_in_rig.h"
#include "features/ticket/ticket_panel.h"
#include "widgets/base/app_text.h"
#include "widgets/kit/pill_row.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace ovra::test {
namespace {

CatalogProduct roadProduct(const QString &id, const QString &name, std::int64_t priceMinor) {
    CatalogProduct p;
    p.id = id;
    p.name = name;
    p.priceMinor = priceMinor;
    return p;
}

TEST(TicketApprovalRoad, ADiscountAboveTheLimitIsApprovedWithAPinAndItsTokenGoesWithTheSale) {
    // María may discount up to 10 % of the ticket; Luis (the manager) may approve any discount.
    SignedInRig s(
        u"en"_s, u"emp_cashier"_s, u"4826"_s, {},
        {overrideWith(catalogStoreProvider, [](Ref &ref) { return catalogStoreFor(ref.watch(databaseProvider)); }),
         overrideWithValue(ticketTaxProvider, std::optional<TicketTax>(TicketTax{}))});
    ScreenRig &rig = s.rig;
    auto ticket = rig.scope->read(ticketProvider.notifier());
    ticket->addProduct(roadProduct(u"p_rice"_s, u"Arroz"_s, 10000));
    auto *panel = rig.show(new TicketPanel(rig.context()));
    ASSERT_TRUE(panel);
    const QString rice = ticket->state().lines.at(0).key;
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"ticket-line-"_s + rice) != nullptr; }));

    rig.click(rig.find(u"ticket-line-"_s + rice));
    rig.finishAnimations();
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"discount-chips"_s) != nullptr; }));
    rig.click(rig.find<PosPillRowView>(u"discount-chips"_s)->pill(3));  // 20 %: above the limit
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"discount-warning"_s) != nullptr; }));
    rig.click(u"discount-ask"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"approval-chip-emp_manager"_s) != nullptr; }));
    rig.click(u"approval-chip-emp_manager"_s);
    // Typed on the keyboard: the line editor's own keypad lies under the approval sheet.
    for (const Qt::Key key : {Qt::Key_1, Qt::Key_3, Qt::Key_5, Qt::Key_7})
        rig.press(rig.find(u"approval-sheet"_s), key);
    ASSERT_TRUE(rig.waitUntil([&] {
        auto *status = rig.find<AppText>(u"approval-status"_s);
        return status && status->text() == u"Authorized by Luis Peña"_s;
    }));
    EXPECT_EQ(rig.api.lastRequest().path, u"/pos/approvals"_s);
    EXPECT_EQ(rig.api.lastRequest().body["action"], "discount");
    rig.clock.advance(std::chrono::milliseconds(700));
    rig.finishAnimations();
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"discount-warning"_s) == nullptr; }));

    rig.click(u"line-editor-apply"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return ticket->state().lines.at(0).lineDiscount.has_value(); }));
    EXPECT_EQ(ticket->state().lines.at(0).lineDiscount, (Discount{.type = DiscountType::percent, .value = 20}));
    ASSERT_EQ(ticket->state().approvals.count(u"discount"_s), 1u);
    const Approval approval = ticket->state().approvals.at(u"discount"_s);
    EXPECT_EQ(approval.approvedById, u"emp_manager"_s);

    // The sale body's approval tokens come from the ticket's unexpired approvals.
    const auto sales = rig.scope->read(saleServiceProvider);
    EXPECT_EQ(sales->approvalTokensFor(ticket->state()), std::vector<QString>{approval.approvalToken});
}

}  // namespace
}  // namespace ovra::test

// Tickets on hold over the real local store: parking, the list, resuming over an open ticket and deleting.

#include "ticket_fixture.h"

#include "support/wait.h"

#include <gtest/gtest.h>

namespace ovra::test {
namespace {

using namespace Qt::StringLiterals;

// Ties a scope to test cells and keeps the ticket's notifier at hand. The order of the fields
// matters: the scope is built from the cells' overrides, and the ticket is read from the scope.
struct ParkedFixture {
    TicketCells cells;
    Scope scope{cells.overrides()};
    std::shared_ptr<TicketNotifier> ticket = scope.read(ticketProvider.notifier());

    // Reads the store anew on each call, so a list kept from before does not show later parking.
    std::vector<ParkedEntry> rows() { return ovra::test::waitFor(cells.db->parked()); }
};

TEST(ParkedTickets, ParkingStoresTheTicketWithATrimmedLabelAndEmptiesIt) {
    ParkedFixture f;
    EXPECT_FALSE(ovra::test::waitFor(parkCurrentTicket(f.scope, u"Mesa 4"_s)));  // nothing to park
    EXPECT_TRUE(f.rows().empty());

    fillTicket(f.scope);
    f.ticket->setCoupon(u"VERANO"_s);
    f.ticket->rememberApproval(u"discount"_s, Approval{.approvalToken = u"tok"_s});
    // Taken after the coupon and the approval are set, as the copy to compare with once parking
    // has emptied the ticket.
    const TicketState parked = f.ticket->state();
    EXPECT_TRUE(ovra::test::waitFor(parkCurrentTicket(f.scope, u"  Señora del vestido rojo  "_s)));
    EXPECT_TRUE(f.ticket->state().isEmpty());
    ASSERT_EQ(f.rows().size(), 1u);
    EXPECT_EQ(f.rows()[0].label, std::optional<QString>(u"Señora del vestido rojo"_s));
    const TicketState back = TicketState::fromJson(f.rows()[0].json);
    EXPECT_EQ(back.lines, parked.lines);
    EXPECT_EQ(back.couponCode, parked.couponCode);
    EXPECT_TRUE(back.approvals.empty());  // approvals are not parked

    fillTicket(f.scope);
    EXPECT_TRUE(ovra::test::waitFor(parkCurrentTicket(f.scope, u"   "_s)));
    ASSERT_EQ(f.rows().size(), 2u);
    // A label of nothing but spaces is trimmed away and stored as no label, not as an empty one.
    EXPECT_EQ(f.rows()[1].label, std::nullopt);
}

TEST(ParkedTickets, ResumingOverAnOpenTicketParksItInTheSameStep) {
    ParkedFixture f;
    fillTicket(f.scope);
    // Gives the ticket its sale id before it is parked, so that the id travels with the row and
    // can be compared after the resume.
    const QString saleId = f.ticket->ensureSaleId();
    const TicketState first = f.ticket->state();
    ASSERT_TRUE(ovra::test::waitFor(parkCurrentTicket(f.scope, u"Primero"_s)));
    f.ticket->addProduct(catalogProduct("bread", "Pan sobao", 2500));
    const TicketState open = f.ticket->state();

    // A copy of the row, kept so that it can be resumed a second time below, when the store no
    // longer has it.
    const ParkedEntry row = f.rows().at(0);
    EXPECT_TRUE(ovra::test::waitFor(resumeParkedTicket(f.scope, row)));
    EXPECT_EQ(f.ticket->state().lines, first.lines);
    EXPECT_EQ(f.ticket->state().saleId, std::optional<QString>(saleId));  // charged later under the same id
    const auto rows = f.rows();
    ASSERT_EQ(rows.size(), 1u);  // one in, one out
    EXPECT_EQ(rows[0].label, std::nullopt);
    // The row left is the bread ticket that was open, parked by the resume itself and without a
    // label.
    EXPECT_EQ(TicketState::fromJson(rows[0].json).lines, open.lines);

    // The same row again (a second tap, another window): it is gone, so nothing changes and nothing is parked.
    const TicketState now = f.ticket->state();
    EXPECT_FALSE(ovra::test::waitFor(resumeParkedTicket(f.scope, row)));
    EXPECT_EQ(f.ticket->state(), now);
    EXPECT_EQ(f.rows().size(), 1u);

    // Resuming onto an empty ticket only takes the row.
    f.ticket->clear();
    EXPECT_TRUE(ovra::test::waitFor(resumeParkedTicket(f.scope, rows[0])));
    EXPECT_EQ(f.ticket->state().lines, open.lines);
    EXPECT_TRUE(f.rows().empty());
}

TEST(ParkedTickets, ARowThatDoesNotReadStaysParkedAndTheOpenTicketStays) {
    ParkedFixture f;
    // Written straight to the store, since parking a real ticket could not produce lines that are
    // a string.
    ovra::test::waitFor(f.cells.db->parkSale(u"bad"_s, Json{{"lines", "not a list"}}, std::nullopt));
    fillTicket(f.scope);
    const TicketState open = f.ticket->state();
    EXPECT_ANY_THROW(ovra::test::waitFor(resumeParkedTicket(f.scope, f.rows().at(0))));
    EXPECT_EQ(f.ticket->state(), open);
    // Still one row: the bad one was not taken out, and the open ticket was not parked before the
    // reading failed.
    EXPECT_EQ(f.rows().size(), 1u);
}

TEST(ParkedTickets, TotalsOfARowFollowTheContext) {
    TicketState ticket;
    ticket.lines = TicketLines({TicketLine{.key = u"a"_s, .name = u"Arroz"_s, .unitPriceMinor = 5000, .quantity = 3}});
    const auto context = std::optional<PosContext>(cashierContext());
    // 3 × 5000 = 15000 in minor units. The next two have no total at all, rather than zero: one
    // lacks the context, the other has no lines.
    EXPECT_EQ(parkedTotalOf(ticket, context), std::optional<std::int64_t>(15000));
    EXPECT_EQ(parkedTotalOf(ticket, std::nullopt), std::nullopt);
    EXPECT_EQ(parkedTotalOf(TicketState{}, context), std::nullopt);
    // A fixed discount of 999999 is far above the 15000 it would come off. The refusal reaches the
    // caller as no total, not as an exception.
    ticket.ticketDiscount = Discount{.type = DiscountType::fixed, .value = 999999};
    EXPECT_EQ(parkedTotalOf(ticket, context), std::nullopt);  // the engine refuses it
}

}  // namespace
}  // namespace ovra::test

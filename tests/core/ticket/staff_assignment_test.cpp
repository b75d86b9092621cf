/*
 * Checks how ticket lines get their professionals, and when a discount or a sale credited to the
 * cashier needs approval. Staff cases build a ticket, pass it through resolveStaff with a set of
 * defaults and compare the staff ids line by line; the rest of the ticket must stay equal, and a
 * second run must change nothing. The discount cases fill in totals by hand and hold them against
 * a maximum of 10 percent. The last test keeps the same cashier throughout and varies the ticket's
 * services, discount, coupon and chosen professional.
 */
#include "core/ticket/staff_assignment.h"

#include "ticket_fixture.h"

#include <gtest/gtest.h>

namespace ovra {
namespace {

using test::pro;
using test::productLine;
using test::serviceLine;
using test::ticketOf;

// Reduces a ticket to its staff ids in line order, so a case can state its expectation as a short
// list. An empty entry is a line without a professional.
std::vector<std::optional<QString>> staffOf(const TicketState &t) {
    std::vector<std::optional<QString>> out;
    for (const auto &l : t.lines) out.push_back(l.staffId);
    return out;
}

struct ResolveCase {
    const char *name;
    StaffDefaults defaults;
    // A function, so each case can adjust its ticket in a few statements before handing it over;
    // the test calls it once.
    std::function<TicketState()> ticket;
    std::vector<std::optional<QString>> expected;
};
class ResolveStaff : public ::testing::TestWithParam<ResolveCase> {};
TEST_P(ResolveStaff, FillsInBarbersAndSellers) {
    const auto &c = GetParam();
    const TicketState before = c.ticket();
    const TicketState after = resolveStaff(before, c.defaults);
    EXPECT_EQ(staffOf(after), c.expected);
    // Everything but the lines' professionals stays.
    TicketState same = after;
    // With the old lines put back, any remaining difference must lie outside the lines, in fields
    // such as the customer or the ticket's own professional.
    same.lines = before.lines;
    EXPECT_EQ(same, before);
    // Running it again changes nothing.
    EXPECT_EQ(resolveStaff(after, c.defaults), after);
}

// Names the empty id, so that the expected lists read as a row of people.
const std::optional<QString> unassigned = std::nullopt;
const std::optional<QString> A = QStringLiteral("A");
const std::optional<QString> B = QStringLiteral("B");

// The cases go from no professionals at all to choices made by hand. Service and product lines
// follow different rules: a service goes to someone who can take it, a product to the seller, and
// several cases expect different answers for the two.
INSTANTIATE_TEST_SUITE_P(Staff, ResolveStaff,
                         ::testing::
                             Values(ResolveCase{"no_professionals_changes_nothing",
                                                StaffDefaults{},
                                                [] {
                                                    // Without professionals there is nobody to assign,
                                                    // so both lines stay open and no error is raised.
                                                    return ticketOf(
                                                        {serviceLine("s", "x", 1), productLine("p", "p", 1)});
                                                },
                                                {unassigned, unassigned}},
                                    ResolveCase{
                                        "single_barber_takes_service_and_sells",
                                        StaffDefaults{.staff = {pro("A")}, .employeeId = QStringLiteral("not-a-pro")},
                                        [] {
                                            // The cashier's id matches no professional, but with
                                            // just one to choose from, A gets both lines anyway.
                                            return ticketOf({serviceLine("s", "x", 1), productLine("p", "p", 1)});
                                        },
                                        {A, A}},
                                    ResolveCase{
                                        "two_barbers_and_a_cashier_who_is_none_leave_services_open",
                                        StaffDefaults{.staff = {pro("A"), pro("B")},
                                                      .employeeId = QStringLiteral("emp")},
                                        [] {
                                            // The same two lines with two professionals and a
                                            // cashier who is neither of them: nothing points to A
                                            // or B, so no guess is made.
                                            return ticketOf({serviceLine("s", "x", 1), productLine("p", "p", 1)});
                                        },
                                        {unassigned, unassigned}},
                                    ResolveCase{
                                        "cashier_professional_is_barber_and_seller",
                                        StaffDefaults{.staff = {pro("A"), pro("B", QStringLiteral("emp"))},
                                                      .employeeId = QStringLiteral("emp")},
                                        [] {
                                            // The second argument of pro ties B to the employee id
                                            // "emp", which is also the cashier's, and that link
                                            // settles both lines although A comes first in the
                                            // list.
                                            return ticketOf({serviceLine("s", "x", 1), productLine("p", "p", 1)});
                                        },
                                        {B, B}},
                                    ResolveCase{
                                        "ticket_professional_without_appointments_sells_but_does_not_cut",
                                        StaffDefaults{.staff = {pro("A"), pro("B", std::nullopt, false), pro("C")}},
                                        [] {
                                            auto t = ticketOf({serviceLine("s", "x", 1), productLine("p", "p", 1)});
                                            // B is the ticket's professional but is made with
                                            // false as third argument, which keeps B from
                                            // services. The product still goes to B, while the
                                            // service stays open because A and C are both
                                            // possible.
                                            t.staffId = QStringLiteral("B");
                                            return t;
                                        },
                                        {unassigned, B}},
                                    ResolveCase{"services_of_A_make_A_the_seller",
                                                StaffDefaults{.staff = {pro("A"), pro("B")}},
                                                [] {
                                                    // The product stands before the service that decides
                                                    // its seller, so assigning in a single pass from the
                                                    // top would miss it. A's service also settles the
                                                    // second, still open service.
                                                    return ticketOf({productLine("p", "p", 1),
                                                                     serviceLine("s1", "x", 1, QStringLiteral("A")),
                                                                     serviceLine("s2", "x", 1)});
                                                },
                                                {A, A, A}},
                                    ResolveCase{"seller_unknown_to_defaults_is_made_from_the_line",
                                                StaffDefaults{.staff = {pro("A"), pro("B")}},
                                                [] {
                                                    // Z is not in the defaults. The service keeps its
                                                    // professional, and the product still gets Z, so the
                                                    // seller has to be built from what the service line
                                                    // itself carries.
                                                    return ticketOf({productLine("p", "p", 1),
                                                                     serviceLine("s1", "x", 1, QStringLiteral("Z"))});
                                                },
                                                {QStringLiteral("Z"), QStringLiteral("Z")}},
                                    ResolveCase{"hand_picked_and_free_lines_stay",
                                                StaffDefaults{.staff = {pro("A")}},
                                                [] {
                                                    // With A as the single professional, the product and
                                                    // the service would both go to A if they were not
                                                    // marked as set by hand. The mark protects an empty
                                                    // choice as well as a filled one.
                                                    auto manual = productLine("m", "p", 1);
                                                    manual.staffManual = true;
                                                    auto cleared = serviceLine("c", "x", 1);
                                                    cleared.staffManual = true;
                                                    // The third line has neither a product nor a service
                                                    // behind it, and such a line gets no professional
                                                    // automatically.
                                                    return ticketOf(
                                                        {manual, cleared, TicketLine{.key = "f", .name = "Libre"}});
                                                },
                                                {unassigned, unassigned, unassigned}},
                                    ResolveCase{"product_line_loses_a_seller_that_is_gone",
                                                StaffDefaults{.staff = {pro("A"), pro("B")}},
                                                [] {
                                                    auto p = productLine("p", "p", 1);
                                                    // Set without the hand-picked mark, so it counts as
                                                    // an earlier automatic result. No service, ticket
                                                    // professional or cashier supports A any more, and
                                                    // the line is opened again instead of keeping a
                                                    // stale seller.
                                                    p.staffId = QStringLiteral("A");
                                                    return ticketOf({p});
                                                },
                                                {unassigned}}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Staff, UnchangedTicketIsReturnedAsIs) {
    const auto t = ticketOf({serviceLine("s", "x", 1, QStringLiteral("A")), productLine("p", "p", 1)});
    // The first run fills in the product's seller; the second gets the finished ticket and must
    // return an equal one. An empty ticket stays equal to the empty state even when there is a
    // professional to assign.
    auto assigned = resolveStaff(t, StaffDefaults{.staff = {pro("A")}});
    EXPECT_EQ(resolveStaff(assigned, StaffDefaults{.staff = {pro("A")}}), assigned);
    EXPECT_EQ(resolveStaff(TicketState::empty(), StaffDefaults{.staff = {pro("A")}}), TicketState::empty());
}

struct DiscountCase {
    const char *name;
    // Minor units. Line and ticket discounts are added together before they are compared with the
    // gross.
    std::int64_t gross, lineDiscounts, ticketDiscount;
    bool needs;
};
class DiscountApproval : public ::testing::TestWithParam<DiscountCase> {};
TEST_P(DiscountApproval, AboveTheMaximumShareOfGross) {
    const auto &c = GetParam();
    PosTotals totals;
    totals.grossMinor = c.gross;
    totals.lineDiscountsMinor = c.lineDiscounts;
    totals.ticketDiscountMinor = c.ticketDiscount;
    // The first argument is the maximum in percent of the gross amount.
    EXPECT_EQ(discountNeedsApproval(10, totals), c.needs);
}
// The limit itself is still allowed: 600 + 400 = 1000 is exactly 10 percent of 10000, and 1001 is
// one unit too many. 1000 + 2000 of 30000 is again exactly 10 percent and must not tip over
// through rounding. With a gross of 0 there is no share to work out, so even a discount of 50
// needs no approval.
INSTANTIATE_TEST_SUITE_P(Staff, DiscountApproval,
                         ::testing::Values(DiscountCase{"exactly_the_maximum", 10000, 600, 400, false},
                                           DiscountCase{"one_minor_unit_more", 10000, 0, 1001, true},
                                           DiscountCase{"zero_gross", 0, 0, 50, false},
                                           DiscountCase{"thirds_at_the_edge", 30000, 1000, 2000, false}),
                         [](const auto &info) { return std::string(info.param.name); });

// Crediting a product to oneself is accepted when the ticket has no services, or when they are
// one's own and nothing lowers the price.
TEST(Staff, SelfAssignmentNeedsApprovalUnlessOwnServicesAtListPrice) {
    // The cashier is "emp" and A is linked to that id, so choosing A means choosing oneself, while
    // B is someone else.
    const StaffDefaults defaults{.staff = {pro("A", QStringLiteral("emp")), pro("B")},
                                 .employeeId = QStringLiteral("emp")};
    auto product = productLine("p", "p", 100);
    product.staffId = QStringLiteral("A");

    // Product-only ticket: no approval.
    EXPECT_FALSE(needsSelfAssignApproval(ticketOf({product}), defaults, pro("A")));
    // The list of lines to approve agrees with the yes or no answer: no approval, no lines.
    EXPECT_TRUE(selfAssignedLines(ticketOf({product}), defaults).empty());

    // Own service at list price: no approval.
    auto own = ticketOf({serviceLine("s", "x", 100, QStringLiteral("A")), product});
    EXPECT_FALSE(needsSelfAssignApproval(own, defaults, pro("A")));

    // The same after a 5 % ticket discount, or with a coupon: approval.
    auto discounted = own;
    // The ticket discount lowers the price of the whole ticket, so A's own service is no longer
    // sold at list price.
    discounted.ticketDiscount = Discount{DiscountType::percent, 5};
    EXPECT_TRUE(needsSelfAssignApproval(discounted, defaults, pro("A")));
    // Asserted before the index below, which would read past the end of an empty list. The one
    // line reported is the product; the service A performed is not in question.
    ASSERT_EQ(selfAssignedLines(discounted, defaults).size(), 1u);
    EXPECT_EQ(selfAssignedLines(discounted, defaults)[0].key, QStringLiteral("p"));
    auto couponed = own;
    // A coupon code is enough by itself, without any discount amount on the ticket.
    couponed.couponCode = QStringLiteral("X");
    EXPECT_TRUE(needsSelfAssignApproval(couponed, defaults, pro("A")));

    // Someone else's service: approval; choosing someone else never needs it.
    auto others = ticketOf({serviceLine("s", "x", 100, QStringLiteral("B")), product});
    // B did the work, yet the product would be credited to the cashier. The ticket is the same in
    // the next two checks, where only the choice changes: B, or nobody, needs no approval.
    EXPECT_TRUE(needsSelfAssignApproval(others, defaults, pro("A")));
    EXPECT_FALSE(needsSelfAssignApproval(others, defaults, pro("B")));
    EXPECT_FALSE(needsSelfAssignApproval(others, defaults, std::nullopt));
}

}  // namespace
}  // namespace ovra

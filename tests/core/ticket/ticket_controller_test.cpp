/*
 * Drives a TicketNotifier through a register's actions and checks the ticket they leave behind:
 * adding, weighing, editing, removing and undoing lines, taking in appointments, and parking and
 * resuming. Lines are addressed by keys the notifier makes, so the tests look a key up by position
 * right before using it. A copied TicketState keeps its own view while the notifier moves on, and
 * the before and after comparisons depend on that. Staff assignment runs again as part of a
 * change. The last test reaches the notifier through a Scope, whose listeners hear of new tickets
 * on flush.
 */
#include "core/ticket/ticket_controller.h"

#include "ticket_fixture.h"

#include <gtest/gtest.h>

#include <QUuid>

#include <cmath>
#include <limits>

namespace ovra {
namespace {

using test::pro;
using test::product;
using test::variant;

class Controller : public ::testing::Test {
protected:
    // The notifier's current ticket. Tests that compare with an earlier one take a copy first.
    const TicketState &ticket() const { return notifier.state(); }
    // Keys are made at random, so a test can't write them out. Positions shift after a removal, so
    // look the key up again each time; at() throws on a position that does not exist.
    QString keyAt(std::size_t i) const { return ticket().lines.at(i).key; }
    std::vector<QString> names() const {
        std::vector<QString> out;
        for (const auto &l : ticket().lines) out.push_back(l.name);
        return out;
    }

    // GoogleTest builds a new fixture for each test, so every test starts from an untouched
    // notifier.
    TicketNotifier notifier;
};

TEST_F(Controller, AUnitBeyondTheLargestQuantityIsRefusedAndTheTicketStays) {
    // At price 0 the line total stays 0 whatever the quantity, which leaves the unit count as the
    // thing that can overflow.
    const auto p = product("p", 0);
    notifier.addProduct(p);
    notifier.setQuantity(keyAt(0), std::numeric_limits<std::int64_t>::max());
    const TicketState before = ticket();
    ASSERT_EQ(before.lines.at(0).quantity, std::numeric_limits<std::int64_t>::max());
    // The same product would merge into the line and count one past the 64-bit maximum. The
    // refusal has to come before the ticket is touched, as the comparison below shows.
    EXPECT_THROW(notifier.addProduct(p), PosTotalsError);
    EXPECT_EQ(ticket(), before);
}

// Each change copies the lines it touches and shares the rest with the ticket before it, staff assignment included.
TEST_F(Controller, EachChangeSharesTheLinesItLeavesAlone) {
    notifier.setStaffDefaults(StaffDefaults{.staff = {pro("A"), pro("B")}, .employeeId = std::nullopt});
    PosService cut{.id = QStringLiteral("cut"), .name = QStringLiteral("Corte"), .priceMinor = 500};
    // Naming a professional here counts as picking by hand, which later keeps this line out of the
    // change of seller.
    notifier.addService(cut, {.staff = pro("A")});
    notifier.addProduct(product("p1", 100));
    notifier.addProduct(product("p2", 200));
    const TicketState before = ticket();
    ASSERT_EQ(before.lines[1].staffId, QStringLiteral("A"));  // products go to the ticket's professional

    notifier.addProduct(product("p3", 300));
    // sameLine asks whether both tickets share the stored line, which is stricter than comparing
    // values: an equal copy would not pass.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(ticket().lines.sameLine(i, before.lines)) << i;

    const TicketState three = ticket();
    notifier.setQuantity(keyAt(1), 4);
    // Only the edited line is replaced; its neighbours on both sides are still shared with the
    // earlier ticket.
    EXPECT_FALSE(ticket().lines.sameLine(1, three.lines));
    EXPECT_TRUE(ticket().lines.sameLine(0, three.lines));
    EXPECT_TRUE(ticket().lines.sameLine(2, three.lines));
    EXPECT_EQ(three.lines[1].quantity, 1);  // the earlier ticket keeps its line

    // A new seller changes every product line, and only those.
    const TicketState four = ticket();
    notifier.setTicketStaff(pro("B"));
    EXPECT_TRUE(ticket().lines.sameLine(0, four.lines));  // the hand-picked service line
    // The old ticket still names A on the product lines after the new one names B, so the
    // reassignment worked on copies and did not write through the shared lines.
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_FALSE(ticket().lines.sameLine(i, four.lines)) << i;
        EXPECT_EQ(ticket().lines[i].staffId, QStringLiteral("B")) << i;
        EXPECT_EQ(four.lines[i].staffId, QStringLiteral("A")) << i;
    }
}

TEST_F(Controller, SameProductMergesUntilTheLineIsEdited) {
    const auto p = product("p", 1000);
    notifier.addProduct(p);
    notifier.addProduct(p);
    ASSERT_EQ(ticket().lines.size(), 1u);
    EXPECT_EQ(ticket().lines[0].quantity, 2);

    using Edit = std::function<void(TicketNotifier &, const QString &)>;
    // Each of these makes a line special, so one more unit of the product must not slip into it
    // and pick up its note, price, discount or professional. Even a discount of one minor unit is
    // enough.
    const std::vector<std::pair<const char *, Edit>> edits = {
        {"note", [](TicketNotifier &n, const QString &k) { n.setNote(k, QStringLiteral("sin hielo")); }},
        {"discount",
         [](TicketNotifier &n, const QString &k) {
             n.setLineDiscount(k, Discount{DiscountType::fixed, 1});
         }},
        {"override", [](TicketNotifier &n, const QString &k) { n.setPriceOverride(k, 800); }},
        {"hand_picked", [](TicketNotifier &n, const QString &k) { n.setLineStaff(k, pro("s")); }},
    };
    for (const auto &[name, edit] : edits) {
        SCOPED_TRACE(name);
        // Starts over, so the line counted below comes from this edit and not from the one before.
        notifier.clear();
        notifier.addProduct(p);
        edit(notifier, keyAt(0));
        // The edited line keeps its single unit, and the new unit opens a second, plain line.
        notifier.addProduct(p);
        ASSERT_EQ(ticket().lines.size(), 2u);
        EXPECT_EQ(ticket().lines[0].quantity, 1);
        EXPECT_EQ(ticket().lines[1].quantity, 1);
    }
}

TEST_F(Controller, VariantsMergeOnlyWithTheirOwnLine) {
    // 1000 is the list price and 900 the offer; the variants have prices of their own, so the
    // price on a line shows which rule set it.
    auto p = product("p", 1000, 900);
    p.variants = {variant("A", 1100), variant("B", 1200)};
    notifier.addProduct(p, p.variants[0]);
    notifier.addProduct(p, p.variants[1]);
    // Joins variant A's line although B's line was added in between, so merging is not limited to
    // the last line. The plain product below matches neither variant and gets a third line.
    notifier.addProduct(p, p.variants[0]);
    notifier.addProduct(p);
    ASSERT_EQ(ticket().lines.size(), 3u);
    EXPECT_EQ(ticket().lines[0].variantId, QStringLiteral("A"));
    EXPECT_EQ(ticket().lines[0].quantity, 2);
    EXPECT_EQ(ticket().lines[0].unitPriceMinor, 1100);  // the variant's price wins over the offer
    EXPECT_EQ(ticket().lines[0].variantLabel, QStringLiteral("Size A"));
    EXPECT_EQ(ticket().lines[1].quantity, 1);
    EXPECT_EQ(ticket().lines[2].unitPriceMinor, 900);  // the offer price
    EXPECT_FALSE(ticket().lines[2].variantId);
    // Line keys are random UUIDs, so they say nothing about the product or its position.
    EXPECT_EQ(QUuid::fromString(keyAt(0)).version(), QUuid::Random);
}

TEST_F(Controller, AddProductWithPutsATrimmedNoteOnTheLastLine) {
    const auto p = product("p", 500);
    // The spaces around the note are cut off, and all three units land on one line that carries
    // it.
    notifier.addProductWith(p, QStringLiteral("  para llevar "), 3);
    ASSERT_EQ(ticket().lines.size(), 1u);
    EXPECT_EQ(ticket().lines[0].quantity, 3);
    EXPECT_EQ(ticket().lines[0].note, QStringLiteral("para llevar"));
    notifier.addProductWith(p, QStringLiteral("   "), 2);  // a blank note adds plain units on a new line
    ASSERT_EQ(ticket().lines.size(), 2u);
    EXPECT_EQ(ticket().lines[1].quantity, 2);
    EXPECT_FALSE(ticket().lines[1].note);
}

struct WeighCase {
    const char *name;
    // Price of one kilo in minor units.
    std::int64_t perUnit;
    double amount;
    // The line price for the whole amount, in minor units.
    std::int64_t expected;
};
class Weighing : public ::testing::TestWithParam<WeighCase> {};
TEST_P(Weighing, PriceIsRoundedHalfUpToAMinorUnit) {
    const auto &c = GetParam();
    auto p = product("w", c.perUnit);
    p.saleUnit = SaleUnit::kilo;
    TicketNotifier n;
    n.addWeighed(p, c.amount);
    n.addWeighed(p, c.amount);  // never merges
    ASSERT_EQ(n.state().lines.size(), 2u);
    const auto &line = n.state().lines[0];
    // The rounded price belongs to the whole portion, which is why the quantity is 1 and not the
    // weight.
    EXPECT_EQ(line.unitPriceMinor, c.expected);
    EXPECT_EQ(line.quantity, 1);
    // The measure keeps the weight and the price per kilo as they were given, so the rounded line
    // price can be traced back to them.
    EXPECT_EQ(*line.measure,
              (SaleMeasure{.unit = QStringLiteral("kilo"), .amount = c.amount, .unitPriceMinor = c.perUnit}));
}
// 999 × 0.3335 is 333.17 and goes down to 333, while 999 × 0.5 is 499.5 and goes up to 500. As a
// double, 0.15 lies a little below its decimal value, yet 10 × 0.15 must still count as the half
// it is on paper and give 2.
INSTANTIATE_TEST_SUITE_P(Ticket, Weighing,
                         ::testing::Values(WeighCase{"three_quarters", 12500, 0.75, 9375},
                                           WeighCase{"below_half", 999, 0.3335, 333},
                                           WeighCase{"exact_half_rounds_up", 999, 0.5, 500},
                                           WeighCase{"float_error_below_half", 10, 0.15, 2}),
                         [](const auto &info) { return std::string(info.param.name); });

// "999999999999*code" at RD$50.00/lb made a line of about RD$50 trillion; at RD$1,250.00/lb the price left the
// 64-bit range and wrapped. Beyond the weight keypad's limit, or past the range of amounts, nothing is added.
TEST(WeighingBounds, AmountsPastTheKeypadLimitOrTheRangeAddNothing) {
    struct BoundCase {
        const char *name;
        std::int64_t perUnit;
        double amount;
        std::optional<std::int64_t> expected;  // the line's price, or none when nothing is added
    };
    // Half of the 64-bit maximum fits as a price per unit, but three times as much does not, so
    // this case fails on the result and not on the inputs.
    const std::int64_t huge = std::numeric_limits<std::int64_t>::max() / 2;
    // Two limits are at work. 5000 × 999999999999 is about 5 × 10^15 and would fit in 64 bits, so
    // it is the limit on the amount that refuses it. The largest amount allowed still works:
    // 125000 × 999999999.999 = 124999999999875. Zero, not-a-number and infinity are refused as
    // well.
    for (const BoundCase &c :
         {BoundCase{"twelve_digits_at_50", 5000, 999999999999.0, std::nullopt},
          BoundCase{"twelve_digits_at_1250", 125000, 999999999999.0, std::nullopt},
          BoundCase{"keypad_limit_at_1250", 125000, 999999999.999, 124999999999875},
          BoundCase{"price_leaves_the_range", huge, 3.0, std::nullopt}, BoundCase{"zero", 5000, 0.0, std::nullopt},
          BoundCase{"not_a_number", 5000, std::nan(""), std::nullopt},
          BoundCase{"infinite", 5000, std::numeric_limits<double>::infinity(), std::nullopt}}) {
        SCOPED_TRACE(c.name);
        auto p = product("w", c.perUnit);
        p.saleUnit = SaleUnit::pound;
        // A new notifier for each case, so a line left by an accepted amount can't hide a refusal.
        TicketNotifier n;
        // The return value tells the caller whether a line was added, and the checks below make
        // sure the ticket agrees.
        EXPECT_EQ(n.addWeighed(p, c.amount), c.expected.has_value());
        if (!c.expected) {
            EXPECT_TRUE(n.state().lines.empty());
            continue;
        }
        ASSERT_EQ(n.state().lines.size(), 1u);
        EXPECT_EQ(n.state().lines[0].unitPriceMinor, *c.expected);
    }
    // The price function reports an overflow by returning nothing, in the negative direction too,
    // so the caller never gets a wrapped number.
    EXPECT_EQ(weighedPriceMinor(huge, 3.0), std::nullopt);
    EXPECT_EQ(weighedPriceMinor(-huge, 3.0), std::nullopt);
}

TEST_F(Controller, UndoBringsBackOnlyTheLastRemovedLine) {
    for (const char *id : {"a", "b", "c", "d"}) notifier.addProduct(product(id, 100));
    // Setting the quantity to 0 removes the line and leaves the same undo record as remove(), with
    // the position it had.
    notifier.setQuantity(keyAt(1), 0);  // b
    EXPECT_EQ(ticket().removed->index, 1);
    notifier.undoRemove();
    EXPECT_EQ(names(), (std::vector<QString>{"Product a", "Product b", "Product c", "Product d"}));
    EXPECT_FALSE(ticket().removed);

    notifier.remove(keyAt(0));  // a
    // With a gone, position 2 is d. There is room for one record, so a can't be brought back after
    // this.
    notifier.remove(keyAt(2));  // d, replaces the record of a
    notifier.undoRemove();
    EXPECT_EQ(names(), (std::vector<QString>{"Product b", "Product c", "Product d"}));
    notifier.undoRemove();  // nothing left to undo
    EXPECT_EQ(ticket().lines.size(), 3u);

    // An index beyond the shortened list puts the line at the end.
    notifier.remove(keyAt(2));  // d at 2
    notifier.remove(keyAt(0));  // b at 0
    notifier.remove(keyAt(0));  // c at 0
    // The list is empty by now. A record pointing at position 5 is put in by hand, which no
    // removal from this ticket could leave.
    TicketState shorter = ticket();
    shorter.removed = RemovedLine{TicketLine{.key = "z", .name = "Z", .unitPriceMinor = 1}, 5};
    notifier.setState(shorter);
    notifier.undoRemove();
    EXPECT_EQ(names(), (std::vector<QString>{"Z"}));
}

TEST_F(Controller, AddingDropsTheUndoRecordEditsKeepIt) {
    notifier.addProduct(product("a", 100));
    notifier.addProduct(product("b", 100));
    notifier.remove(keyAt(0));
    // These three calls change the ticket without adding a line, and the removed line can still be
    // brought back afterwards.
    notifier.setQuantity(keyAt(0), 4);
    notifier.setTicketDiscount(Discount{DiscountType::percent, 5});
    notifier.setCustomer(PosCustomer{.id = "c"});
    EXPECT_TRUE(ticket().removed);
    notifier.addFree(QStringLiteral("Bolsa"), 25, true);
    EXPECT_FALSE(ticket().removed);
    // The record went when the free line was added, so this does nothing: b and the new line
    // remain, and a does not return.
    notifier.undoRemove();
    EXPECT_EQ(ticket().lines.size(), 2u);

    notifier.remove(keyAt(0));
    // Drops the record without bringing the line back.
    notifier.dismissUndo();
    EXPECT_FALSE(ticket().removed);
}

TEST_F(Controller, RemoveProductDropsEveryLineOfIt) {
    auto p = product("p", 100);
    // The note keeps this line apart from the plain one added next, so the product has two lines
    // to remove.
    notifier.addProductWith(p, QStringLiteral("x"), 1);
    notifier.addProduct(p);
    notifier.addProduct(product("q", 100));
    ASSERT_EQ(ticket().lines.size(), 3u);
    // Leaves an undo record for q, which removeProduct below must clear too, or an undo could
    // still put q back.
    notifier.remove(keyAt(2));
    notifier.removeProduct(QStringLiteral("p"));
    EXPECT_TRUE(ticket().isEmpty());
    EXPECT_FALSE(ticket().removed);
    const TicketState before = ticket();
    // Unknown products and keys are ignored without an error, and the ticket stays equal.
    notifier.removeProduct(QStringLiteral("nothing"));
    notifier.remove(QStringLiteral("no-such-key"));
    notifier.setNote(QStringLiteral("no-such-key"), QStringLiteral("x"));
    EXPECT_EQ(ticket(), before);
}

TEST_F(Controller, TextsDiscountsCouponsAndCustomers) {
    notifier.addProduct(product("p", 100));
    notifier.setNote(keyAt(0), QStringLiteral("nota"));
    // An empty text removes the note instead of storing an empty one; the coupon below works the
    // same way.
    notifier.setNote(keyAt(0), QString());
    EXPECT_FALSE(ticket().lines[0].note);

    notifier.setCoupon(QStringLiteral("VERANO"));
    notifier.setCoupon(QString());
    EXPECT_FALSE(ticket().couponCode);

    notifier.setTicketDiscount(Discount{DiscountType::percent, 10}, QStringLiteral("cumpleaños"));
    // No reason is given this time, so the earlier one stays with the new percentage. Removing the
    // discount takes the reason with it.
    notifier.setTicketDiscount(Discount{DiscountType::percent, 15});
    EXPECT_EQ(ticket().ticketDiscountReason, QStringLiteral("cumpleaños"));
    notifier.setTicketDiscount(std::nullopt);
    EXPECT_FALSE(ticket().ticketDiscount);
    EXPECT_FALSE(ticket().ticketDiscountReason);

    notifier.setLoyaltyCard(QStringLiteral("card_scan"));
    // This customer has no card, so the scanned one stays on the ticket. The next customer has a
    // card of their own, and it replaces the scanned one.
    notifier.setCustomer(PosCustomer{.id = "c1", .name = "Sin tarjeta"});
    EXPECT_EQ(ticket().loyaltyCardToken, QStringLiteral("card_scan"));
    notifier.setCustomer(PosCustomer{.id = "c2", .loyalty = LoyaltyCard{.cardToken = "card_c2"}});
    EXPECT_EQ(ticket().loyaltyCardToken, QStringLiteral("card_c2"));
    // With customer c2 still on the ticket, clearing the card leaves the customer's own card in
    // place. It goes once the customer does.
    notifier.setLoyaltyCard(std::nullopt);
    EXPECT_EQ(ticket().loyaltyCardToken, QStringLiteral("card_c2"));
    notifier.setCustomer(std::nullopt);
    EXPECT_FALSE(ticket().customer);
    EXPECT_FALSE(ticket().loyaltyCardToken);

    // Prices are matched by line key; the entry for a key not on the ticket is passed over.
    notifier.applyPriceChanges({{keyAt(0), 150}, {QStringLiteral("other"), 1}});
    EXPECT_EQ(ticket().lines[0].unitPriceMinor, 150);
}

TEST_F(Controller, SaleIdIsMadeOnceAndClearForgetsItWithTheApprovals) {
    notifier.addProduct(product("p", 100));
    const QString id = notifier.ensureSaleId();
    EXPECT_EQ(notifier.ensureSaleId(), id);
    EXPECT_EQ(ticket().saleId, id);
    // A parked and resumed ticket keeps naming the same sale.
    notifier.setState(TicketState::fromJson(ticket().toJson()));
    // The id survives the trip through JSON, so a resumed ticket does not turn into a second sale.
    EXPECT_EQ(notifier.ensureSaleId(), id);

    const Approval approval{.approvalToken = "t", .actions = {"discount", "price_override"}};
    notifier.rememberApproval(QStringLiteral("discount"), approval);
    // The list contains "discount" again, so it replaces the entry stored above, and two actions
    // give two approvals, not three.
    notifier.rememberApprovalFor(approval.actions, approval);
    EXPECT_EQ(ticket().approvals.size(), 2u);

    notifier.clear();
    EXPECT_EQ(ticket(), TicketState::empty());
    // A cleared ticket is a new sale; reusing the old id would tie it to the one before.
    EXPECT_NE(notifier.ensureSaleId(), id);
}

// An appointment with one service the catalog knows and one it does not. Items and extras add up
// to 60000 + 10000 + 40000 + 5000 = 115000, so the argument decides whether it counts as unpaid,
// partly paid or paid in full.
TodayAppointment appointment(std::int64_t paidMinor) {
    TodayAppointment a;
    a.id = QStringLiteral("ap1");
    a.number = QStringLiteral("C-12");
    a.staffId = QStringLiteral("B");
    // Differs from the catalog's "Pro B" on purpose, so the test can tell which name reached the
    // line.
    a.staffName = QStringLiteral("Booked name");
    a.paidMinor = paidMinor;
    AppointmentItem cut{.serviceId = QStringLiteral("cut"),
                        .serviceVariantId = QStringLiteral("long"),
                        .name = QStringLiteral("Corte"),
                        .priceMinor = 60000};
    cut.extras = {ServiceExtra{.id = QStringLiteral("x1"), .name = QStringLiteral("Cejas"), .priceMinor = 10000}};
    // Its service id is not in the catalog, so it can't become a service line and has to arrive as
    // a free one.
    AppointmentItem gone{.serviceId = QStringLiteral("retired"), .name = QStringLiteral("Tinte"), .priceMinor = 40000};
    gone.extras = {ServiceExtra{.name = QStringLiteral("Lavado"), .priceMinor = 5000}};
    a.items = {cut, gone};
    return a;
}

// Prices differ from the booked ones, 55000 against 60000 for the long variant, so a line priced
// from the catalog would be noticed. The tax rate of 0 should make the service line tax exempt.
ServicesCatalog servicesCatalog() {
    PosService cut{.id = QStringLiteral("cut"), .name = QStringLiteral("Corte"), .priceMinor = 50000, .taxRate = 0};
    cut.variants = {ServiceVariant{.id = QStringLiteral("long"), .name = QStringLiteral("Largo"), .priceMinor = 55000}};
    ServicesCatalog c;
    c.services = {cut};
    c.staff = {test::pro("B"), test::pro("C")};
    return c;
}

TEST_F(Controller, AppointmentBringsServicesDepositCustomerAndProfessional) {
    const auto catalog = servicesCatalog();
    // Puts a line on the ticket beforehand, to show that the appointment's lines are added after
    // it and replace nothing.
    notifier.addProduct(product("gel", 300));
    notifier.addAppointment(appointment(20000), catalog, PosCustomer{.id = "c", .name = "Rosa"});

    ASSERT_EQ(ticket().lines.size(), 3u);
    const auto &service = ticket().lines[1];
    EXPECT_EQ(service.serviceId, QStringLiteral("cut"));
    EXPECT_EQ(service.serviceVariantId, QStringLiteral("long"));
    // Joins the catalog's variant name with the booked extras, each marked with a plus sign.
    EXPECT_EQ(service.variantLabel, QStringLiteral("Largo · + Cejas"));
    // 60000 for the booked service plus 10000 for its extra.
    EXPECT_EQ(service.unitPriceMinor, 70000);  // the booked prices, not the catalog's
    EXPECT_TRUE(service.taxExempt);
    EXPECT_EQ(service.serviceExtraIds, (std::vector<QString>{"x1"}));
    EXPECT_EQ(service.staffId, QStringLiteral("B"));
    EXPECT_EQ(service.staffName, QStringLiteral("Pro B"));  // the catalog's professional
    // Marked as picked by hand, so a later change of the ticket's professional does not move the
    // booked work to someone else.
    EXPECT_TRUE(service.staffManual);
    EXPECT_EQ(service.appointmentNumber, QStringLiteral("C-12"));

    const auto &free = ticket().lines[2];
    EXPECT_TRUE(free.isFree());
    EXPECT_EQ(free.name, QStringLiteral("Tinte"));
    EXPECT_EQ(free.variantLabel, QStringLiteral("+ Lavado"));
    // 40000 + 5000: a free line has no list of extras to charge, so their price goes into its own.
    EXPECT_EQ(free.unitPriceMinor, 45000);
    EXPECT_FALSE(free.taxExempt);
    EXPECT_TRUE(free.staffManual);
    EXPECT_EQ(free.appointmentId, QStringLiteral("ap1"));

    EXPECT_EQ(ticket().deposits,
              (std::vector<AppointmentDeposit>{{QStringLiteral("ap1"), QStringLiteral("C-12"), 20000}}));
    EXPECT_EQ(ticket().customer->id, QStringLiteral("c"));
    EXPECT_EQ(ticket().staffId, QStringLiteral("B"));

    // Brought in again: its services once more, never its deposit twice.
    notifier.addAppointment(appointment(20000), catalog);
    // Three lines plus the two services again. Deposits are matched by appointment, so the 20000
    // paid in advance is not deducted twice.
    EXPECT_EQ(ticket().lines.size(), 5u);
    EXPECT_EQ(ticket().deposits.size(), 1u);
}

TEST_F(Controller, AppointmentPaidInFullOrNotAtAllBringsNoDeposit) {
    const auto catalog = servicesCatalog();
    // Despite its name, full has nothing paid; paid is the copy whose payment equals the total.
    // Neither leaves a deposit to deduct.
    const auto full = appointment(0);
    TodayAppointment paid = full;
    paid.paidMinor = paid.totalMinor();
    for (const auto &a : {full, paid}) {
        notifier.clear();
        notifier.addAppointment(a, catalog);
        EXPECT_TRUE(ticket().deposits.empty());
    }
}

TEST_F(Controller, EveryChangeReassignsStaff) {
    notifier.setStaffDefaults(StaffDefaults{.staff = {pro("A"), pro("B")}, .employeeId = std::nullopt});
    notifier.addProduct(product("p", 100));
    EXPECT_FALSE(ticket().lines[0].staffId);  // no seller yet

    notifier.setTicketStaff(pro("A"));
    EXPECT_EQ(ticket().lines[0].staffId, QStringLiteral("A"));

    // A resumed ticket goes through the same step.
    TicketState parked = ticket();
    // Takes the seller off the line without marking it as picked by hand, so the line counts as
    // unassigned and not as deliberately left open.
    parked.lines.edit(0, [](TicketLine &line) {
        line.staffId.reset();
        line.staffName.reset();
    });
    notifier.setState(parked);
    EXPECT_EQ(ticket().lines[0].staffId, QStringLiteral("A"));

    // New defaults re-assign the ticket at once: the cashier becomes the seller.
    notifier.setTicketStaff(std::nullopt);
    // The seller came from the ticket's professional, so it goes when that choice is withdrawn.
    EXPECT_FALSE(ticket().lines[0].staffId);
    // B is now linked to the cashier's employee id, and nothing else has to be called for the line
    // to follow.
    notifier.setStaffDefaults(StaffDefaults{.staff = {pro("A"), pro("B", QStringLiteral("emp"))}, .employeeId = "emp"});
    EXPECT_EQ(ticket().lines[0].staffId, QStringLiteral("B"));
}

TEST_F(Controller, SetTicketStaffLeavesHandPickedLinesAlone) {
    PosService svc{.id = QStringLiteral("s"), .name = QStringLiteral("Corte"), .priceMinor = 100};
    notifier.setStaffDefaults(StaffDefaults{.staff = {pro("A"), pro("B")}});
    notifier.addService(svc);
    // The same service as the line above, but with a professional chosen for it, so it stays on a
    // line of its own and keeps A when the ticket moves to B.
    notifier.addService(svc, {.staff = pro("A")});
    notifier.addProduct(product("p", 100));
    notifier.setTicketStaff(pro("B"));
    EXPECT_EQ(ticket().lines[0].staffId, QStringLiteral("B"));
    EXPECT_EQ(ticket().lines[1].staffId, QStringLiteral("A"));
    EXPECT_EQ(ticket().lines[2].staffId, QStringLiteral("B"));

    // Clearing a line's professional by hand keeps it without one.
    notifier.setLineStaff(keyAt(0), std::nullopt);
    notifier.addProduct(product("q", 1));
    EXPECT_FALSE(ticket().lines[0].staffId);
    EXPECT_TRUE(ticket().lines[0].staffManual);
}

TEST(TicketCell, LivesInTheScopeAndTellsWatchersOfEachNewTicket) {
    Scope scope;
    std::vector<std::size_t> sizes;
    // Records the number of lines at each notice, so the list shows both how often the watcher was
    // called and with which ticket.
    auto sub =
        scope.listen(ticketProvider, [&](const auto &, const TicketState &t) { sizes.push_back(t.lines.size()); });
    auto notifier = scope.read(ticketProvider.notifier());
    notifier->addProduct(test::product("p", 100));
    // Flushed after each step, so that each change is delivered by itself and not together with
    // the next.
    scope.flush();
    notifier->addProduct(test::product("p", 100));
    scope.flush();
    notifier->dismissUndo();  // nothing to dismiss: nobody hears of it
    scope.flush();
    notifier->clear();
    scope.flush();
    // The second unit merges into the first line, so the size stays 1 but the watcher is still
    // told. The dismissal adds no entry, and clearing adds the 0.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{1, 1, 0}));
    EXPECT_EQ(scope.read(ticketProvider), TicketState::empty());
}

}  // namespace
}  // namespace ovra

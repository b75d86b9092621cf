/*
 * Drives the ticket arithmetic from outside: rounding, totals, tax, refunds, change and the JSON
 * forms, with money held as whole minor units in 64-bit integers. Table rows pair an input with
 * its expected figures, and one parameterized body per table passes the row to computePosTotals,
 * allocateProportional or quickTenders. The helpers at the top build the lines and discounts that
 * those rows nest. Refusals have a table of their own, where the thrown code is the expected
 * result. Rows are filled by position, so reordering the fields of a case struct silently moves
 * its figures.
 */
#include "core/models/json.h"
#include "core/money/denominations.h"
#include "core/money/pos_totals.h"
#include "support/test_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

namespace ovra {
namespace {

// kMax is odd, so kMax / 2 drops a half. Rows that halve it therefore expect kMax / 2 + 1 where
// the half rounds up and kMax / 2 for the part that remains.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

using test::nameOf;

// Quantity need not count pieces: the weighed row passes 1250 with a price per single unit, and
// gross is still price times quantity.
PosLineInput line(const char *key, std::int64_t price, std::int64_t quantity = 1) {
    return PosLineInput{.key = QString::fromLatin1(key), .unitPriceMinor = price, .quantity = quantity};
}
// Takes the line by value and returns the changed copy, so the helpers nest inside a table row
// without named temporaries.
PosLineInput withDiscount(PosLineInput in, Discount d) {
    in.lineDiscount = d;
    return in;
}
PosLineInput exempt(PosLineInput in) {
    in.taxExempt = true;
    return in;
}
// The override replaces the unit price in the gross and all that follows from it: in the weighed
// row 37 stands in for 999, and 1250 x 37 gives 46250. It is also checked like a price, so -1 is
// refused even though the price beneath it is valid.
PosLineInput overridden(PosLineInput in, std::int64_t price) {
    in.priceOverrideMinor = price;
    return in;
}
// The value is the percentage itself, so 12.5 means 12.5 %. The tables accept 100 but refuse
// 100.004 and -0.01.
Discount percent(double v) {
    return {DiscountType::percent, v};
}
// The value counts minor units although its type is double: 250.0 is accepted, while 250.5 is
// refused because half a minor unit cannot be taken off.
Discount fixed(double v) {
    return {DiscountType::fixed, v};
}

TEST(RoundHalfUp, RoundsToTheNearestWithHalvesUp) {
    struct Case {
        std::int64_t p, q, expected;
    };
    // Halves go towards positive infinity, not away from zero: 5/2 is 2.5 and gives 3, but -5/2 is
    // -2.5 and gives -2. Other negative quotients go to the nearest, so -3/4 gives -1 and -1/4
    // gives 0. The kMax rows would overflow if half the divisor were simply added to the numerator
    // in 64 bits. A zero divisor gives 0 instead of a crash.
    for (const Case c :
         {Case{10, 5, 2}, Case{5, 2, 3}, Case{4, 3, 1}, Case{-5, 2, -2}, Case{-7, 2, -3}, Case{-3, 4, -1},
          Case{-1, 4, 0}, Case{-4, 1, -4}, Case{kMax, 2, kMax / 2 + 1}, Case{kMax, kMax, 1},
          Case{std::numeric_limits<std::int64_t>::min(), 1, std::numeric_limits<std::int64_t>::min()}, Case{3, 0, 0}}) {
        EXPECT_EQ(roundHalfUp(c.p, c.q), c.expected) << c.p << " / " << c.q;
    }
}

// --- totals -----------------------------------------------------------------------------------------

struct LineExpect {
    // lineTotal is what is left after the line's own discount; net also takes off the line's share
    // of the ticket discount. With included tax, net still contains the tax: 23600 - 816 = 22784,
    // of which 3476 is tax.
    std::int64_t lineTotal, lineDiscount, share, net, tax, netUnit;
    // Whole unit prices that multiply back to lineTotal. For 1000 over 3 units that is 2 at 333
    // and 1 at 334, because 3 x 333 would lose one minor unit.
    std::vector<SplitPart> split;
};

// The gross is taken before any discount, and the subtotal is without tax, so subtotal + tax =
// total whether prices include the tax or not: 23652 + 4258 = 27910 in the first row, 3500 + 540 =
// 4040 in the second.
struct TotalsCase {
    const char *name;
    // Rows fill this in the order lines, ticket discount, tax rate in percent, and whether the
    // prices already contain the tax.
    PosTotalsInput input;
    std::int64_t gross, lineDiscounts, ticketDiscount, subtotal, tax, total;
    std::vector<LineExpect> lines;  // empty: lines not checked one by one
};

class Totals : public ::testing::TestWithParam<TotalsCase> {};

TEST_P(Totals, ComputesTheTicket) {
    const TotalsCase &c = GetParam();
    const PosTotals t = computePosTotals(c.input);
    EXPECT_EQ(t.grossMinor, c.gross);
    EXPECT_EQ(t.lineDiscountsMinor, c.lineDiscounts);
    EXPECT_EQ(t.ticketDiscountMinor, c.ticketDiscount);
    EXPECT_EQ(t.subtotalMinor, c.subtotal);
    EXPECT_EQ(t.taxMinor, c.tax);
    EXPECT_EQ(t.totalMinor, c.total);
    // The loops below index the result by position, so a wrong size must end the test here; an
    // EXPECT would carry on and read past the end.
    ASSERT_EQ(t.lines.size(), c.input.lines.size());

    // Invariants every ticket keeps: shares add up to the ticket discount to the centavo, the splits
    // add up to each line total, and the line keys come back in order.
    std::int64_t shares = 0, taxes = 0;
    for (std::size_t i = 0; i < t.lines.size(); ++i) {
        const PosLineTotals &l = t.lines[i];
        EXPECT_EQ(l.key, c.input.lines[i].key);
        shares += l.ticketDiscountShareMinor;
        taxes += l.taxMinor;
        std::int64_t splitSum = 0;
        for (const SplitPart &p : l.split) splitSum += p.quantity * p.unitPriceMinor;
        EXPECT_EQ(splitSum, l.lineTotalMinor) << l.key.toStdString();
    }
    EXPECT_EQ(shares, t.ticketDiscountMinor);
    // Tax is rounded line by line and then added up, not worked out once on the total. In the row
    // with three lines of 100 each line carries 10, which makes 30, whereas 200 x 18 / 118 = 30.51
    // would round to 31.
    EXPECT_EQ(taxes, t.taxMinor);

    // Does nothing for rows that leave their lines empty. A row that fills them must not list more
    // lines than its input has, since the same index reads both vectors.
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
        const PosLineTotals &l = t.lines[i];
        const LineExpect &e = c.lines[i];
        SCOPED_TRACE(l.key.toStdString());
        EXPECT_EQ(l.lineTotalMinor, e.lineTotal);
        EXPECT_EQ(l.lineDiscountMinor, e.lineDiscount);
        EXPECT_EQ(l.ticketDiscountShareMinor, e.share);
        EXPECT_EQ(l.netMinor, e.net);
        EXPECT_EQ(l.taxMinor, e.tax);
        // Follows the line total, not net: the ticket discount leaves it alone, so line b of the
        // first row keeps 5310 although its net is 5126.
        EXPECT_EQ(l.netUnitPriceMinor, e.netUnit);
        EXPECT_EQ(l.split, e.split);
    }
}

// In the first row, 10 % off 5900 leaves 5310, so the line totals add up to 28910. The first share
// is 1000 x 23600 / 28910 = 816.3, thus 816, and the last line takes the remaining 184. Included
// tax is net x 18 / 118, so 22784 gives 3475.5, thus 3476; added tax is net x 18 / 100. A fixed
// line discount is capped at its line, 9999 becoming 500. Percentages are cut to two decimals, so
// 33.333 % of 10000 is 3333. Near kMax, net x 18 no longer fits in 64 bits although the result
// does.
INSTANTIATE_TEST_SUITE_P(
    PosTotals, Totals,
    ::testing::Values(
        TotalsCase{"included_tax_line_and_ticket_discounts",
                   {{line("a", 11800, 2), withDiscount(line("b", 5900), percent(10))}, fixed(1000), 18, true},
                   29500,
                   590,
                   1000,
                   23652,
                   4258,
                   27910,
                   {{23600, 0, 816, 22784, 3476, 11800, {{2, 11800}}}, {5310, 590, 184, 5126, 782, 5310, {{1, 5310}}}}},
        TotalsCase{"added_tax_with_exempt_line",
                   {{line("taxed", 1000, 3), exempt(line("exempt", 500))}, std::nullopt, 18, false},
                   3500,
                   0,
                   0,
                   3500,
                   540,
                   4040,
                   {{3000, 0, 0, 3000, 540, 1000, {{3, 1000}}}, {500, 0, 0, 500, 0, 500, {{1, 500}}}}},
        TotalsCase{"percent_ticket_discount_with_two_decimals",
                   {{line("a", 1000, 3)}, percent(12.5), 18, true},
                   3000,
                   0,
                   375,
                   2225,
                   400,
                   2625,
                   {{3000, 0, 375, 2625, 400, 1000, {{3, 1000}}}}},
        TotalsCase{"three_way_split_of_a_line_total",
                   {{withDiscount(line("a", 400, 3), fixed(200))}, std::nullopt, 0, true},
                   1200,
                   200,
                   0,
                   1000,
                   0,
                   1000,
                   {{1000, 200, 0, 1000, 0, 333, {{2, 333}, {1, 334}}}}},
        TotalsCase{"discount_shares_do_not_lose_a_centavo",
                   {{line("a", 100), line("b", 100), line("c", 100)}, fixed(100), 18, true},
                   300,
                   0,
                   100,
                   170,
                   30,
                   200,
                   {{100, 0, 33, 67, 10, 100, {{1, 100}}},
                    {100, 0, 33, 67, 10, 100, {{1, 100}}},
                    {100, 0, 34, 66, 10, 100, {{1, 100}}}}},
        TotalsCase{"weighed_quantity_in_grams_with_price_override",
                   {{overridden(line("cheese", 999, 1250), 37)}, std::nullopt, 18, false},
                   46250,
                   0,
                   0,
                   46250,
                   8325,
                   54575,
                   {{46250, 0, 0, 46250, 8325, 37, {{1250, 37}}}}},
        TotalsCase{"fixed_line_discount_capped_at_the_line",
                   {{withDiscount(line("a", 500), fixed(9999)), line("b", 1000)}, std::nullopt, 18, true},
                   1500,
                   500,
                   0,
                   847,
                   153,
                   1000,
                   {{0, 500, 0, 0, 0, 0, {{1, 0}}}, {1000, 0, 0, 1000, 153, 1000, {{1, 1000}}}}},
        TotalsCase{
            "zero_rate_has_no_tax", {{line("a", 1234, 2)}, std::nullopt, 0, false}, 2468, 0, 0, 2468, 0, 2468, {}},
        TotalsCase{"fractional_rate_in_thousandths",
                   {{line("a", 10000)}, std::nullopt, 16.5, false},
                   10000,
                   0,
                   0,
                   10000,
                   1650,
                   11650,
                   {}},
        TotalsCase{"whole_ticket_discounted_to_zero",
                   {{line("a", 700), line("b", 300)}, percent(100), 18, true},
                   1000,
                   0,
                   1000,
                   0,
                   0,
                   0,
                   {}},
        TotalsCase{"empty_ticket", {{}, std::nullopt, 18, true}, 0, 0, 0, 0, 0, 0, {}},
        TotalsCase{"empty_ticket_percent_discount", {{}, percent(50), 18, true}, 0, 0, 0, 0, 0, 0, {}},
        TotalsCase{"fixed_discount_whole_real_number",
                   {{line("a", 1000)}, fixed(250.0), 0, true},
                   1000,
                   0,
                   250,
                   750,
                   0,
                   750,
                   {}},
        TotalsCase{"percent_counted_in_basis_points",
                   {{line("a", 10000)}, percent(33.333), 0, true},
                   10000,
                   0,
                   3333,
                   6667,
                   0,
                   6667,
                   {}},
        TotalsCase{"amounts_near_the_64_bit_limit_do_not_overflow",
                   {{line("a", kMax / 2 - 1), line("b", kMax / 2 - 1)}, percent(50), 18, true},
                   kMax - 3,
                   0,
                   kMax / 2 - 1,
                   3908208490192701612,
                   703477528234686290,
                   4611686018427387902,
                   {}}),
    [](const auto &info) { return nameOf(info.param.name); });

// The expected code is part of the contract: both the code itself and the text of what() built
// around it are compared.
struct RefusalCase {
    const char *name;
    PosTotalsInput input;
    const char *code;
};

class TotalsRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(TotalsRefusal, ThrowsTheCode) {
    const RefusalCase &c = GetParam();
    // FAIL leaves the test body when nothing was thrown. An exception of another type is not
    // caught here, and GoogleTest then reports it as a failure.
    try {
        (void)computePosTotals(c.input);
        FAIL() << "expected " << c.code;
    } catch (const PosTotalsError &e) {
        EXPECT_EQ(e.code(), QString::fromLatin1(c.code));
        EXPECT_EQ(std::string(e.what()), "PosTotalsError(" + std::string(c.code) + ")");
    }
}

// NaN compares false with every bound, so a check such as v < 0 || v > 100 lets it through. The
// NaN rows hold the code to refusing it explicitly.
const double kNaN = std::nan("");
const double kInf = std::numeric_limits<double>::infinity();

// Several rows fix the order of the checks. The rate is examined even when there are no lines;
// within a line the quantity comes before the price, so quantity 0 with price -5 reports
// INVALID_QUANTITY; and line b's bad quantity wins over line c's bad price. A percentage is tested
// before it is rounded, or 100.004 would pass as 100.00. A fixed ticket discount is not capped
// like a line discount: 1001 on a ticket of 1000 gives NEGATIVE_TOTAL, and so does 1 on an empty
// ticket.
INSTANTIATE_TEST_SUITE_P(
    PosTotals, TotalsRefusal,
    ::testing::Values(
        RefusalCase{"negative_rate_even_when_empty", {{}, std::nullopt, -1, true}, "INVALID_AMOUNT"},
        RefusalCase{"nan_rate", {{line("a", 100)}, std::nullopt, kNaN, true}, "INVALID_AMOUNT"},
        RefusalCase{"infinite_rate", {{line("a", 100)}, std::nullopt, kInf, true}, "INVALID_AMOUNT"},
        RefusalCase{"zero_quantity_before_bad_price", {{line("a", -5, 0)}, std::nullopt, 18, true}, "INVALID_QUANTITY"},
        RefusalCase{"negative_price", {{line("a", -1)}, std::nullopt, 18, true}, "INVALID_AMOUNT"},
        RefusalCase{"negative_override", {{overridden(line("a", 100), -1)}, std::nullopt, 18, true}, "INVALID_AMOUNT"},
        RefusalCase{"first_failing_line_wins",
                    {{line("a", 100), line("b", 100, 0), line("c", -1)}, std::nullopt, 18, true},
                    "INVALID_QUANTITY"},
        RefusalCase{"percent_above_hundred",
                    {{withDiscount(line("a", 100), percent(100.004))}, std::nullopt, 18, true},
                    "INVALID_PERCENT"},
        RefusalCase{"percent_below_zero", {{line("a", 100)}, percent(-0.01), 18, true}, "INVALID_PERCENT"},
        RefusalCase{"percent_nan", {{line("a", 100)}, percent(kNaN), 18, true}, "INVALID_PERCENT"},
        RefusalCase{"fixed_not_whole",
                    {{withDiscount(line("a", 1000), fixed(250.5))}, std::nullopt, 18, true},
                    "INVALID_AMOUNT"},
        RefusalCase{"fixed_negative", {{line("a", 1000)}, fixed(-1), 18, true}, "INVALID_AMOUNT"},
        RefusalCase{"fixed_infinite", {{line("a", 1000)}, fixed(kInf), 18, true}, "INVALID_AMOUNT"},
        RefusalCase{"fixed_ticket_discount_above_ticket", {{line("a", 1000)}, fixed(1001), 18, true}, "NEGATIVE_TOTAL"},
        RefusalCase{"fixed_ticket_discount_on_empty_ticket", {{}, fixed(1), 18, true}, "NEGATIVE_TOTAL"},
        RefusalCase{"huge_fixed_ticket_discount", {{line("a", 1000)}, fixed(1e300), 18, true}, "NEGATIVE_TOTAL"},
        RefusalCase{"line_gross_beyond_64_bits", {{line("a", kMax, 2)}, std::nullopt, 18, true}, "INVALID_AMOUNT"},
        RefusalCase{
            "ticket_beyond_64_bits", {{line("a", kMax), line("b", 1)}, std::nullopt, 18, true}, "INVALID_AMOUNT"},
        RefusalCase{"added_tax_beyond_64_bits", {{line("a", kMax)}, std::nullopt, 18, false}, "INVALID_AMOUNT"},
        RefusalCase{"rate_beyond_64_bits", {{line("a", 1)}, std::nullopt, 1e300, true}, "INVALID_AMOUNT"}),
    [](const auto &info) { return nameOf(info.param.name); });

// --- proportional allocation --------------------------------------------------------------------------

struct AllocationCase {
    const char *name;
    std::int64_t amount;
    // A weight is also the ceiling of its share: 10 over the weights 1 and 2 hands out only 1 and
    // 2.
    std::vector<std::int64_t> weights, expected;
};

class Allocation : public ::testing::TestWithParam<AllocationCase> {};

TEST_P(Allocation, SharesAddUpToTheAmount) {
    const AllocationCase &c = GetParam();
    // The shares reach the amount only when it lies between 0 and the sum of the weights. A
    // negative amount, or weights that are all zero, gives a zero for each weight, and no weights
    // give an empty result.
    const std::vector<std::int64_t> shares = allocateProportional(c.amount, c.weights);
    EXPECT_EQ(shares, c.expected);
}

// Shares are rounded half up in order and the last one takes the rest. For 2 over four equal
// weights each share is 0.5, so three become 1 and the last is 2 - 3 = -1, which is kept. For 1
// over 1, 1, 1, 0 the first three round to 0, but the last has no room for the remaining 1, so it
// moves back to the nearest weight that has. In the kMax row the product of amount and weight
// needs about 126 bits.
INSTANTIATE_TEST_SUITE_P(
    PosTotals, Allocation,
    ::testing::Values(AllocationCase{"exact_proportions", 100, {50, 30, 20}, {50, 30, 20}},
                      AllocationCase{"rounded_up_leaves_last_negative", 2, {1, 1, 1, 1}, {1, 1, 1, -1}},
                      AllocationCase{"excess_goes_to_nearest_with_room", 1, {1, 1, 1, 0}, {0, 0, 1, 0}},
                      AllocationCase{"no_weights", 5, {}, {}}, AllocationCase{"zero_amount", 0, {4, 6}, {0, 0}},
                      AllocationCase{"negative_amount", -3, {4, 6}, {0, 0}},
                      AllocationCase{"all_weights_zero", 5, {0, 0}, {0, 0}},
                      AllocationCase{"amount_beyond_weights_drops_the_excess", 10, {1, 2}, {1, 2}},
                      AllocationCase{"huge_weights_do_not_overflow", kMax, {kMax, kMax}, {kMax / 2 + 1, kMax / 2}}),
    [](const auto &info) { return nameOf(info.param.name); });

// --- refunds ----------------------------------------------------------------------------------------

TEST(RefundLineAmount, PartialReturnsRoundAndTheLastTakesTheRest) {
    const RefundLineInput sold{.soldQuantity = 3, .lineAmountMinor = 3000, .lineTaxMinor = 458, .quantity = 1};
    // One of three units: 3000 / 3 = 1000, and the tax 458 / 3 = 152.67 rounds to 153.
    EXPECT_EQ(refundLineAmount(sold), (RefundAmount{1000, 153}));

    RefundLineInput all = sold;
    all.quantity = 3;
    EXPECT_EQ(refundLineAmount(all), (RefundAmount{3000, 458}));

    RefundLineInput rest = sold;
    // The return that empties the line is paid as what is left, 3000 - 1000 and 458 - 153, so
    // partial returns together give back exactly what was charged. The caller has to pass in the
    // sums already refunded for this to hold.
    rest.refundedQuantity = 1;
    rest.refundedAmountMinor = 1000;
    rest.refundedTaxMinor = 153;
    rest.quantity = 2;
    EXPECT_EQ(refundLineAmount(rest), (RefundAmount{2000, 305}));

    RefundLineInput addedTax = sold;
    // With addTax the line amount is without tax, so the refund adds it: 1000 + 153 = 1153. The
    // tax is still reported separately.
    addedTax.addTax = true;
    EXPECT_EQ(refundLineAmount(addedTax), (RefundAmount{1153, 153}));
}

TEST(RefundLineAmount, RefusesQuantitiesOutsideWhatIsLeft) {
    // Pairs of units already refunded and units asked for, out of 3 sold: more than the 2 left,
    // none, a negative number, and one more after everything went back.
    for (const auto &[refunded, quantity] : {std::pair{1, 3}, std::pair{0, 0}, std::pair{0, -1}, std::pair{3, 1}}) {
        const RefundLineInput in{.soldQuantity = 3,
                                 .lineAmountMinor = 3000,
                                 .lineTaxMinor = 458,
                                 .refundedQuantity = refunded,
                                 .quantity = quantity};
        try {
            (void)refundLineAmount(in);
            ADD_FAILURE() << "refunded " << refunded << ", quantity " << quantity;
        } catch (const PosTotalsError &e) {
            EXPECT_EQ(e.code(), QStringLiteral("INVALID_QUANTITY"));
        }
    }
}

TEST(RefundLineAmount, HugeAmountsAreRefusedNotWrapped) {
    // Each half rounds up to kMax / 2 + 1, which fits, but amount plus tax is then kMax + 1, one
    // more than 64 bits can hold.
    const RefundLineInput in{
        .soldQuantity = 2, .lineAmountMinor = kMax, .lineTaxMinor = kMax, .addTax = true, .quantity = 1};
    EXPECT_THROW((void)refundLineAmount(in), PosTotalsError);
    // Here the result fits and only the intermediate product kMax x (kMax - 1) does not, so this
    // must succeed rather than be refused.
    const RefundLineInput big{
        .soldQuantity = kMax, .lineAmountMinor = kMax, .lineTaxMinor = kMax, .quantity = kMax - 1};
    EXPECT_EQ(refundLineAmount(big), (RefundAmount{kMax - 1, kMax - 1}));
}

// --- change and tenders -------------------------------------------------------------------------------

TEST(Breakdown, GivesBanknotesAndCoinsHighestFirst) {
    // Greedy from the highest value: 38700 less 20000, 10000, 5000, 2500 and 1000 leaves 200,
    // which is two of 100. The flag marks a banknote; 5000 is one and 2500 is a coin.
    EXPECT_EQ(
        breakdown(38700, denominationsOrDefault(std::nullopt)),
        (std::vector<BreakdownPart>{
            {20000, 1, true}, {10000, 1, true}, {5000, 1, true}, {2500, 1, false}, {1000, 1, false}, {100, 2, false}}));
    // After 10000, two of 1000 and three of 100, 45 is left. No denomination covers it, and it is
    // dropped without an error, so the parts may add up to less than the amount.
    EXPECT_EQ(breakdown(12345, denominationsOrDefault(std::nullopt)),
              (std::vector<BreakdownPart>{{10000, 1, true}, {1000, 2, false}, {100, 3, false}}));
    // Unsorted input, non-positive values skipped, nothing for a negative amount.
    EXPECT_EQ(breakdown(700, {0, 100, -5, 500}), (std::vector<BreakdownPart>{{500, 1, false}, {100, 2, false}}));
    EXPECT_TRUE(breakdown(-500, {500}).empty());
}

TEST(Breakdown, WritesKindByValue) {
    EXPECT_EQ(BreakdownPart({5000, 2, true}).toJson().dump(), R"({"value_minor":5000,"count":2,"kind":"bill"})");
    EXPECT_EQ(BreakdownPart({2500, 1, false}).toJson().dump(), R"({"value_minor":2500,"count":1,"kind":"coin"})");
}

struct TenderCase {
    const char *name;
    std::int64_t total;
    std::vector<std::int64_t> expected;
};

class QuickTenders : public ::testing::TestWithParam<TenderCase> {};

TEST_P(QuickTenders, SuggestsAscendingCashAmounts) {
    // The exact total comes first and larger round amounts follow without repeats, so a total of
    // 20000 is listed once although it is itself a note.
    EXPECT_EQ(quickTenders(GetParam().total), GetParam().expected);
}

// A total above the largest note, such as 250000, is offered only as itself. The kMax row makes
// sure that rounding up to a note does not overflow.
INSTANTIATE_TEST_SUITE_P(PosTotals, QuickTenders,
                         ::testing::Values(TenderCase{"zero", 0, {0, 20000, 100000}},
                                           TenderCase{"odd_amount", 12345, {12345, 20000, 50000}},
                                           TenderCase{"exact_note", 20000, {20000, 50000, 100000}},
                                           TenderCase{"five_hundred", 50000, {50000, 100000, 200000}},
                                           TenderCase{"rounds_to_hundreds", 73550, {73550, 80000, 100000}},
                                           TenderCase{"just_below_largest_note", 199999, {199999, 200000}},
                                           TenderCase{"above_every_note", 250000, {250000}},
                                           TenderCase{"four_kept_at_most", 10001, {10001, 20000, 50000}},
                                           TenderCase{"largest_total", kMax, {kMax}}),
                         [](const auto &info) { return nameOf(info.param.name); });

// --- JSON forms ---------------------------------------------------------------------------------------

TEST(DiscountJson, ReadsPercentAsIsAndAnythingElseAsWholeFixed) {
    using J = Json;
    EXPECT_EQ(Discount::fromJson(J::parse(R"({"type":"percent","value":12.5})")), percent(12.5));
    // A fixed value is cut towards zero, so 250.9 reads as 250 and -3.7 as -3. Reading does not
    // judge the sign; a negative fixed discount is refused later, by computePosTotals.
    EXPECT_EQ(Discount::fromJson(J::parse(R"({"type":"fixed","value":250.9})")), fixed(250));
    EXPECT_EQ(Discount::fromJson(J::parse(R"({"type":"other","value":-3.7})")), fixed(-3));
    EXPECT_EQ(Discount::fromJson(J::parse(R"({"value":100})")), fixed(100));
    // A number in quotes is not converted, and a missing value does not count as 0; both are type
    // errors. A missing type, by contrast, reads as fixed.
    EXPECT_THROW((void)Discount::fromJson(J::parse(R"({"type":"percent","value":"10"})")), JsonTypeError);
    EXPECT_THROW((void)Discount::fromJson(J::parse(R"({"type":"fixed"})")), JsonTypeError);

    EXPECT_EQ(percent(12.5).toJson().dump(), R"({"type":"percent","value":12.5})");
    EXPECT_EQ(fixed(1000).toJson().dump(), R"({"type":"fixed","value":1000})");
    for (const Discount d : {percent(12.5), percent(10), fixed(1000)}) EXPECT_EQ(Discount::fromJson(d.toJson()), d);
}

TEST(PosTotalsJson, WritesSnakeCaseKeysInOrder) {
    // Added tax of 18 % on 1200 - 200 = 1000 gives 180 and a total of 1180. The text is compared
    // whole, so the order of the keys counts as well as their names and values.
    const PosTotals t = computePosTotals({{withDiscount(line("k1", 400, 3), fixed(200))}, std::nullopt, 18, false});
    EXPECT_EQ(t.toJson().dump(),
              R"({"lines":[{"key":"k1","net_unit_price_minor":333,"line_total_minor":1000,"line_discount_minor":200,)"
              R"("ticket_discount_share_minor":0,"net_minor":1000,"tax_minor":180,)"
              R"("split":[{"quantity":2,"unit_price_minor":333},{"quantity":1,"unit_price_minor":334}]}],)"
              R"("gross_minor":1200,"line_discounts_minor":200,"ticket_discount_minor":0,"subtotal_minor":1000,)"
              R"("tax_minor":180,"total_minor":1180})");
}

}  // namespace
}  // namespace ovra

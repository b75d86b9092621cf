// Stock check, return quote and tip arithmetic.

#include "core/ticket/return_quote.h"
#include "core/ticket/stock_check.h"
#include "core/ticket/tips.h"

#include "ticket_fixture.h"

#include <gtest/gtest.h>

#include <map>

namespace ovra {
namespace {

using test::product;
using test::productLine;
using test::variant;

// ---- Stock check ----

class Stock : public ::testing::Test {
protected:
    // Each product differs from a plain tracked one in a single trait, so a failing expectation
    // points at one rule. They are filled in here and copied into the catalog at the end.
    Stock() {
        tracked = product("t", 100);
        tracked.trackStock = true;
        tracked.stock = 2;
        withVariants = product("v", 100);
        withVariants.trackStock = true;
        withVariants.variants = {variant("red", 100, 0), variant("blue", 100, 5)};
        // Switched off but still holding 5 pieces, to show that the count of an inactive variant
        // is still reported.
        withVariants.variants[1].isActive = false;
        kilo = product("k", 100);
        kilo.trackStock = true;
        // A tracked stock of 0 is the strictest limit there is, so a kilo product that still gives
        // no limit proves that its sale unit decides, not its count.
        kilo.stock = 0;
        kilo.saleUnit = SaleUnit::kilo;
        untracked = product("u", 100);
        untracked.stock = 0;
        // Tracked, but with no stock number set here; the rules read that as 0 pieces, not as
        // unlimited.
        noStockValue = product("n", 100);
        noStockValue.trackStock = true;
        // The map holds copies. Changing a member after this loop reaches trackedStock, which gets
        // the member itself, but not check(), which looks products up in the catalog.
        for (auto *p : {&tracked, &withVariants, &kilo, &untracked, &noStockValue}) catalog[p->id] = *p;
    }

    // Runs overstockOf against the fixture's catalog. The lookup answers an unknown id with a null
    // pointer, which is how the "missing" line below is tested; the other pointers lead into the
    // map and hold as long as it is not changed.
    std::vector<Overstock> check(const std::vector<TicketLine> &lines) const {
        return overstockOf(lines, [this](const QString &id) -> const CatalogProduct * {
            auto it = catalog.find(id);
            return it == catalog.end() ? nullptr : &it->second;
        });
    }

    // The label matters as well as the id: "Color red" comes back in the warning's text as
    // "Product v · Color red".
    static TicketLine variantLine(const QString &key, const QString &variantId, std::int64_t quantity) {
        auto line = productLine(key, "v", 100, quantity);
        line.variantId = variantId;
        line.variantLabel = QStringLiteral("Color ") + variantId;
        return line;
    }

    CatalogProduct tracked, withVariants, kilo, untracked, noStockValue;
    std::map<QString, CatalogProduct> catalog;
};

// An empty result means there is no limit to compare with, while 0 is a real limit that one piece
// already exceeds. Mixing the two up would either warn about untracked goods or stay silent about
// sold-out ones.
TEST_F(Stock, TrackedStockRules) {
    EXPECT_EQ(trackedStock(tracked, std::nullopt), 2);
    EXPECT_EQ(trackedStock(untracked, std::nullopt), std::nullopt);
    EXPECT_EQ(trackedStock(kilo, std::nullopt), std::nullopt);
    // Stock is kept per variant here, so asking without naming one gives no limit. An id that
    // matches no variant, such as "green" below, gives none either.
    EXPECT_EQ(trackedStock(withVariants, std::nullopt), std::nullopt);
    EXPECT_EQ(trackedStock(withVariants, QStringLiteral("red")), 0);
    EXPECT_EQ(trackedStock(withVariants, QStringLiteral("blue")), 5);  // inactive variants still count
    EXPECT_EQ(trackedStock(withVariants, QStringLiteral("green")), std::nullopt);
    EXPECT_EQ(trackedStock(noStockValue, std::nullopt), 0);
}

// The lines are mixed on purpose. Red is asked for by the first and the last line, 1 + 1 = 2
// against 0; "t" adds up to 1 + 2 = 3 against 2; "n" asks 1 against 0. The kilo, untracked,
// variantless and unknown lines ask for 9, 9, 3 and 9 and still give no warning.
TEST_F(Stock, OneWarningPerProductAndVariantInOrderOfFirstLine) {
    auto weighed = productLine("w", "t", 100, 50);
    // A measure takes the line out of the count. If its 50 were added, "t" would show 53 in the
    // ticket instead of 3.
    weighed.measure = SaleMeasure{};
    const auto warnings =
        check({variantLine("r1", "red", 1), productLine("a", "t", 100, 1), weighed, productLine("b", "t", 100, 2),
               productLine("c", "k", 100, 9), productLine("d", "u", 100, 9), productLine("e", "v", 100, 3),
               productLine("f", "n", 100, 1), productLine("g", "missing", 100, 9), variantLine("r2", "red", 1)});
    // The order follows the first line of each product and variant, so red leads although its
    // second line comes last. The two numbers are the quantity in the ticket and the stock.
    EXPECT_EQ(warnings, (std::vector<Overstock>{{"v", QStringLiteral("red"), "Product v · Color red", 2, 0},
                                                {"t", std::nullopt, "Product t", 3, 2},
                                                {"n", std::nullopt, "Product n", 1, 0}}));
}

TEST_F(Stock, EqualToStockIsFine) {
    EXPECT_TRUE(check({productLine("a", "t", 100, 2)}).empty());
    // The four red pieces belong to product "v" and must not leak into the count for "t".
    EXPECT_EQ(quantityInTicket({productLine("a", "t", 100, 2), variantLine("r", "red", 4)}, "t", std::nullopt), 2);
}

// ---- Return quote ----

SaleLine soldLine(std::int64_t quantity, std::int64_t totalMinor, std::int64_t taxMinor = 0,
                  std::int64_t refunded = 0) {
    // The amounts are for the whole line, not for one unit: soldLine(3, 1000) is three units that
    // cost 1000 together.
    SaleLine line;
    line.quantity = quantity;
    line.lineTotalMinor = totalMinor;
    line.taxMinor = taxMinor;
    line.refundedQuantity = refunded;
    return line;
}

Sale saleOf(std::vector<SaleLine> lines, std::int64_t ticketDiscountMinor = 0) {
    Sale sale;
    sale.lines = std::move(lines);
    sale.ticketDiscountMinor = ticketDiscountMinor;
    return sale;
}

// One return: the sale, what the customer brings back, and the refund expected in minor units.
struct ReturnCase {
    const char *name;
    Sale sale;
    // Maps a line's position in the sale, counted from 0, to the units returned from it.
    std::map<std::int64_t, std::int64_t> quantities;
    bool addTax;
    std::int64_t expected;
};
class ReturnQuotes : public ::testing::TestWithParam<ReturnCase> {};
TEST_P(ReturnQuotes, Refunds) {
    const auto &c = GetParam();
    EXPECT_EQ(computeReturn(c.sale, c.quantities, c.addTax).totalMinor, c.expected);
}
// Worked refunds: the whole sale gives 1000 + 501 - 300 = 1201, and with tax on top 1000 + 180 +
// 500 + 90 = 1770. One unit of three for 1000 gives 333, the other two 667, so the parts add up to
// exactly 1000 again. Quantities of zero or less and positions the sale does not have are skipped
// without an error.
INSTANTIATE_TEST_SUITE_P(
    Returns, ReturnQuotes,
    ::testing::Values(ReturnCase{"everything_less_the_ticket_discount",
                                 saleOf({soldLine(2, 1000), soldLine(1, 501)}, 300),
                                 {{0, 2}, {1, 1}},
                                 false,
                                 1201},
                      ReturnCase{"everything_with_tax_on_top",
                                 saleOf({soldLine(2, 1000, 180), soldLine(1, 500, 90)}, 0),
                                 {{0, 2}, {1, 1}},
                                 true,
                                 1770},
                      ReturnCase{"one_of_three", saleOf({soldLine(3, 1000)}), {{0, 1}}, false, 333},
                      ReturnCase{
                          "the_other_two_take_the_rest", saleOf({soldLine(3, 1000, 0, 1)}), {{0, 2}}, false, 667},
                      ReturnCase{"second_single_unit", saleOf({soldLine(3, 1000, 0, 1)}), {{0, 1}}, false, 333},
                      ReturnCase{"last_single_unit_after_two", saleOf({soldLine(3, 1000, 0, 2)}), {{0, 1}}, false, 333},
                      ReturnCase{"pro_rata_without_discount",
                                 saleOf({soldLine(4, 1001), soldLine(2, 300)}),
                                 {{0, 1}, {1, 1}},
                                 false,
                                 250 + 150},
                      ReturnCase{"empty_map", saleOf({soldLine(3, 1000)}), {}, false, 0},
                      ReturnCase{"zero_and_negative_and_unknown_positions",
                                 saleOf({soldLine(3, 1000), soldLine(0, 0)}),
                                 {{0, 0}, {1, -2}, {7, 1}},
                                 false,
                                 0},
                      // A server's line below zero never makes the register take money in.
                      ReturnCase{"line_total_below_zero", saleOf({soldLine(1, -1)}), {{0, 1}}, false, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// Skipping and refusing are different outcomes: asking for more than the sold quantity less what
// was refunded before must throw, not be cut down to what is left.
TEST(Returns, MoreThanIsLeftIsRefusedBeforeDividing) {
    const auto invalid = [](const Sale &sale, std::map<std::int64_t, std::int64_t> q) {
        try {
            (void)computeReturn(sale, q, true);
        } catch (const PosTotalsError &e) {
            return e.code();
        }
        // Returned when nothing was thrown, so a missing refusal shows up as a readable mismatch.
        // An exception of another type is not caught and fails the test.
        return QStringLiteral("no error");
    };
    // A line sold with quantity 0 has nothing to return; asking must not divide by its quantity.
    EXPECT_EQ(invalid(saleOf({soldLine(0, 1000, 180)}), {{0, 1}}), QStringLiteral("INVALID_QUANTITY"));
    // Three sold and two refunded leave one, so two are too many; in the next check nothing is
    // left at all.
    EXPECT_EQ(invalid(saleOf({soldLine(3, 1000, 0, 2)}), {{0, 2}}), QStringLiteral("INVALID_QUANTITY"));
    EXPECT_EQ(invalid(saleOf({soldLine(3, 1000, 0, 3)}), {{0, 1}}), QStringLiteral("INVALID_QUANTITY"));
    EXPECT_EQ(invalid(saleOf({soldLine(1, 100), soldLine(2, 100)}), {{0, 1}, {1, 3}}),
              QStringLiteral("INVALID_QUANTITY"));
}

// ---- Tips and shares ----

struct BpCase {
    // Hundredths of a percent: 1850 is shown as 18.5.
    std::int64_t bp;
    const char *text;
};
class FormatBp : public ::testing::TestWithParam<BpCase> {};
TEST_P(FormatBp, Shows) {
    EXPECT_EQ(formatBp(GetParam().bp), QString::fromUtf8(GetParam().text));
}
// Trailing zeros are dropped but inner ones must stay: 50 reads "0.5", while 5 reads "0.05" and
// 1205 reads "12.05".
INSTANTIATE_TEST_SUITE_P(Tips, FormatBp,
                         ::testing::Values(BpCase{0, "0"}, BpCase{5, "0.05"}, BpCase{50, "0.5"}, BpCase{1000, "10"},
                                           BpCase{1850, "18.5"}, BpCase{1234, "12.34"}, BpCase{1205, "12.05"},
                                           BpCase{10000, "100"}));

struct ParseCase {
    const char *name;
    const char *text;
    // Empty when the text must be refused, which differs from a valid 0.
    std::optional<std::int64_t> bp;
};
class ParseBp : public ::testing::TestWithParam<ParseCase> {};
TEST_P(ParseBp, Reads) {
    EXPECT_EQ(parseBp(QString::fromUtf8(GetParam().text)), GetParam().bp);
}
// A comma works as the decimal sign, and spaces and a percent sign are ignored, but a sign without
// a number is refused. "NaN" and "inf" need their own cases because common number parsers accept
// them. 0.125 percent is 12.5 hundredths and becomes 13; 100 is the highest value allowed.
INSTANTIATE_TEST_SUITE_P(
    Tips, ParseBp,
    ::testing::Values(ParseCase{"empty", "", std::nullopt}, ParseCase{"lone_percent", " % ", std::nullopt},
                      ParseCase{"letters", "diez", std::nullopt}, ParseCase{"nan", "NaN", std::nullopt},
                      ParseCase{"infinity", "inf", std::nullopt}, ParseCase{"above_100", "101", std::nullopt},
                      ParseCase{"negative", "-1", std::nullopt}, ParseCase{"percent_sign", "18%", 1800},
                      ParseCase{"comma", "7,25", 725}, ParseCase{"comma_and_sign", "12,5 %", 1250},
                      ParseCase{"half_rounds_away", "0.125", 13}, ParseCase{"whole", "100", 10000}),
    [](const auto &info) { return std::string(info.param.name); });

// Ten percent of 12345 is 1234.5, which goes up to 1235, while 1234.4 goes down to 1234. A fixed
// amount ignores the total, even a total of 1.
TEST(Tips, AmountOnTheTotal) {
    EXPECT_EQ(TipChoice{.bp = 1000}.amountOn(12345), 1235);
    EXPECT_EQ(TipChoice{.bp = 1000}.amountOn(12344), 1234);
    EXPECT_EQ(TipChoice{.amountMinor = 500}.amountOn(1), 500);
    EXPECT_EQ(TipChoice{}.amountOn(12345), 0);
}

TEST(Tips, WhoReceivesThem) {
    const std::vector<Professional> three = {test::pro("A"), test::pro("B"), test::pro("C")};
    const TipChoice tenPercent{.bp = 1000};

    EXPECT_TRUE(buildTips(10000, TipChoice{}, std::nullopt, three).empty());
    EXPECT_TRUE(buildTips(10000, tenPercent, std::nullopt, {}).empty());
    EXPECT_EQ(buildTips(10000, tenPercent, std::nullopt, {test::pro("A")}),
              (std::vector<TipEntry>{{"A", "Pro A", 1000}}));  // the only professional, even when shared
    EXPECT_EQ(buildTips(10000, tenPercent, QStringLiteral("B"), three), (std::vector<TipEntry>{{"B", "Pro B", 1000}}));
    // A chosen id that is not among the professionals does not lose the tip: it becomes one shared
    // entry without id or name.
    const auto shared = buildTips(10000, tenPercent, QStringLiteral("nobody"), three);
    EXPECT_EQ(shared, (std::vector<TipEntry>{{std::nullopt, std::nullopt, 1000}}));

    // A shared entry is split in whole minor units, and what is left over goes to the first in the
    // list: 1000 among three is 333 each plus 1 for A.
    EXPECT_EQ(explainTips(shared, three),
              (std::vector<TipEntry>{{"A", "Pro A", 334}, {"B", "Pro B", 333}, {"C", "Pro C", 333}}));
    // An entry that already names someone passes through untouched, even if that person is not in
    // the list; the shared 7 splits into 4 and 3.
    EXPECT_EQ(explainTips({{"X", "Xi", 50}, {std::nullopt, std::nullopt, 7}}, {test::pro("A"), test::pro("B")}),
              (std::vector<TipEntry>{{"X", "Xi", 50}, {"A", "Pro A", 4}, {"B", "Pro B", 3}}));
    EXPECT_TRUE(explainTips(shared, {}).empty());
}

// The input is scaled by 10000, so 25000 stands for 2.5 and goes to the even 2, while 25001 is
// past the half and goes to 3. Negative halves follow the same rule: -1.5 and -2.5 both give -2.
TEST(Tips, HalfToEvenOnlyInSharePreviews) {
    for (const auto &[x, expected] : std::vector<std::pair<std::int64_t, std::int64_t>>{
             {25000, 2}, {35000, 4}, {25001, 3}, {-15000, -2}, {-25000, -2}, {4999, 0}, {15000, 2}}) {
        EXPECT_EQ(roundHalfEven(x), expected) << x;
    }
    // Taking 18 percent out of 11800 leaves 11800 / 1.18 = 10000, and 100 leaves 84.7, shown as
    // 85. Without included tax, or at rate 0, the price is already the base.
    EXPECT_EQ(baseWithoutTax(11800, true, 18), 10000);
    EXPECT_EQ(baseWithoutTax(100, true, 18), 85);
    EXPECT_EQ(baseWithoutTax(100, false, 18), 100);
    EXPECT_EQ(baseWithoutTax(100, true, 0), 100);

    StaffPlan plan;
    plan.productShareBp = 1000;
    plan.serviceShareBp = 4000;
    // The share is taken from the base without tax: 10 percent of 10000, not of 11800.
    EXPECT_EQ(previewProductShare(11800, plan, true, 18), 1000);
    EXPECT_EQ(previewProductShare(25, plan, false, 18), 2);  // 2.5 goes to the even 2
    EXPECT_EQ(previewProductShare(35, plan, false, 18), 4);  // 3.5 goes to the even 4
    EXPECT_EQ(previewServiceShare(11800, plan, true, std::nullopt, 18), 4000);
    // A share given for the service replaces the plan's 40 percent, so half of the 10000 base goes
    // to the professional.
    EXPECT_EQ(previewServiceShare(11800, plan, true, 5000, 18), 5000);
    plan.payModel = PayModel::chairRent;
    // Under chair rent the whole base goes to the professional; neither the plan's share nor the
    // 100 passed in counts.
    EXPECT_EQ(previewServiceShare(11800, plan, true, 100, 18), 10000);
}

}  // namespace
}  // namespace ovra

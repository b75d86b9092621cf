/*
 * Checks how a cash value in minor units is labelled and whether it counts as a bill or a coin.
 */
#include "core/ui_rules/cash_rules.h"

#include <gtest/gtest.h>

namespace ovra {
namespace {

struct BillCase {
    const char *name;
    std::int64_t valueMinor;
    const char *label;
    bool bill;
};
class Bill : public ::testing::TestWithParam<BillCase> {};
TEST_P(Bill, LabelAndKind) {
    EXPECT_EQ(billLabel(GetParam().valueMinor), QString::fromUtf8(GetParam().label));
    EXPECT_EQ(isBillValue(GetParam().valueMinor), GetParam().bill);
}
// Bills start at 5000, so 4999 is still a coin. Whole amounts drop the cents and have no thousands
// comma, as in "2000", while 123450 keeps both: "1,234.50".
INSTANTIATE_TEST_SUITE_P(Cash, Bill,
                         ::testing::Values(BillCase{"two_thousand", 200000, "2000", true},
                                           BillCase{"twenty_five", 2500, "25", false}, BillCase{"one", 100, "1", false},
                                           BillCase{"fifty_cents", 50, "0.50", false},
                                           BillCase{"with_cents_grouped", 123450, "1,234.50", true},
                                           BillCase{"smallest_bill", 5000, "50", true},
                                           BillCase{"largest_coin", 4999, "49.99", false}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ovra

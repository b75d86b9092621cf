/*
 * Checks the text side of money: turning minor units into display text, reading typed amounts
 * back, and choosing the list of cash denominations. Formatting and parsing each run a table
 * through one test body, with the case name as the test's suffix. Amounts are 64-bit counts of
 * minor units, 100 to a whole unit, so the tables include both ends of that range and texts too
 * long for it. Reading gives either a value or a problem that says why the text was refused.
 */
#include "core/money/denominations.h"
#include "core/money/money.h"
#include "support/test_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace ovra {
namespace {

using test::nameOf;

// --- formatting -------------------------------------------------------------------------------------

struct FormatCase {
    const char *name;
    // A plain function pointer lets one table cover several formatters, so each must take an
    // amount and a currency.
    QString (*format)(std::int64_t, const QString &);
    // In minor units: 123456 is shown as 1,234.56.
    std::int64_t amount;
    const char *currency;
    // UTF-8 text, which matches what toStdString gives, so symbols such as the euro sign compare
    // correctly.
    const char *expected;
};

// formatAmount takes no currency, so this gives it the two-argument shape that the table's pointer
// needs.
QString formatAmountIgnoringCurrency(std::int64_t amount, const QString &) {
    return formatAmount(amount);
}

class MoneyFormatting : public ::testing::TestWithParam<FormatCase> {};

TEST_P(MoneyFormatting, WritesTheExpectedText) {
    const FormatCase &c = GetParam();
    EXPECT_EQ(c.format(c.amount, QString::fromUtf8(c.currency)).toStdString(), std::string(c.expected));
}

// The sign goes before the symbol, and an unknown code is written in capitals with a blank.
// INT64_MIN has no positive counterpart in 64 bits, so simply negating it would overflow; its text
// ends in 58.08, one minor unit beyond the largest amount's 58.07. Compact amounts keep one
// decimal by cutting: 129999 is 1,299.99 and becomes 1.2k, and 99999999 stays 999.9k where
// rounding would reach 1000k. A zero tenth is dropped, so 100000 is 1k. Compact millions have no
// grouping commas.
INSTANTIATE_TEST_SUITE_P(
    Money, MoneyFormatting,
    ::testing::Values(FormatCase{"zero", formatMoney, 0, "DOP", "RD$0.00"},
                      FormatCase{"five_cents", formatMoney, 5, "DOP", "RD$0.05"},
                      FormatCase{"negative_sign_before_symbol", formatMoney, -123456, "DOP", "-RD$1,234.56"},
                      FormatCase{"millions_lower_case_usd", formatMoney, 100000000, "usd", "US$1,000,000.00"},
                      FormatCase{"euro", formatMoney, 250, "EUR", "€2.50"},
                      FormatCase{"unknown_code_then_blank", formatMoney, 250, "cad", "CAD 2.50"},
                      FormatCase{"empty_code_single_blank", formatMoney, 1, "", " 0.01"},
                      FormatCase{"most_negative_amount", formatMoney, INT64_MIN, "DOP",
                                 "-RD$92,233,720,368,547,758.08"},
                      FormatCase{"largest_amount", formatMoney, INT64_MAX, "DOP", "RD$92,233,720,368,547,758.07"},
                      FormatCase{"amount_zero", formatAmountIgnoringCurrency, 0, "", "0.00"},
                      FormatCase{"amount_grouped", formatAmountIgnoringCurrency, 123456, "", "1,234.56"},
                      FormatCase{"amount_negative_keeps_inner_blank", formatAmountIgnoringCurrency, -5, "", "- 0.05"},
                      FormatCase{"compact_below_thousand", compactMoney, 99999, "DOP", "RD$999.99"},
                      FormatCase{"compact_one_k_without_zero_tenth", compactMoney, 100000, "DOP", "RD$1k"},
                      FormatCase{"compact_cuts_not_rounds", compactMoney, 129999, "DOP", "RD$1.2k"},
                      FormatCase{"compact_fifteen_k", compactMoney, 1500000, "DOP", "RD$15k"},
                      FormatCase{"compact_just_below_million", compactMoney, 99999999, "DOP", "RD$999.9k"},
                      FormatCase{"compact_one_million", compactMoney, 100000000, "DOP", "RD$1M"},
                      FormatCase{"compact_negative_k", compactMoney, -2500000, "DOP", "-RD$25k"},
                      FormatCase{"compact_negative_millions", compactMoney, -340000000, "DOP", "-RD$3.4M"},
                      FormatCase{"compact_most_negative", compactMoney, INT64_MIN, "DOP", "-RD$92233720368.5M"}),
    [](const auto &info) { return nameOf(info.param.name); });

TEST(MoneyFormatting, CurrencySymbolIgnoresCase) {
    EXPECT_EQ(currencySymbol(QStringLiteral("dop")), QStringLiteral("RD$"));
    EXPECT_EQ(currencySymbol(QStringLiteral("Usd")), QStringLiteral("US$"));
    // An empty code follows the rule for unknown ones, the code and then a blank, which leaves
    // just the blank. This is why formatMoney gives " 0.01" for such a currency.
    EXPECT_EQ(currencySymbol(QString()), QStringLiteral(" "));
}

TEST(MoneyFormatting, WeightHasThreeDecimalsAndTheUnit) {
    // Padded to three decimals, so 1.25 becomes 1.250.
    EXPECT_EQ(formatWeight(QStringLiteral("kg"), 1.25), QStringLiteral("1.250 kg"));
    EXPECT_EQ(formatWeight(QStringLiteral("lb"), 2), QStringLiteral("2.000 lb"));
}

// --- parsing ----------------------------------------------------------------------------------------

// Every typed text is one clean amount or a refusal: no comma is dropped out of its place, nothing is rounded,
// nothing grows past the amount range.
struct ParseCase {
    const char *name;
    const char *text;
    // In each case exactly one of value and problem is set: a clean text has no problem, and a
    // refused one has no value.
    std::optional<std::int64_t> value;
    std::optional<AmountProblem> problem;
};

// The parentheses matter: this is 400 copies of '9', while braces would make a text of two
// characters.
const std::string kFourHundredNinesText(400, '9');
// Points into the string above, which must therefore be defined first and stay unchanged. Cases
// hold a bare pointer, so a temporary string would be gone by the time the test runs.
const char *const kFourHundredNines = kFourHundredNinesText.c_str();

class MoneyParsing : public ::testing::TestWithParam<ParseCase> {};

TEST_P(MoneyParsing, ReadsOneCleanAmountOrRefuses) {
    const ParseCase &c = GetParam();
    // Compares value and reason together, so a refusal for the wrong reason fails too.
    EXPECT_EQ(readMoney(QString::fromUtf8(c.text)), (AmountReading{.value = c.value, .problem = c.problem}));
    // parseMinor must agree with readMoney on the value, but reports a refusal as nothing, without
    // the reason.
    EXPECT_EQ(parseMinor(QString::fromUtf8(c.text)), c.value);
}

using P = AmountProblem;
// Commas must split groups of exactly three digits, and the first group may not be zero, so
// "1,250.00" passes while "1,25" and "0,500" do not. A trailing point is accepted, a leading one
// is not. Forms that general number parsers may take, such as 1e9, 0x10 and inf, are refused, as
// are digits outside ASCII. Leading zeros do not count towards the size, so the 22 characters
// ending in 1 give 100. The largest amount has fifteen whole digits; 1 followed by fifteen zeros
// is one past it and reads as tooLarge.
INSTANTIATE_TEST_SUITE_P(
    Money, MoneyParsing,
    ::testing::Values(ParseCase{"whole", "150", 15000, {}}, ParseCase{"two_decimals", "12.50", 1250, {}},
                      ParseCase{"one_decimal", "1,234.5", 123450, {}}, ParseCase{"blanks_around", " 12 ", 1200, {}},
                      ParseCase{"point_last", "12.", 1200, {}}, ParseCase{"leading_zeros", "0009.05", 905, {}},
                      ParseCase{"grouped_thousands", "1,250.00", 125000, {}},
                      ParseCase{"grouped_millions", "1,000,000", 100000000, {}},
                      ParseCase{"empty", "", std::nullopt, P::missing},
                      ParseCase{"all_blank", "   ", std::nullopt, P::missing},
                      ParseCase{"decimal_comma", "12,50", std::nullopt, P::notClean},
                      ParseCase{"comma_short_group", "1,25", std::nullopt, P::notClean},
                      ParseCase{"comma_long_group", "1,2500", std::nullopt, P::notClean},
                      ParseCase{"comma_first_group_too_long", "1250,000", std::nullopt, P::notClean},
                      ParseCase{"comma_uneven_groups", "1,00,000", std::nullopt, P::notClean},
                      ParseCase{"comma_leading_zero_group", "0,500", std::nullopt, P::notClean},
                      ParseCase{"comma_last", "1,", std::nullopt, P::notClean},
                      ParseCase{"comma_first", ",500", std::nullopt, P::notClean},
                      ParseCase{"comma_in_decimals", "1.2,5", std::nullopt, P::notClean},
                      ParseCase{"third_decimal", "150.555", std::nullopt, P::notClean},
                      ParseCase{"half_cent", "1.005", std::nullopt, P::notClean},
                      ParseCase{"negative", "-5", std::nullopt, P::notClean},
                      ParseCase{"plus", "+3", std::nullopt, P::notClean},
                      ParseCase{"negative_zero", "-0", std::nullopt, P::notClean},
                      ParseCase{"letters", "abc", std::nullopt, P::notClean},
                      ParseCase{"trailing_letters", "12abc", std::nullopt, P::notClean},
                      ParseCase{"exponent", "1e9", std::nullopt, P::notClean},
                      ParseCase{"fraction_only", ".5", std::nullopt, P::notClean},
                      ParseCase{"lone_point", ".", std::nullopt, P::notClean},
                      ParseCase{"two_points", "1.2.3", std::nullopt, P::notClean},
                      ParseCase{"inner_blank", "1 000", std::nullopt, P::notClean},
                      ParseCase{"hexadecimal", "0x10", std::nullopt, P::notClean},
                      ParseCase{"infinity", "inf", std::nullopt, P::notClean},
                      ParseCase{"arabic_indic_digits", "\xd9\xa1\xd9\xa2", std::nullopt, P::notClean},
                      ParseCase{"largest", "999,999,999,999,999.99", kMaxAmountMinor, {}},
                      ParseCase{"leading_zeros_beyond_digit_limit", "0000000000000000000001", 100, {}},
                      ParseCase{"twenty_digits", "99999999999999999999", std::nullopt, P::tooLarge},
                      ParseCase{"one_past_the_largest_whole", "1000000000000000", std::nullopt, P::tooLarge},
                      ParseCase{"long_digit_run", kFourHundredNines, std::nullopt, P::tooLarge}),
    [](const auto &info) { return nameOf(info.param.name); });

// The same reader with the places a caller asks for: units for stock, and no commas where the keypad writes none.
TEST(MoneyParsing, ReadsTheCallersDecimalsAndGrouping) {
    // The second argument is the number of decimals and the third the upper limit. With 0 decimals
    // the result is 12 itself, not 1200.
    EXPECT_EQ(cleanAmount(QStringLiteral("12"), 0, 1000000), 12);
    // With no decimals allowed, a fraction is refused and not rounded to 2 or 3.
    EXPECT_EQ(readAmount(QStringLiteral("2.5"), 0, 1000000).problem, AmountProblem::notClean);
    // Commas are refused unless the caller asks for them, and the next check does so with
    // Grouping::accepted.
    EXPECT_EQ(readAmount(QStringLiteral("1,000"), 0, 1000000).problem, AmountProblem::notClean);
    EXPECT_EQ(cleanAmount(QStringLiteral("1,000"), 0, 1000000, Grouping::accepted), 1000);
    // One above the limit, and the reason is tooLarge because the text itself is clean.
    EXPECT_EQ(readAmount(QStringLiteral("1000001"), 0, 1000000).problem, AmountProblem::tooLarge);
    // Three decimals scale by 1000, so 1.5 becomes 1500.
    EXPECT_EQ(cleanAmount(QStringLiteral("1.5"), 3, 1000000), 1500);
}

// --- denominations ----------------------------------------------------------------------------------

TEST(Denominations, DefaultListIsTheDominicanPesoSetHighestFirst) {
    // In minor units, so the list runs from 2,000 pesos down to 1 peso.
    const std::vector<std::int64_t> expected{200000, 100000, 50000, 20000, 10000, 5000, 2500, 1000, 500, 100};
    EXPECT_EQ(denominationsOrDefault(std::nullopt), expected);
    // An empty list is treated like no list, so the caller still gets denominations to count with.
    EXPECT_EQ(denominationsOrDefault(std::vector<std::int64_t>{}), expected);
}

TEST(Denominations, GivenListIsSortedHighestFirstKeepingDuplicates) {
    EXPECT_EQ(denominationsOrDefault(std::vector<std::int64_t>{100, 500, 20000}),
              (std::vector<std::int64_t>{20000, 500, 100}));
    // Both entries of 100 stay: the list is sorted but not reduced to distinct values.
    EXPECT_EQ(denominationsOrDefault(std::vector<std::int64_t>{100, 500, 100}),
              (std::vector<std::int64_t>{500, 100, 100}));
}

}  // namespace
}  // namespace ovra

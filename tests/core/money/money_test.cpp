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
    QString (*format)(std::int64_t, const QString &);
    std::int64_t amount;
    const char *currency;
    const char *expected;
};

QString formatAmountIgnoringCurrency(std::int64_t amount, const QString &) {
    return formatAmount(amount);
}

class MoneyFormatting : public ::testing::TestWithParam<FormatCase> {};

TEST_P(MoneyFormatting, WritesTheExpectedText) {
    const FormatCase &c = GetParam();
    EXPECT_EQ(c.format(c.amount, QString::fromUtf8(c.currency)).toStdString(), std::string(c.expected));
}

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
    EXPECT_EQ(currencySymbol(QString()), QStringLiteral(" "));
}

TEST(MoneyFormatting, WeightHasThreeDecimalsAndTheUnit) {
    EXPECT_EQ(formatWeight(QStringLiteral("kg"), 1.25), QStringLiteral("1.250 kg"));
    EXPECT_EQ(formatWeight(QStringLiteral("lb"), 2), QStringLiteral("2.000 lb"));
}

// --- parsing ----------------------------------------------------------------------------------------

struct ParseCase {
    const char *name;
    const char *text;
    std::optional<std::int64_t> expected;
};

const std::string kFourHundredNinesText(400, '9');
const char *const kFourHundredNines = kFourHundredNinesText.c_str();

class MoneyParsing : public ::testing::TestWithParam<ParseCase> {};

TEST_P(MoneyParsing, ReadsMinorUnitsOrNothing) {
    const ParseCase &c = GetParam();
    EXPECT_EQ(parseMinor(QString::fromUtf8(c.text)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Money, MoneyParsing,
    ::testing::Values(ParseCase{"commas_removed", "1,234.5", 123450}, ParseCase{"blanks_around", "  12 ", 1200},
                      ParseCase{"empty", "", std::nullopt}, ParseCase{"all_blank", "   ", std::nullopt},
                      ParseCase{"negative", "-1", std::nullopt}, ParseCase{"trailing_letters", "12abc", std::nullopt},
                      ParseCase{"exponent", "1e2", 10000}, ParseCase{"double_product_below_half", "1.005", 100},
                      ParseCase{"half_away_from_zero", "0.125", 13}, ParseCase{"leading_plus", "+3", 300},
                      ParseCase{"fraction_only", ".5", 50}, ParseCase{"negative_zero", "-0", 0},
                      ParseCase{"inner_blank", "1 000", std::nullopt}, ParseCase{"lone_point", ".", std::nullopt},
                      ParseCase{"exponent_without_digits", "1e", std::nullopt},
                      ParseCase{"hexadecimal", "0x10", std::nullopt}, ParseCase{"nan", "nan", std::nullopt},
                      ParseCase{"infinity", "inf", std::nullopt}, ParseCase{"infinity_word", "Infinity", std::nullopt},
                      ParseCase{"too_large_for_minor_units", "1e30", std::nullopt},
                      ParseCase{"twenty_digits", "12345678901234567890", std::nullopt},
                      ParseCase{"beyond_double_range", "1e400", std::nullopt},
                      ParseCase{"long_digit_run_beyond_double_range", kFourHundredNines, std::nullopt},
                      ParseCase{"below_double_range", "1e-400", 0},
                      ParseCase{"large_but_fits", "92,233,720,368,547.00", 9223372036854700}),
    [](const auto &info) { return nameOf(info.param.name); });

// --- denominations ----------------------------------------------------------------------------------

TEST(Denominations, DefaultListIsTheDominicanPesoSetHighestFirst) {
    const std::vector<std::int64_t> expected{200000, 100000, 50000, 20000, 10000, 5000, 2500, 1000, 500, 100};
    EXPECT_EQ(denominationsOrDefault(std::nullopt), expected);
    EXPECT_EQ(denominationsOrDefault(std::vector<std::int64_t>{}), expected);
}

TEST(Denominations, GivenListIsSortedHighestFirstKeepingDuplicates) {
    EXPECT_EQ(denominationsOrDefault(std::vector<std::int64_t>{100, 500, 20000}),
              (std::vector<std::int64_t>{20000, 500, 100}));
    EXPECT_EQ(denominationsOrDefault(std::vector<std::int64_t>{100, 500, 100}),
              (std::vector<std::int64_t>{500, 100, 100}));
}

}  // namespace
}  // namespace ovra

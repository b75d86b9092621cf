/*
 * Checks the text rules of an amount keypad and the order of its keys. The editing cases feed one
 * key to a current text and compare the next text, so no state is carried between presses. The
 * layout cases compare the twelve cells, three to a row, for different options.
 */
#include "core/ui_rules/amount_keys.h"

#include <gtest/gtest.h>

namespace ovra {
namespace {

struct AmountKeyCase {
    const char *name;
    const char *current;
    const char *key;
    int maxDecimals;
    const char *expected;
};

class AmountKey : public ::testing::TestWithParam<AmountKeyCase> {};

TEST_P(AmountKey, GivesNextText) {
    const auto &c = GetParam();
    EXPECT_EQ(applyAmountKey(QString::fromUtf8(c.current), QString::fromUtf8(c.key), c.maxDecimals),
              QString::fromUtf8(c.expected));
}

// A key is applied whole or not at all: "00" on "12.3" would make three decimals and on "12345678"
// ten integer digits, so neither adds a single zero. The point does not count towards the nine
// digits. Back cuts the last character without tidying, so "007" becomes "00", while a digit first
// strips leading zeros: "007" and "1" give "71".
INSTANTIATE_TEST_SUITE_P(
    Editing, AmountKey,
    ::testing::Values(
        AmountKeyCase{"zero_from_empty", "", "0", 2, "0"}, AmountKeyCase{"leading_zero_goes", "0", "5", 2, "5"},
        AmountKeyCase{"double_zero_from_empty", "", "00", 2, "0"},
        AmountKeyCase{"double_zero_on_zero", "0", "00", 2, "0"},
        AmountKeyCase{"double_zero_appends", "12", "00", 2, "1200"},
        AmountKeyCase{"point_from_empty", "", ".", 2, "0."}, AmountKeyCase{"second_point", "12.", ".", 2, "12."},
        AmountKeyCase{"point_without_decimals", "12", ".", 0, "12"},
        AmountKeyCase{"point_without_decimals_on_empty", "", ".", 0, ""},
        AmountKeyCase{"second_decimal", "12.3", "4", 2, "12.34"},
        AmountKeyCase{"third_decimal_refused", "12.34", "5", 2, "12.34"},
        AmountKeyCase{"double_zero_refused_whole", "12.3", "00", 2, "12.3"},
        AmountKeyCase{"double_zero_after_point", "12.", "00", 2, "12.00"},
        AmountKeyCase{"weight_third_decimal", "1.25", "5", 3, "1.255"},
        AmountKeyCase{"tenth_integer_digit_refused", "123456789", "0", 2, "123456789"},
        AmountKeyCase{"double_zero_past_limit_refused", "12345678", "00", 2, "12345678"},
        AmountKeyCase{"point_after_nine_digits", "123456789", ".", 2, "123456789."},
        AmountKeyCase{"decimal_after_nine_digits", "123456789.", "5", 2, "123456789.5"},
        AmountKeyCase{"back_on_empty", "", "back", 2, ""},
        AmountKeyCase{"back_removes_digit", "12.5", "back", 2, "12."},
        AmountKeyCase{"back_removes_point", "0.", "back", 2, "0"}, AmountKeyCase{"clear", "123.45", "clear", 2, ""},
        AmountKeyCase{"empty_key_ignored", "12", "", 2, "12"}, AmountKeyCase{"letter_key_ignored", "12", "a", 2, "12"},
        AmountKeyCase{"signed_key_ignored", "12", "-1", 2, "12"},
        AmountKeyCase{"initial_zeros_kept_until_next_digit", "007", "back", 2, "00"},
        AmountKeyCase{"initial_zeros_stripped_on_digit", "007", "1", 2, "71"}),
    [](const auto &info) { return std::string(info.param.name); });

struct KeypadCase {
    const char *name;
    AmountKeypadOptions options;
    std::array<const char *, 3> bottom;
};

class KeypadLayout : public ::testing::TestWithParam<KeypadCase> {};

TEST_P(KeypadLayout, BottomRowFollowsOptions) {
    const auto &c = GetParam();
    const auto cells = amountKeypadCells(c.options);
    // Cell 0 holds "1", so the digits fill cells 0 to 8 whatever the options are.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(cells[static_cast<std::size_t>(i)], QString::number(i + 1));
    for (int i = 0; i < 3; ++i) {
        // Cells 9 to 11 form the bottom row; the streamed column tells which of them failed.
        EXPECT_EQ(cells[static_cast<std::size_t>(9 + i)], QString::fromUtf8(c.bottom[static_cast<std::size_t>(i)]))
            << "column " << i;
    }
}

// Without decimals the left key becomes "00". In digits-only mode the corner opposite back holds
// an empty string, so the row keeps three cells. The back-on-left option changes the row in that
// mode but not when decimals are allowed.
INSTANTIATE_TEST_SUITE_P(
    Keypad, KeypadLayout,
    ::testing::Values(
        KeypadCase{"decimal", {.allowDecimal = true}, {".", "0", "back"}},
        KeypadCase{"double_zero", {.allowDecimal = false}, {"00", "0", "back"}},
        KeypadCase{"back_on_left_ignored_with_amounts", {.allowDecimal = true, .backOnLeft = true}, {".", "0", "back"}},
        KeypadCase{"digits_back_right", {.digitsOnly = true}, {"", "0", "back"}},
        KeypadCase{"digits_back_left", {.digitsOnly = true, .backOnLeft = true}, {"back", "0", ""}}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ovra

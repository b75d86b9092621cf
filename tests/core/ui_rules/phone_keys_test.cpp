/*
 * Tables of typed or stored text and the digits expected from it, for phone numbers and tax
 * numbers. Stored text is reduced to bare digits, key presses then edit that digit string, and
 * dashes are added for display alone. Limits, ignored keys and short input are covered because
 * these functions answer with a usable value for them instead of failing.
 */
#include "core/ui_rules/phone_keys.h"

#include <gtest/gtest.h>

namespace ovra {
namespace {

struct TextCase {
    const char *name;
    const char *input;
    const char *expected;
};

// Everything but digits goes first, then the leading 1 of an eleven-digit number, then whatever
// passes ten. So "18095550123" loses its 1, while "28095550123" has no country code to drop and
// loses its last digit, giving "2809555012".
class PhoneDigits : public ::testing::TestWithParam<TextCase> {};
TEST_P(PhoneDigits, KeepsTenDigits) {
    EXPECT_EQ(phoneDigitsOf(QString::fromUtf8(GetParam().input)), QString::fromUtf8(GetParam().expected));
}
// Arabic digits count as digits in Unicode but not here: a test by character class would let them
// through, so the last row expects the ASCII 5 alone.
INSTANTIATE_TEST_SUITE_P(Phone, PhoneDigits,
                         ::testing::Values(TextCase{"formatted_with_country", "+1 (809) 555-0123", "8095550123"},
                                           TextCase{"country_code_dropped", "18095550123", "8095550123"},
                                           TextCase{"eleven_without_country_cut", "28095550123", "2809555012"},
                                           TextCase{"long_cut_to_ten", "809555012345", "8095550123"},
                                           TextCase{"empty", "", ""},
                                           TextCase{"non_ascii_digits_dropped", "٨٠٩ 5", "5"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(PhoneDigits, NullTextCountsAsEmpty) {
    // QString treats null and empty as equal, so either is accepted as the result.
    EXPECT_EQ(phoneDigitsOf(QString()), QString());
}

// A dash appears once a digit follows it: "809" stays bare, "8095" becomes "809-5" and "8095550"
// becomes "809-555-0". Stored text passes through the same reduction as above, so its country code
// is gone before the dashes are placed.
class PhoneFormat : public ::testing::TestWithParam<TextCase> {};
TEST_P(PhoneFormat, AddsDashes) {
    EXPECT_EQ(formatPhone(QString::fromUtf8(GetParam().input)), QString::fromUtf8(GetParam().expected));
}
INSTANTIATE_TEST_SUITE_P(Phone, PhoneFormat,
                         ::testing::Values(TextCase{"three", "809", "809"}, TextCase{"four", "8095", "809-5"},
                                           TextCase{"six", "809555", "809-555"},
                                           TextCase{"seven", "8095550", "809-555-0"},
                                           TextCase{"ten", "8095550123", "809-555-0123"},
                                           TextCase{"stored_with_country", "+1 809 555 0123", "809-555-0123"}),
                         [](const auto &info) { return std::string(info.param.name); });

struct PhoneKeyCase {
    const char *name;
    const char *digits;
    const char *key;
    int max;
    const char *expected;
};
// A key either adds one digit, removes the last one ("back"), empties the text ("clear") or leaves
// it unchanged. The caller's limit decides when a digit is refused: the same "4" after ten digits
// is dropped for a phone and taken for a tax number. "00" is ignored as a whole, not treated as
// two zeros.
class PhoneKey : public ::testing::TestWithParam<PhoneKeyCase> {};
TEST_P(PhoneKey, GivesNextDigits) {
    const auto &c = GetParam();
    EXPECT_EQ(applyPhoneKey(QString::fromUtf8(c.digits), QString::fromUtf8(c.key), c.max),
              QString::fromUtf8(c.expected));
}
INSTANTIATE_TEST_SUITE_P(
    Phone, PhoneKey,
    ::testing::Values(PhoneKeyCase{"digit_appended", "809", "5", kPhoneDigitsMax, "8095"},
                      PhoneKeyCase{"eleventh_phone_digit_refused", "8095550123", "4", kPhoneDigitsMax, "8095550123"},
                      PhoneKeyCase{"eleventh_tax_digit_taken", "8095550123", "4", kTaxIdDigitsMax, "80955501234"},
                      PhoneKeyCase{"twelfth_tax_digit_refused", "80955501234", "5", kTaxIdDigitsMax, "80955501234"},
                      PhoneKeyCase{"back", "809", "back", kPhoneDigitsMax, "80"},
                      PhoneKeyCase{"back_on_empty", "", "back", kPhoneDigitsMax, ""},
                      PhoneKeyCase{"clear", "809", "clear", kPhoneDigitsMax, ""},
                      PhoneKeyCase{"double_zero_ignored", "809", "00", kPhoneDigitsMax, "809"},
                      PhoneKeyCase{"point_ignored", "809", ".", kPhoneDigitsMax, "809"},
                      PhoneKeyCase{"empty_key_ignored", "809", "", kPhoneDigitsMax, "809"}),
    [](const auto &info) { return std::string(info.param.name); });

struct PrefixCase {
    const char *name;
    const char *digits;
    bool expected;
};
// Fewer than three digits cannot be judged yet and count as true, so a number still being typed is
// not turned down early. From three digits on the first three decide: 809, 829 and 849 pass, 800
// does not.
class DrPrefix : public ::testing::TestWithParam<PrefixCase> {};
TEST_P(DrPrefix, Answers) {
    EXPECT_EQ(hasDrPrefix(QString::fromUtf8(GetParam().digits)), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(Phone, DrPrefix,
                         ::testing::Values(PrefixCase{"two_digits", "80", true}, PrefixCase{"empty", "", true},
                                           PrefixCase{"p809", "809", true}, PrefixCase{"p829", "829555", true},
                                           PrefixCase{"p849", "8495550123", true}, PrefixCase{"p800", "800", false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(TaxIdDigits, KeepsEveryDigitWithoutCut) {
    EXPECT_EQ(digitsOnly(QStringLiteral("131-12345-6")), QStringLiteral("131123456"));
    // Thirteen digits come back whole, although typing stops at eleven; the limit belongs to the
    // key handling.
    EXPECT_EQ(digitsOnly(QStringLiteral("001-1234567-89 0")), QStringLiteral("001123456789"
                                                                             "0"));
}

}  // namespace
}  // namespace ovra

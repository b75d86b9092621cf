// Check digits of retail barcodes, and the numbers that cannot be a whole one.

#include "core/hardware/scanner/barcode_check.h"

#include <gtest/gtest.h>

namespace ovra {
namespace {

struct CodeCase {
    const char *name;
    const char *code;
    bool broken;
};

class BrokenRetailCode : public ::testing::TestWithParam<CodeCase> {};

// The code goes in as a scanner might deliver it, blanks included; false means only that nothing
// points to a damaged code, since letters and short house codes give false too.
TEST_P(BrokenRetailCode, IsToldFromAWholeOne) {
    EXPECT_EQ(looksLikeBrokenRetailCode(QString::fromLatin1(GetParam().code)), GetParam().broken);
}

// For 7460001000028 the digits before the last, weighted 3 and 1 in turn from the right, sum to
// 32, so the check digit is 8 and a final 9 is wrong. Eight digits pass as either EAN-8 or UPC-E:
// 04252614 holds only as UPC-E, while 01000028 fails both. The nine- and eleven-digit rows are
// tails of that same EAN-13, and their length alone marks them broken.
INSTANTIATE_TEST_SUITE_P(
    Scanner, BrokenRetailCode,
    ::testing::Values(
        CodeCase{"ean13_whole", "7460001000028", false}, CodeCase{"ean13_wrong_check", "7460001000029", true},
        CodeCase{"ean13_with_blanks_around", " 7460001000059 ", false}, CodeCase{"ean8_whole", "96385074", false},
        CodeCase{"tail_of_a_split_ean13", "01000028", true}, CodeCase{"upc_e_whole", "04252614", false},
        CodeCase{"upc_a_whole", "036000291452", false}, CodeCase{"upc_a_wrong_check", "036000291453", true},
        CodeCase{"gtin14_whole", "10012345000017", false}, CodeCase{"gtin14_wrong_check", "10012345000018", true},
        CodeCase{"nine_digits", "001000028", true}, CodeCase{"eleven_digits", "60001000028", true},
        CodeCase{"six_digit_house_code", "100234", false}, CodeCase{"seven_digits", "1000234", false},
        CodeCase{"letters_are_not_judged", "CAM-M", false}, CodeCase{"a_card_token", "card_ab12", false},
        CodeCase{"fifteen_digits", "123456789012345", false}, CodeCase{"empty", "", false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CheckDigits, FollowTheRetailRule) {
    EXPECT_TRUE(gtinCheckDigitValid(QStringLiteral("4006381333931")));
    EXPECT_FALSE(gtinCheckDigitValid(QStringLiteral("4006381333932")));
    // A letter among the digits makes the code invalid, as does an empty text below.
    EXPECT_FALSE(gtinCheckDigitValid(QStringLiteral("40063813339a1")));
    EXPECT_FALSE(gtinCheckDigitValid(QString()));
    // UPC-E carries the check digit of its UPC-A form (0 425261 4 is 0 42100 00526 4).
    EXPECT_TRUE(upcECheckDigitValid(QStringLiteral("04252614")));
    EXPECT_FALSE(upcECheckDigitValid(QStringLiteral("04252615")));
    EXPECT_FALSE(upcECheckDigitValid(QStringLiteral("24252614")));  // number system 2 is no UPC-E
    EXPECT_TRUE(upcECheckDigitValid(QStringLiteral("01234505")));   // sixth digit 5: 0 12345 00005
    // Weighted 3 and 1, the expanded digits sum to 29, so the check digit is 1 and the 0 below
    // fails.
    EXPECT_TRUE(upcECheckDigitValid(QStringLiteral("01234531")));   // sixth digit 3: 0 12300 00045
    EXPECT_FALSE(upcECheckDigitValid(QStringLiteral("01234530")));
}

}  // namespace
}  // namespace ovra

/*
 * Checks that normalizeText turns text into a search key by trimming the ends, lowering the case
 * and removing accents from a set of Latin letters.
 */
#include "core/text/normalize_text.h"

#include <gtest/gtest.h>

#include <string>

namespace ovra {
namespace {

struct FoldCase {
    const char *name;
    const char *text;
    const char *expected;
};

class NormalizeText : public ::testing::TestWithParam<FoldCase> {};

TEST_P(NormalizeText, GivesTheSearchKey) {
    EXPECT_EQ(normalizeText(QString::fromUtf8(GetParam().text)).toStdString(), std::string(GetParam().expected));
}

// Letters outside that set, as in "Ærø", lose only their case. Blanks inside the text are not
// merged, and an emoji, two units in a QString, comes through whole.
INSTANTIATE_TEST_SUITE_P(
    Text, NormalizeText,
    ::testing::Values(FoldCase{"upper_case_accents_and_trim", "  Café ÑANDÚ  ", "cafe nandu"},
                      FoldCase{"diaeresis", "Pingüino", "pinguino"}, FoldCase{"outside_the_table_stays", "Ærø", "ærø"},
                      FoldCase{"every_folded_letter", "ÁÀÄÂÃÉÈËÊÍÌÏÎÓÒÖÔÕÚÙÜÛÑÇ", "aaaaaeeeeiiiiooooouuuunc"},
                      FoldCase{"inner_blanks_and_punctuation_stay", "\tPan  de-Agua, 1kg\n", "pan  de-agua, 1kg"},
                      FoldCase{"code_points_outside_the_basic_plane", "Té 😀 Ñ", "te 😀 n"}, FoldCase{"empty", "", ""}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ovra

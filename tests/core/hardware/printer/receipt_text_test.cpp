/*
 * Checks the text helpers that lay out a receipt in fixed columns. asciiSafe folds text to
 * printable ASCII, wrap breaks it into lines of at most a given width, and twoColumns sets a left
 * text against a right one that ends at the last column. The expected strings show wrap and
 * twoColumns returning folded text as well, so widths are counted on the characters that remain
 * after folding.
 */
#include "core/hardware/printer/receipt_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace ovra {
namespace {

struct FoldCase {
    const char *name;
    QString text;
    QString expected;
};
class AsciiSafe : public ::testing::TestWithParam<FoldCase> {};

// The range check runs beside the exact comparison, so a mistyped expected text that let a
// character outside 32 to 126 through would still fail.
TEST_P(AsciiSafe, FoldsToPrintableAscii) {
    const auto &c = GetParam();
    const QString folded = asciiSafe(c.text);
    EXPECT_EQ(folded, c.expected);
    for (const QChar ch : folded) EXPECT_TRUE(ch.unicode() >= 32 && ch.unicode() <= 126) << folded.toStdString();
}

// Folding can shorten a text: the opening question and exclamation marks vanish, and the emoji,
// two UTF-16 units in a QString, becomes a single question mark. Tabs and line breaks also become
// question marks here, so a caller that wants them as blanks must deal with them before folding.
INSTANTIATE_TEST_SUITE_P(
    Receipt, AsciiSafe,
    ::testing::Values(FoldCase{"accents_euro_dash_quotes", QStringLiteral("Ñoño €5 – “ok”"),
                               QStringLiteral("Nono E5 - \"ok\"")},
                      FoldCase{"every_vowel", QStringLiteral("áàäâã ÁÀÄÂÃ éèëê ÉÈËÊ íìïî ÍÌÏÎ óòöôõ ÓÒÖÔÕ úùüû ÚÙÜÛ"),
                               QStringLiteral("aaaaa AAAAA eeee EEEE iiii IIII ooooo OOOOO uuuu UUUU")},
                      FoldCase{"spanish_marks", QStringLiteral("¿Qué? ¡Sí! ç Ç · × « » ‘a’ −1 —"),
                               QStringLiteral("Que? Si! c C - x \" \" 'a' -1 -")},
                      FoldCase{"tab_newline_and_emoji", QStringLiteral("a\tb\nc 😀"), QStringLiteral("a?b?c ?")},
                      FoldCase{"other_latin1", QStringLiteral("ß ø ° ´"), QStringLiteral("? ? ? ?")},
                      FoldCase{"plain_ascii_unchanged", QStringLiteral("RD$1,234.56 (x2) ~_^"),
                               QStringLiteral("RD$1,234.56 (x2) ~_^")}),
    [](const auto &info) { return std::string(info.param.name); });

struct WrapCase {
    const char *name;
    QString text;
    int width;
    QStringList expected;
};
class Wrap : public ::testing::TestWithParam<WrapCase> {};

// The whole list is compared, so an extra empty line or a trailing blank fails too.
TEST_P(Wrap, FillsLinesUpToTheWidth) {
    const auto &c = GetParam();
    EXPECT_EQ(wrap(c.text, c.width), c.expected);
}

// "Corte de cabello" is exactly 16 characters, so a line may fill the width completely. The
// 20-character word starts on a new line and is cut into 8, 8 and 4; the last piece leaves room
// for " cd", making 7 of 8 columns. Line breaks and tabs count as blanks between words instead of
// folding to question marks, and text without words gives an empty list, not one empty line.
INSTANTIATE_TEST_SUITE_P(Receipt, Wrap,
                         ::testing::Values(WrapCase{"exact_width_then_rest",
                                                    QStringLiteral("Corte de cabello y barba"),
                                                    16,
                                                    {QStringLiteral("Corte de cabello"), QStringLiteral("y barba")}},
                                           WrapCase{"long_word_cut_in_width_pieces",
                                                    QStringLiteral("ab 0123456789ABCDEFGHIJ cd"),
                                                    8,
                                                    {QStringLiteral("ab"), QStringLiteral("01234567"),
                                                     QStringLiteral("89ABCDEF"), QStringLiteral("GHIJ cd")}},
                                           WrapCase{"line_breaks_and_runs_of_space_reflow",
                                                    QStringLiteral("  Abierto\n todos\tlos   días  "),
                                                    48,
                                                    {QStringLiteral("Abierto todos los dias")}},
                                           WrapCase{"only_white_space_gives_nothing", QStringLiteral(" \n\t "), 32, {}},
                                           WrapCase{"empty_gives_nothing", QString(), 32, {}}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(TwoColumns, PutsTheRightTextFlushRightOnTheLastLine) {
    // The gap takes what is left of the paper: 8 + 13 + 11 = 32.
    const QString amount = QStringLiteral("RD$1,000.00");  // 11 characters
    EXPECT_EQ(twoColumns(QStringLiteral("Subtotal"), amount, 32),
              QStringList{QStringLiteral("Subtotal") + QString(13, QLatin1Char(' ')) + amount});

    // The left text wraps in the columns the amount leaves; the amount ends at the last column.
    const QStringList wrapped =
        twoColumns(QStringLiteral("Refresco de uva sin azucar grande familiar"), QStringLiteral("RD$95.00"), 32);
    // The amount takes 8 of 32 columns. "Refresco de uva sin" has 19 characters and would reach 26
    // with "azucar", too many for the 24 left. The second line holds 22 characters, 2 blanks and
    // the 8 of the amount, again 32.
    EXPECT_EQ(wrapped,
              (QStringList{QStringLiteral("Refresco de uva sin"), QStringLiteral("azucar grande familiar  RD$95.00")}));
}

TEST(TwoColumns, ALongRightTextTakesTheWholeWidthAndALineOfItsOwn) {
    // 25 characters leave fewer than 8 columns: the left text wraps at the full width and the right text, which
    // does not fit beside it, goes on its own line.
    const QString right(25, QLatin1Char('9'));
    const QStringList lines = twoColumns(QStringLiteral("Metodo de reembolso"), right, 32);
    // Side by side the texts would need 19 + 25 = 44 columns. The line without a right text is not
    // padded, while the right text still gets 7 blanks to end at column 32.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Metodo de reembolso"), QString(7, QLatin1Char(' ')) + right}));
}

TEST(TwoColumns, EmptyRightPadsTheLeftToTheWidthAndEmptyLeftGivesTheRightAlone) {
    // An empty right text still yields a full line: 13 characters and 19 blanks.
    EXPECT_EQ(twoColumns(QStringLiteral("Venta C1-0042"), QString(), 32),
              QStringList{QStringLiteral("Venta C1-0042") + QString(19, QLatin1Char(' '))});
    EXPECT_EQ(twoColumns(QString(), QStringLiteral("RD$5.00"), 16),
              QStringList{QString(9, QLatin1Char(' ')) + QStringLiteral("RD$5.00")});
    // The right text is folded too.
    EXPECT_EQ(twoColumns(QStringLiteral("Tarjeta"), QStringLiteral("Peña"), 16),
              QStringList{QStringLiteral("Tarjeta") + QString(5, QLatin1Char(' ')) + QStringLiteral("Pena")});
}

}  // namespace
}  // namespace ovra

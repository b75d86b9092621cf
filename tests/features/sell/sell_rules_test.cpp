// The sell screen's rules without widgets: the entry grammar, the highlight moves, the column count, the typed
// characters, the tile's price and stock marks, the weighed price, the product sheet's default variant and
// override, and what a typed quantity and Enter in the search do.

#include "core/ui_rules/initials.h"
#include "features/sell/sell_rules.h"

#include "core/theme/app_theme.h"
#include "l10n/app_localizations.h"

#include <gtest/gtest.h>

#include <limits>

namespace ovra {
namespace {
using namespace Qt::StringLiterals;

// One row of the grammar table. A nullopt quantity means no prefix was recognised, and text then
// holds the whole typed string without its outer spaces. The name becomes part of the test's name,
// so it has to be unique within its table and made of letters, digits and underscores, as
// GoogleTest requires.
struct EntryCase {
    const char *name;
    const char16_t *typed;
    std::optional<double> quantity;
    const char16_t *text;
};
class EntryGrammar : public ::testing::TestWithParam<EntryCase> {};
TEST_P(EntryGrammar, SplitsTheQuantityPrefix) {
    const auto &c = GetParam();
    const QuantityEntry entry = parseQuantityEntry(QString::fromUtf16(c.typed));
    EXPECT_EQ(entry.quantity, c.quantity);
    EXPECT_EQ(entry.text, QString::fromUtf16(c.text));
}
// Only the first asterisk splits: "2*3*x" gives 2 and leaves "3*x" as the search text. A prefix
// that is no valid quantity is not dropped but stays in the text, so "0*5" is searched as typed. A
// decimal mark needs a digit after it ("3.*x" is refused), comma and point both work, and spaces
// around the number and the text are trimmed.
INSTANTIATE_TEST_SUITE_P(Sell, EntryGrammar,
                         ::testing::Values(EntryCase{"three_coca", u"3*coca", 3.0, u"coca"},
                                           EntryCase{"comma_decimal_with_spaces", u"  1,5 * queso ", 1.5, u"queso"},
                                           EntryCase{"point_decimal", u"2.25*7501", 2.25, u"7501"},
                                           EntryCase{"prefix_alone", u"3*", 3.0, u""},
                                           EntryCase{"zero_is_no_quantity", u"0*5", std::nullopt, u"0*5"},
                                           EntryCase{"no_number", u"*5", std::nullopt, u"*5"},
                                           EntryCase{"x_is_no_asterisk", u"3x", std::nullopt, u"3x"},
                                           EntryCase{"only_one_prefix", u"2*3*x", 2.0, u"3*x"},
                                           EntryCase{"trailing_decimal_point", u"3.*x", std::nullopt, u"3.*x"},
                                           EntryCase{"plain_search", u" coca cola ", std::nullopt, u"coca cola"},
                                           EntryCase{"arabic_digits_are_not_a_quantity", u"\u0663*coca", std::nullopt,
                                                     u"\u0663*coca"}),
                         [](const auto &info) { return std::string(info.param.name); });

// The label is the shortest form, so a whole double shows no ".0" and 2.25 is neither rounded nor
// padded.
TEST(QuantityLabel, WholeWithoutDecimalsElseShortest) {
    EXPECT_EQ(quantityLabel(3), u"3"_s);
    EXPECT_EQ(quantityLabel(1.5), u"1.5"_s);
    EXPECT_EQ(quantityLabel(2.25), u"2.25"_s);
}

// One arrow press. current and expected are zero-based tile indexes that run row by row, so index
// 6 in four columns is the third tile of the second row. A nullopt current means nothing is
// highlighted yet.
struct MoveCase {
    const char *name;
    int columns, count;
    std::optional<int> current;
    ArrowKey key;
    std::optional<int> expected;
};
class HighlightMoves : public ::testing::TestWithParam<MoveCase> {};
TEST_P(HighlightMoves, FollowTheGrid) {
    const auto &c = GetParam();
    EXPECT_EQ(moveHighlight(c.columns, c.count, c.current, c.key), c.expected);
}
// Ten tiles in four columns make the rows 0-3, 4-7 and 8-9. Down from 7 would be 11, but a row
// does lie below, so it lands on the last tile, 9. Down from 8 has no row below and stays at 8
// instead of sliding sideways to 9. With no highlight, or one left past the end by a shorter list
// (7 of 3 tiles), the arrow's direction is ignored and the highlight starts at 0; an empty grid
// gives none.
INSTANTIATE_TEST_SUITE_P(Sell, HighlightMoves,
                         ::testing::Values(MoveCase{"no_tiles", 4, 0, std::nullopt, ArrowKey::down, std::nullopt},
                                           MoveCase{"first_press_any_arrow", 4, 10, std::nullopt, ArrowKey::up, 0},
                                           MoveCase{"out_of_range_restarts", 4, 3, 7, ArrowKey::left, 0},
                                           MoveCase{"down_into_short_row", 4, 10, 5, ArrowKey::down, 9},
                                           MoveCase{"down_past_end_lands_last", 4, 10, 7, ArrowKey::down, 9},
                                           MoveCase{"down_from_last_row_stays", 4, 10, 8, ArrowKey::down, 8},
                                           MoveCase{"down_from_last_stays", 4, 10, 9, ArrowKey::down, 9},
                                           MoveCase{"right_wraps_rows", 4, 10, 3, ArrowKey::right, 4},
                                           MoveCase{"left_from_first_stays", 4, 10, 0, ArrowKey::left, 0},
                                           MoveCase{"up_in_first_row_stays", 4, 10, 2, ArrowKey::up, 2},
                                           MoveCase{"up_a_row", 4, 10, 6, ArrowKey::up, 2},
                                           MoveCase{"right_at_end_stays", 4, 10, 9, ArrowKey::right, 9}),
                         [](const auto &info) { return std::string(info.param.name); });

// The page loses 32 pixels around the tiles (234 leaves 202), and the column count rounds up: 800
// leaves 768, and 768 / 202 is about 3.8, so four columns. The two extremes pin the limits: a
// width of zero still gives one column, and an enormous one stops at 1000.
TEST(GridColumns, MatchTheTileRule) {
    EXPECT_EQ(gridColumnsFor(0), 1);
    EXPECT_EQ(gridColumnsFor(234), 1);  // 202 inside: one tile
    EXPECT_EQ(gridColumnsFor(235), 2);  // one pixel more: two tiles under 190
    EXPECT_EQ(gridColumnsFor(800), 4);
    EXPECT_EQ(gridColumnsFor(1e9), 1000);
}

TEST(TypedCharacters, ControlAndFunctionKeyCodesAreRefused) {
    EXPECT_TRUE(isTypableCharacter(u"a"_s));
    EXPECT_TRUE(isTypableCharacter(u"ñ"_s));
    EXPECT_FALSE(isTypableCharacter(QString()));
    EXPECT_FALSE(isTypableCharacter(u"\r"_s));
    // DEL lies above the printable ASCII range, so a check for codes below the space would let it
    // through.
    EXPECT_FALSE(isTypableCharacter(u"\x7f"_s));
    // A private use code point, not a control character, so it needs a refusal of its own.
    EXPECT_FALSE(isTypableCharacter(QString(QChar(0xF704))));
}

// The symbols kg and L need no translation, while packaging units such as the tray do. A plain
// unit has an empty label, so a caller that joins price and unit has to expect nothing there.
TEST(UnitLabels, WeighedUnitsAreTheSameInBothLanguages) {
    const auto es = lookupAppLocalizations(u"es"_s);
    const auto en = lookupAppLocalizations(u"en"_s);
    EXPECT_EQ(unitLabel(*es, SaleUnit::unit), QString());
    EXPECT_EQ(unitLabel(*es, SaleUnit::kilo), u"kg"_s);
    EXPECT_EQ(unitLabel(*en, SaleUnit::liter), u"L"_s);
    EXPECT_EQ(unitLabel(*en, SaleUnit::tray), u"tray"_s);
    EXPECT_EQ(unitLabel(*es, SaleUnit::tray), u"band."_s);
    EXPECT_EQ(unitLabel(*es, SaleUnit::carton), u"cartón"_s);
    EXPECT_TRUE(isWeighedUnit(SaleUnit::gallon));
    EXPECT_FALSE(isWeighedUnit(SaleUnit::dozen));
}

// The cup emoji lies outside the basic plane and takes two UTF-16 units in a QString, so the
// functions have to work on whole code points; taking one QChar would return or leave behind half
// a character. Removing the emoji also removes the spaces around it, and a name without one comes
// back whole.
TEST(LeadingEmoji, OnlyASymbolAboveTheArrowsCounts) {
    EXPECT_EQ(leadingEmoji(u"🥤 Bebidas"_s), u"🥤"_s);
    EXPECT_EQ(withoutLeadingEmoji(u"  🥤 Bebidas"_s), u"Bebidas"_s);
    EXPECT_EQ(leadingEmoji(u"7up"_s), std::nullopt);
    EXPECT_EQ(leadingEmoji(u"→ Ofertas"_s), u"→"_s);  // U+2192, above U+218F
    EXPECT_EQ(leadingEmoji(u"¿Qué?"_s), std::nullopt);
    EXPECT_EQ(leadingEmoji(u"   "_s), std::nullopt);
    EXPECT_EQ(withoutLeadingEmoji(u"Lácteos"_s), u"Lácteos"_s);
}

// The palette wraps, so the tenth category (c9) gets entry 1. An unknown or absent id falls back
// to entry 0. A stored colour wins with or without its "#", but one that can't be read, like the
// five digits of "#11223", counts as not stored and gives c2 its place in the palette again.
TEST(CategoryColour, StoredColourElsePaletteByPosition) {
    std::vector<CatalogCategory> categories;
    for (int i = 0; i < 10; ++i) categories.push_back({u"c%1"_s.arg(i), u"C"_s, i, std::nullopt});
    EXPECT_EQ(categoryColor(u"c9"_s, categories), AppColors::categoryPalette[1]);
    EXPECT_EQ(categoryColor(u"nope"_s, categories), AppColors::categoryPalette[0]);
    EXPECT_EQ(categoryColor(std::nullopt, categories), AppColors::categoryPalette[0]);
    categories[2].color = u"#112233"_s;
    EXPECT_EQ(categoryColor(u"c2"_s, categories), QColor(0x11, 0x22, 0x33));
    categories[2].color = u"112233"_s;
    EXPECT_EQ(categoryColor(u"c2"_s, categories), QColor(0x11, 0x22, 0x33));
    categories[2].color = u"#11223"_s;
    EXPECT_EQ(categoryColor(u"c2"_s, categories), AppColors::categoryPalette[2]);
}

// The smallest product the rules accept: no offer and no variants. Each test sets only the fields
// its rule looks at.
CatalogProduct plain(std::int64_t price) {
    CatalogProduct p;
    p.id = u"p"_s;
    p.name = u"Producto"_s;
    p.priceMinor = price;
    return p;
}
// An empty stock means the variant isn't counted, which the rules treat differently from 0.
CatalogVariant variant(const char *id, std::int64_t price, std::optional<std::int64_t> stock, bool active = true) {
    CatalogVariant v;
    v.id = QString::fromLatin1(id);
    v.label = v.id;
    v.priceMinor = price;
    v.stock = stock;
    v.isActive = active;
    return v;
}

// The steps build on each other: the offer of 450 beats the list price of 500, then the variants
// beat the offer. The variant at 100 is cheapest but inactive, so the answer is 250. The overloads
// for a list entry and for a whole product have to agree.
TEST(TilePrice, LowestActiveVariantElseOfferElseList) {
    CatalogProduct p = plain(500);
    EXPECT_EQ(tilePriceMinor(ProductList::of({p})[0]), 500);
    p.offerPriceMinor = 450;
    EXPECT_EQ(tilePriceMinor(ProductList::of({p})[0]), 450);
    p.variants = {variant("a", 300, {}), variant("b", 250, {}), variant("c", 100, {}, false)};
    EXPECT_EQ(tilePriceMinor(ProductList::of({p})[0]), 250);
    EXPECT_EQ(tilePriceMinor(p), 250);
}

// inTicket is the quantity already in the open ticket. In expected, the number beside the mark
// depends on it: units beyond the stock for over, units still left for low, and 0 for soldOut. An
// empty TileStock means no mark.
struct StockCase {
    const char *name;
    bool track;
    std::optional<std::int64_t> stock;
    bool is86;
    std::int64_t inTicket;
    TileStock expected;
};
class TileStockMarks : public ::testing::TestWithParam<StockCase> {};
TEST_P(TileStockMarks, OverThenSoldOutThenLow) {
    const auto &c = GetParam();
    CatalogProduct p = plain(100);
    p.trackStock = c.track;
    p.stock = c.stock;
    p.is86 = c.is86;
    EXPECT_EQ(tileStock(ProductList::of({p})[0], c.inTicket), c.expected);
}
using M = TileStock::Mark;
// The mark follows stock minus ticket: 3 - 5 is over by 2, and 7 - 3 leaves 4, which is low
// although 7 were stored. is86 makes a tile sold out even when stock is untracked or left, but
// being over still comes first: 1 in stock with 3 in the ticket shows over by 2. Tracked stock
// with no stored figure counts as none.
INSTANTIATE_TEST_SUITE_P(
    Sell, TileStockMarks,
    ::testing::Values(StockCase{"over_by_two", true, 3, false, 5, {M::over, 2}},
                      StockCase{"all_in_ticket_zero_left", true, 3, false, 3, {M::low, 0}},
                      StockCase{"low_without_ticket", true, 3, false, 0, {M::low, 3}},
                      StockCase{"plenty", true, 40, false, 0, {}},
                      StockCase{"plenty_but_in_ticket_near_end", true, 7, false, 3, {M::low, 4}},
                      StockCase{"untracked", false, std::nullopt, false, 9, {}},
                      StockCase{"nothing_stored_is_sold_out", true, std::nullopt, false, 0, {M::soldOut, 0}},
                      StockCase{"marked_86_even_in_ticket", false, 10, true, 2, {M::soldOut, 0}},
                      StockCase{"marked_86_but_over", true, 1, true, 3, {M::over, 2}}),
    [](const auto &info) { return std::string(info.param.name); });

// A product with variants keeps its stock in them (its own count stays 0): it is sold out only when no active
// variant has stock left (an untracked variant counts as some).
TEST(TileStockMarks, AProductWithVariantsReadsItsVariants) {
    CatalogProduct p = plain(100);
    p.trackStock = true;
    p.stock = 0;
    // The product's own count of 0 would mark it sold out if it were read. Four left is low for a
    // product without variants, yet here the tile stays unmarked.
    p.variants = {variant("s", 100, 4), variant("m", 100, 4), variant("old", 100, 9, false)};
    EXPECT_EQ(tileStock(ProductList::of({p})[0], 0), TileStock{});
    EXPECT_FALSE(showsNoStock(p));
    // A negative count is no stock either, and the 9 of the inactive variant can't keep the
    // product on sale.
    p.variants = {variant("s", 100, 0), variant("m", 100, -1), variant("old", 100, 9, false)};
    EXPECT_EQ(tileStock(ProductList::of({p})[0], 0), (TileStock{M::soldOut, 0}));
    EXPECT_TRUE(showsNoStock(p));
    p.variants[1].stock.reset();  // not counted
    EXPECT_EQ(tileStock(ProductList::of({p})[0], 0), TileStock{});
    EXPECT_FALSE(showsNoStock(p));
    // The 86 mark wins even over the uncounted variant that had just made the product available.
    p.is86 = true;
    EXPECT_TRUE(showsNoStock(p));
}

// The quantity is taken in thousandths and the product rounded half up: 199 x 5 is 995
// thousandths, which gives 1, and 333 x 1500 is 499500, which gives 500.
TEST(WeighedPrice, HalfUpOnThousandthsOfAMinorUnit) {
    EXPECT_EQ(weighedTotalMinor(199, 0.005), 1);
    EXPECT_EQ(weighedTotalMinor(333, 1.5), 500);
    EXPECT_EQ(weighedTotalMinor(18500, 1.25), 23125);
    EXPECT_EQ(weighedTotalMinor(18500, 0), 0);
    // The weight keypad's largest amount at RD$1,250.00 still fits; a price that makes the total leave the range
    // of amounts gives none instead of a wrapped figure.
    EXPECT_EQ(weighedTotalMinor(125000, 999999999.999), 124999999999875);
    // Far past the keypad's limit the sum in thousandths of a centavo no longer fits: no total, never a wrapped one.
    EXPECT_EQ(weighedTotalMinor(125000, 999999999999), std::nullopt);
    // Here even the finished total, about 9.2e16 x 1000, is beyond 64 bits. The negative twin
    // below overflows at the other end of the range, which a check against the maximum alone would
    // miss.
    EXPECT_EQ(weighedTotalMinor(std::numeric_limits<std::int64_t>::max() / 100, 1000), std::nullopt);
    EXPECT_EQ(weighedTotalMinor(-std::numeric_limits<std::int64_t>::max() / 100, 1000), std::nullopt);
    EXPECT_EQ(typedAmount(u"1.5"_s), 1.5);
    // Blank and unreadable text both read as 0, so a caller can't tell them from a typed zero.
    EXPECT_EQ(typedAmount(u""_s), 0);
    EXPECT_EQ(typedAmount(u"abc"_s), 0);
}

// Order decides, not the amount: b has an unknown stock and is chosen before c with 4. When every
// active variant is at 0 the first is still offered, so a result does not prove there is stock.
// Inactive variants don't count, and with no others the result is empty and must be checked before
// use.
TEST(DefaultVariant, FirstWithStockOrUnknownElseFirstActive) {
    CatalogProduct p = plain(100);
    p.variants = {variant("a", 1, 0), variant("b", 1, std::nullopt), variant("c", 1, 4)};
    EXPECT_EQ(defaultVariant(p)->id, u"b"_s);
    p.variants = {variant("a", 1, 0), variant("c", 1, 0)};
    EXPECT_EQ(defaultVariant(p)->id, u"a"_s);
    p.variants = {variant("x", 1, 5, false)};
    EXPECT_EQ(defaultVariant(p), std::nullopt);
}

// The text is in major units and the current price in minor ones, so "125" equals 12500 and is no
// override. "12x" is refused whole rather than read as 12.
TEST(PriceOverride, BlankUnreadableOrTheSamePriceIsNone) {
    EXPECT_EQ(priceOverrideOf(u""_s, 12500), std::nullopt);
    EXPECT_EQ(priceOverrideOf(u"125"_s, 12500), std::nullopt);
    EXPECT_EQ(priceOverrideOf(u"12x"_s, 12500), std::nullopt);
    EXPECT_EQ(priceOverrideOf(u"110.50"_s, 12500), 11050);
}

// One way of adding a product with a typed quantity. variantGiven says the variant is already
// known, so there is nothing left to ask even when hasVariants is true.
struct RoadCase {
    const char *name;
    std::optional<double> quantity;
    SaleUnit unit;
    bool variantGiven, hasVariants;
    QuantityRoad expected;
};
class QuantityRoads : public ::testing::TestWithParam<RoadCase> {};
TEST_P(QuantityRoads, PickTheWayToAdd) {
    const auto &c = GetParam();
    EXPECT_EQ(quantityRoad(c.quantity, c.unit, c.variantGiven, c.hasVariants), c.expected);
}
using R = QuantityRoad;
// The unit decides first: 1 kilo goes the weighed road while 1 unit is the same as no quantity.
// Weighed goods take decimals up to the keypad's limit; the twelve-digit amount is the one
// WeighedPrice shows can yield no total. Counted goods need a whole number up to 999. The product
// sheet opens only when there are variants and none was given.
INSTANTIATE_TEST_SUITE_P(
    Sell, QuantityRoads,
    ::testing::Values(RoadCase{"no_quantity", std::nullopt, SaleUnit::unit, false, false, R::plain},
                      RoadCase{"one_is_the_code_alone", 1.0, SaleUnit::unit, false, false, R::plain},
                      RoadCase{"one_weighed_skips_the_sheet", 1.0, SaleUnit::kilo, false, false, R::weighed},
                      RoadCase{"decimal_weighed", 2.5, SaleUnit::kilo, false, false, R::weighed},
                      RoadCase{"keypad_limit_weighed", 999999999.999, SaleUnit::pound, false, false, R::weighed},
                      RoadCase{"twelve_digits_weighed", 999999999999.0, SaleUnit::pound, false, false,
                               R::weighedTooLarge},
                      RoadCase{"decimal_units_refused", 2.5, SaleUnit::unit, false, false, R::refused},
                      RoadCase{"thousand_refused", 1000.0, SaleUnit::unit, false, false, R::refused},
                      RoadCase{"nine_hundred_ninety_nine", 999.0, SaleUnit::unit, false, false, R::repeated},
                      RoadCase{"variant_code", 3.0, SaleUnit::unit, true, true, R::repeated},
                      RoadCase{"variants_ask", 3.0, SaleUnit::unit, false, true, R::productSheet}),
    [](const auto &info) { return std::string(info.param.name); });

// The facts use designated initializers, so a field a row leaves out keeps its default. A row
// names just what its decision depends on.
struct SubmitCase {
    const char *name;
    SubmitFacts facts;
    SubmitStep expected;
};
class SubmitSteps : public ::testing::TestWithParam<SubmitCase> {};
TEST_P(SubmitSteps, PickWhatEnterAdds) {
    EXPECT_EQ(submitStep(GetParam().facts), GetParam().expected);
}
using S = SubmitStep;
// The rows pin an order of precedence. A recent scan comes first, even over a code hit, because
// the scanner's closing Enter would otherwise add the product again. Then come the code hit, the
// highlight and the single result. A highlight counts only below shown: 7 with one tile is ignored
// and the single result is taken. Two results without a highlight wait for a choice. An empty
// entry does nothing even with a tile highlighted, while "3*" alone adds the highlighted one.
INSTANTIATE_TEST_SUITE_P(
    Sell, SubmitSteps,
    ::testing::Values(
        SubmitCase{
            "scanner_enter_only_clears", {.recentScan = true, .entry = {3.0, u"x"_s}, .codeHit = true}, S::clearOnly},
        SubmitCase{"empty_does_nothing", {.entry = {}, .highlight = 0, .shown = 4}, S::nothing},
        SubmitCase{"code_first", {.entry = {{}, u"7501"_s}, .codeHit = true, .highlight = 1, .shown = 4}, S::codeHit},
        SubmitCase{"highlight_even_with_text", {.entry = {{}, u"co"_s}, .highlight = 1, .shown = 4}, S::highlighted},
        SubmitCase{"stale_highlight_ignored", {.entry = {{}, u"co"_s}, .highlight = 7, .shown = 1}, S::singleResult},
        SubmitCase{"single_result", {.entry = {{}, u"queso"_s}, .shown = 1}, S::singleResult},
        SubmitCase{"nothing_matches", {.entry = {{}, u"zzz"_s}, .shown = 0}, S::notFound},
        SubmitCase{"two_results_wait", {.entry = {{}, u"co"_s}, .shown = 2}, S::nothing},
        SubmitCase{"quantity_alone_adds_highlight", {.entry = {3.0, {}}, .highlight = 0, .shown = 2}, S::highlighted},
        SubmitCase{"quantity_alone_without_highlight", {.entry = {3.0, {}}, .shown = 2}, S::nothing}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ovra

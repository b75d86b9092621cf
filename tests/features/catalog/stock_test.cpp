// The stock screen: which products and variants make rows and in what order, the filters, and the page with its
// adjust sheet against the fake API.

#include "catalog_fixture.h"

#include "core/models/json.h"
#include "features/catalog/stock_flow.h"
#include "features/catalog/stock_page.h"
#include "features/catalog/stock_rows.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_text.h"
#include "widgets/cards/pos_text_field.h"
#include "widgets/lists/virtual_view.h"
#include "widgets/overlay/app_sheet.h"

#include <gtest/gtest.h>

#include <QTest>

namespace ovra {
namespace {

using namespace Qt::StringLiterals;
using test::CatalogRig;
using test::FakeFault;

// Leaving stock empty gives a product that is tracked but has no count. Products built without
// this helper leave trackStock at its default, as the untracked one in the ranking test does.
CatalogProduct tracked(const QString &id, const QString &name, std::optional<std::int64_t> stock) {
    CatalogProduct p{.id = id, .name = name, .stock = stock, .trackStock = true};
    return p;
}

// The stock is optional on purpose: a variant with no count and a variant with a count of 0 are
// treated differently, the first making no row and the second ranking as sold out.
CatalogVariant variant(const QString &id, const QString &label, std::optional<std::int64_t> stock, bool active = true) {
    return CatalogVariant{.id = id, .label = label, .stock = stock, .isActive = active};
}

// The indices are positions in rows.rows, as filterStockRows returns them, so they must come from
// a filter over this same StockRows. Their order is kept, which lets a test check the filtered
// order too.
QStringList names(const StockRows &rows, const std::vector<int> &indices) {
    QStringList out;
    for (int i : indices) out << rows.rows[static_cast<std::size_t>(i)].name;
    return out;
}

QStringList allNames(const StockRows &rows) {
    QStringList out;
    for (const auto &row : rows.rows) out << row.name;
    return out;
}

// Eight products go in and seven rows come out. Stock decides only the group: 0 or less is sold
// out, 1 to 5 is low, 6 and above is the rest. Inside a group only the name counts, so Azúcar with
// 5 stands before Camisa with 2.
TEST(StockRows, RankSoldOutThenLowThenTheRestByFoldedName) {
    // An untracked product makes no row, so Servilletas is missing from the expected list.
    CatalogProduct untracked{.id = u"u"_s, .name = u"Servilletas"_s};
    // Its one active variant has no count, so that variant makes no row, and the product's own 9
    // does not stand in for it: Gorra is missing as well.
    CatalogProduct noVariantStock = tracked(u"nv"_s, u"Gorra"_s, 9);
    noVariantStock.variants = {variant(u"g1"_s, u"Roja"_s, std::nullopt)};
    // With no active variant the product is listed by itself with its own stock of 2, and the
    // inactive variant's 4 is ignored.
    CatalogProduct inactiveVariants = tracked(u"iv"_s, u"Camisa"_s, 2);
    inactiveVariants.variants = {variant(u"c1"_s, u"S"_s, 4, false)};
    // Variants are ranked one by one, so one product can land in two groups: Azul with 0 among the
    // sold out, Rojo with 7 among the rest.
    CatalogProduct shirt = tracked(u"s"_s, u"José"_s, std::nullopt);
    shirt.variants = {variant(u"s1"_s, u"Rojo"_s, 7), variant(u"s2"_s, u"Azul"_s, 0)};
    const ProductList products = ProductList::of(
        {tracked(u"a"_s, u"arroz"_s, 6), tracked(u"b"_s, u"Azúcar"_s, 5), tracked(u"c"_s, u"Café"_s, -3),
         tracked(u"d"_s, u"Aceite"_s, std::nullopt), untracked, noVariantStock, inactiveVariants, shirt});
    const auto rows = stockRows(products);
    EXPECT_EQ(allNames(*rows), (QStringList{u"Aceite"_s, u"Café"_s, u"José · Azul"_s, u"Azúcar"_s, u"Camisa"_s,
                                            u"arroz"_s, u"José · Rojo"_s}));
    EXPECT_EQ(rows->rows[0].stock, 0);  // a tracked product without a stock counts as 0
    // The last part of the key is the variant id, or the word null when the row is the product
    // itself.
    EXPECT_EQ(rows->rows[0].key(), u"stock-row-d-null"_s);
    EXPECT_EQ(rows->rows[2].key(), u"stock-row-s-s2"_s);
}

TEST(StockRows, OnlyLowKeepsFiveAndBelowAndTheSearchFoldsCaseAndAccents) {
    const ProductList products =
        ProductList::of({tracked(u"1"_s, u"Uno"_s, -3), tracked(u"2"_s, u"Dos"_s, 0), tracked(u"3"_s, u"Tres"_s, 1),
                         tracked(u"4"_s, u"Cuatro"_s, 5), tracked(u"5"_s, u"Cinco"_s, 6)});
    const auto rows = stockRows(products);
    // Cinco with 6 falls just outside the limit. The kept rows stay in ranked order: the sold out
    // Dos and Uno by name, then the low Cuatro and Tres by name.
    EXPECT_EQ(names(*rows, filterStockRows(*rows, QString(), true)),
              (QStringList{u"Dos"_s, u"Uno"_s, u"Cuatro"_s, u"Tres"_s}));
    CatalogProduct shirt = tracked(u"s"_s, u"José"_s, std::nullopt);
    shirt.variants = {variant(u"s1"_s, u"Rojo"_s, 7)};
    CatalogProduct coded = tracked(u"c"_s, u"Leche"_s, 9);
    coded.barcode = u"7460001000059"_s;
    const auto more = stockRows(ProductList::of({shirt, coded}));
    EXPECT_EQ(names(*more, filterStockRows(*more, u"jose"_s, false)), QStringList{u"José · Rojo"_s});
    // A search of blanks only counts as no search, so both rows stay.
    EXPECT_EQ(names(*more, filterStockRows(*more, u"   "_s, false)).size(), 2);
    EXPECT_TRUE(filterStockRows(*more, u"7460001000059"_s, false).empty());  // names only
}

// ---- The page ----

QStringList shownNames(StockPage *page) {
    QStringList out;
    for (const StockRow *row : page->shownRows()) out << row->name;
    return out;
}

TEST(StockPage, ListsSoldOutFirstFiltersAndSavesAnAdjustment) {
    CatalogRig r;
    auto *page = r.rig.show(new StockPage(r.rig.context()));
    // The assert also guards the front() calls below, which are undefined on an empty list.
    ASSERT_TRUE(r.rig.waitUntil([&] { return !page->shownRows().empty(); }));
    EXPECT_EQ(page->shownRows().front()->name, u"Aceite Crisol 1 L"_s);  // the demo's sold-out product
    EXPECT_EQ(page->shownRows().front()->rank, StockRank::soldOut);
    r.rig.click(u"stock-only-low"_s);
    // The loop below means something only once the filter has been applied. The shorter list is
    // the sign of that, which relies on the demo having at least five rows without the filter.
    ASSERT_TRUE(r.rig.waitUntil([&] { return page->shownRows().size() < 5; }));
    for (const StockRow *row : page->shownRows()) EXPECT_NE(row->rank, StockRank::rest);
    // The second click switches the filter off, so that the search runs over the full list.
    r.rig.click(u"stock-only-low"_s);
    r.rig.type(r.rig.find<PosTextField>(u"stock-search"_s)->lineEdit(), u"SUAVIZANTE"_s);
    ASSERT_TRUE(r.rig.waitUntil([&] { return shownNames(page) == QStringList{u"Suavizante Downy 800 ml"_s}; }));
    // A tap on the row opens the sheet at its stock; plus twice and save.
    page->adjust(*page->shownRows().front());
    ASSERT_TRUE(r.rig.waitUntil([&] { return r.rig.find(u"stock-save"_s) != nullptr; }));
    r.rig.finishAnimations();
    EXPECT_EQ(r.rig.find<AppText>(u"stock-value"_s)->text(), u"3"_s);
    r.rig.click(u"stock-plus"_s);
    r.rig.click(u"stock-plus"_s);
    EXPECT_EQ(r.rig.find<AppButton>(u"stock-save"_s)->text(), u"Save stock: 5"_s);
    r.rig.click(u"stock-save"_s);
    ASSERT_TRUE(r.rig.waitUntil([&] { return r.rig.find(u"stock-save"_s) == nullptr; }));
    EXPECT_EQ(r.rig.api.lastRequest().path, u"/pos/products/p_suavizante/stock"_s);
    // The request carries the new total, 3 + 2 = 5, not the change of 2.
    EXPECT_EQ(r.rig.api.lastRequest().body.dump(), R"({"stock":5})");
    // The search is still on, so the front row is the adjusted product. The rows are asked for
    // again on each try instead of holding a row pointer across the save.
    ASSERT_TRUE(r.rig.waitUntil([&] { return !page->shownRows().empty() && page->shownRows().front()->stock == 5; }));
    EXPECT_TRUE(r.rig.toasts().contains(u"Stock saved"_s));
}

// Receiving 48 units is typed, not tapped 45 times: the first digit starts a new number, Backspace drops the
// last one, "+" steps, and Enter saves.
TEST(StockPage, TheNewStockIsTypedOnTheKeyboardAndEnterSavesIt) {
    CatalogRig r;
    auto *page = r.rig.show(new StockPage(r.rig.context()));
    r.rig.type(r.rig.find<PosTextField>(u"stock-search"_s)->lineEdit(), u"SUAVIZANTE"_s);
    ASSERT_TRUE(r.rig.waitUntil([&] { return shownNames(page) == QStringList{u"Suavizante Downy 800 ml"_s}; }));
    page->adjust(*page->shownRows().front());
    ASSERT_TRUE(r.rig.waitUntil([&] { return r.rig.find(u"stock-save"_s) != nullptr; }));
    r.rig.finishAnimations();
    // The keys below are sent without naming a widget, so something must hold the focus before the
    // first one.
    ASSERT_TRUE(r.rig.waitUntil([&] { return r.rig.focused() != nullptr; }));
    const auto value = [&] { return r.rig.find<AppText>(u"stock-value"_s)->text(); };
    EXPECT_EQ(value(), u"3"_s);
    // The digits replace the opening 3; added behind it they would give 3489.
    r.rig.type(u"489"_s);
    EXPECT_EQ(value(), u"489"_s);
    r.rig.press(Qt::Key_Backspace);
    EXPECT_EQ(value(), u"48"_s);
    // The step takes 48 to 49, and the 7 then replaces it instead of making 497.
    r.rig.type(u"+"_s);
    r.rig.type(u"7"_s);  // a step ends the typing: the next digit starts again
    EXPECT_EQ(value(), u"7"_s);
    // Delete empties the number, so the next digits give 48 and not 748.
    r.rig.press(Qt::Key_Delete);
    r.rig.type(u"48"_s);
    EXPECT_EQ(r.rig.find<AppButton>(u"stock-save"_s)->text(), u"Save stock: 48"_s);
    r.rig.press(Qt::Key_Return);
    ASSERT_TRUE(r.rig.waitUntil([&] { return r.rig.find(u"stock-save"_s) == nullptr; }));
    EXPECT_EQ(r.rig.api.lastRequest().body.dump(), R"({"stock":48})");
}

TEST(StockSheetFlow, TypedDigitsMakeTheNumberUpToItsLargest) {
    StockSheetFlow flow;
    flow.start(-3);
    flow.typeKey(u"back"_s);  // a negative stock: Backspace starts from 0
    EXPECT_EQ(flow.state().value, 0);
    for (const QChar c : u"99999999"_s) flow.typeKey(QString(c));
    EXPECT_EQ(flow.state().value, StockSheetFlow::kStockTypedMax);  // the eighth digit is not taken
    flow.typeKey(u"clear"_s);
    EXPECT_EQ(flow.state().value, 0);
    // The step gives 1, and the 5 typed after it starts a new number instead of making 15.
    flow.plus();
    flow.typeKey(u"5"_s);
    EXPECT_EQ(flow.state().value, 5);
    // A key that is neither a digit nor a known command leaves the value alone.
    flow.typeKey(u"x"_s);
    EXPECT_EQ(flow.state().value, 5);
}

TEST(StockPage, AFailedSaveKeepsTheSheetWithItsValueAndMinusStopsAtZero) {
    CatalogRig r(u"es"_s);
    auto *page = r.rig.show(new StockPage(r.rig.context()));
    ASSERT_TRUE(r.rig.waitUntil([&] { return !page->shownRows().empty(); }));
    page->adjust(*page->shownRows().front());  // sold out: 0
    ASSERT_TRUE(r.rig.waitUntil([&] { return r.rig.find(u"stock-save"_s) != nullptr; }));
    r.rig.finishAnimations();
    EXPECT_FALSE(r.rig.find<AppButton>(u"stock-minus"_s)->isEnabled());
    r.rig.click(u"stock-plus"_s);
    // Set just before the click, so that the save is the request that meets the failure.
    r.rig.api.failNext(FakeFault::error(u"INTERNAL"_s, 500));
    r.rig.click(u"stock-save"_s);
    // The toast shows that the failure has arrived. Checked earlier, the sheet would still be open
    // whatever the outcome.
    ASSERT_TRUE(r.rig.waitUntil([&] { return !r.rig.toasts().isEmpty(); }));
    EXPECT_NE(r.rig.find(u"stock-save"_s), nullptr);
    EXPECT_EQ(r.rig.find<AppText>(u"stock-value"_s)->text(), u"1"_s);
    // The button has to come back so the user can try again with the same value.
    EXPECT_TRUE(r.rig.waitUntil([&] { return r.rig.find<AppButton>(u"stock-save"_s)->isEnabled(); }));
    EXPECT_EQ(page->shownRows().front()->stock, 0);  // nothing written locally
}

TEST(StockPage, TheRowsEditOpensTheProductFormOnItsProduct) {
    CatalogRig r;
    auto *page = r.rig.show(new StockPage(r.rig.context()));
    ASSERT_TRUE(r.rig.waitUntil([&] { return !page->shownRows().empty(); }));
    // The click below goes to a computed point, so the layout must be at rest before the row's
    // rectangle is read.
    r.rig.settle();
    // "Edit" stands left of the 44-px "more" button at the row's end.
    const QRectF row = page->list()->itemRectInViewport(0);
    // The offsets add up to 88: with the row's right edge at 400 the click lands at x = 312. A
    // change to the layout of the row's end must be followed here.
    const QPoint onEdit(static_cast<int>(row.right()) - 12 - 44 - 8 - 24, static_cast<int>(row.center().y()));
    QTest::mouseClick(page->list()->viewport(), Qt::LeftButton, {}, onEdit);
    ASSERT_TRUE(r.rig.waitUntil([&] { return r.rig.find(u"product-form"_s) != nullptr; }));
    EXPECT_EQ(r.rig.find<AppText>(u"product-form-title"_s)->text(), u"Aceite Crisol 1 L"_s);
    EXPECT_EQ(r.rig.find(u"stock-save"_s), nullptr);  // no adjust sheet on the way
}

TEST(StockPage, OfflineTheSheetSaysWhyAndCannotSave) {
    CatalogRig r;
    auto *page = r.rig.show(new StockPage(r.rig.context()));
    ASSERT_TRUE(r.rig.waitUntil([&] { return !page->shownRows().empty(); }));
    ASSERT_NE(r.rig.find(u"product-new-button"_s), nullptr);
    // The connection drops after the rows have loaded. The disabled create button shows that the
    // page has taken in the change before the sheet is opened.
    r.rig.online->set(false);
    ASSERT_TRUE(r.rig.waitUntil([&] {
        auto *create = r.rig.find(u"product-new-button"_s);
        return create && !create->isEnabled();
    }));
    page->adjust(*page->shownRows().front());
    ASSERT_TRUE(r.rig.waitUntil([&] { return r.rig.find(u"stock-save"_s) != nullptr; }));
    r.rig.finishAnimations();
    EXPECT_FALSE(r.rig.find<AppButton>(u"stock-save"_s)->isEnabled());
    EXPECT_EQ(r.rig.find<AppText>(u"app-sheet-subtitle"_s)->text(), u"Changing stock needs a connection."_s);
}

}  // namespace
}  // namespace ovra

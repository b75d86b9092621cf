// The variants logic: keys, combinations, the body, and the editor with its cap, notice, issues and the loading of
// stored variants; and what the product form counts as a change of its fields, photo and variants.

#include "core/models/json.h"
#include "features/catalog/product_form_flow.h"
#include "features/catalog/variants_logic.h"

#include <gtest/gtest.h>

namespace ovra {
namespace {

using namespace Qt::StringLiterals;

VariantSelection sel(const QString &a, const QString &v) {
    return VariantSelection{a, v};
}

VariantAttribute attribute(const QString &id, const QString &name, const QStringList &values) {
    VariantAttribute a{.id = id, .name = name};
    for (const QString &v : values) a.values.push_back(VariantValue{.id = id + u'_' + v, .value = v});
    return a;
}

TEST(VariantKeys, JoinInListOrderWithoutSorting) {
    EXPECT_EQ(variantComboKey({sel(u"7"_s, u"31"_s), sel(u"9"_s, u"40"_s)}), u"7:31|9:40"_s);
    EXPECT_EQ(variantComboKey({sel(u"9"_s, u"40"_s), sel(u"7"_s, u"31"_s)}), u"9:40|7:31"_s);
    EXPECT_EQ(variantComboKey({}), QString());
}

TEST(VariantCombinations, FirstVariesSlowestAndAnEmptyListGivesNone) {
    EXPECT_TRUE(variantCombinations({}).empty());
    EXPECT_TRUE(variantCombinations({{sel(u"s"_s, u"S"_s)}, {}}).empty());
    const auto combos =
        variantCombinations({{sel(u"s"_s, u"S"_s), sel(u"s"_s, u"M"_s)}, {sel(u"c"_s, u"R"_s), sel(u"c"_s, u"B"_s)}});
    QStringList keys;
    for (const auto &c : combos) keys << variantComboKey(c);
    EXPECT_EQ(keys, (QStringList{u"s:S|c:R"_s, u"s:S|c:B"_s, u"s:M|c:R"_s, u"s:M|c:B"_s}));
    std::vector<std::vector<VariantSelection>> lists(3);
    for (int i = 0; i < 3; ++i) lists[0].push_back(sel(u"a"_s, QString::number(i)));
    for (int i = 0; i < 4; ++i) lists[1].push_back(sel(u"b"_s, QString::number(i)));
    for (int i = 0; i < 5; ++i) lists[2].push_back(sel(u"c"_s, QString::number(i)));
    EXPECT_EQ(variantCombinations(lists).size(), 60u);
    EXPECT_EQ(variantCombinations(lists, 7).size(), 7u);
}

// Three attributes of 1,000 values make a thousand million combinations: only the rows kept are ever built.
TEST(VariantCombinations, StopAtTheRowLimitWhileBuilding) {
    std::vector<std::vector<VariantSelection>> lists(3);
    for (int l = 0; l < 3; ++l)
        for (int i = 0; i < 1000; ++i) lists[l].push_back(sel(QString::number(l), QString::number(i)));
    const auto combos = variantCombinations(lists, kMaxVariantRows);
    ASSERT_EQ(combos.size(), kMaxVariantRows);
    EXPECT_EQ(variantComboKey(combos.front()), u"0:0|1:0|2:0"_s);
    EXPECT_EQ(variantComboKey(combos.back()), u"0:0|1:0|2:99"_s);
    // The same through the editor: three taps, a hundred rows.
    VariantsEditor editor;
    std::vector<VariantAttribute> big;
    for (const QString &id : {u"a"_s, u"b"_s, u"c"_s}) {
        VariantAttribute a{.id = id, .name = id};
        for (int i = 0; i < 1000; ++i) a.values.push_back(VariantValue{.id = id + QString::number(i), .value = id});
        big.push_back(std::move(a));
    }
    editor.setAttributes(big);
    editor.setEnabled(true);
    for (const QString &id : {u"a"_s, u"b"_s, u"c"_s}) editor.toggleAttribute(id);
    EXPECT_EQ(editor.rows().size(), kMaxVariantRows);
}

// A row's price and stock texts: a clean amount goes in the body as it is; anything else is refused with a
// sentence on the row (an issue keeps the save from going), never read as "the product's price" or 0.
struct RowTextCase {
    const char *name;
    const char16_t *price;
    const char16_t *stock;
    const char *priceJson;
    std::int64_t stockValue;
    std::set<VariantIssue> issues;
};

class VariantRowTexts : public ::testing::TestWithParam<RowTextCase> {};

TEST_P(VariantRowTexts, ACleanAmountIsSentAndAnythingElseIsRefused) {
    const auto &c = GetParam();
    VariantsEditor editor;
    editor.setAttributes({attribute(u"s"_s, u"Talla"_s, {u"S"_s})});
    editor.setEnabled(true);
    editor.toggleAttribute(u"s"_s);
    editor.setRowPrice(0, QString::fromUtf16(c.price));
    editor.setRowStock(0, QString::fromUtf16(c.stock));
    const VariantIssues issues = editor.issues();
    EXPECT_EQ(issues.contains(0) ? issues.at(0) : std::set<VariantIssue>{}, c.issues);
    if (!c.issues.empty()) return;
    const Json body = editor.body();
    EXPECT_EQ(body["variants"][0]["price_minor"].dump(), c.priceJson);
    EXPECT_EQ(body["variants"][0]["stock"], c.stockValue);
}

using I = VariantIssue;
INSTANTIATE_TEST_SUITE_P(
    Catalog, VariantRowTexts,
    ::testing::Values(RowTextCase{"empty", u"", u"", "null", 0, {}}, RowTextCase{"blanks", u"  ", u" ", "null", 0, {}},
                      RowTextCase{"zero", u"0", u" 12 ", "0", 12, {}},
                      RowTextCase{"half", u"12.5", u"3", "1250", 3, {}},
                      RowTextCase{"words", u"abc", u"x", "", 0, {I::priceNotAmount, I::stockNotAmount}},
                      RowTextCase{"negative", u"-5", u"-3", "", 0, {I::priceNotAmount, I::stockNotAmount}},
                      RowTextCase{"commas", u"12,50", u"1,000", "", 0, {I::priceNotAmount, I::stockNotAmount}},
                      RowTextCase{"third_decimal", u"1.005", u"2.5", "", 0, {I::priceNotAmount, I::stockNotAmount}},
                      RowTextCase{"stock_above_the_top", u"", u"1000001", "", 0, {I::stockTooBig}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(VariantBody, KeysInOrderIdAndSkuOnlyWhenKnownBlankBarcodeIsNull) {
    VariantRow stored{.id = u"v1"_s,
                      .selections = {sel(u"c"_s, u"R"_s), sel(u"s"_s, u"S"_s)},
                      .sku = u"SKU-1"_s,
                      .barcodeText = u"  "_s,
                      .active = false};
    VariantRow fresh{.selections = {sel(u"s"_s, u"M"_s), sel(u"c"_s, u"R"_s)}, .barcodeText = u" 123 "_s};
    EXPECT_EQ(buildVariantsBody({u"s"_s, u"c"_s}, {stored, fresh}).dump(),
              R"({"attribute_ids":["s","c"],"variants":[)"
              R"({"id":"v1","selections":[{"attribute_id":"s","value_id":"S"},{"attribute_id":"c","value_id":"R"}],)"
              R"("price_minor":null,"stock":0,"sku":"SKU-1","barcode":null,"is_active":false},)"
              R"({"selections":[{"attribute_id":"s","value_id":"M"},{"attribute_id":"c","value_id":"R"}],)"
              R"("price_minor":null,"stock":0,"barcode":"123","is_active":true}]})");
}

// ---- The editor ----

struct EditorFixture : ::testing::Test {
    VariantsEditor editor{[] { return std::optional<std::int64_t>(10000); }};
    int notified = 0;
    void SetUp() override {
        editor.listen([this] { ++notified; });
    }
    void sizesAndColours() {
        editor.setAttributes({attribute(u"size"_s, u"Talla"_s, {u"S"_s, u"M"_s, u"L"_s}),
                              attribute(u"color"_s, u"Color"_s, {u"Rojo"_s, u"Azul"_s})});
        editor.setEnabled(true);
        editor.toggleAttribute(u"size"_s);
        editor.toggleAttribute(u"color"_s);
    }
    QStringList labels() const {
        QStringList out;
        for (const auto &row : editor.rows()) out << row.label;
        return out;
    }
};

TEST_F(EditorFixture, ChoosingAttributesBuildsRowsInCombinationOrderWithLabels) {
    sizesAndColours();
    EXPECT_EQ(labels(),
              (QStringList{u"S · Rojo"_s, u"S · Azul"_s, u"M · Rojo"_s, u"M · Azul"_s, u"L · Rojo"_s, u"L · Azul"_s}));
    EXPECT_FALSE(editor.incomplete());
    EXPECT_GT(notified, 0);
}

TEST_F(EditorFixture, TypedRowsSurviveRebuildsAndEachRebuildCountsWhatItDroppedWithStock) {
    sizesAndColours();
    editor.setRowStock(0, u"3"_s);      // S · Rojo
    editor.setRowStock(1, u"0"_s);      // S · Azul
    editor.setRowStock(3, u"2"_s);      // M · Azul
    editor.setRowBarcode(4, u"777"_s);  // L · Rojo
    editor.toggleValue(u"size"_s, u"size_S"_s);
    EXPECT_EQ(editor.removed(), (RemovedVariants{.count = 1, .units = 3}));
    EXPECT_EQ(editor.rows()[2].label, u"L · Rojo"_s);
    EXPECT_EQ(editor.rows()[2].barcodeText, u"777"_s);
    // A new value of the attribute comes in chosen; the kept rows keep their texts and the notice goes.
    editor.adoptAttribute(attribute(u"size"_s, u"Talla"_s, {u"S"_s, u"M"_s, u"L"_s, u"XL"_s}));
    EXPECT_EQ(labels(), (QStringList{u"M · Rojo"_s, u"M · Azul"_s, u"L · Rojo"_s, u"L · Azul"_s, u"XL · Rojo"_s,
                                     u"XL · Azul"_s}));
    EXPECT_EQ(editor.rows()[2].barcodeText, u"777"_s);
    EXPECT_EQ(editor.rows()[1].stockText, u"2"_s);
    EXPECT_FALSE(editor.removed());
    // Unchoosing an attribute changes every key: every row is new, and the ones with stock are counted.
    editor.setRowStock(4, u"5"_s);
    editor.toggleAttribute(u"color"_s);
    EXPECT_EQ(editor.removed(), (RemovedVariants{.count = 2, .units = 7}));
    EXPECT_EQ(labels(), (QStringList{u"M"_s, u"L"_s, u"XL"_s}));
    EXPECT_EQ(editor.rows()[1].barcodeText, QString());
}

TEST_F(EditorFixture, AtMostThreeAttributesAndAtMostAHundredRows) {
    std::vector<VariantAttribute> list;
    for (const QString &id : {u"a"_s, u"b"_s, u"c"_s, u"d"_s})
        list.push_back(attribute(id, id, {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s}));
    editor.setAttributes(list);
    editor.setEnabled(true);
    for (const QString &id : {u"a"_s, u"b"_s, u"c"_s, u"d"_s}) editor.toggleAttribute(id);
    EXPECT_EQ(editor.chosenAttributeIds(), (std::vector<QString>{u"a"_s, u"b"_s, u"c"_s}));
    ASSERT_EQ(editor.rows().size(), 100u);  // of 125: the first 4 values of the first attribute
    EXPECT_EQ(editor.rows().back().key(), u"a:a_4|b:b_5|c:c_5"_s);
    editor.toggleAttribute(u"b"_s);
    editor.toggleAttribute(u"d"_s);
    EXPECT_EQ(editor.chosenAttributeIds(), (std::vector<QString>{u"a"_s, u"c"_s, u"d"_s}));
}

TEST_F(EditorFixture, DeselectingTheLastValueLeavesTheEditorIncomplete) {
    editor.setAttributes({attribute(u"size"_s, u"Talla"_s, {u"S"_s})});
    editor.setEnabled(true);
    editor.toggleAttribute(u"size"_s);
    editor.setRowStock(0, u"4"_s);
    editor.toggleValue(u"size"_s, u"size_S"_s);
    EXPECT_TRUE(editor.incomplete());
    EXPECT_EQ(*editor.removed(), (RemovedVariants{.count = 1, .units = 4}));
}

TEST_F(EditorFixture, IssuesFlagLongBarcodesBigStockAndEveryRepeat) {
    sizesAndColours();
    editor.setRowBarcode(0, u"123"_s);
    editor.setRowBarcode(1, u"123 "_s);
    editor.setRowBarcode(2, u"123"_s);
    editor.setRowBarcode(3, u"abc"_s);
    editor.setRowBarcode(4, u"ABC"_s);
    editor.setRowBarcode(5, QString(65, u'9'));
    editor.setRowStock(4, u"1000001"_s);
    editor.setRowStock(3, u"1000000"_s);
    const VariantIssues issues = editor.issues();
    EXPECT_EQ(issues.at(0), std::set{VariantIssue::barcodeRepeated});
    EXPECT_EQ(issues.at(1), std::set{VariantIssue::barcodeRepeated});
    EXPECT_EQ(issues.at(2), std::set{VariantIssue::barcodeRepeated});
    EXPECT_FALSE(issues.contains(3));
    EXPECT_EQ(issues.at(4), std::set{VariantIssue::stockTooBig});
    EXPECT_EQ(issues.at(5), std::set{VariantIssue::barcodeTooLong});
}

TEST_F(EditorFixture, TakenBarcodeMarksOnlyValidRowsAndAnEditClearsIt) {
    sizesAndColours();
    editor.markBarcodeTaken(-1, u"Otro"_s);
    editor.markBarcodeTaken(6, u"Otro"_s);
    for (const auto &row : editor.rows()) EXPECT_FALSE(row.takenBy);
    editor.markBarcodeTaken(2, u"Otro"_s);
    EXPECT_EQ(editor.rows()[2].takenBy, u"Otro"_s);
    editor.setRowBarcode(2, u"999"_s);
    EXPECT_FALSE(editor.rows()[2].takenBy);
}

TEST_F(EditorFixture, SwitchingOffAndOnKeepsEverythingAndANewProductIsAlwaysDirty) {
    sizesAndColours();
    EXPECT_NE(editor.snapshot(), VariantsEditor().snapshot());  // a new product opens with them off
    const QString before = editor.snapshot();
    editor.setEnabled(false);
    EXPECT_EQ(editor.snapshot(), u"off"_s);
    editor.setEnabled(true);
    EXPECT_EQ(editor.snapshot(), before);
    EXPECT_EQ(editor.body()["variants"].size(), 6u);
    editor.setEnabled(false);
    EXPECT_EQ(editor.body().dump(), R"({"attribute_ids":[],"variants":[]})");
}

// A stored product whose second variant lists its colour before its size.
CatalogProduct storedShirt() {
    CatalogProduct p{.id = u"p1"_s, .name = u"Camiseta"_s, .priceMinor = 10000};
    p.variants.push_back(CatalogVariant{.id = u"v1"_s,
                                        .label = u"S · Rojo"_s,
                                        .priceMinor = 10000,
                                        .stock = 4,
                                        .barcode = u"111"_s,
                                        .sku = u"CAM-S-R"_s,
                                        .selections = {sel(u"size"_s, u"size_S"_s), sel(u"color"_s, u"color_Rojo"_s)}});
    p.variants.push_back(CatalogVariant{.id = u"v2"_s,
                                        .label = u"Azul · S"_s,
                                        .priceMinor = 12050,
                                        .stock = 6,
                                        .barcode = u"222"_s,
                                        .sku = u"CAM-S-A"_s,
                                        .selections = {sel(u"color"_s, u"color_Azul"_s), sel(u"size"_s, u"size_S"_s)}});
    return p;
}

TEST_F(EditorFixture, LoadsStoredVariantsAsTheyAre) {
    editor.loadFrom(storedShirt());
    EXPECT_TRUE(editor.enabled());
    EXPECT_TRUE(editor.hadVariants());
    ASSERT_EQ(editor.rows().size(), 2u);
    EXPECT_EQ(editor.rows()[0].priceText, QString());  // priced like the product
    EXPECT_EQ(editor.rows()[1].priceText, u"120.5"_s);
    EXPECT_EQ(editor.rows()[1].stockText, u"6"_s);
    EXPECT_EQ(editor.chosenAttributeIds(), (std::vector<QString>{u"size"_s, u"color"_s}));
}

// A stored variant that lists its selections in another attribute order than the chosen one must keep its row
// (id, stock, barcode, SKU) through the first rebuild: otherwise the save deletes it and makes a new one.
TEST_F(EditorFixture, AVariantListedInAnotherAttributeOrderKeepsItsRowThroughARebuild) {
    editor.loadFrom(storedShirt());
    editor.setAttributes({attribute(u"size"_s, u"Talla"_s, {u"S"_s, u"M"_s}),
                          attribute(u"color"_s, u"Color"_s, {u"Rojo"_s, u"Azul"_s})});
    editor.toggleValue(u"size"_s, u"size_M"_s);  // any rebuild
    EXPECT_FALSE(editor.removed());
    ASSERT_EQ(editor.rows().size(), 4u);
    const VariantRow &blue = editor.rows()[1];
    EXPECT_EQ(blue.id, u"v2"_s);
    EXPECT_EQ(blue.stockText, u"6"_s);
    EXPECT_EQ(blue.barcodeText, u"222"_s);
    EXPECT_EQ(blue.sku, u"CAM-S-A"_s);
    const Json body = editor.body();
    EXPECT_EQ(body["variants"][1]["id"], "v2");
    EXPECT_EQ(body["variants"][1]["sku"], "CAM-S-A");
}

// A chosen attribute the business no longer has is dropped, so the body never names an attribute its rows do
// not select; the stored variants keep their ids.
// A stored product whose variants do not all use the same attributes: the row lacking one is written whole and
// refused before a save with its sentence; it goes only through a change of values, and the notice counts it.
TEST_F(EditorFixture, AVariantWithoutEveryAttributeIsKeptRefusedAndCountedWhenItGoes) {
    CatalogProduct p{.id = u"p1"_s, .name = u"Camiseta"_s, .priceMinor = 10000};
    p.variants.push_back(CatalogVariant{.id = u"v1"_s,
                                        .label = u"S · Rojo"_s,
                                        .priceMinor = 10000,
                                        .stock = 2,
                                        .selections = {sel(u"size"_s, u"size_S"_s), sel(u"color"_s, u"color_Rojo"_s)}});
    p.variants.push_back(CatalogVariant{
        .id = u"v2"_s, .label = u"M"_s, .priceMinor = 10000, .stock = 7, .selections = {sel(u"size"_s, u"size_M"_s)}});
    editor.loadFrom(p);
    editor.setAttributes({attribute(u"size"_s, u"Talla"_s, {u"S"_s, u"M"_s}),
                          attribute(u"color"_s, u"Color"_s, {u"Rojo"_s, u"Azul"_s})});
    EXPECT_EQ(editor.issues().at(1), std::set{VariantIssue::selectionMissing});
    const Json body = editor.body();
    ASSERT_EQ(body["variants"].size(), 2u);  // never left out of the body
    EXPECT_EQ(body["variants"][1]["id"], "v2");
    editor.toggleValue(u"color"_s, u"color_Azul"_s);
    EXPECT_EQ(editor.removed(), (RemovedVariants{.count = 1, .units = 7}));
    EXPECT_EQ(editor.rows()[0].id, u"v1"_s);
    EXPECT_TRUE(editor.issues().empty());
}

// Two stored variants told apart only by an attribute the business no longer has fall on the same values: a
// change keeps the first, and the second is dropped with the notice, never in silence.
TEST_F(EditorFixture, TwoVariantsThatFallOnTheSameValuesAreNeverDroppedInSilence) {
    CatalogProduct p{.id = u"p1"_s, .name = u"Camiseta"_s, .priceMinor = 10000};
    p.variants.push_back(CatalogVariant{.id = u"v1"_s,
                                        .label = u"S · Algodón"_s,
                                        .priceMinor = 10000,
                                        .stock = 3,
                                        .selections = {sel(u"size"_s, u"size_S"_s), sel(u"cloth"_s, u"cotton"_s)}});
    p.variants.push_back(CatalogVariant{.id = u"v2"_s,
                                        .label = u"S · Lino"_s,
                                        .priceMinor = 10000,
                                        .stock = 4,
                                        .selections = {sel(u"size"_s, u"size_S"_s), sel(u"cloth"_s, u"linen"_s)}});
    p.variants.push_back(CatalogVariant{.id = u"v3"_s,
                                        .label = u"M · Lino"_s,
                                        .priceMinor = 10000,
                                        .stock = 0,
                                        .selections = {sel(u"size"_s, u"size_M"_s), sel(u"cloth"_s, u"linen"_s)}});
    editor.loadFrom(p);
    editor.setAttributes({attribute(u"size"_s, u"Talla"_s, {u"S"_s, u"M"_s})});
    ASSERT_EQ(editor.rows().size(), 3u);
    editor.toggleValue(u"size"_s, u"size_M"_s);  // M goes: v3 (no stock, but stored) and the second S
    EXPECT_EQ(editor.removed(), (RemovedVariants{.count = 2, .units = 4}));
    ASSERT_EQ(editor.rows().size(), 1u);
    EXPECT_EQ(editor.rows()[0].id, u"v1"_s);
}

// A variant sold past its stock holds a negative count: it is sent back as it is, while a typed sign is refused.
TEST_F(EditorFixture, AStoredNegativeStockGoesBackAsItIs) {
    CatalogProduct p{.id = u"p1"_s, .name = u"Camiseta"_s, .priceMinor = 10000};
    p.variants.push_back(CatalogVariant{
        .id = u"v1"_s, .label = u"S"_s, .priceMinor = 10000, .stock = -2, .selections = {sel(u"size"_s, u"size_S"_s)}});
    editor.loadFrom(p);
    EXPECT_TRUE(editor.issues().empty());
    EXPECT_EQ(editor.body()["variants"][0]["stock"], -2);
    editor.setRowStock(0, u"-3"_s);
    EXPECT_EQ(editor.issues().at(0), std::set{VariantIssue::stockNotAmount});
}

TEST_F(EditorFixture, AnUnknownChosenAttributeIsDroppedFromTheBody) {
    editor.loadFrom(storedShirt());
    editor.setAttributes({attribute(u"size"_s, u"Talla"_s, {u"S"_s, u"M"_s})});
    EXPECT_EQ(editor.chosenAttributeIds(), (std::vector<QString>{u"size"_s}));
    EXPECT_EQ(editor.attributeDrops(), 1);  // the editor's own change, none of the user's
    const Json body = editor.body();
    EXPECT_EQ(body["attribute_ids"].dump(), R"(["size"])");
    for (const auto &variant : body["variants"]) {
        ASSERT_EQ(variant["selections"].size(), 1u);
        EXPECT_EQ(variant["selections"][0]["attribute_id"], "size");
    }
}

TEST_F(EditorFixture, ThreeChosenKeepANewAttributeKnownButUnchosen) {
    std::vector<VariantAttribute> list;
    for (const QString &id : {u"a"_s, u"b"_s, u"c"_s}) list.push_back(attribute(id, id, {u"1"_s}));
    editor.setAttributes(list);
    editor.setEnabled(true);
    for (const QString &id : {u"a"_s, u"b"_s, u"c"_s}) editor.toggleAttribute(id);
    editor.adoptAttribute(attribute(u"d"_s, u"d"_s, {u"1"_s}));
    EXPECT_TRUE(editor.attributeById(u"d"_s));
    EXPECT_EQ(editor.chosenAttributeIds().size(), 3u);
}

// What the product form counts as a change (what its leave question goes by): spaces around a name, barcode or SKU
// are none, a photo picked is one; the variants are one once they differ from what the form opened with (a new
// product's only with the switch on), and the business's list dropping an attribute of theirs is none while they
// are untouched.
TEST(ProductFormChanges, FieldsPhotoAndVariants) {
    struct Case {
        const char *what;
        bool stored;  // opened on the stored shirt, else a new product with a scanned code
        std::function<void(ProductFormFlow &)> change;
        bool dirty;
    };
    const VariantAttribute sizes = attribute(u"size"_s, u"Talla"_s, {u"S"_s, u"M"_s});
    const VariantAttribute colours = attribute(u"color"_s, u"Color"_s, {u"Rojo"_s, u"Azul"_s});
    const auto edit = [](std::function<void(ProductFormFields &)> change) {
        return [change](ProductFormFlow &flow) { flow.edit(change); };
    };
    const Case cases[] = {
        {"spaces typed in a new product", false, edit([](ProductFormFields &f) {
             f.name = u"  "_s;
             f.barcode = u" 7501031311309 "_s;
             f.sku = u" "_s;
         }),
         false},
        {"spaces after a stored name", true, edit([](ProductFormFields &f) { f.name += u"  "_s; }), false},
        {"a name typed", false, edit([](ProductFormFields &f) { f.name = u"Pan"_s; }), true},
        {"a cost typed", true, edit([](ProductFormFields &f) { f.cost = u"60"_s; }), true},
        {"another category", true, edit([](ProductFormFields &f) { f.categoryId = u"cat_1"_s; }), true},
        {"set inactive", true, edit([](ProductFormFields &f) { f.active = false; }), true},
        {"a photo picked", false, [](ProductFormFlow &flow) { flow.setPhoto("jpeg"); }, true},
        {"a new product's variants on", false,
         [&](ProductFormFlow &flow) {
             flow.variants().setAttributes({sizes});
             flow.variants().setEnabled(true);
         },
         true},
        {"on, chosen, and off again", false,
         [&](ProductFormFlow &flow) {
             flow.variants().setAttributes({sizes});
             flow.variants().setEnabled(true);
             flow.variants().toggleAttribute(u"size"_s);
             flow.variants().setEnabled(false);
         },
         false},
        {"stored variants named by the list", true,
         [&](ProductFormFlow &flow) {
             flow.variants().setAttributes({sizes, colours});
         },
         false},
        {"the list no longer holds their colour", true,
         [&](ProductFormFlow &flow) { flow.variants().setAttributes({sizes}); }, false},
        {"a row's stock, after the colour went", true,
         [&](ProductFormFlow &flow) {
             flow.variants().setAttributes({sizes});
             flow.variants().setRowStock(0, u"5"_s);
         },
         true},
        {"a row's stock, before the colour went", true,
         [&](ProductFormFlow &flow) {
             flow.variants().setRowStock(0, u"5"_s);
             flow.variants().setAttributes({sizes});
         },
         true},
        {"a space after a row's barcode", true,
         [](ProductFormFlow &flow) { flow.variants().setRowBarcode(0, u"111 "_s); }, false},
        {"stored variants off", true, [](ProductFormFlow &flow) { flow.variants().setEnabled(false); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto flow = std::make_shared<ProductFormFlow>();
        flow->open(c.stored ? ProductFormArgs{.product = storedShirt()}
                            : ProductFormArgs{.barcode = u"7501031311309"_s});
        EXPECT_FALSE(flow->dirty());
        c.change(*flow);
        EXPECT_EQ(flow->dirty(), c.dirty);
    }
}

}  // namespace
}  // namespace ovra

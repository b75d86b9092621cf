/*
 * Checks how a variant's chosen values are turned into display text, and how attributes and saved
 * replies are read from JSON. The text cases look their ids up in one shared attribute list, and
 * the reading tests set the lenient attribute reader against the strict reader for saved replies.
 */
#include "core/models/attributes.h"
#include "model_json.h"

#include <gtest/gtest.h>

#include <string>

namespace ovra {
namespace {

using test::parse;

// Each value is its id, its shown text and an optional colour. The selection rows below refer to
// these ids, so changing one here turns their expected text into the fallback.
const std::vector<VariantAttribute> kAttributes{
    {"size", "Talla", {{"m", "M", std::nullopt}, {"l", "L", std::nullopt}}},
    {"color", "Color", {{"red", "Red", "#ff0000"}}},
};

struct SelectionCase {
    const char *name;
    std::vector<VariantSelection> selections;
    const char *expected;
};

class SelectionText : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(SelectionText, NamesTheVariantOrFallsBack) {
    EXPECT_EQ(selectionText(GetParam().selections, kAttributes, QStringLiteral("Variante")).toStdString(),
              std::string(GetParam().expected));
}

// Texts are joined in the order of the selections, not of the attribute list. One id that cannot
// be found drops the whole text: size "m" is known, but with the deleted "blue" beside it the
// answer is "Variante", not "M".
INSTANTIATE_TEST_SUITE_P(
    Attributes, SelectionText,
    ::testing::Values(SelectionCase{"both_found", {{"size", "m"}, {"color", "red"}}, "M · Red"},
                      SelectionCase{"selection_order_counts", {{"color", "red"}, {"size", "l"}}, "Red · L"},
                      SelectionCase{"deleted_value_falls_back", {{"size", "m"}, {"color", "blue"}}, "Variante"},
                      SelectionCase{"unknown_attribute_falls_back", {{"flavour", "m"}}, "Variante"},
                      SelectionCase{"no_selections_fall_back", {}, "Variante"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SelectionText, FallbackDefaultsToEmpty) {
    EXPECT_EQ(selectionText({}, kAttributes), QString());
}

TEST(VariantAttribute, ReadsValuesAndLooksThemUp) {
    const auto attribute = VariantAttribute::fromJson(
        parse(R"({"id": "color", "name": "Color", "values": [{"id": "red", "value": "Rojo", "color": "#f00"},
                                                              {"id": "blk", "value": "Negro"}, "x"]})"));
    // The list has three entries, but "x" is no object and is skipped. The assertion stops the
    // test before the lookups below are dereferenced.
    ASSERT_EQ(attribute.values.size(), 2u);
    EXPECT_EQ(attribute.valueById("red")->color, "#f00");
    EXPECT_EQ(attribute.valueById("blk")->color, std::nullopt);
    EXPECT_EQ(attribute.valueById("zzz"), std::nullopt);
    EXPECT_TRUE(VariantAttribute::fromJson(parse(R"({"id": "a"})")).values.empty());
}

TEST(SavedReplies, RequireTheAttributeIdAndReadProductsAndCategories) {
    EXPECT_EQ(SavedAttribute::fromJson(parse(R"({"attribute": {"id": "a", "name": "Talla"}, "catalog_version": 4})"))
                  .attribute.name,
              "Talla");
    // Each of these must throw: no attribute, an attribute without an id, an id that is a number,
    // and a value without an id.
    for (const char *bad :
         {R"({"catalog_version": 4})", R"({"attribute": {"name": "Talla"}})", R"({"attribute": {"id": 7}})",
          R"({"attribute": {"id": "a", "values": [{"value": "M"}]}})"}) {
        EXPECT_THROW((void)SavedAttribute::fromJson(parse(bad)), JsonTypeError) << bad;
    }

    const auto product = SavedProduct::fromJson(parse(R"({"product": {"id": "p1", "name": "Café"}})"));
    EXPECT_EQ(product.product.name, "Café");
    const auto category = SavedCategory::fromJson(parse(R"({"category": {"id": "c1", "name": "Bebidas"}})"));
    EXPECT_EQ(category.category.name, "Bebidas");
}

}  // namespace
}  // namespace ovra

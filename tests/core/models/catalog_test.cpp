/*
 * Checks how catalogue records are read from JSON, written to their stored form and queried for
 * stock and variant facts. Typically a literal goes through parse and a fromJson reader, then
 * single fields are compared; stored forms are also sent back through the reader and must come out
 * equal. Several literals contain odd values, which fixes what the readers tolerate and what they
 * drop. The tests share no state, so their order does not matter.
 */
#include "core/models/catalog.h"
#include "model_json.h"

#include <gtest/gtest.h>

#include <string>

namespace ovra {
namespace {

using test::parse;

TEST(CatalogProduct, RoundTripsThroughTheCacheForm) {
    const auto product = CatalogProduct::fromJson(parse(R"({
        "id": "p1", "name": "Camisa", "category_id": "c1", "photo_url": "", "price_minor": 150000,
        "offer_price_minor": 120000, "sale_unit": "kilo", "barcode": "7501", "sku": null, "tax_exempt": true,
        "stock": 3.9, "track_stock": true, "is_86": false, "extra_key": "dropped",
        "variants": [{"id": "v1", "label": "Rojo M", "price_minor": 150000, "stock": 2, "is_active": false,
                      "selections": [{"attribute_id": "color", "value_id": "rojo"}, "x"]}]})"));
    // An empty photo_url reads as no photo, so callers need only test the optional.
    EXPECT_EQ(product.photoUrl, std::nullopt);
    EXPECT_EQ(product.saleUnit, SaleUnit::kilo);
    // The fraction is cut off, not rounded: 3.9 becomes 3, so stock is not overstated.
    EXPECT_EQ(product.stock, 3);
    // The stray "x" is skipped without failing the product, leaving one of the two entries.
    EXPECT_EQ(product.variants.at(0).selections, (std::vector<VariantSelection>{{"color", "rojo"}}));

    const Json written = product.toJson();
    // Adding or removing a stored key changes this count, so it must be updated together with
    // toJson.
    EXPECT_EQ(written.size(), 15u);
    EXPECT_EQ(written["sale_unit"], "kilo");
    // Selections are stored with camelCase keys although the input used snake_case.
    EXPECT_EQ(written["variants"][0]["selections"][0].dump(), R"({"attributeId":"color","valueId":"rojo"})");
    EXPECT_EQ(CatalogProduct::fromJson(written), product);

    const CatalogCategory category{"c1", "Ropa", 2, QString("#ff0000")};
    EXPECT_EQ(CatalogCategory::fromJson(category.toJson()), category);
}

TEST(VariantSelection, EitherKeyFormReadsEqual) {
    const auto snake = VariantSelection::fromJson(parse(R"({"attribute_id": "a", "value_id": "v"})"));
    const auto camel = VariantSelection::fromJson(parse(R"({"attributeId": "a", "valueId": "v"})"));
    EXPECT_EQ(snake, camel);
    // Equal selections must hash alike, or a hashed lookup would miss one read from the other key
    // form.
    EXPECT_EQ(qHash(snake), qHash(camel));
    // A null camelCase key counts as missing, so the snake_case key is still consulted.
    EXPECT_EQ(VariantSelection::fromJson(parse(R"({"attributeId": null, "attribute_id": "b"})")).attributeId, "b");
    EXPECT_EQ(VariantSelection::fromJson(Json::object()), (VariantSelection{"", ""}));
}

// One row of the low-stock table. GoogleTest builds the test name from the name field, so it must
// be unique and hold only letters, digits and underscores.
struct StockCase {
    const char *name;
    // Nullopt means no stock figure at all, which is distinct from a count of zero.
    std::optional<std::int64_t> stock;
    bool trackStock;
    bool soldOut;
    bool low;
};
class LowStock : public ::testing::TestWithParam<StockCase> {};
TEST_P(LowStock, OnlyTrackedUnsoldOutOneToFive) {
    const auto &c = GetParam();
    CatalogProduct p;
    p.stock = c.stock;
    p.trackStock = c.trackStock;
    p.is86 = c.soldOut;
    EXPECT_EQ(p.lowStock(), c.low);
}
// Counts 0, 1, 5 and 6 sit on both sides of the range's edges. The sold-out and untracked rows use
// 3, which would otherwise be low, so their false can come only from the flag.
INSTANTIATE_TEST_SUITE_P(
    CatalogProduct, LowStock,
    ::testing::Values(StockCase{"zero", 0, true, false, false}, StockCase{"one", 1, true, false, true},
                      StockCase{"five", 5, true, false, true}, StockCase{"six", 6, true, false, false},
                      StockCase{"nothing", std::nullopt, true, false, false},
                      StockCase{"sold_out", 3, true, true, false}, StockCase{"untracked", 3, false, false, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CatalogProduct, HasVariantsWhenOneIsActive) {
    auto twoInactive = CatalogProduct::fromJson(
        parse(R"({"id": "p", "variants": [{"id": "a", "is_active": false}, {"id": "b", "is_active": false}]})"));
    EXPECT_FALSE(twoInactive.hasVariants());
    // Variant b has no is_active key, so this holds only if a missing flag reads as active.
    auto oneOfThree = CatalogProduct::fromJson(parse(
        R"({"id": "p", "variants": [{"id": "a", "is_active": false}, {"id": "b"}, {"id": "c", "is_active": false}]})"));
    EXPECT_TRUE(oneOfThree.hasVariants());
}

TEST(CatalogDelta, CarriesSettingsOnlyWithANumericRate) {
    const char *withNumber = R"({"version": 9, "full": false, "settings": {"auto_print": false},
        "business": {"itbis_rate": 16, "rnc": "101"}, "categories": [{"id": "c"}],
        "products": [{"id": "p"}], "removed_product_ids": ["x", 5]})";
    const auto delta = CatalogDelta::fromJson(parse(withNumber));
    ASSERT_TRUE(delta.settings.has_value());
    EXPECT_EQ(delta.settings->itbisRate, 16);
    EXPECT_FALSE(delta.settings->settings.autoPrint);
    EXPECT_EQ(delta.version, 9);
    EXPECT_FALSE(delta.full);
    // The number 5 is dropped from the removed ids instead of being turned into text.
    EXPECT_EQ(delta.removedProductIds, std::vector<QString>{"x"});
    // A rate given as text loses the whole settings value, even though a settings object is
    // present.
    EXPECT_EQ(CatalogDelta::fromJson(parse(R"({"settings": {}, "business": {"itbis_rate": "18"}})")).settings,
              std::nullopt);
    // The reverse gap has the same result: a numeric rate without a settings object carries
    // nothing.
    EXPECT_EQ(CatalogDelta::fromJson(parse(R"({"business": {"itbis_rate": 18}})")).settings, std::nullopt);
    // With no full key the delta counts as full.
    EXPECT_TRUE(CatalogDelta::fromJson(Json::object()).full);
}

TEST(PosCustomer, ParkedFormDropsLoyaltyAndCredit) {
    const auto customer = PosCustomer::fromJson(parse(R"({"id": "c1", "name": "Ana", "phone": "809",
        "tax_id": "00112345678", "loyalty": {"card_token": "card_1", "balance": 40},
        "credit": {"limit_minor": 100000, "balance_minor": 2500}})"));
    ASSERT_TRUE(customer.loyalty.has_value());
    EXPECT_EQ(customer.loyalty->balance, 40);
    ASSERT_TRUE(customer.credit.has_value());
    // The credit object in the input names no client, so the reader fills it from the customer
    // around it.
    EXPECT_EQ(customer.credit->client.name, "Ana");
    EXPECT_EQ(customer.credit->client.taxId, QString("00112345678"));
    // Loyalty and credit are left out entirely, not written as null, so reading the parked form
    // cannot bring them back.
    EXPECT_EQ(customer.toJson().dump(), R"({"id":"c1","name":"Ana","phone":"809","tax_id":"00112345678"})");
    const auto parked = PosCustomer::fromJson(customer.toJson());
    EXPECT_EQ(parked.loyalty, std::nullopt);
    EXPECT_EQ(parked.credit, std::nullopt);
    EXPECT_EQ(parked.taxId, customer.taxId);
}

TEST(PosCustomer, HasRncIgnoresBlanks) {
    PosCustomer c;
    EXPECT_FALSE(c.hasRnc());
    // Three spaces make the optional non-empty, so hasRnc has to look at the text and not just at
    // its presence.
    c.taxId = "   ";
    EXPECT_FALSE(c.hasRnc());
    c.taxId = "00112345678";
    EXPECT_TRUE(c.hasRnc());
}

TEST(StockItem, Reads) {
    EXPECT_EQ(StockItem::fromJson(parse(R"({"product_id": "p", "variant_id": "v", "stock": "4"})")),
              (StockItem{"p", QString("v"), 4}));
}

}  // namespace
}  // namespace ovra

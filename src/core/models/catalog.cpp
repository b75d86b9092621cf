/*
 * Turns catalog, stock and ticket-customer records into structs and back into JSON. Each fromJson
 * starts from a default record and fills it key by key with the readers of the rules namespace,
 * handing nested lists to the fromJson of their element type: a CatalogDelta reads products, these
 * read variants, and these read selections. The toJson of the catalog records writes the keys that
 * fromJson reads, so a key changed on one side must change on the other for cached rows to
 * survive.
 */
#include "core/models/catalog.h"

#include "core/models/json.h"

#include <QHashFunctions>

#include <algorithm>

namespace ovra {

using namespace rules;

namespace {

// The camelCase key, or the snake_case one when the first is null or absent; the empty text when both give nothing.
QString eitherKey(const Json &j, const char *camel, const char *snake) {
    // A non-null camelCase key wins even when both are present: "attributeId" of "a1" beside
    // "attribute_id" of "a2" gives "a1".
    const char *key = field(j, camel).is_null() ? snake : camel;
    return strictOptionalText(j, key).value_or(QString());
}

}  // namespace

CatalogCategory CatalogCategory::fromJson(const Json &j) {
    CatalogCategory c;
    c.id = requiredText(j, "id");
    c.name = textOrEmpty(j, "name");
    c.position = integer(j, "position");
    c.color = optionalText(j, "color");
    return c;
}

Json CatalogCategory::toJson() const {
    Json j = Json::object();
    // The ovra:: prefix is needed in each member toJson: a plain toJson would find the member
    // itself, which takes no arguments.
    j["id"] = ovra::toJson(id);
    j["name"] = ovra::toJson(name);
    j["position"] = position;
    j["color"] = ovra::toJson(color);
    return j;
}

VariantSelection VariantSelection::fromJson(const Json &j) {
    // The members are filled by position, and both are QString, so swapping the two calls would
    // still compile.
    return VariantSelection{eitherKey(j, "attributeId", "attribute_id"), eitherKey(j, "valueId", "value_id")};
}

Json VariantSelection::toJson() const {
    Json j = Json::object();
    j["attributeId"] = ovra::toJson(attributeId);
    j["valueId"] = ovra::toJson(valueId);
    return j;
}

// Hashes the same two fields that operator== compares, so equal selections land in the same
// bucket, as a Qt hash container requires.
std::size_t qHash(const VariantSelection &s, std::size_t seed) noexcept {
    return qHashMulti(seed, s.attributeId, s.valueId);
}

CatalogVariant CatalogVariant::fromJson(const Json &j) {
    CatalogVariant v;
    v.id = requiredText(j, "id");
    v.label = textOrEmpty(j, "label");
    v.priceMinor = integer(j, "price_minor");
    v.stock = integerOrNothing(j, "stock");
    v.barcode = optionalText(j, "barcode");
    v.sku = optionalText(j, "sku");
    v.isActive = flagTrueUnlessFalse(j, "is_active");
    v.selections = recordList<VariantSelection>(j, "selections");
    return v;
}

Json CatalogVariant::toJson() const {
    Json j = Json::object();
    j["id"] = ovra::toJson(id);
    j["label"] = ovra::toJson(label);
    j["price_minor"] = priceMinor;
    j["stock"] = ovra::toJson(stock);
    j["barcode"] = ovra::toJson(barcode);
    j["sku"] = ovra::toJson(sku);
    j["is_active"] = isActive;
    j["selections"] = listToJson(selections);
    return j;
}

CatalogProduct CatalogProduct::fromJson(const Json &j) {
    CatalogProduct p;
    p.id = requiredText(j, "id");
    p.name = textOrEmpty(j, "name");
    // Read strictly, unlike the photo address on the next line: a bad value here can stop the
    // product from being read.
    p.categoryId = strictOptionalText(j, "category_id");
    p.photoUrl = optionalText(j, "photo_url");
    p.priceMinor = integer(j, "price_minor");
    p.offerPriceMinor = integerOrNothing(j, "offer_price_minor");
    p.saleUnit = saleUnitFromWire(strictOptionalText(j, "sale_unit"));
    p.barcode = optionalText(j, "barcode");
    p.sku = optionalText(j, "sku");
    p.taxExempt = flagFalseUnlessTrue(j, "tax_exempt");
    p.stock = integerOrNothing(j, "stock");
    p.trackStock = flagFalseUnlessTrue(j, "track_stock");
    p.isActive = flagTrueUnlessFalse(j, "is_active");
    p.is86 = flagFalseUnlessTrue(j, "is_86");
    p.variants = recordList<CatalogVariant>(j, "variants");
    return p;
}

Json CatalogProduct::toJson() const {
    Json j = Json::object();
    j["id"] = ovra::toJson(id);
    j["name"] = ovra::toJson(name);
    j["category_id"] = ovra::toJson(categoryId);
    j["photo_url"] = ovra::toJson(photoUrl);
    j["price_minor"] = priceMinor;
    j["offer_price_minor"] = ovra::toJson(offerPriceMinor);
    j["sale_unit"] = ovra::toJson(wire(saleUnit));
    j["barcode"] = ovra::toJson(barcode);
    j["sku"] = ovra::toJson(sku);
    j["tax_exempt"] = taxExempt;
    j["stock"] = ovra::toJson(stock);
    j["track_stock"] = trackStock;
    j["is_active"] = isActive;
    j["is_86"] = is86;
    j["variants"] = listToJson(variants);
    return j;
}

// An empty list gives false, so a product without variants counts as plain too.
bool CatalogProduct::hasVariants() const {
    return std::any_of(variants.begin(), variants.end(), [](const CatalogVariant &v) { return v.isActive; });
}

// With tracking on and is86 off, a stock of 5 gives true and 6 gives false; an unset stock becomes
// 0 and fails the lower bound. The stock of the variants is not consulted.
bool CatalogProduct::lowStock() const {
    const std::int64_t units = stock.value_or(0);
    return trackStock && !is86 && units >= 1 && units <= 5;
}

CatalogDelta CatalogDelta::fromJson(const Json &j) {
    CatalogDelta d;
    const Json &business = field(j, "business");
    // A rate out of 0 to 100 is no rate: such a reply carries no settings either.
    if (field(j, "settings").is_object() && business.is_object() && percentOrNothing(business, "itbis_rate")) {
        // The snapshot gets the whole reply, not just "settings", because "business" sits beside
        // it at the same level.
        d.settings = PosSettingsSnapshot::fromJson(j);
    }
    d.version = integer(j, "version");
    d.full = flagTrueUnlessFalse(j, "full");
    d.categories = recordList<CatalogCategory>(j, "categories");
    d.products = recordList<CatalogProduct>(j, "products");
    d.removedProductIds = textList(j, "removed_product_ids");
    return d;
}

StockItem StockItem::fromJson(const Json &j) {
    StockItem s;
    s.productId = requiredText(j, "product_id");
    s.variantId = strictOptionalText(j, "variant_id");
    s.stock = integer(j, "stock");
    return s;
}

LoyaltyCard LoyaltyCard::fromJson(const Json &j) {
    LoyaltyCard c;
    c.cardToken = textOrEmpty(j, "card_token");
    c.balance = integer(j, "balance");
    c.programName = optionalText(j, "program_name");
    return c;
}

PosCustomer PosCustomer::fromJson(const Json &j) {
    PosCustomer c;
    c.id = requiredText(j, "id");
    c.name = textOrEmpty(j, "name");
    c.phone = optionalText(j, "phone");
    c.taxId = optionalText(j, "tax_id");
    c.loyalty = optionalNested<LoyaltyCard>(j, "loyalty");
    // The customer's own fields serve as the client of the credit row, so "credit" need not repeat
    // them. When "credit" is not an object, the member stays unset.
    if (const Json &credit = field(j, "credit"); credit.is_object()) {
        c.credit = CreditAccountRow::fromJson(credit, CreditClient::fromJson(j));
    }
    return c;
}

Json PosCustomer::toJson() const {
    Json j = Json::object();
    j["id"] = ovra::toJson(id);
    j["name"] = ovra::toJson(name);
    j["phone"] = ovra::toJson(phone);
    j["tax_id"] = ovra::toJson(taxId);
    return j;
}

// Blank text such as two spaces does not count as a tax id. The format of the number is not
// checked.
bool PosCustomer::hasRnc() const {
    return taxId && !taxId->trimmed().isEmpty();
}

}  // namespace ovra

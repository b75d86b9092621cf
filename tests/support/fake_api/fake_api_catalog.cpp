// The fake server's catalog routes: the catalog download, stock, products, attributes and categories.

#include "fake_api/fake_api_internal.h"

#include <QStringList>

#include <algorithm>

namespace ovra::test {

using namespace fake;

// Seeds the size and colour attributes and registers the handlers that read and change the
// products, attributes, categories and photos held in data_. Writes to the product and category
// lists edit data_ in place and then raise data_.catalogVersion; the catalog download compares
// that number with the caller's since_version to answer either full lists or empty ones. Checks
// come before the first change, so a refused request leaves both the data and the version as they
// were. The product handlers share small lambdas for the version, the saved-product answer and
// barcode clashes.
void fake::seedCatalogDemo(FakeData &d) {
    d.attributes = {{{"id", "attr_talla"},
                     {"name", "Talla"},
                     {"values", Json::array({{{"id", "val_s"}, {"value", "S"}, {"color", nullptr}},
                                             {{"id", "val_m"}, {"value", "M"}, {"color", nullptr}},
                                             {{"id", "val_l"}, {"value", "L"}, {"color", nullptr}}})}},
                    {{"id", "attr_color"},
                     {"name", "Color"},
                     {"values", Json::array({{{"id", "val_rojo"}, {"value", "Rojo"}, {"color", "#C0392B"}},
                                             {{"id", "val_azul"}, {"value", "Azul"}, {"color", "#2E5C9A"}},
                                             {{"id", "val_negro"}, {"value", "Negro"}, {"color", "#1B1C18"}}})}}};
    // The shirt varies by size: its variants name the values they stand for.
    for (Json &product : d.products) {
        // The ids written below point into the attributes set above, so the two have to change
        // together.
        if (product["id"] != "p_camiseta") continue;
        for (Json &variant : product["variants"]) {
            // Only v_cam_s becomes size S; any other variant of this product falls to val_m, so a
            // third size would need its own case here.
            const Json value = variant["id"] == "v_cam_s" ? Json("val_s") : Json("val_m");
            variant["selections"] = Json::array({{{"attribute_id", "attr_talla"}, {"value_id", value}}});
        }
    }
}

void FakeApi::installCatalogRoutes() {
    addRoute("GET", "/pos/catalog", Guard::Device, [this](Call &c) {
        const auto since = c.request.queryValue(QStringLiteral("since_version"));
        // Only an exact match counts as up to date: with the version at 7, since_version=7 gets
        // empty lists and full=false, while 6, 8 or no parameter at all gets everything. Text that
        // is not a number reads as 0.
        const bool upToDate = since && since->toLongLong() == data_.catalogVersion;
        // The settings snapshot is the base of the answer in both cases, so a register whose lists
        // are current still receives its settings.
        Json out = settingsSnapshot();
        out["version"] = data_.catalogVersion;
        out["full"] = !upToDate;
        out["categories"] = upToDate ? Json::array() : listOf(data_.categories);
        out["products"] = upToDate ? Json::array() : listOf(data_.products);
        out["removed_product_ids"] = Json::array();
        return ok(out);
    });
    addRoute("GET", "/pos/stock", Guard::Pos, [this](Call &) {
        Json items = Json::array();
        for (const auto &p : data_.products) {
            // The flag must be the JSON value true; false, null or the number 1 keeps the product
            // out of the list.
            if (member(p, "track_stock") != Json(true)) continue;
            items.push_back({{"product_id", member(p, "id")}, {"variant_id", nullptr}, {"stock", member(p, "stock")}});
        }
        return ok({{"items", items}});
    });
    // The handlers below take these lambdas by copy, because a reference to a local would dangle
    // once this function returns. The copies still share one catalog, since each holds the same
    // this pointer.
    auto bumpCatalog = [this] { ++data_.catalogVersion; };
    // The version is read when this is called, so a handler must call bumpCatalog first or its
    // answer would carry the old number.
    auto savedProduct = [this](const Json &product) {
        return Json{{"product", product}, {"catalog_version", data_.catalogVersion}};
    };
    // The product other than `exceptId` that sells under `code` (its own barcode or one of its variants'), or null.
    auto barcodeOwner = [this](const Json &code, const QString &exceptId) -> const Json * {
        const QString wanted = str(code).trimmed();
        // A missing, non-string or blank barcode has no owner, so any number of products can go
        // without one.
        if (!code.is_string() || wanted.isEmpty()) return nullptr;
        for (const auto &p : data_.products) {
            // An edit passes its own product's id here, so sending a barcode that the product or
            // its variants already have is no clash. A create passes an empty id, as it has no
            // stored product to leave out.
            if (str(member(p, "id")) == exceptId) continue;
            // The pointer leads into data_.products, so it is meant to be used at once, before
            // that list changes.
            if (str(member(p, "barcode")) == wanted) return &p;
            for (const auto &v : member(p, "variants"))
                if (str(member(v, "barcode")) == wanted) return &p;
        }
        return nullptr;
    };
    // The name of the product holding the barcode is added to whatever details the caller gives;
    // the variants route uses this to say which of its entries clashed.
    auto takenBy = [this](const Json &owner, Json details = Json::object()) {
        details["product_name"] = member(owner, "name");
        return fail(409, "PRODUCT_BARCODE_TAKEN", details);
    };
    addRoute("POST", "/pos/products", Guard::Pos, [this, bumpCatalog, savedProduct, barcodeOwner, takenBy](Call &c) {
        Json product = c.body();
        // The clash is looked for before an id is drawn or anything is stored, so a refusal leaves
        // no trace.
        if (const Json *owner = barcodeOwner(member(product, "barcode"), QString())) return takenBy(*owner);
        // An id chosen by the caller is kept; the counter is used only when there is none.
        if (!product.contains("id")) product["id"] = js(data_.nextId("prod"));
        if (!product.contains("variants")) product["variants"] = Json::array();
        // A product made on the register counts its stock from the start.
        if (!product.contains("track_stock")) product["track_stock"] = true;
        data_.products.push_back(product);
        bumpCatalog();
        return ok(savedProduct(product), 201);
    });
    addRoute("PATCH", "/pos/products/:id", Guard::Pos,
             [this, bumpCatalog, savedProduct, barcodeOwner, takenBy](Call &c) {
                 // find gives a pointer to the stored product itself, so the merge below changes
                 // the catalog directly and needs no writing back.
                 Json *product = data_.find(data_.products, c.param("id"));
                 if (!product) return fail(404, "PRODUCT_NOT_FOUND");
                 if (const Json *owner = barcodeOwner(member(c.body(), "barcode"), c.param("id")))
                     return takenBy(*owner);
                 mergeInto(*product, c.body());
                 bumpCatalog();
                 return ok(savedProduct(*product));
             });
    addRoute("PUT", "/pos/products/:id/variants", Guard::Pos,
             [this, bumpCatalog, savedProduct, barcodeOwner, takenBy](Call &c) {
                 Json *product = data_.find(data_.products, c.param("id"));
                 if (!product) return fail(404, "PRODUCT_NOT_FOUND");
                 // This first pass only checks barcodes, and the second one builds the list. If
                 // both were one loop, a clash on a later variant would come after ids had been
                 // drawn for the earlier ones. The index reported is the variant's place in the
                 // request, counted from 0.
                 int index = 0;
                 for (const auto &v : member(c.body(), "variants")) {
                     if (const Json *owner = barcodeOwner(member(v, "barcode"), c.param("id")))
                         return takenBy(*owner, {{"index", index}});
                     ++index;
                 }
                 // The new list replaces the old one whole: a stored variant that the request
                 // leaves out is gone afterwards, and one that should survive with its id must be
                 // sent with that id.
                 Json variants = Json::array();
                 // Each variant is taken by copy because its id, label and price are filled in
                 // here.
                 for (auto v : member(c.body(), "variants")) {
                     if (!v.contains("id")) v["id"] = js(data_.nextId("var"));
                     // The name of a variant is its values' names, as the server writes it.
                     QStringList names;
                     // Names follow the order of the selections: val_s of attr_talla and then
                     // val_rojo of attr_color give "S · Rojo". A selection whose attribute or
                     // value is unknown adds no name.
                     for (const auto &s : member(v, "selections")) {
                         const Json *attribute = data_.find(data_.attributes, str(member(s, "attribute_id")));
                         if (!attribute) continue;
                         for (const auto &value : member(*attribute, "values"))
                             if (member(value, "id") == member(s, "value_id")) names << str(member(value, "value"));
                     }
                     // The label is always rebuilt from the selections, so one sent in the request
                     // is overwritten.
                     v["label"] = js(names.join(QStringLiteral(" · ")));
                     // Indexing with [] creates a missing key as null, so an absent price and an
                     // explicit null both take the product's price. A price of 0 is not null and
                     // stays.
                     if (v["price_minor"].is_null()) v["price_minor"] = member(*product, "price_minor");
                     variants.push_back(v);
                 }
                 (*product)["variants"] = variants;
                 bumpCatalog();
                 return ok(savedProduct(*product));
             });
    addRoute("DELETE", "/pos/products/:id", Guard::Pos, [this, bumpCatalog](Call &c) {
        auto &list = data_.products;
        // An iterator is needed for the erase below, which is why this searches by hand instead of
        // using data_.find.
        const auto it = std::find_if(list.begin(), list.end(),
                                     [&](const Json &p) { return str(member(p, "id")) == c.param("id"); });
        if (it == list.end()) return fail(404, "PRODUCT_NOT_FOUND");
        // A product that was sold stays: the history needs it.
        for (const auto &sale : data_.sales)
            for (const auto &line : member(sale, "lines"))
                if (str(member(line, "product_id")) == c.param("id")) return fail(409, "PRODUCT_HAS_SALES");
        list.erase(it);
        bumpCatalog();
        return ok({{"catalog_version", data_.catalogVersion}});
    });
    // With a photo base (the demo server), an uploaded photo is kept for the run and served back, so the register
    // shows it as it would a real one.
    addRoute("POST", "/pos/products/photo", Guard::Pos, [this](Call &c) {
        // The name is drawn from the counter in both cases, so each upload gets its own URL even
        // when its bytes are not kept.
        const QString file = data_.nextId("photo") + QStringLiteral(".jpg");
        if (!data_.productPhotoBase)
            return ok({{"url", js(QStringLiteral("https://files.invalid/photos/") + file)}}, 201);
        // The photo is stored under the bare file name, the same key that GET
        // /files/products/:file looks up. Base64 is plain ASCII, so the Latin-1 conversion loses
        // nothing.
        data_.productPhotos[file] = QByteArray::fromBase64(str(member(c.body(), "data_base64")).toLatin1());
        // Base and name are joined as they are, so the base has to end with its own slash.
        return ok({{"url", js(*data_.productPhotoBase + file)}}, 201);
    });
    addRoute("GET", "/files/products/:file", Guard::Open, [this](Call &c) {
        const auto found = data_.productPhotos.find(c.param("file"));
        if (found == data_.productPhotos.end()) return fail(404, "NOT_FOUND");
        return Answer{200, found->second, "image/jpeg"};
    });
    addRoute("PATCH", "/pos/products/:id/stock", Guard::Pos, [this, bumpCatalog](Call &c) {
        Json *product = data_.find(data_.products, c.param("id"));
        if (!product) return fail(404, "PRODUCT_NOT_FOUND");
        const Json body = c.body();
        // A string variant_id aims the change at that variant and leaves the product's own figure
        // alone; null or no variant_id sets the product's. In both cases the number sent replaces
        // the stock, it is not added to it.
        if (member(body, "variant_id").is_string()) {
            for (auto &v : (*product)["variants"])
                if (member(v, "id") == member(body, "variant_id")) v["stock"] = member(body, "stock");
        } else {
            (*product)["stock"] = member(body, "stock");
        }
        bumpCatalog();
        return ok({{"ok", true}});
    });
    addRoute("GET", "/pos/attributes", Guard::Pos, [this](Call &) {
        return ok({{"attributes", listOf(data_.attributes)}});
    });
    addRoute("POST", "/pos/attributes", Guard::Pos, [this](Call &c) {
        Json attribute = {
            {"id", js(data_.nextId("attr"))}, {"name", member(c.body(), "name")}, {"values", Json::array()}};
        // Each value gets an id from the server and keeps only its text from the request.
        for (const auto &v : member(c.body(), "values"))
            attribute["values"].push_back({{"id", js(data_.nextId("val"))}, {"value", member(v, "value")}});
        data_.attributes.push_back(attribute);
        return ok({{"attribute", attribute}}, 201);
    });
    addRoute("PATCH", "/pos/attributes/:id", Guard::Pos, [this](Call &c) {
        Json *attribute = data_.find(data_.attributes, c.param("id"));
        if (!attribute) return fail(404, "ATTRIBUTE_NOT_FOUND");
        mergeInto(*attribute, c.body());
        return ok({{"attribute", *attribute}});
    });
    addRoute("GET", "/pos/categories", Guard::Pos, [this](Call &) {
        Json categories = Json::array();
        // The category is copied so that the count goes into the answer only. It is worked out
        // afresh on each request and cannot fall behind the products.
        for (Json category : data_.categories) {
            int count = 0;
            for (const auto &p : data_.products)
                if (member(p, "category_id") == member(category, "id")) ++count;
            category["product_count"] = count;
            categories.push_back(category);
        }
        return ok({{"categories", categories}, {"supports_color", true}});
    });
    addRoute("POST", "/pos/categories", Guard::Pos, [this, bumpCatalog](Call &c) {
        // Positions count from 0, so the current number of categories puts the new one at the end:
        // with positions 0, 1 and 2 taken, it gets 3.
        Json category = {{"id", js(data_.nextId("cat"))},
                         {"name", member(c.body(), "name")},
                         {"position", data_.categories.size()},
                         {"color", nullptr}};
        data_.categories.push_back(category);
        bumpCatalog();
        return ok({{"category", category}, {"catalog_version", data_.catalogVersion}}, 201);
    });
    addRoute("PATCH", "/pos/categories/:id", Guard::Pos, [this, bumpCatalog](Call &c) {
        Json *category = data_.find(data_.categories, c.param("id"));
        if (!category) return fail(404, "CATEGORY_NOT_FOUND");
        mergeInto(*category, c.body());
        bumpCatalog();
        return ok({{"category", *category}});
    });
    addRoute("DELETE", "/pos/categories/:id", Guard::Pos, [this, bumpCatalog](Call &c) {
        auto &list = data_.categories;
        const auto it = std::find_if(list.begin(), list.end(),
                                     [&](const Json &p) { return str(member(p, "id")) == c.param("id"); });
        if (it == list.end()) return fail(404, "CATEGORY_NOT_FOUND");
        list.erase(it);
        int moved = 0;
        // The category's products stay in the catalog with a null category_id, so none of them
        // points at a category that no longer exists. The answer reports how many were changed.
        for (auto &p : data_.products)
            if (str(member(p, "category_id")) == c.param("id")) {
                p["category_id"] = nullptr;
                ++moved;
            }
        bumpCatalog();
        return ok({{"deleted", true}, {"products_moved", moved}});
    });
    addRoute("PUT", "/pos/categories/order", Guard::Pos, [this, bumpCatalog](Call &c) {
        // The position moves on only for ids that are found, so an unknown id leaves no gap: for
        // b, an unknown id and a, b gets 0 and a gets 1. Categories that are not named keep the
        // position they had.
        int position = 0;
        for (const auto &id : member(c.body(), "ids"))
            if (Json *category = data_.find(data_.categories, str(id))) (*category)["position"] = position++;
        // The list itself is sorted because the catalog download sends it in stored order. The
        // stable sort keeps categories with equal positions in their earlier order.
        std::stable_sort(data_.categories.begin(), data_.categories.end(), [](const Json &a, const Json &b) {
            return num(member(a, "position")) < num(member(b, "position"));
        });
        bumpCatalog();
        return ok({{"categories", listOf(data_.categories)}});
    });
}

}  // namespace ovra::test

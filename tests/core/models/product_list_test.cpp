// Packed products read back as the products they were made from, and lists share them.

#include "core/models/product_list.h"

#include <gtest/gtest.h>

namespace ovra {
namespace {

// Sets values that a packed form could mix up, such as an empty text, a zero offer price and a
// negative stock. The restock test builds a second copy as its expected result, so each call must
// return equal values. Give a field added to CatalogProduct a value other than its default here,
// or losing it would go unnoticed.
CatalogProduct everything() {
    CatalogProduct p;
    p.id = QStringLiteral("p-1");
    p.name = QStringLiteral("Café molido 𝄞 454 g");  // a character outside the basic plane
    p.categoryId = QStringLiteral("");               // empty, not missing
    p.photoUrl = QStringLiteral("https://img.example/p-1.png");
    p.priceMinor = 12500;
    p.offerPriceMinor = 0;
    p.saleUnit = SaleUnit::pound;
    p.barcode = std::nullopt;
    p.sku = QStringLiteral("CAF-1");
    p.taxExempt = true;
    p.stock = -3;
    p.trackStock = true;
    p.isActive = false;
    p.is86 = true;
    CatalogVariant red;
    red.id = QStringLiteral("v-red");
    red.label = QStringLiteral("Rojo · M");
    red.priceMinor = 13000;
    red.stock = 0;
    red.barcode = QStringLiteral("7460001");
    red.isActive = false;
    red.selections = {{QStringLiteral("color"), QStringLiteral("rojo")}, {QStringLiteral("talla"), QString()}};
    CatalogVariant plain;
    plain.id = QStringLiteral("v-plain");
    p.variants = {red, plain};
    return p;
}

TEST(ProductList, PackedProductsReadBackAsTheyWere) {
    CatalogProduct bare;
    bare.id = QStringLiteral("b");
    CatalogProduct longName = bare;
    longName.id = QStringLiteral("long");
    longName.name = QString(70000, QLatin1Char('x'));  // longer than a one-unit length
    // 40000 units still fit in sixteen bits, since the limit is 65535, while the 70000 above do
    // not, so one record holds a length on each side of it.
    longName.sku = QString(40000, QLatin1Char('s'));
    const std::vector<CatalogProduct> products{everything(), bare, longName};

    const ProductList list = ProductList::of(products);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list.toProducts(), products);
    const ProductRecord &first = list[0];
    EXPECT_EQ(first.name(), QStringLiteral("Café molido 𝄞 454 g"));
    EXPECT_EQ(first.categoryId(), QStringView(u""));
    EXPECT_EQ(first.barcode(), std::nullopt);
    EXPECT_EQ(first.offerPriceMinor(), 0);
    EXPECT_EQ(first.stock(), -3);
    EXPECT_TRUE(first.hasVariants());  // the plain variant is active
    EXPECT_EQ(first.lowStock(), products[0].lowStock());
    // A stock that was never set must come back as missing, not as 0, which would mean sold out.
    EXPECT_EQ(list[1].stock(), std::nullopt);
    EXPECT_EQ(list[2].name().size(), 70000);
    EXPECT_EQ(list[2].sku()->size(), 40000);
}

TEST(ProductList, FindFilterAndShareKeepTheirStorage) {
    std::vector<CatalogProduct> products;
    for (int i = 0; i < 3000; ++i) {  // more than one chunk of records
        CatalogProduct p;
        p.id = QStringLiteral("p%1").arg(i);
        p.name = QStringLiteral("Producto %1").arg(i);
        // Every second product gets the category, so the filter below must keep 1500 of the 3000,
        // ending with p2998.
        p.categoryId = i % 2 == 0 ? std::optional<QString>(QStringLiteral("even")) : std::nullopt;
        products.push_back(p);
    }
    ProductList even;
    ProductList picked;
    {
        // This list is gone at the end of the block, while the two declared above it are read
        // afterwards, so they have to keep the records alive themselves.
        const ProductList all = ProductList::of(products);
        EXPECT_EQ(all.find(u"p2999")->name(), QStringLiteral("Producto 2999"));
        EXPECT_EQ(all.find(u"nope"), nullptr);
        even = all.filtered([](const ProductRecord &p) { return p.inCategory(QStringLiteral("even")); });
        // The picked list follows the order of the pointers, not that of the full list, so p7
        // comes first.
        picked = all.sharing({all.find(u"p7"), all.find(u"p0")});
        EXPECT_EQ(all, all);
        EXPECT_NE(even, all);
    }
    // The lists outlive the one they came from.
    EXPECT_EQ(even.size(), 1500u);
    EXPECT_EQ(even.back().id(), QStringLiteral("p2998"));
    ASSERT_EQ(picked.size(), 2u);
    EXPECT_EQ(picked[0].toProduct(), products[7]);
    EXPECT_EQ(ProductList(), ProductList::of({}));  // two empty lists are the same
}

TEST(ProductList, RestockMakesANewRecordAndLeavesTheOldOne) {
    ProductPool pool;
    // This reference is used again after the pool has added another record, so adding must not
    // move the earlier ones.
    const ProductRecord &before = pool.add(everything());
    // The pairs are a variant's index and its new stock. Index 0 is the red variant, which goes to
    // 4; index 7 lies past the two variants and changes nothing.
    const ProductRecord &after = pool.restock(before, 12, {{0, 4}, {7, 9}});
    EXPECT_EQ(before.stock(), -3);
    EXPECT_EQ(before.variants()[0].stock(), 0);
    EXPECT_EQ(before.variants()[1].stock(), std::nullopt);
    CatalogProduct expected = everything();
    expected.stock = 12;
    expected.variants[0].stock = 4;
    EXPECT_EQ(after.toProduct(), expected);
    EXPECT_EQ(after.name().utf16(), before.name().utf16());  // the texts are shared, not copied
    EXPECT_EQ(pool.copy(after).toProduct(), expected);
}

}  // namespace
}  // namespace ovra

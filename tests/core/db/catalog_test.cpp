/*
 * Checks how PosDatabase stores the catalog and answers from it: lists, searches, code lookups and
 * stock levels, with services and shifts at the end. Most tests build on CatalogTest, whose SetUp
 * loads five products that overlap in names and codes; they then write through the store and read
 * back. Reads may come from a decoded catalog kept in memory or from SQL, so several tests compare
 * them with a second PosDatabase opened on the same file, or with SQL written out in the test.
 * Calls are awaited one after another, except where a test holds the worker busy.
 */
#include "db_fixture.h"

#include "core/db/catalog_revision.h"
#include "core/text/normalize_text.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <future>

namespace ovra::test {
namespace {

// The label repeats the id, so a test names just what it looks at. Codes left out stay null rather
// than empty.
CatalogVariant variant(const QString &id, std::optional<QString> barcode, std::optional<QString> sku = std::nullopt) {
    CatalogVariant v;
    v.id = id;
    v.label = id;
    v.barcode = std::move(barcode);
    v.sku = std::move(sku);
    return v;
}

// Products made here land in category bebidas, which is why removing that category changes all of
// those saved through this helper.
CatalogProduct product(const QString &id, const QString &name, std::optional<QString> barcode = std::nullopt,
                       std::optional<QString> sku = std::nullopt, std::vector<CatalogVariant> variants = {}) {
    CatalogProduct p;
    p.id = id;
    p.name = name;
    p.categoryId = QString("bebidas");
    p.priceMinor = 10000;
    p.barcode = std::move(barcode);
    p.sku = std::move(sku);
    p.variants = std::move(variants);
    return p;
}

// Lists bebidas with 2 before comida with 1, so a read that returns comida first has sorted them.
// full is not set here, so callers rely on the CatalogDelta default replacing the whole catalog:
// ALargeStockAnswerIsWrittenWhole expects exactly its 5000 products afterwards, with none of the
// fixture's left.
CatalogDelta fullDelta(std::vector<CatalogProduct> products, std::int64_t version = 1) {
    CatalogDelta delta;
    delta.version = version;
    delta.categories = {CatalogCategory{"bebidas", "Bebidas", 2, QString("#ff0000")},
                        CatalogCategory{"comida", "Comida", 1, std::nullopt}};
    delta.products = std::move(products);
    return delta;
}

// Keeps order and repeats, so a comparison of ids also fails on a product listed twice.
std::vector<QString> ids(const std::vector<CatalogProduct> &products) {
    std::vector<QString> out;
    for (const auto &p : products) out.push_back(p.id);
    return out;
}

std::vector<QString> ids(const ProductList &products) {
    std::vector<QString> out;
    // Copied into a QString of its own, because the list passed in is often a temporary that is
    // gone after the call.
    for (const auto &p : products) out.push_back(p.id().toString());
    return out;
}

std::int64_t rowCount(PosDatabase &db, const char *table) {
    // A table name cannot be bound as an SQL parameter, so it is quoted into the text. The lambda
    // owns that text, since the worker runs it.
    return await(db.run([sql = std::string("SELECT count(*) FROM \"") + table + "\""](SqlConnection &c) {
        auto st = c.query(sql);
        st.step();
        return st.integer(0);
    }));
}

// Moves a list into out when its task finishes, so that a test can poll for it instead of blocking
// in await. The task is taken by value and lives in the coroutine's frame; out is a plain pointer,
// and what it points to must outlive the coroutine.
QCoro::Task<> keepList(QCoro::Task<ProductList> task, std::optional<ProductList> *out) {
    *out = co_await std::move(task);
}

// Shared data in which codes and names collide: 7003 is p2's SKU and p3's barcode, 800 is part of
// both of p2's variant barcodes, and 500 is in p5's name and in its variant's barcode 9500. p4 is
// inactive, so it is stored and found by exact code but left out of lists. Changing a value here
// shifts the expected results of many tests below.
class CatalogTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        CatalogProduct inactive = product("p4", "Té frío", QString("7004"));
        inactive.isActive = false;
        await(db->applyCatalog(fullDelta({
            product("p1", "Café molido", QString("7001"), QString("CAF-1")),
            product("p2", "Cafetera", std::nullopt, QString("7003"),
                    {variant("v1", QString("8001"), QString("CT-ROJA")), variant("v2", QString("8002"))}),
            product("p3", "Arroz 50% extra", QString("7003")),
            inactive,
            product("p5", "Arroz 500 g", std::nullopt, std::nullopt, {variant("v3", QString("9500"))}),
        })));
    }
};

// Names are compared without accents or case. "arroz 50% extra" comes before "arroz 500 g" because
// % sorts before 0, and "cafe molido" before "cafetera" because a space sorts before t. p4 is
// absent because it is inactive.
TEST_F(CatalogTest, StoredProductsReadBackEqualInFoldedNameOrder) {
    const auto all = await(db->allProducts());
    EXPECT_EQ(ids(all), (std::vector<QString>{"p3", "p5", "p1", "p2"}));
    // Compares the whole product, so a lost or swapped variant, price or code shows as well as a
    // wrong id.
    EXPECT_EQ(all[3], product("p2", "Cafetera", std::nullopt, QString("7003"),
                              {variant("v1", QString("8001"), QString("CT-ROJA")), variant("v2", QString("8002"))}));
    const auto categories = await(db->categories());
    ASSERT_EQ(categories.size(), 2u);
    EXPECT_EQ(categories[0].id, "comida");
    EXPECT_EQ(categories[1], (CatalogCategory{"bebidas", "Bebidas", 2, QString("#ff0000")}));
    EXPECT_EQ(await(db->catalogVersion()), 1);
    EXPECT_TRUE(await(db->hasCatalog()));
    // Two variants of p2 and one of p5.
    EXPECT_EQ(rowCount(*db, "catalog_variants"), 3);
}

struct SearchCase {
    // Becomes the end of the test's name, where GoogleTest accepts only letters, digits and
    // underscores. It must be unique within the suite.
    const char *name;
    const char *query;
    // In list order, not just as a set.
    std::vector<QString> expected;
};

class Search : public CatalogTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(Search, FindsByFoldedNameAndCodes) {
    EXPECT_EQ(ids(await(db->searchProductList(GetParam().query))), GetParam().expected);
}

// Some cases need a closer look: 500 matches p5 by name and again by variant barcode, yet lists it
// once. Taken as a wildcard, 50% would also find p5, and arroz_5 would find both p3 and p5 through
// the space, so % and _ must match themselves. Blanks around the query are dropped and both sides
// are folded, so "  CAFÉ MOL" is searched as "cafe mol".
INSTANTIATE_TEST_SUITE_P(Catalog, Search,
                         ::testing::Values(SearchCase{"blank_gives_all", "   ", {"p3", "p5", "p1", "p2"}},
                                           SearchCase{"without_accent_finds_accented", "cafe", {"p1", "p2"}},
                                           SearchCase{"accented_upper_query", "  CAFÉ MOL", {"p1"}},
                                           SearchCase{"inactive_never_listed", "frio", {}},
                                           SearchCase{"lower_query_finds_upper_sku", "caf-1", {"p1"}},
                                           SearchCase{"product_barcode", "7001", {"p1"}},
                                           SearchCase{"several_variant_codes_list_once", "800", {"p2"}},
                                           SearchCase{"variant_sku", "roja", {"p2"}},
                                           SearchCase{"name_and_variant_code_list_once", "500", {"p5"}},
                                           SearchCase{"percent_is_literal", "50%", {"p3"}},
                                           SearchCase{"underscore_is_literal", "arroz_5", {}}),
                         [](const auto &info) { return std::string(info.param.name); });

// Each prefix extends the one searched just before it, so it may be answered by narrowing that
// result; the same prefix is then asked again after zzz. From "cafetera r" on nothing matches,
// since a query is looked for as one piece of text and not word by word, and the result has to
// stay empty.
TEST_F(CatalogTest, TypingLetterByLetterFindsWhatAFreshSearchFinds) {
    for (const QString &typed : {QString("cafetera roja"), QString("arroz 50%"), QString("ct-r"), QString("800")}) {
        for (qsizetype n = 1; n <= typed.size(); ++n) {
            const QString query = typed.left(n);
            const auto typedResult = ids(await(db->searchProductList(query)));
            await(db->searchProductList("zzz"));  // a query the next one does not extend: the next search starts afresh
            EXPECT_EQ(typedResult, ids(await(db->searchProductList(query)))) << query.toStdString();
        }
    }
}

// A search that extends the last one must not be narrowed from a result older than the latest
// write: "ju" found nothing, so narrowing that empty list would miss p6.
TEST_F(CatalogTest, AChangeBetweenKeystrokesIsSeenByTheNextOne) {
    EXPECT_EQ(ids(await(db->searchProductList("ju"))), std::vector<QString>{});
    await(db->saveProduct(product("p6", "Jugo de chinola")));
    EXPECT_EQ(ids(await(db->searchProductList("jug"))), std::vector<QString>{"p6"});
    // Neither name contains "jux". Both products are found through their variants' barcodes alone,
    // and p6 comes first because "jugo de chinola" sorts before "jumbo", although it was saved
    // later.
    await(db->saveProduct(product("p7", "Jumbo", std::nullopt, std::nullopt, {variant("v7", QString("JUX"))})));
    await(db->saveProduct(
        product("p6", "Jugo de chinola", std::nullopt, std::nullopt, {variant("v6", QString("jux-2"))})));
    EXPECT_EQ(ids(await(db->searchProductList("jux"))), (std::vector<QString>{"p6", "p7"}));
    // Checks the content behind the list's element too. Element 1 is p7, which is also the exact
    // match for JUX; p6's code jux-2 merely contains it.
    const auto shared = await(db->searchProductList("jux"));
    ASSERT_EQ(shared.size(), 2u);
    EXPECT_EQ(shared[1].toProduct(), await(db->productByCode("JUX"))->product);
}

// Once a full list has been read, fresh queries are answered from memory: they must give what the store's own
// query gives, in the same order (equal names included), before and after a change.
TEST_F(CatalogTest, AfterAFullListFreshQueriesAnswerAsTheStoreDoes) {
    await(db->saveProduct(product("p8", "Café molido", QString("7008"))));  // same name as p1: ties keep their order
    // Opens another PosDatabase on the same file for each query. That instance has read no full
    // list, so its answer comes from the store's query. It gets a temp directory of its own,
    // separate from the one in use by db.
    const auto fromStore = [this](const QString &query) {
        PosDatabase other(PosDatabase::Options{
            .path = path, .tempDirectory = dir.filePath(QStringLiteral("tmp-other")), .now = [this] { return clock; }});
        return ids(await(other.searchProductList(query)));
    };
    const QStringList queries = {"cafe", "  CAFÉ MOL", "frio", "caf-1", "7001",    "800", "roja",  "500",
                                 "50%",  "arroz_5",    "a",    "z",     "ARROZ 5", "7",   "molido"};
    // The second round sees p9, which is saved at the end of the first. It joins the answers to
    // "a", "z" and "7", for example, but not to "caf-1", since its SKU is CAF-9.
    for (int round = 0; round < 2; ++round) {
        ASSERT_FALSE(await(db->searchProductList("")).empty());  // the full list
        for (const QString &query : queries) {
            EXPECT_EQ(ids(await(db->searchProductList(query))), fromStore(query))
                << "round " << round << ": " << query.toStdString();
            // Asked a second time, so a repeated query is checked as well as a new one.
            EXPECT_EQ(await(db->searchProductList(query)).size(), fromStore(query).size()) << query.toStdString();
        }
        // A change between rounds: the next full list and every fresh query see it.
        await(db->saveProduct(product("p9", "Arroz selecto", QString("7009"), QString("CAF-9"))));
    }
}

// The decoded catalog the store keeps is brought up to date by each write instead of being read again: after every
// kind of write, lists and searches (typed letter by letter, so that narrowing is used) must give exactly what a
// store opened afresh on the same file reads, whole products included. A write made behind the store's back and a
// write that is rolled back must be seen (or not) as well.
TEST_F(CatalogTest, AfterEachWriteListsAndSearchesMatchAFreshRead) {
    // Runs such as c, ca, caf extend each other and can be narrowed; the change to a, 8, ju or 7
    // starts afresh.
    const QStringList typed = {"c", "ca", "caf", "a", "ar", "arr", "8", "80", "800", "ju", "jug", "7", "70"};
    // fresh is opened anew for each step, so it holds nothing from before the write and what it
    // returns comes from the file. Comparing whole products catches a kept copy that sits in the
    // right place but has stale content.
    const auto check = [&](const char *step) {
        SCOPED_TRACE(step);
        PosDatabase fresh(PosDatabase::Options{
            .path = path, .tempDirectory = dir.filePath(QStringLiteral("tmp-fresh")), .now = [this] { return clock; }});
        EXPECT_EQ(await(db->allProducts()), await(fresh.allProducts()));
        for (const QString &query : typed) {
            EXPECT_EQ(await(db->searchProductList(query)).toProducts(),
                      await(fresh.searchProductList(query)).toProducts())
                << query.toStdString();
        }
        EXPECT_EQ(await(db->productList()).toProducts(), await(fresh.allProducts()));
    };
    check("loaded");

    // p1 moves behind p2 in the order, because "jugo" sorts after "cafetera", yet it still answers
    // "caf" through its SKU CAF-1.
    await(db->saveProduct(product("p1", "Jugo de chinola", QString("7101"), QString("CAF-1"))));  // renamed
    check("renamed");
    // v6 can be found by barcode 8006 and by SKU ar-6, v7 by no code at all.
    await(db->saveProduct(product("p6", "Arroz integral", std::nullopt, std::nullopt,
                                  {variant("v6", QString("8006"), QString("ar-6")), variant("v7", std::nullopt)})));
    check("added");
    // v2 is given twice and "gone" is no product: the kept catalog and the file must settle on the
    // same level for v2 and agree on what to do with the unknown id.
    await(db->applyStock({StockItem{"p6", std::nullopt, 7}, StockItem{"p2", QString("v2"), 4},
                          StockItem{"p2", QString("v2"), 5}, StockItem{"gone", std::nullopt, 1}}));
    check("stock");
    await(db->deleteProduct("p3"));
    check("deleted");
    // p2 arrives without variants, so 800 must stop finding it while p6 still answers through
    // 8006. p8 is new, p5 goes, and an unknown id among the removals is no error.
    await(db->applyCatalog(CatalogDelta{
        .settings = std::nullopt,
        .version = 2,
        .full = false,
        .categories = {},
        .products = {product("p2", "Cafetera grande", QString("7002")), product("p8", "Café molido", QString("7000"))},
        .removedProductIds = {"p5", "nothing"}}));
    check("partial delta");
    // Names, codes and order stay as they are here. What changes is the category inside the
    // products, which shows because whole products are compared.
    await(db->removeCategory("bebidas"));
    check("category removed");

    // Behind the store's back: the next read notices and reads the table again.
    await(db->run([](SqlConnection &c) {
        // name_norm and the JSON change together, as the first gives the place in the list and the
        // second the product that is read back. p6 moves to the front.
        c.exec(R"(UPDATE "catalog_products" SET "name_norm" = 'aaa', "json" = ?1 WHERE "id" = 'p6')",
               product("p6", "Aaa").toJson().dump());
    }));
    check("written directly");

    // A write that fails half way leaves the store, and so the lists, as they were.
    await(db->run([](SqlConnection &c) {
        // The trigger stays in the file for the rest of the test. It fires on updates of p8, so
        // the full delta at the end, which does not contain p8, gets past it.
        c.execScript(
            "CREATE TRIGGER no_p8 BEFORE UPDATE ON catalog_products WHEN NEW.id = 'p8' "
            "BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    }));
    // p1's level of 99 belongs to the same call as the failing p8, so it must be undone too, in
    // the file as well as in the kept catalog.
    EXPECT_THROW(await(db->applyStock({StockItem{"p1", std::nullopt, 99}, StockItem{"p8", std::nullopt, 1}})), DbError);
    EXPECT_THROW(await(db->saveProduct(product("p8", "Otro nombre"))), DbError);
    check("rolled back");

    // Just p1 and p9 remain; whatever the earlier steps left behind has to disappear from memory
    // as well.
    await(db->applyCatalog(fullDelta({product("p9", "Zanahoria", QString("7009")), product("p1", "Cafe")}, 3)));
    check("full delta");
}

// On a catalog of a few hundred products, searches typed letter by letter (narrowing to a handful of rows, or
// keeping most of them) give what the store's own LIKE query gives, in the same order.
TEST_F(DbTest, TypedSearchesOnALargerCatalogMatchTheStoresQuery) {
    const char *const words[] = {"Arroz", "Café", "Jugo", "Salami", "Ron", "Agua", "Pan", "Queso"};
    const char *const kinds[] = {"selecto", "molido",  "de chinola", "extra 50%",
                                 "añejo",   "mineral", "sobao",      "de_hoja"};
    std::vector<CatalogProduct> products;
    // Words repeat every 8 products, kinds every 64 and the digit every 7, so a name would recur
    // only after 448 and all 400 differ. The codes and the inactive flag follow other steps (3, 4,
    // 5 and 11), which mixes products with and without each of them. For example, i = 192 gives
    // "Arroz selecto 3", the one product that query finds.
    for (int i = 0; i < 400; ++i) {
        CatalogProduct p;
        p.id = QStringLiteral("p%1").arg(i);
        p.name =
            QStringLiteral("%1 %2 %3")
                .arg(QString::fromUtf8(words[i % 8]), QString::fromUtf8(kinds[(i / 8) % 8]), QString::number(i % 7));
        // Padded to five digits, so 100 gives 7400100. Typing 74001 therefore finds the active
        // products from 100 to 199 that have a barcode.
        if (i % 3 != 0) p.barcode = QStringLiteral("74%1").arg(i, 5, 10, QLatin1Char('0'));
        if (i % 4 != 0) p.sku = QStringLiteral("SK-%1").arg(i);
        p.isActive = i % 11 != 0;
        if (i % 5 == 0) {
            CatalogVariant v;
            v.id = QStringLiteral("v%1").arg(i);
            v.barcode = QStringLiteral("98%1").arg(i);
            v.sku = QStringLiteral("Var-%1").arg(i);
            p.variants = {v};
        }
        products.push_back(p);
    }
    await(db->applyCatalog(CatalogDelta{.settings = std::nullopt,
                                        .version = 1,
                                        .full = true,
                                        .categories = {},
                                        .products = products,
                                        .removedProductIds = {}}));
    // Builds the reference answer with plain SQL instead of the search under test. SQLite's LIKE
    // ignores case for ASCII letters, so "sk-12" finds SK-12, and normalizeText folds the accents
    // beforehand. An empty query becomes %%, which matches every name.
    const auto fromQuery = [this](const QString &query) {
        QString pattern = QStringLiteral("%");
        for (const QChar ch : normalizeText(query)) {
            // The three characters with a meaning in the pattern are escaped to match themselves:
            // "extra 50%" becomes "%extra 50\%%".
            if (ch == u'%' || ch == u'_' || ch == u'\\') pattern += u'\\';
            pattern += ch;
        }
        pattern += u'%';
        return await(db->run([pattern](SqlConnection &c) {
            std::vector<QString> out;
            // IS NOT 0 also keeps a product whose JSON has no is_active, where json_extract gives
            // NULL and a plain <> would drop the row. Using a subquery instead of a join lists a
            // product once however many of its variants match. The ORDER BY is the order the
            // search has to reproduce.
            auto st = c.query(
                R"(SELECT "id" FROM "catalog_products" WHERE json_extract("json", '$.is_active') IS NOT 0 AND )"
                R"(("name_norm" LIKE ?1 ESCAPE '\' OR "barcode" LIKE ?1 ESCAPE '\' OR "sku" LIKE ?1 ESCAPE '\' OR )"
                R"("id" IN (SELECT "product_id" FROM "catalog_variants" WHERE "barcode" LIKE ?1 ESCAPE '\' )"
                R"(OR "sku" LIKE ?1 ESCAPE '\')) ORDER BY "name_norm", "barcode", "sku", "id")",
                pattern);
            while (st.step()) out.push_back(st.text(0));
            return out;
        }));
    };
    for (const QString &typed :
         {QString("arroz selecto 3"), QString("74001"), QString("sk-12"), QString("var-35"), QString("extra 50%"),
          QString("de_h"), QString("AÑEJO 6"), QString("o"), QString("axe"), QString("")}) {
        // Starts at 0, so each typing begins with the blank query and its full list. For the empty
        // text that is the one query asked.
        for (qsizetype n = 0; n <= typed.size(); ++n) {
            const QString query = typed.left(n);
            EXPECT_EQ(ids(await(db->searchProductList(query))), fromQuery(query)) << query.toStdString();
        }
    }
    // The same queries afresh (after one they do not extend).
    for (const QString &query : {QString("axe"), QString("cxfe"), QString("e 5"), QString("sk-1"), QString("0")}) {
        await(db->searchProductList(QStringLiteral("nothing like it")));
        EXPECT_EQ(ids(await(db->searchProductList(query))), fromQuery(query)) << query.toStdString();
    }
}

// Rewriting most of the catalog leaves the replaced products unused; the decoded catalog then starts afresh with the
// live ones only. Lists handed out before keep reading what they held.
TEST_F(DbTest, RewrittenProductsAreDroppedAndEarlierListsStillRead) {
    std::vector<CatalogProduct> products;
    for (int i = 0; i < 5000; ++i) {
        CatalogProduct p;
        p.id = QStringLiteral("p%1").arg(i);
        p.name = QStringLiteral("Producto %1").arg(i);
        p.barcode = QStringLiteral("%1").arg(700000 + i);
        products.push_back(p);
    }
    await(db->applyCatalog(CatalogDelta{.settings = std::nullopt,
                                        .version = 1,
                                        .full = true,
                                        .categories = {},
                                        .products = products,
                                        .removedProductIds = {}}));
    // Held across the rewrite below. It contains 1, 10 to 19, 100 to 199 and 1000 to 1999, which
    // makes 1 + 10 + 100 + 1000 = 1111 products.
    const ProductList before = await(db->searchProductList("producto 1"));
    for (auto &p : products) p.name += QStringLiteral(" nuevo");
    // Index and id still agree because nothing was erased before. Being absent from a partial
    // delta does not remove a product, so p3 is named in removedProductIds too.
    products.erase(products.begin() + 3);  // p3 goes
    await(db->applyCatalog(CatalogDelta{.settings = std::nullopt,
                                        .version = 2,
                                        .full = false,
                                        .categories = {},
                                        .products = products,
                                        .removedProductIds = {"p3"}}));
    ASSERT_EQ(before.size(), 1111u);
    // The earlier list still shows the name without "nuevo", and finding a product in it by id
    // still works.
    EXPECT_EQ(before[0].name(), QStringLiteral("Producto 1"));
    EXPECT_EQ(before.find(u"p1999")->barcode(), QStringLiteral("701999"));

    PosDatabase fresh(PosDatabase::Options{
        .path = path, .tempDirectory = dir.filePath(QStringLiteral("tmp-fresh")), .now = [this] { return clock; }});
    // A blank query, a word that all names now share, the start of a name, and part of a barcode:
    // 70499 finds p4990 to p4999.
    for (const QString &query : {QString(), QString("nuevo"), QString("producto 4"), QString("70499")}) {
        EXPECT_EQ(await(db->searchProductList(query)).toProducts(), await(fresh.searchProductList(query)).toProducts())
            << query.toStdString();
    }
    EXPECT_EQ(await(db->productList()).size(), 4999u);
}

struct CodeCase {
    const char *name;
    const char *code;
    // Left empty when the code must find nothing.
    std::optional<QString> productId;
    // Set when the code belongs to a variant; a product's own code gives no variant.
    std::optional<QString> variantId;
};

class ByCode : public CatalogTest, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(ByCode, FindsExactCodes) {
    const auto match = await(db->productByCode(GetParam().code));
    // Stops the test on a mismatch, so past the next line both the match and the expected id are
    // present and can be dereferenced.
    ASSERT_EQ(match.has_value(), GetParam().productId.has_value());
    if (!match) return;
    EXPECT_EQ(match->product.id, *GetParam().productId);
    EXPECT_EQ(match->variant ? std::optional(match->variant->id) : std::nullopt, GetParam().variantId);
}

// 7003 is p3's barcode and p2's SKU, and the barcode wins. Blanks around a code are dropped, but
// the rest must match whole, so 700 finds nothing here although several codes contain it. The
// inactive p4 is found, unlike in a search.
INSTANTIATE_TEST_SUITE_P(Catalog, ByCode,
                         ::testing::Values(CodeCase{"barcode_with_blanks", " 7001\t", "p1", std::nullopt},
                                           CodeCase{"barcode_beats_another_sku", "7003", "p3", std::nullopt},
                                           CodeCase{"variant_barcode", "8002", "p2", "v2"},
                                           CodeCase{"variant_sku", "CT-ROJA", "p2", "v1"},
                                           CodeCase{"product_sku", "CAF-1", "p1", std::nullopt},
                                           CodeCase{"inactive_is_found", "7004", "p4", std::nullopt},
                                           CodeCase{"part_of_a_code", "700", std::nullopt, std::nullopt},
                                           CodeCase{"blank", "  ", std::nullopt, std::nullopt}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(CatalogTest, FullDeltaWithNothingEmptiesTheCatalogButKeepsTheVersion) {
    await(db->applyCatalog(CatalogDelta{.settings = std::nullopt,
                                        .version = 9,
                                        .full = true,
                                        .categories = {},
                                        .products = {},
                                        .removedProductIds = {}}));
    EXPECT_EQ(rowCount(*db, "catalog_products"), 0);
    EXPECT_EQ(rowCount(*db, "catalog_variants"), 0);
    EXPECT_EQ(rowCount(*db, "catalog_categories"), 0);
    // The version stays at 9 while hasCatalog turns false, so a stored version alone does not mean
    // that there is a catalog.
    EXPECT_EQ(await(db->catalogVersion()), 9);
    EXPECT_FALSE(await(db->hasCatalog()));
}

// Categories missing from a partial delta stay, and one sent again is replaced by id. p2 takes v1
// and v2 with it, so of the three variant rows p5's v3 remains.
TEST_F(CatalogTest, PartialDeltaRemovesProductsWithTheirVariantsAndKeepsOtherCategories) {
    await(db->applyCatalog(CatalogDelta{.settings = std::nullopt,
                                        .version = 2,
                                        .full = false,
                                        .categories = {CatalogCategory{"comida", "Comida y más", 1, std::nullopt}},
                                        .products = {product("p6", "Jugo")},
                                        .removedProductIds = {"p2"}}));
    EXPECT_EQ(ids(await(db->allProducts())), (std::vector<QString>{"p3", "p5", "p1", "p6"}));
    EXPECT_EQ(await(db->productByCode("8001")), std::nullopt);
    EXPECT_EQ(rowCount(*db, "catalog_variants"), 1);
    const auto categories = await(db->categories());
    ASSERT_EQ(categories.size(), 2u);
    EXPECT_EQ(categories[0].name, "Comida y más");
    EXPECT_EQ(categories[1].id, "bebidas");
}

// A save replaces the product's whole set of variants: v2 is absent, so its row goes, while v1 and
// v3 remain. Without that, 8002 would still lead to p2. Deleting p2 then leaves v3.
TEST_F(CatalogTest, SavingAProductThatLostAVariantDropsItsRow) {
    await(db->saveProduct(product("p2", "Cafetera", std::nullopt, QString("7003"), {variant("v1", QString("8001"))})));
    EXPECT_EQ(await(db->productByCode("8002")), std::nullopt);
    EXPECT_EQ(rowCount(*db, "catalog_variants"), 2);
    await(db->deleteProduct("p2"));
    EXPECT_EQ(rowCount(*db, "catalog_variants"), 1);
}

// Levels are compared with the decoded catalog when the store holds it whole, and with each product's stored JSON
// when it does not (a write behind its back made it start over): the same levels, rows and counts either way.
class StockLevels : public CatalogTest, public ::testing::WithParamInterface<bool> {};

TEST_P(StockLevels, GoIntoTheProductJson) {
    if (GetParam()) {
        // No value changes; what counts is that the write bypasses the catalog methods.
        await(db->run([](SqlConnection &c) { c.exec(R"(UPDATE "catalog_products" SET "name" = "name")"); }));
    }
    // Counts as 2, for p1 and p2. The unknown product and the unknown variant v9 are passed over,
    // neither created nor treated as an error.
    const std::vector<StockItem> levels{StockItem{"p1", std::nullopt, 12}, StockItem{"missing", std::nullopt, 3},
                                        StockItem{"p2", QString("v2"), 4}, StockItem{"p2", QString("v9"), 5}};
    EXPECT_EQ(await(db->applyStock(levels)), 2);
    // The same levels sent again change nothing, so nothing has to be redrawn.
    EXPECT_EQ(await(db->applyStock(levels)), 0);
    // One level of a product changed among the same others: that product is written.
    EXPECT_EQ(await(db->applyStock({StockItem{"p1", std::nullopt, 12}, StockItem{"p2", QString("v2"), 4},
                                    StockItem{"p2", QString("v1"), 0}, StockItem{"p3", std::nullopt, 0}})),
              2);
    // In the third call p1 and v2 kept their levels, while v1 and p3 went from no level to 0. That
    // is a change for p2 and p3, because a level of 0 is not the same as none.
    const auto all = await(db->allProducts());
    auto byId = [&](const QString &id) {
        return *std::find_if(all.begin(), all.end(), [&](auto &p) { return p.id == id; });
    };
    EXPECT_EQ(byId("p1").stock, 12);
    // A variant's level does not spill over into the product's own.
    EXPECT_EQ(byId("p2").stock, std::nullopt);
    EXPECT_EQ(byId("p2").variants[0].stock, 0);
    EXPECT_EQ(byId("p2").variants[1].stock, 4);
    EXPECT_EQ(byId("p3").stock, 0);
    // Reads the row itself, since the list above may come from memory.
    const Json stored = await(db->run([](SqlConnection &c) {
        auto row = c.query(R"(SELECT "json" FROM "catalog_products" WHERE "id" = 'p2')");
        row.step();
        return Json::parse(row.bytes(0));
    }));
    EXPECT_EQ(stored["variants"][0]["stock"], 0);
    EXPECT_EQ(stored["variants"][1]["stock"], 4);
    // Five rows, the inactive p4 included: the unknown id added none.
    EXPECT_EQ(rowCount(*db, "catalog_products"), 5);
}

// The list a search gave stays what it was; the same search asked again after new levels gives the same products,
// in the same order, holding those levels (the sell grid asks again after every stock refresh).
TEST_F(CatalogTest, TheSameSearchAfterNewLevelsHoldsThem) {
    const ProductList before = await(db->searchProductList("caf"));
    ASSERT_EQ(ids(before), (std::vector<QString>{"p1", "p2"}));
    EXPECT_EQ(await(db->applyStock({StockItem{"p1", std::nullopt, 4}, StockItem{"p2", QString("v2"), 6}})), 2);
    const ProductList after = await(db->searchProductList("caf"));
    ASSERT_EQ(ids(after), ids(before));
    EXPECT_EQ(after[0].stock(), 4);
    EXPECT_EQ(after[1].variants()[1].stock(), 6);
    EXPECT_EQ(before[0].stock(), std::nullopt);
    EXPECT_EQ(await(db->searchProductList("caf")), after);  // nothing changed since: the very same list
    // Extends "caf", so it may be narrowed from the list that was just refreshed.
    EXPECT_EQ(ids(await(db->searchProductList("cafe"))), (std::vector<QString>{"p1", "p2"}));
}

// Lists and searches are answered from the decoded catalog beside the worker: a search typed while the worker is busy
// (a slice of stock levels committing, a long write) is not queued behind it.
TEST_F(CatalogTest, SearchesAndListsDoNotWaitForTheWorker) {
    ASSERT_EQ(ids(await(db->searchProductList("caf"))), (std::vector<QString>{"p1", "p2"}));  // decoded by now
    // Holds the worker inside a job until set_value is called. The future is shared so that the
    // lambda capturing it can be copied.
    std::promise<void> release;
    QCoro::Task<> busy = db->run([released = release.get_future().share()](SqlConnection &) { released.wait(); });
    std::optional<ProductList> found, all;
    QCoro::Task<> searching = keepList(db->searchProductList("arroz"), &found);
    QCoro::Task<> listing = keepList(db->productList(), &all);
    // Runs the event loop while waiting, for at most 5 seconds, which lets the two coroutines
    // resume. If they were queued behind the busy job, this would time out.
    const bool answered = QTest::qWaitFor([&] { return found && all; }, 5000);
    // The worker is freed and its job awaited before the outcome is asserted, so a timeout fails
    // the test without leaving the job blocked.
    release.set_value();
    await(std::move(busy));
    ASSERT_TRUE(answered);
    EXPECT_EQ(ids(*found), (std::vector<QString>{"p3", "p5"}));
    EXPECT_EQ(ids(*all), (std::vector<QString>{"p3", "p5", "p1", "p2"}));
}

// false keeps the decoded catalog and is named Decoded; true makes the direct write first and is
// named ReadBack.
INSTANTIATE_TEST_SUITE_P(CatalogTest, StockLevels, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "ReadBack" : "Decoded"; });

// A whole answer of a large shop is compared and written a part at a time: a product whose own level comes first and
// whose variant's comes last is written once with both, and every changed product counts once, however many parts
// the answer took.
TEST_F(CatalogTest, ALargeStockAnswerIsWrittenWhole) {
    constexpr int kProducts = 5000;
    std::vector<CatalogProduct> products;
    for (int i = 0; i < kProducts; ++i) {
        CatalogProduct p = product(QString("s%1").arg(i), QString("Producto %1").arg(i));
        p.stock = 10;
        p.trackStock = true;
        // s0 is the one product with a variant, and its two levels end up at opposite ends of the
        // answer.
        if (i == 0) p.variants = {variant("sv", std::nullopt)};
        products.push_back(std::move(p));
    }
    await(db->applyCatalog(fullDelta(std::move(products))));
    std::vector<StockItem> answer;
    // 10 is the level already stored, so of the products' own levels just those at multiples of 7
    // bring a change.
    for (int i = 0; i < kProducts; ++i)
        answer.push_back(StockItem{QString("s%1").arg(i), std::nullopt, i % 7 == 0 ? 3 : 10});
    answer.push_back(StockItem{"s0", QString("sv"), 8});
    // Rounds up: (5000 + 6) / 7 gives 715, for s0, s7 and so on to s4998. s0 changes in two
    // places, its own level and its variant's, but counts once.
    const int changed = (kProducts + 6) / 7;  // every seventh product, s0 among them
    EXPECT_EQ(await(db->applyStock(answer)), changed);
    EXPECT_EQ(await(db->applyStock(answer)), 0);
    const auto all = await(db->allProducts());
    ASSERT_EQ(all.size(), std::size_t{kProducts});
    int atThree = 0;
    for (const auto &p : all) {
        if (p.stock == 3) ++atThree;
        if (p.id == "s0") EXPECT_EQ(p.variants.at(0).stock, 8);
    }
    EXPECT_EQ(atThree, changed);
}

// The link has to go from three places: the category_id column, the JSON kept in the row, and the
// product that a lookup returns.
TEST_F(CatalogTest, RemovingACategoryLeavesItsProductsWithoutOne) {
    await(db->removeCategory("bebidas"));
    EXPECT_EQ(await(db->categories()).size(), 1u);
    const auto json = await(db->run([](SqlConnection &c) {
        auto st = c.query(R"(SELECT count(*) FROM "catalog_products" WHERE "category_id" IS NOT NULL)");
        st.step();
        const auto withCategory = st.integer(0);
        auto row = c.query(R"(SELECT "json" FROM "catalog_products" WHERE "id" = 'p1')");
        row.step();
        return std::make_pair(withCategory, Json::parse(row.bytes(0)));
    }));
    EXPECT_EQ(json.first, 0);
    // The key must still be there, holding null, rather than being left out.
    ASSERT_TRUE(json.second.contains("category_id"));
    EXPECT_TRUE(json.second["category_id"].is_null());
    EXPECT_EQ(await(db->productByCode("7001"))->product.categoryId, std::nullopt);
}

TEST_F(CatalogTest, UnreadableProductRowIsSkipped) {
    // Two kinds of damage: JSON that parses but has a number as its id, and JSON cut off after the
    // first brace. Both names contain an "a" and one row has a barcode, so the list, the search
    // and the lookup below all come across them and must pass over them.
    await(db->run([](SqlConnection &c) {
        c.exec(R"(INSERT INTO "catalog_products" ("id", "name", "name_norm", "barcode", "json") )"
               R"(VALUES ('bad', 'Agua', 'agua', '7777', '{"id": 5}'))");
        c.exec(
            R"(INSERT INTO "catalog_products" ("id", "name", "name_norm", "json") VALUES ('cut', 'Ajo', 'ajo', '{'))");
    }));
    EXPECT_EQ(ids(await(db->allProducts())), (std::vector<QString>{"p3", "p5", "p1", "p2"}));
    EXPECT_EQ(await(db->productByCode("7777")), std::nullopt);
    EXPECT_EQ(ids(await(db->searchProductList("a"))), (std::vector<QString>{"p3", "p5", "p1", "p2"}));
}

TEST_F(CatalogTest, RevisionGrowsAfterCatalogCommitsOnly) {
    // Created after SetUp has loaded the catalog, so that commit is not counted; the starting
    // revision is read here for the same reason.
    QSignalSpy revisions(db.get(), &PosDatabase::catalogRevisionChanged);
    const auto before = db->catalogRevision();
    await(db->applyStock({StockItem{"p1", std::nullopt, 1}}));
    // A key-value write is no catalog change, so two of these three writes count.
    await(db->setKv("other", "x"));
    await(db->saveCategory(CatalogCategory{"nueva", "Nueva", 3, std::nullopt}));
    EXPECT_EQ(db->catalogRevision(), before + 2);
    EXPECT_EQ(revisions.count(), 2);
}

TEST_F(CatalogTest, LinkedRevisionCellGrowsWithEachCatalogCommit) {
    Scope scope;
    QObject context;
    linkCatalogRevision(scope, *db, &context);
    // Of the three writes, saveCategory and applyServices move the cell and parkSale does not:
    // services share this revision with the products.
    await(db->saveCategory(CatalogCategory{"nueva", "Nueva", 3, std::nullopt}));
    await(db->parkSale("p", Json::object(), std::nullopt));
    await(db->applyServices(ServicesCatalog{.services = {PosService{.id = "s1", .name = "Corte"}}}));
    EXPECT_EQ(scope.read(catalogRevisionProvider), 2);
}

TEST_F(DbTest, ServicesCatalogRoundTripAndEmptyMeta) {
    // A store that has never been given services reads as empty lists and no version, not as an
    // error.
    const auto empty = await(db->servicesCatalog());
    EXPECT_TRUE(empty.categories.empty());
    EXPECT_EQ(empty.version, std::nullopt);
    EXPECT_EQ(await(db->servicesVersion()), std::nullopt);

    ServicesCatalog catalog{
        .services = {PosService{.id = "s2", .name = "Tinte", .priceMinor = 150000},
                     PosService{.id = "s1", .name = "Afeitado clásico", .priceMinor = 40000, .taxRate = 0.0}},
        .categories = {ServiceCategory{"c1", "Cortes", 1}},
        .staff = {Professional{.id = "b", .name = "Beto", .position = 2},
                  Professional{.id = "a", .name = "Ana", .position = 1}},
        .version = QString("v7")};
    // Applied twice, because the second call must replace the first and not add to it.
    await(db->applyServices(catalog));
    await(db->applyServices(catalog));
    const auto stored = await(db->servicesCatalog());
    // Services come back by name (Afeitado before Tinte) and staff by position (Ana at 1, Beto at
    // 2), both the reverse of how they were given.
    EXPECT_EQ(stored.services, (std::vector<PosService>{catalog.services[1], catalog.services[0]}));
    EXPECT_EQ(stored.staff, (std::vector<Professional>{catalog.staff[1], catalog.staff[0]}));
    EXPECT_EQ(stored.categories, catalog.categories);
    EXPECT_EQ(stored.version, QString("v7"));
    EXPECT_EQ(await(db->servicesVersion()), QString("v7"));

    // Barba falls between Afeitado and Tinte, so it is found at index 1. Ana keeps her id but
    // moves to position 5, behind Beto at 2.
    await(db->saveService(PosService{.id = "s3", .name = "Barba"}));
    await(db->saveProfessional(Professional{.id = "a", .name = "Ana María", .position = 5}));
    const auto edited = await(db->servicesCatalog());
    EXPECT_EQ(edited.services.size(), 3u);
    EXPECT_EQ(edited.services[1].id, "s3");
    EXPECT_EQ(edited.staff.back().name, "Ana María");
}

TEST_F(DbTest, TypedShiftRoundTrip) {
    Shift shift = Shift::fromJson({{"id", "s1"},
                                   {"number", 3},
                                   {"status", "open"},
                                   {"opened_at", "2024-05-01T14:00:00.000Z"},
                                   {"opening_float_minor", 50000}});
    await(db->saveShift(shift));
    EXPECT_EQ(await(db->openShift()), shift);
    // Saved again under the same id, the shift replaces the open one, and openShift then has
    // nothing to return.
    shift.isOpen = false;
    await(db->saveShift(shift));
    EXPECT_EQ(await(db->openShift()), std::nullopt);
}

}  // namespace
}  // namespace ovra::test

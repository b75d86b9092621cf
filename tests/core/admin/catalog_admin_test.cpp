/*
 * Runs the product, variant and category services over the fake server and compares what was sent
 * with what ends up in the local database, the ticket, the catalog revision and the refresh
 * counter. A change goes to the server first and into the local copy after its reply, so a failed
 * save must leave that copy alone. Creates get cases of their own, because a lost answer leaves
 * open whether the record was made; a shared Idempotency-Key ties the repeat to the first request.
 * Faults and canned replies have to be set before the call they are meant for.
 */
#include "core/state/admin/catalog_admin.h"

#include "core/api/api_error.h"
#include "core/db/catalog_revision.h"
#include "core/state/admin/admin_cells.h"
#include "core/state/providers.h"
#include "core/ticket/ticket_controller.h"

#include "admin_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace ovra {
namespace {

using test::FakeFault;

class CatalogAdminTest : public test::AdminFixture {
public:
    std::shared_ptr<ProductService> products() { return scope->read(productServiceProvider); }
    std::shared_ptr<VariantService> variants() { return scope->read(variantServiceProvider); }
    std::shared_ptr<CategoryService> categories() { return scope->read(categoryServiceProvider); }
    std::shared_ptr<TicketNotifier> ticket() { return scope->read(ticketProvider.notifier()); }

    // The server's product of that id, as the register reads it.
    CatalogProduct serverProduct(const char *id) {
        // The result of find is used directly, so the id must be on the server at that moment; a
        // test that erases a product reads it first.
        return CatalogProduct::fromJson(*api.data().find(api.data().products, QString::fromLatin1(id)));
    }
    std::vector<QString> ticketProducts() {
        std::vector<QString> out;
        // A line without a product id becomes an empty string, so the result has one entry per
        // line. Two variants of one product give the same id twice.
        for (const auto &line : scope->read(ticketProvider).lines) out.push_back(line.productId.value_or(QString()));
        return out;
    }
};

TEST_F(CatalogAdminTest, ASavedProductIsInTheLocalCatalogWhenTheCallReturns) {
    const NewProduct product{.name = "Queso de hoja", .priceMinor = 27500};
    const CatalogProduct created = test::waitFor(products()->create(product));
    EXPECT_EQ(api.lastRequest().method, QStringLiteral("POST"));
    EXPECT_EQ(api.lastRequest().body, product.toJson());  // the form's product goes as it is
    // The whole product is compared, so the local row has to match the server's reply and not just
    // share its id.
    EXPECT_EQ(localProduct(created.id), created);
    EXPECT_EQ(created.name, QStringLiteral("Queso de hoja"));
    EXPECT_EQ(revision(), 1);
    EXPECT_EQ(refreshes, 1);

    const CatalogProduct renamed =
        test::waitFor(products()->update(created.id, ProductChanges{.name = "Queso de freír"}));
    EXPECT_EQ(api.lastRequest().method, QStringLiteral("PATCH"));
    EXPECT_EQ(localProduct(created.id)->name, QStringLiteral("Queso de freír"));
    EXPECT_EQ(localProduct(created.id), renamed);
    EXPECT_EQ(revision(), 2);
    EXPECT_EQ(refreshes, 2);
}

// One row of the failure table. A 422 is a definite no, so creates and other writes report the
// same code. After a 500 or with no connection, only the creates turn the failure into
// WRITE_OUTCOME_UNKNOWN.
struct FailedSave {
    const char *name;
    std::function<FakeFault()> fault;  // empty: the server is out of reach
    const char *code;
    const char *createCode;  // a create's: a lost answer (no answer, a 5xx) leaves its outcome unknown
    int refreshes;           // catalog refreshes: a create whose outcome is unknown reads the catalog again
};

class FailedSaves : public CatalogAdminTest, public ::testing::WithParamInterface<FailedSave> {};

TEST_P(FailedSaves, LeaveTheLocalCatalogUntouched) {
    // Both lists are read from the local database before the fault is set, to be compared whole at
    // the end.
    const auto before = test::waitFor(db->allProducts());
    const auto categoriesBefore = test::waitFor(db->categories());
    const auto &c = GetParam();
    if (c.fault) {
        // Armed for 100 requests, so that the six calls below and any repeats of the creates all
        // meet the fault.
        api.failNext(c.fault(), 100);
    } else {
        goOffline();
    }
    // A missing exception is recorded as a failure and the remaining calls still run. An exception
    // that is not an ApiException is not caught here and ends the test as failed.
    const auto expectCode = [&](const std::function<void()> &call) {
        try {
            call();
            ADD_FAILURE() << "expected " << c.code;
        } catch (const ApiException &e) {
            EXPECT_EQ(e.code(), QString::fromLatin1(c.code));
        }
    };
    const auto expectCreateCode = [&](const std::function<void()> &call) {
        try {
            call();
            ADD_FAILURE() << "expected " << c.createCode;
        } catch (const ApiException &e) {
            EXPECT_EQ(e.code(), QString::fromLatin1(c.createCode));
        }
    };
    // Two of the six calls are creates: this one and createCategory. Each asks for one refresh
    // when its outcome is unknown, which gives the 2 in the server_error and offline rows; the
    // refused row stays at 0.
    expectCreateCode([&] { test::waitFor(products()->create(NewProduct{.name = "Nuevo", .priceMinor = 100})); });
    expectCode(
        [&] { test::waitFor(products()->update(QStringLiteral("p_agua"), ProductChanges{.name = "Agua grande"})); });
    expectCode([&] { test::waitFor(variants()->save(QStringLiteral("p_camiseta"), {{"variants", Json::array()}})); });
    expectCreateCode([&] { test::waitFor(products()->createCategory(QStringLiteral("Quesos"))); });
    // firstCategoryId() reads the local database, so it finds an id in the offline row too.
    expectCode([&] { test::waitFor(categories()->deleteCategory(firstCategoryId())); });
    expectCode([&] { test::waitFor(categories()->reorder({firstCategoryId()})); });
    EXPECT_EQ(test::waitFor(db->allProducts()), before);
    EXPECT_EQ(test::waitFor(db->categories()), categoriesBefore);
    // Stays 0 even where refreshes is 2, because the fixture's refresh only counts and never reads
    // the catalog.
    EXPECT_EQ(revision(), 0);
    EXPECT_EQ(refreshes, c.refreshes);
}

// The last argument makes each row's name part of the test name, so names must be unique and hold
// no spaces or dashes.
INSTANTIATE_TEST_SUITE_P(CatalogAdmin, FailedSaves,
                         ::testing::Values(FailedSave{"refused",
                                                      [] { return FakeFault::error("VALIDATION_ERROR", 422); },
                                                      "VALIDATION_ERROR", "VALIDATION_ERROR", 0},
                                           FailedSave{"server_error", [] { return FakeFault::error("INTERNAL", 500); },
                                                      "INTERNAL", "WRITE_OUTCOME_UNKNOWN", 2},
                                           FailedSave{"offline", nullptr, "OFFLINE", "WRITE_OUTCOME_UNKNOWN", 2}),
                         [](const auto &info) { return std::string(info.param.name); });

// A create's answer lost after the server made the record: asked again at once under the form's key, the server
// names what it made, and that is the record saved here; one record on the server, whatever the create.
TEST_F(CatalogAdminTest, ACreateWhoseAnswerIsLostIsAskedAgainAndMakesOneRecord) {
    const std::size_t productCount = api.data().products.size();
    const std::size_t categoryCount = api.data().categories.size();
    const std::size_t attributes = api.data().attributes.size();
    // The fault is tied to one method and path and hits a single request, so the immediate repeat
    // gets its answer.
    api.failNext(FakeFault::closeAfterCommit().on("POST", "/pos/products"));
    const CatalogProduct made =
        test::waitFor(products()->create(NewProduct{.name = "Queso de hoja", .priceMinor = 32500}));
    api.failNext(FakeFault::dropAfterCommit().on("POST", "/pos/categories"));
    const CatalogCategory category = test::waitFor(products()->createCategory(QStringLiteral("Quesos")));
    api.failNext(FakeFault::closeAfterCommit().on("POST", "/pos/attributes"));
    const VariantAttribute attribute =
        test::waitFor(variants()->createAttribute(QStringLiteral("Talla"), {QStringLiteral("S")}));
    // One more and not two, although two POSTs arrive: the second is answered with the record the
    // first one made.
    EXPECT_EQ(api.data().products.size(), productCount + 1);
    EXPECT_EQ(api.data().categories.size(), categoryCount + 1);
    EXPECT_EQ(api.data().attributes.size(), attributes + 1);
    EXPECT_EQ(made.name, QStringLiteral("Queso de hoja"));
    EXPECT_FALSE(made.id.isEmpty());
    EXPECT_EQ(category.name, QStringLiteral("Quesos"));
    EXPECT_EQ(attribute.name, QStringLiteral("Talla"));
    const auto local = test::waitFor(db->allProducts());
    EXPECT_TRUE(std::any_of(local.begin(), local.end(), [&](const CatalogProduct &p) { return p.id == made.id; }));
    for (const char *path : {"/pos/products", "/pos/categories", "/pos/attributes"}) {
        std::vector<QByteArray> keys;
        for (const auto &r : api.requests())
            if (r.method == QStringLiteral("POST") && r.path == QLatin1String(path))
                keys.push_back(r.header("Idempotency-Key"));
        // Exactly the first request and its repeat. This is an ASSERT because the lines below
        // index both keys.
        ASSERT_EQ(keys.size(), 2u) << path;
        // Two empty keys would compare equal, so the next check needs this one to mean anything.
        EXPECT_FALSE(keys[0].isEmpty());
        EXPECT_EQ(keys[0], keys[1]) << path;
    }
}

// One opening of a form keeps its key: a second save after a lost answer is the same product.
TEST_F(CatalogAdminTest, AFormsSecondSaveAfterAnUnknownOutcomeIsTheSameProduct) {
    const std::size_t productCount = api.data().products.size();
    // Passed to all three creates below, which makes them attempts at one save instead of separate
    // products.
    const FormCreate<SavedProduct> form = newFormCreate<SavedProduct>();
    // Two faults use up both the first request and its immediate repeat, so the call gives up even
    // though the server already has the product.
    api.failNext(FakeFault::closeAfterCommit().on("POST", "/pos/products"), 2);
    const NewProduct product{.name = "Queso de hoja", .priceMinor = 32500};
    try {
        (void)test::waitFor(products()->create(product, form));
        ADD_FAILURE() << "an answer lost twice went through";
    } catch (const ApiException &e) {
        EXPECT_EQ(e.code(), QStringLiteral("WRITE_OUTCOME_UNKNOWN"));
    }
    // Another name is not sent under the key whose outcome is unknown.
    EXPECT_THROW(test::waitFor(products()->create(NewProduct{.name = "Queso", .priceMinor = 32500}, form)),
                 ApiException);
    // Both faults are spent by now, so the same product under the same key gets its answer. The
    // count rises by 1 over the whole test, and the refused name in between did not spoil the
    // form.
    const CatalogProduct made = test::waitFor(products()->create(product, form));
    EXPECT_EQ(made.name, QStringLiteral("Queso de hoja"));
    EXPECT_EQ(api.data().products.size(), productCount + 1);
}

TEST_F(CatalogAdminTest, DeletingAProductTakesItOffTheCatalogAndTheTicket) {
    const CatalogProduct water = serverProduct("p_agua");
    const CatalogProduct shirt = serverProduct("p_camiseta");
    ticket()->addProduct(water);
    // Two lines of one product with different variants. Deleting by product id must take both, so
    // the ticket goes from three lines to the water alone.
    ticket()->addProduct(shirt, shirt.variants.at(0));
    ticket()->addProduct(shirt, shirt.variants.at(1));
    settle();
    ASSERT_EQ(ticketProducts().size(), 3u);

    test::waitFor(products()->deleteProduct(shirt.id));
    EXPECT_EQ(api.lastRequest().method, QStringLiteral("DELETE"));
    EXPECT_EQ(localProduct(shirt.id), std::nullopt);
    EXPECT_NE(localProduct(water.id), std::nullopt);
    EXPECT_EQ(ticketProducts(), std::vector<QString>({water.id}));
    EXPECT_EQ(revision(), 1);
    EXPECT_EQ(refreshes, 1);

    // A product no line holds: the ticket stays as it was.
    const TicketState ticketBefore = scope->read(ticketProvider);
    test::waitFor(products()->deleteProduct(QStringLiteral("p_coca")));
    // The whole ticket state is compared, not just its product ids.
    EXPECT_EQ(scope->read(ticketProvider), ticketBefore);
    EXPECT_EQ(localProduct(QStringLiteral("p_coca")), std::nullopt);
}

TEST_F(CatalogAdminTest, AProductAnotherRegisterDeletedIsStillRemovedHere) {
    const CatalogProduct water = serverProduct("p_agua");
    ticket()->addProduct(water);
    // Taken out of the server's data directly, so the delete below finds nothing there.
    std::erase_if(api.data().products, [](const Json &p) { return p.value("id", "") == "p_agua"; });

    // Must return without throwing: a product already gone from the server counts as deleted, and
    // the local row and the ticket line still have to go.
    test::waitFor(products()->deleteProduct(water.id));
    EXPECT_EQ(localProduct(water.id), std::nullopt);
    EXPECT_TRUE(ticketProducts().empty());
    EXPECT_EQ(revision(), 1);
}

TEST_F(CatalogAdminTest, AFailedDeleteKeepsTheProductEverywhere) {
    const CatalogProduct water = serverProduct("p_agua");
    ticket()->addProduct(water);
    // A 403 is a refusal, unlike a product that is already gone, so the catalog row, the ticket
    // line and the revision must all stay as they are.
    api.failNext(FakeFault::error("FORBIDDEN", 403));
    EXPECT_THROW(test::waitFor(products()->deleteProduct(water.id)), ApiException);
    EXPECT_NE(localProduct(water.id), std::nullopt);
    EXPECT_EQ(ticketProducts(), std::vector<QString>({water.id}));
    EXPECT_EQ(revision(), 0);
}

TEST_F(CatalogAdminTest, PhotosAndAttributesChangeNothingLocally) {
    // The length of 9 is four escaped bytes plus the five characters of the space and "jpeg".
    const QString url = test::waitFor(products()->uploadPhoto(QByteArray("\xFF\xD8\xFF\xE0 jpeg", 9)));
    EXPECT_TRUE(url.startsWith(QStringLiteral("https://")));
    const VariantAttribute size =
        test::waitFor(variants()->createAttribute(QStringLiteral("Talla"), {QStringLiteral("S"), QStringLiteral("M")}));
    EXPECT_EQ(size.name, QStringLiteral("Talla"));
    ASSERT_EQ(size.values.size(), 2u);
    // Neither call counts as a catalog change, so the revision does not move and no refresh is
    // asked for.
    EXPECT_EQ(revision(), 0);
    EXPECT_EQ(refreshes, 0);
}

TEST_F(CatalogAdminTest, AddingValuesSendsTheWholeListWithTheOldIdsFirst) {
    // The colours come in three shapes: a string, a null and no key at all. The request must write
    // the last two alike, as null.
    api.data().attributes.push_back({{"id", "attr_color"},
                                     {"name", "Color"},
                                     {"values",
                                      {{{"id", "v1"}, {"value", "Rojo"}, {"color", "#FF0000"}},
                                       {{"id", "v2"}, {"value", "Azul"}, {"color", nullptr}},
                                       {{"id", "v3"}, {"value", "Verde"}}}}});
    const VariantAttribute color = VariantAttribute::fromJson(api.data().attributes.back());

    // The server names the new value.
    Json replied = api.data().attributes.back();
    // Added to a copy, so the server's own attribute keeps its three values and v4 can only come
    // from the canned reply.
    replied["values"].push_back({{"id", "v4"}, {"value", "Negro"}, {"color", nullptr}});
    api.respondWith(QStringLiteral("PATCH"), QStringLiteral("/pos/attributes/attr_color"), 200,
                    {{"data", {{"attribute", replied}}}});

    const VariantAttribute saved = test::waitFor(variants()->addValues(color, {QStringLiteral("Negro")}));
    // Old values keep their ids and their order. Negro has no id yet, so it goes last with nothing
    // but its value.
    const Json expected = {{"values",
                            {{{"id", "v1"}, {"value", "Rojo"}, {"color", "#FF0000"}},
                             {{"id", "v2"}, {"value", "Azul"}, {"color", nullptr}},
                             {{"id", "v3"}, {"value", "Verde"}, {"color", nullptr}},
                             {{"value", "Negro"}}}}};
    EXPECT_EQ(api.lastRequest().method, QStringLiteral("PATCH"));
    EXPECT_EQ(api.lastRequest().path, QStringLiteral("/pos/attributes/attr_color"));
    EXPECT_EQ(api.lastRequest().body, expected);
    EXPECT_EQ(saved, VariantAttribute::fromJson(replied));
    EXPECT_EQ(revision(), 0);
    EXPECT_EQ(refreshes, 0);
}

TEST_F(CatalogAdminTest, SavedVariantsReplaceTheLocalOnes) {
    // The shirt starts with at least two variants. Sending one must leave one, because the save
    // replaces the list and does not merge into it.
    const Json body = {{"variants", {{{"label", "XL"}, {"price_minor", 50000}, {"is_active", true}}}}};
    const CatalogProduct saved = test::waitFor(variants()->save(QStringLiteral("p_camiseta"), body));
    EXPECT_EQ(api.lastRequest().method, QStringLiteral("PUT"));
    EXPECT_EQ(api.lastRequest().body, body);
    ASSERT_EQ(saved.variants.size(), 1u);
    EXPECT_EQ(localProduct(QStringLiteral("p_camiseta")), saved);
    EXPECT_EQ(revision(), 1);
    EXPECT_EQ(refreshes, 1);
}

TEST_F(CatalogAdminTest, ANewCategoryIsStoredLocally) {
    const CatalogCategory made = test::waitFor(products()->createCategory(QStringLiteral("Quesos")));
    const auto local = test::waitFor(db->categories());
    // find compares whole categories, so the stored row must equal the reply in more than its id.
    EXPECT_NE(std::find(local.begin(), local.end(), made), local.end());
    EXPECT_EQ(revision(), 1);
}

TEST_F(CatalogAdminTest, ReorderLeavesExactlyTheRepliedCategoriesInTheirPositions) {
    // Known only to the local database. A reorder that just updated positions would leave it
    // behind and break the equality below.
    test::waitFor(
        db->saveCategory(CatalogCategory{.id = QStringLiteral("cat_local"), .name = QStringLiteral("Solo aquí")}));
    std::vector<QString> ids;
    // Inserting at the front reverses the server's order: a, b, c is sent as c, b, a, so the call
    // asks for a real change.
    for (const auto &c : api.data().categories) ids.insert(ids.begin(), QString::fromStdString(c.value("id", "")));

    const CategoriesData data = test::waitFor(categories()->reorder(ids));
    std::vector<CatalogCategory> expected;
    for (const auto &entry : data.categories) expected.push_back(CategoryService::mirror(entry));
    auto local = test::waitFor(db->categories());
    std::sort(local.begin(), local.end(), [](const auto &a, const auto &b) { return a.position < b.position; });
    // The local rows are sorted by position and the expected ones stand in reply order, so this
    // checks the contents and the order together.
    EXPECT_EQ(local, expected);
    ASSERT_FALSE(local.empty());
    EXPECT_EQ(local.front().id, ids.front());
    EXPECT_EQ(revision(), 1);
}

// One edit and the exact body it must send. An empty colour alone cannot say whether to keep or to
// clear it, so colorChanged decides.
struct CategoryEdit {
    const char *name;
    std::optional<const char *> color;
    std::optional<const char *> newName;
    bool colorChanged;
    Json body;
};

class CategoryEdits : public CatalogAdminTest, public ::testing::WithParamInterface<CategoryEdit> {};

TEST_P(CategoryEdits, SendOnlyWhatChangedAndMirrorTheReply) {
    const auto &c = GetParam();
    // Keeps an absent text absent, so nullopt reaches update() as "not given" and not as an empty
    // string. The names hold accented letters, hence UTF-8.
    const auto text = [](std::optional<const char *> t) {
        return t ? std::optional<QString>(QString::fromUtf8(*t)) : std::nullopt;
    };
    const QString id = firstCategoryId();
    const CategoryEntry entry = test::waitFor(categories()->update(id, text(c.color), text(c.newName), c.colorChanged));
    EXPECT_EQ(api.lastRequest().body, c.body);
    const auto local = test::waitFor(db->categories());
    const auto it = std::find_if(local.begin(), local.end(), [&](const auto &l) { return l.id == id; });
    ASSERT_NE(it, local.end());
    // The local row must match the server's reply put through mirror(), not the values the test
    // passed in.
    EXPECT_EQ(*it, CategoryService::mirror(entry));
    EXPECT_EQ(revision(), 1);
}

// name_only passes #123456 with the flag false, and the colour must be missing from the body.
// colour_cleared passes no colour with the flag true, and the body must carry an explicit null.
INSTANTIATE_TEST_SUITE_P(
    CatalogAdmin, CategoryEdits,
    ::testing::Values(CategoryEdit{"colour_only", "#00AA55", std::nullopt, true, {{"color", "#00AA55"}}},
                      CategoryEdit{"colour_cleared", std::nullopt, std::nullopt, true, {{"color", nullptr}}},
                      CategoryEdit{"name_only", "#123456", "Lácteos", false, {{"name", "Lácteos"}}},
                      CategoryEdit{"both", "#00AA55", "Lácteos", true, {{"name", "Lácteos"}, {"color", "#00AA55"}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CatalogAdminTest, ADeletedCategoryLeavesItsProductsWithoutOne) {
    const QString id = firstCategoryId();
    // Collected before the delete, because afterwards the products no longer say which category
    // they were in.
    std::vector<QString> inside;
    for (const auto &p : test::waitFor(db->allProducts()))
        if (p.categoryId == id) inside.push_back(p.id);
    // With an empty list the loop over these products would pass without checking anything.
    ASSERT_FALSE(inside.empty());

    test::waitFor(categories()->deleteCategory(id));
    for (const auto &c : test::waitFor(db->categories())) EXPECT_NE(c.id, id);
    // The products themselves must survive: each is still found locally, with its category unset.
    for (const auto &p : inside) EXPECT_EQ(localProduct(p)->categoryId, std::nullopt);
    EXPECT_EQ(revision(), 1);
    EXPECT_EQ(refreshes, 1);
}

}  // namespace
}  // namespace ovra

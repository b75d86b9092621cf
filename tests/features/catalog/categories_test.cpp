// The categories screen: tones, the moved order, the serialised reorders against the fake API (a refusal reads
// the list again), what the edit sheet counts as a change, and the page.

#include "catalog_fixture.h"

#include "core/api/api_error.h"
#include "core/models/json.h"
#include "core/state/admin/admin_cells.h"
#include "features/catalog/categories_flow.h"
#include "features/catalog/categories_page.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_text.h"
#include "widgets/cards/cards.h"
#include "widgets/cards/pos_text_field.h"

#include <gtest/gtest.h>

#include <QLineEdit>

namespace ovra {
namespace {

using namespace Qt::StringLiterals;
using test::CatalogRig;
using test::FakeFault;

// The id doubles as the name, so an order can be read from ids alone. Without a colour the entry
// holds none, which makes `categoryTone` take the palette colour of its place.
CategoryEntry entry(const QString &id, std::optional<QString> color = std::nullopt) {
    return CategoryEntry{.id = id, .name = id, .color = std::move(color)};
}

// Reduces a list to its ids in order, so one QStringList comparison checks the length, the members
// and their places together.
QStringList ids(const std::vector<CategoryEntry> &items) {
    QStringList out;
    for (const auto &e : items) out << e.id;
    return out;
}

TEST(CategoryTones, CodesNamesAndWhatCountsAsATone) {
    EXPECT_EQ(toneHexes().size(), 8);
    EXPECT_EQ(toneHexes().front(), u"#C9876A"_s);
    // The lookup ignores case: lower-case "#c9876a" finds the first tone, index 0.
    EXPECT_EQ(toneIndexOf(u"#c9876a"_s), 0);
    EXPECT_EQ(toneIndexOf(u"#7FA07F"_s), 7);
    EXPECT_EQ(toneIndexOf(u"C9876A"_s), std::nullopt);  // no "#": no tone
    EXPECT_EQ(toneIndexOf(std::nullopt), std::nullopt);
}

TEST(CategoryTones, AStoredColourOrThePaletteColourOfThePlace) {
    std::vector<CategoryEntry> items;
    // Nine entries for eight tones, so that index 8 runs past the palette and has to start over (8
    // mod 8 = 0).
    for (int i = 0; i < 9; ++i) items.push_back(entry(QString::number(i)));
    // Three stored forms. With or without "#", and in either case, six hex digits are used as the
    // colour. "red" falls back to the palette colour of index 3, although QColor itself knows that
    // name, so stored text must not simply be handed to QColor.
    items[1].color = u"12AB34"_s;
    items[2].color = u"#12ab34"_s;
    items[3].color = u"red"_s;
    EXPECT_EQ(categoryTone(items, 1, true), QColor(u"#12AB34"_s));
    EXPECT_EQ(categoryTone(items, 2, true), QColor(u"#12AB34"_s));
    EXPECT_EQ(categoryTone(items, 3, true), QColor(u"#C49A45"_s));
    EXPECT_EQ(categoryTone(items, 8, true), QColor(u"#C9876A"_s));   // the ninth takes the first colour
    EXPECT_EQ(categoryTone(items, 1, false), QColor(u"#8E9A5B"_s));  // a restaurant ignores stored colours
    // The moved entry has no stored colour, so at index 1 it takes that place's palette colour
    // instead of the one it had at index 8: an automatic tone belongs to the place, not to the
    // category.
    const auto moved = movedCategory(items, 8, 1);
    EXPECT_EQ(categoryTone(moved, 1, true), QColor(u"#8E9A5B"_s));
}

TEST(CategoryOrder, ANewIndexCountsPlacesBeforeTheEntryWasTakenOut) {
    const std::vector<CategoryEntry> abc{entry(u"A"_s), entry(u"B"_s), entry(u"C"_s)};
    // The target 3 means "after C". Taking A out leaves B, C and shifts the places behind it down
    // by one, so A goes in at 2, the end. Moving towards the front, as in the next line, needs no
    // such correction.
    EXPECT_EQ(ids(movedCategory(abc, 0, 3)), (QStringList{u"B"_s, u"C"_s, u"A"_s}));
    EXPECT_EQ(ids(movedCategory(abc, 2, 0)), (QStringList{u"C"_s, u"A"_s, u"B"_s}));
    EXPECT_EQ(ids(movedCategory(abc, 1, 1)), (QStringList{u"A"_s, u"B"_s, u"C"_s}));
    // With three entries there is no index 5: a source out of range leaves the order as it was.
    EXPECT_EQ(ids(movedCategory(abc, 5, 0)), (QStringList{u"A"_s, u"B"_s, u"C"_s}));
}

// One row of the table below: what the sheet holds on saving, and whether that counts as a change.
// An empty `color` stands for the automatic tone. `name` becomes part of the test's name, so it
// must be unique and use only letters, digits and underscores.
struct ChangeCase {
    const char *name;
    const char16_t *typed;
    std::optional<QString> color;
    bool supportsColor;
    bool changed;
};

class CategoryChange : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(CategoryChange, OnlyANonBlankNewNameOrANewColourIsAChange) {
    // The fixed starting point of each row: a row counts as changed only against this name and
    // this colour.
    const CategoryEntry stored{.id = u"c"_s, .name = u"bebidas"_s, .color = u"#C9876A"_s};
    const auto &c = GetParam();
    EXPECT_EQ(categoryChanged(stored, QString::fromUtf16(c.typed), c.color, c.supportsColor), c.changed);
}

// Two rows show which rule wins. A blank name is no change even with a new colour beside it, and a
// new colour is ignored where colours are not supported. Blanks around the name are trimmed before
// comparing, but a difference in case counts.
INSTANTIATE_TEST_SUITE_P(Catalog, CategoryChange,
                         ::testing::Values(ChangeCase{"same", u"bebidas", u"#C9876A"_s, true, false},
                                           ChangeCase{"case_only", u"Bebidas", u"#C9876A"_s, true, true},
                                           ChangeCase{"blanks_around", u"  bebidas ", u"#C9876A"_s, true, false},
                                           ChangeCase{"blank_name_new_colour", u"   ", u"#8E9A5B"_s, true, false},
                                           ChangeCase{"new_colour", u"bebidas", u"#8E9A5B"_s, true, true},
                                           ChangeCase{"back_to_automatic", u"bebidas", std::nullopt, true, true},
                                           ChangeCase{"colour_without_support", u"bebidas", u"#8E9A5B"_s, false,
                                                      false}),
                         [](const auto &info) { return std::string(info.param.name); });

// The flow kept alive as its page keeps it, fed with the list the page watches.
struct ReorderRig {
    // Members are built in this order and destroyed in reverse. The subscriptions and the flow all
    // come from this rig's scope, so it has to stay first.
    CatalogRig r;
    Subscription keepList;
    Subscription keepFlow;
    std::shared_ptr<CategoriesFlow> flow;
    ReorderRig()
        : keepList(r.rig.scope->listen(
              categoriesAdminProvider,
              [this](const auto &, const AsyncValue<CategoriesData> &next) {
                  // A list that is being reloaded can still carry its old value, so loading states
                  // are skipped and the flow gets settled lists only.
                  if (next.hasValue() && !next.isLoading()) flow->received(*next.value());
              },
              true)),
          keepFlow(r.rig.scope->listen(categoriesFlowProvider, [](const auto &, const auto &) {})),
          flow(r.rig.scope->read(categoriesFlowProvider.notifier())) {
        // Hands over a list that was already loaded when the rig was built.
        if (const auto now = r.rig.scope->read(categoriesAdminProvider); now.hasValue()) flow->received(*now.value());
        // The drags below use indexes up to 5, the place after the last of five entries. This is
        // an EXPECT because gtest's ASSERT macros cannot be used in a constructor.
        EXPECT_TRUE(r.rig.waitUntil([&] { return flow->state().items.size() == 5; }));
        r.rig.api.clearRequests();
    }
    QStringList shown() const { return ids(flow->state().items); }
    QStringList server() {
        QStringList out;
        for (const auto &c : r.rig.api.data().categories) out << QString::fromStdString(c["id"].get<std::string>());
        return out;
    }
    // Gives the body of each PUT as text, in sending order, so one comparison covers how many
    // orders went out, which ones and in what sequence.
    QStringList sentOrders() const {
        QStringList out;
        for (const auto &req : r.rig.api.requests())
            if (req.method == u"PUT"_s) out << QString::fromStdString(req.body["ids"].dump());
        return out;
    }
};

// Three drags in a row: the first goes at once, the two made while it runs merge into one order sent after it.
TEST(CategoryReorder, DragsWhileOneIsRunningAreSentAsTheLatestOrderAfterIt) {
    ReorderRig c;
    const QStringList start = c.shown();
    // Each call moves the first entry to the end and changes the shown list before any answer
    // arrives. From A B C D E the three calls give B C D E A, then C D E A B, then D E A B C,
    // which is the order checked below.
    QCoro::Task<> first = c.flow->reorder(0, 5);
    QCoro::Task<> second = c.flow->reorder(0, 5);
    QCoro::Task<> third = c.flow->reorder(0, 5);
    const QStringList latest = c.shown();
    EXPECT_EQ(latest, (QStringList{start[3], start[4], start[0], start[1], start[2]}));
    // The waits run in reverse, yet the orders still have to go out in the sequence of the drags.
    test::waitFor(std::move(third));
    test::waitFor(std::move(second));
    test::waitFor(std::move(first));
    // The order after the second drag, starting with cat_limpieza, is missing here: the third
    // replaced it before it could be sent.
    EXPECT_EQ(c.sentOrders(),
              (QStringList{u"[\"cat_despensa\",\"cat_limpieza\",\"cat_snacks\",\"cat_frescos\",\"cat_bebidas\"]"_s,
                           u"[\"cat_snacks\",\"cat_frescos\",\"cat_bebidas\",\"cat_despensa\",\"cat_limpieza\"]"_s}));
    EXPECT_EQ(c.server(), latest);
    EXPECT_EQ(c.shown(), latest);
    EXPECT_FALSE(c.flow->state().sending);
}

// The first order is refused while a later drag waits: nothing more is sent, the list is read again and the
// screen shows the order the server holds, not one remembered from before some drag.
TEST(CategoryReorder, ARefusalInTheMiddleReadsTheListAgainAndShowsTheServersOrder) {
    ReorderRig c;
    const QStringList start = c.server();
    // A first drag that the server takes.
    test::waitFor(c.flow->reorder(4, 0));
    const QStringList afterFirst = c.server();
    EXPECT_EQ(c.shown(), afterFirst);
    // Forgets the accepted PUT, so the count at the end covers only what follows.
    c.r.rig.api.clearRequests();
    FakeFault refusal = FakeFault::error(u"INTERNAL"_s, 500);
    // Tied to PUT, so the read of the list after the refusal is not the request that fails.
    refusal.method = u"PUT"_s;
    c.r.rig.api.failNext(refusal);
    QCoro::Task<> refused = c.flow->reorder(0, 5);
    QCoro::Task<> waiting = c.flow->reorder(0, 2);
    EXPECT_NE(c.shown(), afterFirst);
    // Only the drag whose own request was refused throws. The waiting one must end normally, or
    // the next line would fail the test.
    EXPECT_THROW(test::waitFor(std::move(refused)), ApiException);
    test::waitFor(std::move(waiting));
    ASSERT_TRUE(c.r.rig.waitUntil([&] { return c.shown() == afterFirst; }));
    EXPECT_EQ(c.sentOrders().size(), 1);  // the waiting drag was not sent after the refusal
    EXPECT_EQ(c.server(), afterFirst);
    EXPECT_NE(afterFirst, start);
}

// ---- The page ----

TEST(CategoriesPage, ListsTheCategoriesWithCountsAndAPreview) {
    CatalogRig r(u"es"_s);
    r.rig.show(new CategoriesPage(r.rig.context()));
    ASSERT_TRUE(r.rig.waitUntil([&] { return r.rig.find(u"category-cat_bebidas"_s) != nullptr; }));
    EXPECT_EQ(r.rig.find<StatusPill>(u"categories-count"_s)->shownText(), u"5 CATEGORÍAS"_s);
    EXPECT_NE(r.rig.find(u"categories-preview"_s), nullptr);
    EXPECT_NE(r.rig.find(u"category-handle-cat_frescos"_s), nullptr);
}

TEST(CategoriesPage, ASaveInTheEditSheetSendsOnlyWhatChangedAndReadsTheListAgain) {
    CatalogRig r;
    r.rig.show(new CategoriesPage(r.rig.context()));
    ASSERT_TRUE(r.rig.waitUntil([&] { return r.rig.find(u"category-cat_bebidas"_s) != nullptr; }));
    r.rig.click(u"category-cat_bebidas"_s);
    ASSERT_TRUE(r.rig.waitUntil([&] { return r.rig.find(u"category-save"_s) != nullptr; }));
    r.rig.finishAnimations();
    EXPECT_FALSE(r.rig.find<AppButton>(u"category-save"_s)->isEnabled());
    r.rig.click(u"category-tone-2"_s);
    r.rig.click(u"category-save"_s);
    ASSERT_TRUE(r.rig.waitUntil([&] { return r.rig.find(u"category-save"_s) == nullptr; }));
    // Without this flag the loop would pass even if no PATCH had been sent.
    bool patched = false;
    for (const auto &req : r.rig.api.requests())
        if (req.method == u"PATCH"_s && req.path == u"/pos/categories/cat_bebidas"_s) {
            patched = true;
            EXPECT_EQ(req.body.dump(), R"({"color":"#4F8C86"})");
        }
    EXPECT_TRUE(patched);
}

// The edit sheet is on the form kit: a colour picked and picked back is no change (Escape closes at once); a new
// name is, and Escape asks before it is lost.
TEST(CategoriesPage, TheEditSheetAsksBeforeLosingAChange) {
    CatalogRig r;
    r.rig.show(new CategoriesPage(r.rig.context()));
    ASSERT_TRUE(r.rig.waitUntil([&] { return r.rig.find(u"category-cat_bebidas"_s) != nullptr; }));
    r.rig.click(u"category-cat_bebidas"_s);
    ASSERT_TRUE(r.rig.waitUntil([&] { return r.rig.find(u"category-save"_s) != nullptr; }));
    r.rig.finishAnimations();
    QLineEdit *name = r.rig.find<PosTextField>(u"category-name"_s)->lineEdit();
    r.rig.type(name, u"s"_s);
    EXPECT_TRUE(r.rig.find<AppButton>(u"category-save"_s)->isEnabled());
    r.rig.press(name, Qt::Key_Backspace);  // back to the stored name: nothing to save
    EXPECT_FALSE(r.rig.find<AppButton>(u"category-save"_s)->isEnabled());
    r.rig.type(name, u"s"_s);
    r.rig.press(name, Qt::Key_Escape);
    ASSERT_TRUE(r.rig.waitUntil([&] { return r.rig.find(u"confirm-sheet-confirm"_s) != nullptr; }));
    // Confirming here gives the typed name up: the sheet closes, and the loop below checks that
    // nothing was sent.
    r.rig.click(u"confirm-sheet-confirm"_s);
    ASSERT_TRUE(r.rig.waitUntil([&] { return r.rig.find(u"category-save"_s) == nullptr; }));
    for (const auto &req : r.rig.api.requests()) EXPECT_NE(req.method, u"PATCH"_s);
}

// Delete from the edit sheet: "Keep category" sends nothing; the yes deletes it on the server and here, and its
// products stay, uncategorized.
TEST(CategoriesPage, DeletingACategoryAsksFirstAndItsProductsStay) {
    CatalogRig r;
    r.rig.show(new CategoriesPage(r.rig.context()));
    ASSERT_TRUE(r.rig.waitUntil([&] { return r.rig.find(u"category-cat_bebidas"_s) != nullptr; }));
    r.rig.click(u"category-cat_bebidas"_s);
    ASSERT_TRUE(r.rig.waitUntil([&] { return r.rig.find(u"category-delete"_s) != nullptr; }));
    r.rig.finishAnimations();
    // A failed ASSERT inside a lambda leaves only the lambda, so the test would carry on after the
    // call.
    const auto openDelete = [&] {
        r.rig.click(u"category-delete"_s);
        ASSERT_TRUE(r.rig.waitUntil([&] { return r.rig.find(u"confirm-sheet-confirm"_s) != nullptr; }));
        r.rig.finishAnimations();
    };
    openDelete();
    r.rig.click(u"confirm-sheet-cancel"_s);
    r.rig.finishAnimations();
    // Lets pending work run first, so a DELETE sent in spite of the cancel would show up in the
    // log.
    r.rig.settle();
    EXPECT_TRUE(r.sent(u"/pos/categories"_s).filter(u"DELETE"_s).isEmpty());
    ASSERT_NE(r.rig.find(u"category-delete"_s), nullptr);  // the edit sheet is still there
    // Collected before the delete, while the products can still be found by their category. A
    // product without the key reads as null and does not match.
    QStringList drinks;
    for (const auto &p : r.rig.api.data().products)
        if (p.value("category_id", Json()) == "cat_bebidas")
            drinks << QString::fromStdString(p["id"].get<std::string>());
    // With no drinks the loop over them further down would check nothing and still pass.
    ASSERT_FALSE(drinks.isEmpty());
    openDelete();
    r.rig.click(u"confirm-sheet-confirm"_s);
    ASSERT_TRUE(r.rig.waitUntil([&] { return r.rig.toasts().contains(u"Category deleted"_s); }));
    EXPECT_TRUE(r.rig.waitUntil([&] { return r.rig.find(u"category-delete"_s) == nullptr; }));
    EXPECT_EQ(r.sent(u"/pos/categories"_s).filter(u"DELETE"_s), QStringList{u"DELETE /pos/categories/cat_bebidas"_s});
    // The category has to be gone from three places, checked in turn: the server, the local
    // database and the page's list.
    EXPECT_EQ(r.rig.api.data().find(r.rig.api.data().categories, u"cat_bebidas"_s), nullptr);
    for (const QString &id : drinks) EXPECT_NE(r.serverProduct(id), nullptr);
    for (const auto &c : test::waitFor(r.db->categories())) EXPECT_NE(c.id, u"cat_bebidas"_s);
    ASSERT_TRUE(r.rig.waitUntil([&] { return r.rig.find(u"category-cat_bebidas"_s) == nullptr; }));
}

}  // namespace
}  // namespace ovra

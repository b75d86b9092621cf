/*
 * Checks ticket totals as plain function calls, then the same totals and the catalog data as
 * reactive cells read through a Scope. The first half builds tickets by hand and compares the
 * computed amounts, in minor units, with worked figures. The second half shares a fixture whose
 * fake store feeds the cells: a test edits the store or sets a provider, flushes the scope or
 * awaits a future, then reads the result. Products edited after a load reach the catalog cell
 * through a new value in catalogChangesProvider.
 */
#include "core/ticket/ticket_totals.h"

#include "core/ticket/catalog_cells.h"
#include "core/ticket/stock_check.h"
#include "ticket_fixture.h"

#include <gtest/gtest.h>

namespace ovra {
namespace {

using test::product;
using test::productLine;
using test::ticketOf;

// The ticket is a function, so it is built inside the test body. An empty tax stands for a session
// context that has not arrived; the amounts then stay zero without an error.
struct TotalsCase {
    const char *name;
    std::function<TicketState()> ticket;
    std::optional<TicketTax> tax;
    std::int64_t gross, discounts, tax_, total;
    std::optional<QString> error;
};
class TicketTotalsOf : public ::testing::TestWithParam<TotalsCase> {};
TEST_P(TicketTotalsOf, MatchesTheEngine) {
    const auto &c = GetParam();
    const TicketTotals totals = computeTicketTotals(c.ticket(), c.tax);
    EXPECT_EQ(totals.error, c.error);
    EXPECT_EQ(totals.totals.grossMinor, c.gross);
    // The table has one discount column, so line and ticket discounts are added up before the
    // comparison.
    EXPECT_EQ(totals.totals.lineDiscountsMinor + totals.totals.ticketDiscountMinor, c.discounts);
    EXPECT_EQ(totals.totals.taxMinor, c.tax_);
    EXPECT_EQ(totals.totals.totalMinor, c.total);
    // A refused ticket must not leave partial amounts behind. Comparing the whole struct also
    // covers what the columns cannot show, such as the two discounts taken apart.
    if (c.error || c.total == 0) {
        EXPECT_EQ(totals.totals, zeroTotals());
    }
}
// The flag says whether prices already contain the 18 percent. Included, 2360 splits into 2000 and
// 360 of tax; added, 2000 grows by 360 to the same 2360.
const TicketTax kIncl{18, true};
const TicketTax kExcl{18, false};
INSTANTIATE_TEST_SUITE_P(
    Ticket, TicketTotalsOf,
    ::testing::Values(TotalsCase{"empty", [] { return TicketState{}; }, kIncl, 0, 0, 0, 0, std::nullopt},
                      TotalsCase{"before_the_session_context", [] { return ticketOf({productLine("a", "p", 1180)}); },
                                 std::nullopt, 0, 0, 0, 0, std::nullopt},
                      TotalsCase{"tax_included", [] { return ticketOf({productLine("a", "p", 1180, 2)}); }, kIncl, 2360,
                                 0, 360, 2360, std::nullopt},
                      TotalsCase{"tax_added", [] { return ticketOf({productLine("a", "p", 1000, 2)}); }, kExcl, 2000, 0,
                                 360, 2360, std::nullopt},
                      TotalsCase{"override_discount_and_exempt",
                                 [] {
                                     auto a = productLine("a", "p", 5000);
                                     // The override replaces the 5000, so the gross is 1180 + 1000
                                     // = 2180.
                                     a.priceOverrideMinor = 1180;
                                     auto b = productLine("b", "q", 1000);
                                     b.taxExempt = true;
                                     auto t = ticketOf({a, b});
                                     // The fixed 218 is a tenth of the gross and is spread in
                                     // proportion: 118 falls on the taxed line, leaving 1062, and
                                     // 100 on the exempt one. The tax inside 1062 is 1062 * 18 /
                                     // 118 = 162, and the total is 2180 - 218 = 1962.
                                     t.ticketDiscount = Discount{DiscountType::fixed, 218};
                                     return t;
                                 },
                                 kIncl, 2180, 218, 162, 1962, std::nullopt},
                      TotalsCase{"percent_above_100_is_refused",
                                 [] {
                                     auto a = productLine("a", "p", 1000);
                                     // More than 100 percent would push the line below zero. The
                                     // result is an error code with zero amounts, not a discount
                                     // capped at 100.
                                     a.lineDiscount = Discount{DiscountType::percent, 150};
                                     return ticketOf({a});
                                 },
                                 kIncl, 0, 0, 0, 0, QStringLiteral("INVALID_PERCENT")}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TicketQuantities, SumsProductLinesWeighedCountingOne) {
    auto weighed = productLine("w", "P", 500);
    weighed.measure = SaleMeasure{};
    // With a measure set the 9 is ignored and the line counts as one, so P gets 2 + 3 + 1 = 6.
    weighed.quantity = 9;
    // The service uses the id P on purpose: a count that looked at the id alone would reach 7. The
    // free line has no product, so its 4 appears nowhere.
    auto service = test::serviceLine("s", "P", 1);
    const auto t = ticketOf({productLine("a", "P", 1, 2), productLine("b", "P", 1, 3), weighed,
                             productLine("c", "Q", 1), service, TicketLine{.key = "f", .name = "free", .quantity = 4}});
    EXPECT_EQ(ticketQuantities(t), (std::map<QString, std::int64_t>{{"P", 6}, {"Q", 1}}));
}

// ---- The cells ----

class Cells : public ::testing::Test {
protected:
    Cells()
        : store(std::make_shared<test::FakeCatalogStore>()), scope({overrideWithValue(catalogStoreProvider, store)}) {
        auto shoes = product("shoes", 1000);
        shoes.categoryId = QStringLiteral("wear");
        shoes.name = QStringLiteral("Zapatos");
        auto hat = product("hat", 500);
        hat.categoryId = QStringLiteral("wear");
        hat.name = QStringLiteral("Sombrero");
        auto rice = product("rice", 200);
        rice.categoryId = QStringLiteral("food");
        rice.name = QStringLiteral("Arroz");
        // Tests rely on this order: products[1] is the hat, and pop_back() removes the shoes.
        store->products = {rice, hat, shoes};
        store->categories_ = {CatalogCategory{.id = "wear", .name = "Ropa", .position = 0, .color = std::nullopt}};
    }

    std::shared_ptr<TicketNotifier> ticket() { return scope.read(ticketProvider.notifier()); }
    std::vector<QString> ids(const ProductList &products) {
        std::vector<QString> out;
        for (const auto &p : products) out.push_back(p.id().toString());
        return out;
    }

    // Must stay declared before scope: members are initialised in declaration order, and the
    // scope's override is built from this pointer.
    std::shared_ptr<test::FakeCatalogStore> store;
    Scope scope;
};

// Without a tax the first product leaves the total at zero, so nothing is pushed. With tax
// included the totals are 1180 and 2360; with it added, 18 percent of 2360 is 424.8, rounded to
// 425, which gives 2785. The flush after each step lets each change reach the listener separately.
TEST_F(Cells, TotalsFollowTheTicketAndTheTaxAndNotifyOnlyRealChanges) {
    std::vector<std::int64_t> totals;
    auto sub = scope.listen(ticketTotalsProvider,
                            [&](const auto &, const TicketTotals &t) { totals.push_back(t.totals.totalMinor); });
    const auto p = product("p", 1180);
    ticket()->addProduct(p);
    scope.flush();
    scope.set(ticketTaxProvider, std::optional<TicketTax>(kIncl));  // the session context arrives
    scope.flush();
    ticket()->addProduct(p);
    scope.flush();
    ticket()->setCoupon(QStringLiteral("X"));  // the ticket changes, its totals do not
    scope.flush();
    scope.set(ticketTaxProvider, std::optional<TicketTax>(kExcl));
    scope.flush();
    // The ticket accepts 101 percent and the totals refuse it: they fall to zero with an error,
    // while the quantity cell still counts both pieces.
    ticket()->setLineDiscount(ticket()->state().lines[0].key, Discount{DiscountType::percent, 101});
    scope.flush();
    EXPECT_EQ(totals, (std::vector<std::int64_t>{1180, 2360, 2785, 0}));
    EXPECT_EQ(scope.read(ticketTotalsProvider).error, QStringLiteral("INVALID_PERCENT"));
    EXPECT_EQ(scope.read(ticketQuantitiesProvider), (std::map<QString, std::int64_t>{{"p", 2}}));
}

TEST_F(Cells, CatalogIsReadAgainOnlyWhenTheCatalogChanges) {
    const CatalogData first = test::await(scope.future(catalogProvider));
    EXPECT_EQ(ids(first.products), (std::vector<QString>{"rice", "hat", "shoes"}));
    EXPECT_EQ(first.byId(QStringLiteral("hat"))->priceMinor, 500);
    EXPECT_FALSE(first.byId(QStringLiteral("gone")));
    auto sub = scope.listen(catalogProvider, [](const auto &, const auto &) {});
    // A ticket change must not reload the catalog, so the load count below stays at 1.
    scope.read(ticketProvider.notifier())->addProduct(product("p", 1));
    scope.flush();
    EXPECT_EQ(store->productLoads, 1);

    store->products.pop_back();
    // The new change number makes the cell load again. The future is fetched anew after it and
    // gives the second load, without the shoes.
    scope.set(catalogChangesProvider, std::int64_t{1});
    const CatalogData second = test::await(scope.future(catalogProvider));
    EXPECT_EQ(store->productLoads, 2);
    EXPECT_EQ(second.products.size(), 2u);
}

// The cell keeps the failure as its state: awaiting it throws, reading it reports an error, and
// the overstock cell falls back to an empty list.
TEST_F(Cells, AStoreFailureIsTheCellsErrorAndTheNextChangeRetries) {
    store->failing = true;
    EXPECT_THROW((void)test::await(scope.future(catalogProvider)), std::runtime_error);
    EXPECT_TRUE(scope.read(catalogProvider).hasError());
    EXPECT_TRUE(scope.read(overstockProvider).empty());
    store->failing = false;
    scope.set(catalogChangesProvider, std::int64_t{1});
    EXPECT_EQ(test::await(scope.future(catalogProvider)).products.size(), 3u);
}

TEST_F(Cells, VisibleProductsBySearchAndCategory) {
    EXPECT_EQ(ids(test::await(scope.future(visibleProductsProvider))), (std::vector<QString>{"rice", "hat", "shoes"}));
    scope.set(selectedCategoryProvider, std::optional<QString>(QStringLiteral("wear")));
    EXPECT_EQ(ids(test::await(scope.future(visibleProductsProvider))), (std::vector<QString>{"hat", "shoes"}));
    // The category is still set, so both filters apply. Lower-case "zap" finds "Zapatos", so the
    // search ignores case.
    scope.set(searchQueryProvider, QStringLiteral("zap"));
    EXPECT_EQ(ids(test::await(scope.future(visibleProductsProvider))), (std::vector<QString>{"shoes"}));
    scope.set(searchQueryProvider, QString());
    scope.set(selectedCategoryProvider, std::optional<QString>());
    EXPECT_EQ(ids(test::await(scope.future(visibleProductsProvider))).size(), 3u);
}

// Writes the time in UTC with milliseconds. Lines go in unchecked, which lets a test mix in broken
// entries.
Json sale(const QDateTime &soldAt, const char *status, Json lines) {
    return Json{{"sold_at", soldAt.toUTC().toString(Qt::ISODateWithMs).toStdString()},
                {"status", status},
                {"lines", std::move(lines)}};
}

TEST_F(Cells, FavoritesCountTheLastThirtyDays) {
    const QDateTime now = store->clock;
    // The junk string and the null product are skipped, a line without a quantity counts as 1, and
    // 3.9 is cut to 3. Voided and cancelled sales add nothing, or rice would reach 103. Hat and
    // shoes tie at 1, with hat first.
    store->sales = {
        sale(now, "completed", Json::array({{{"product_id", "hat"}, {"quantity", 1}}, "junk"})),
        sale(now, "voided", Json::array({{{"product_id", "rice"}, {"quantity", 50}}})),
        sale(now.addDays(-1), "cancelled", Json::array({{{"product_id", "rice"}, {"quantity", 50}}})),
        sale(now.addDays(-31), "completed", Json::array({{{"product_id", "shoes"}, {"quantity", 40}}})),
        sale(now.addDays(-2), "completed", Json::array({{{"product_id", "shoes"}}, {{"product_id", nullptr}}})),
        Json{{"sold_at", "not a date"}, {"lines", Json::array({{{"product_id", "rice"}, {"quantity", 3.9}}})}},
        Json{{"status", "completed"}},
        sale(now, "completed", Json::array({{{"product_id", "deleted"}, {"quantity", 99}}})),
    };
    // rice 3 (undated sale counts), deleted 99 (left the catalog), hat 1, shoes 1 (the old 40 do not count).
    EXPECT_EQ(bestSellingProductIds(store->sales, now), (std::vector<QString>{"deleted", "rice", "hat", "shoes"}));
    EXPECT_EQ(ids(test::await(scope.future(favoritesProvider))), (std::vector<QString>{"rice", "hat", "shoes"}));
}

TEST_F(Cells, FavoritesStopAtTwelveWithoutReplacingDeletedProducts) {
    Json lines = Json::array();
    std::vector<CatalogProduct> products;
    for (int i = 0; i < 14; ++i) {
        const QString id = QStringLiteral("p%1").arg(i);
        lines.push_back({{"product_id", id.toStdString()}, {"quantity", 100 - i}});
        // p3 ranks fourth with 97 sold but is left out of the catalog.
        if (i != 3) products.push_back(product(id, 1));
    }
    const CatalogData catalog{ProductList::of(products), {}};
    const auto favorites = favoritesFrom({sale(store->clock, "completed", lines)}, catalog, store->clock);
    // The cut to twelve comes before the catalog lookup: p0 to p11 are picked, p3 drops out and 11
    // remain. The other way round there would be twelve, ending with p12.
    EXPECT_EQ(favorites.size(), 11u);
    EXPECT_EQ(favorites.back().id(), QStringLiteral("p11"));
}

// A wrong type for the line list or for an id throws, unlike a stray string entry or a null id,
// which the ranking passes over.
TEST_F(Cells, FavoritesRefuseMalformedLines) {
    EXPECT_THROW((void)bestSellingProductIds({Json{{"lines", "x"}}}, store->clock), JsonTypeError);
    EXPECT_THROW((void)bestSellingProductIds({Json{{"lines", Json::array({{{"product_id", 5}}})}}}, store->clock),
                 JsonTypeError);
}

TEST_F(Cells, ParkedCountFollowsTheStore) {
    std::vector<std::int64_t> counts;
    auto sub = scope.listen(parkedCountProvider, [&](const auto &, const AsyncValue<std::int64_t> &v) {
        // The loading state has no value and is kept out of the list.
        if (v.value()) counts.push_back(*v.value());
    });
    EXPECT_TRUE(scope.read(parkedCountProvider).isLoading());
    store->parkedChanged(2);
    scope.flush();
    // Repeating the same count must not notify, hence two entries for three calls.
    store->parkedChanged(2);
    scope.flush();
    store->parkedChanged(3);
    scope.flush();
    EXPECT_EQ(counts, (std::vector<std::int64_t>{2, 3}));
}

TEST_F(Cells, OverstockWaitsForTheCatalog) {
    store->products[1].trackStock = true;  // hat
    store->products[1].stock = 1;
    const auto hat = store->products[1];
    // Set before the catalog is first read, so the load stays pending while the ticket already
    // holds 2 hats against a stock of 1.
    store->holding = true;
    ticket()->addProduct(hat);
    ticket()->addProduct(hat);
    auto sub = scope.listen(overstockProvider, [](const auto &, const auto &) {});
    EXPECT_TRUE(scope.read(overstockProvider).empty());  // still loading
    store->release();
    (void)test::await(scope.future(catalogProvider));
    scope.flush();
    const auto warnings = scope.read(overstockProvider);
    // Stops the test on an empty list, where warnings[0] would read out of bounds.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], (Overstock{"hat", std::nullopt, "Sombrero", 2, 1}));
}

}  // namespace
}  // namespace ovra

// The catalog read cells on the app's own store.

#include "core/db/pos_database.h"
#include "core/ticket/catalog_cells.h"

#include "ticket_fixture.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ovra {
namespace {

// Runs the catalog providers against a real database in a temporary directory, so search,
// favorites and the parked count are answered by stored data.
TEST(DatabaseCells, CatalogSearchAndParkedCountComeFromTheStore) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The clock is fixed so the sale saved below, dated the day before, stays recent whenever the
    // test runs.
    const QDateTime now(QDate(2024, 5, 31), QTime(12, 0));
    auto shared =
        std::make_shared<PosDatabase>(PosDatabase::Options{.path = dir.filePath(PosDatabase::fileName()),
                                                           .tempDirectory = dir.filePath(QStringLiteral("tmp")),
                                                           .now = [now] { return now; }});
    PosDatabase &db = *shared;
    auto rice = test::product("rice", 200);
    rice.name = QStringLiteral("Arroz");
    auto hat = test::product("hat", 500);
    hat.name = QStringLiteral("Sombrero");
    test::await(db.applyCatalog(CatalogDelta{.version = 3, .full = true, .products = {rice, hat}}));
    // The only sale is for the hat, which is why favorites later hold the hat and not the rice.
    test::await(db.saveLocalSale(QStringLiteral("s1"),
                                 Json{{"sold_at", "2024-05-30T10:00:00.000Z"},
                                      {"status", "completed"},
                                      {"lines", Json::array({{{"product_id", "hat"}, {"quantity", 2}}})}},
                                 std::nullopt, now));

    Scope scope({overrideWithValue(catalogStoreProvider, catalogStoreFor(shared))});
    const CatalogData catalog = test::await(scope.future(catalogProvider));
    ASSERT_EQ(catalog.products.size(), 2u);
    // Arroz sorts before Sombrero; ordering by id would put hat first.
    EXPECT_EQ(catalog.products[0].id(), QStringLiteral("rice"));  // by folded name

    // The lower-case fragment must still find Sombrero.
    scope.set(searchQueryProvider, QStringLiteral("somb"));
    const auto visible = test::await(scope.future(visibleProductsProvider));
    ASSERT_EQ(visible.size(), 1u);
    EXPECT_EQ(visible[0].id(), QStringLiteral("hat"));

    const auto favorites = test::await(scope.future(favoritesProvider));
    ASSERT_EQ(favorites.size(), 1u);
    EXPECT_EQ(favorites[0].id(), QStringLiteral("hat"));

    std::vector<std::int64_t> counts;
    auto sub = scope.listen(parkedCountProvider, [&](const auto &, const AsyncValue<std::int64_t> &v) {
        // Updates without a value, such as loading, are skipped, so the list holds real counts
        // only.
        if (v.value()) counts.push_back(*v.value());
    });
    const auto settle = [&] {
        (void)test::await(db.parkedCount());  // the store answers in order: the watch's count came first
        // Qt has to deliver the queued answer before flush can pass it on to the listener.
        QCoreApplication::processEvents();
        scope.flush();
    };
    // Settling before parking lets the initial 0 arrive separately; otherwise the listener might
    // see only the 1.
    settle();
    test::await(db.parkSale(QStringLiteral("t1"), Json::object(), std::nullopt));
    settle();
    EXPECT_EQ(counts, (std::vector<std::int64_t>{0, 1}));
}

}  // namespace
}  // namespace ovra

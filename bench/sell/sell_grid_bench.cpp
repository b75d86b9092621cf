// The sell grid's own road on a large catalog: a keystroke in the search field until the tiles on screen are laid out
// and painted with the new results, beside the store's own search for the same keystrokes as the baseline.
//
//   keystroke   a character typed into the search field (the field cleared between words, as a cashier does),
//               the sell keyboard's reading of it (quantity prefix off) into searchQueryProvider
//   cells       visibleProductsProvider settles with the new list (through the store's worker)
//   grid        the page's render: ProductGridData for the new list and the ticket's quantities, ProductGrid::setData,
//               then the grid's viewport paints its tiles (offscreen platform, a 1366 x 860 window less the ticket
//               column); a third of the products carry a photo, so the photo path is painted too
//   baseline    PosDatabase::searchProductList for the same texts in the same order (the store alone), end to end
//               through its worker
//
// Usage: bench_sell_grid [products] [variants]   (defaults 100000 and 50000)

#include "core/db/pos_database.h"
#include "core/router/router_nav.h"
#include "core/ticket/catalog_cells.h"
#include "features/sell/product_grid.h"
#include "features/sell/sell_cells.h"
#include "features/sell/sell_rules.h"
#include "l10n/app_localizations.h"
#include "widgets/kit/image_cache.h"
#include "widgets/lists/virtual_view.h"
#include "widgets/navigation/root_navigator.h"
#include "widgets/navigation/screen_context.h"

#include "../bench_harness.h"
#include "../db/generated_catalog.h"

#include <QApplication>
#include <QBoxLayout>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <cstdio>
#include <string>

using namespace ovra;
using namespace ovra::bench;
using namespace ovra::bench::road;

namespace {

// Eight small pictures on disk, the photos of every third product.
std::vector<QString> writePictures(const QTemporaryDir &dir) {
    std::vector<QString> out;
    for (int i = 0; i < 8; ++i) {
        QImage image(QSize(640, 480), QImage::Format_RGB32);
        image.fill(QColor::fromHsv(i * 45, 120, 220));
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor::fromHsv(i * 45, 200, 120));
        p.drawEllipse(QRectF(200, 120, 240, 260));
        p.end();
        const QString path = dir.filePath(QStringLiteral("photo-%1.jpg").arg(i));
        image.save(path, "JPG", 85);
        out.push_back(QUrl::fromLocalFile(path).toString());
    }
    return out;
}

}  // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::size_t productCount = argc > 1 ? std::stoul(argv[1]) : 100000;
    const std::size_t variantCount = argc > 2 ? std::stoul(argv[2]) : 50000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("catalog.sqlite"));
    const std::vector<QString> pictures = writePictures(dir);

    std::printf("Generating %zu products with %zu variants...\n", productCount, variantCount);
    {
        PosDatabase db({.path = path, .tempDirectory = {}, .now = {}});
        CatalogDelta delta = generate(productCount, variantCount);
        for (std::size_t i = 0; i < delta.products.size(); i += 3) delta.products[i].photoUrl = pictures[i / 3 % 8];
        QCoro::waitFor(db.applyCatalog(std::move(delta)));
    }

    auto db = std::make_shared<PosDatabase>(PosDatabase::Options{.path = path, .tempDirectory = {}, .now = {}});
    Scope scope({overrideWithValue(catalogStoreProvider, catalogStoreFor(db))});
    StillNav nav(QStringLiteral("/sell"));
    RootNavigator navigator(lookupAppLocalizations(QStringLiteral("es")));
    navigator.resize(1366, 860);
    const ScreenContext context(scope, nav, navigator);

    // The sell page's centre: the search field above the grid, as wide as the page less its ticket column.
    QWidget centre;
    centre.resize(1366 - 400, 860);
    auto *column = new QVBoxLayout(&centre);
    auto *search = new QLineEdit;
    column->addWidget(search);
    auto *grid = new ProductGrid(context);
    column->addWidget(grid, 1);
    centre.show();
    PaintSeen seen(grid->view()->viewport());

    // The page's render of the grid, from the cells, on the next turn as its screen watcher does.
    int rendered = 0;
    bool renderChanged = false;
    QElapsedTimer keystrokeTimer;
    double renderAtMs = 0;  // when the page's render began, in the keystroke being timed
    const auto render = [&] {
        renderAtMs = keystrokeTimer.isValid() ? msSince(keystrokeTimer) : 0;
        const AsyncValue<ProductList> visible = scope.read(visibleProductsProvider);
        const AsyncValue<CatalogData> catalog = scope.read(catalogProvider);
        ProductGridData data;
        if (scope.read(searchQueryProvider).isEmpty()) {
            data.fixed = {
                {FixedTileKind::freeAmount, QStringLiteral("edit_note"), QStringLiteral("Monto libre"), 0, false},
                {FixedTileKind::favorites, QStringLiteral("star"), QStringLiteral("Favoritos"), 0, false}};
        }
        data.products = visible.value().value_or(ProductList());
        if (catalog.value()) data.categories = catalog.value()->categories;
        data.highlight = scope.read(gridHighlightProvider);
        data.language = QStringLiteral("es");
        renderChanged = !(data == grid->data());
        grid->setData(std::move(data));
        ++rendered;
    };
    auto watchVisible = scope.listen(visibleProductsProvider, [&](const auto &, const auto &next) {
        if (!next.isLoading() && next.hasValue()) QMetaObject::invokeMethod(&centre, render, Qt::QueuedConnection);
    });
    auto watchCatalog = scope.listen(catalogProvider, [&](const auto &, const auto &next) {
        if (!next.isLoading() && next.hasValue()) QMetaObject::invokeMethod(&centre, render, Qt::QueuedConnection);
    });
    QObject::connect(search, &QLineEdit::textChanged, &centre, [&](const QString &text) {
        scope.set(searchQueryProvider, parseQuantityEntry(text).text);
        scope.set(gridHighlightProvider, std::optional<int>{});
    });

    QElapsedTimer firstLoad;
    firstLoad.start();
    spinUntil([&] { return rendered >= 1 && scope.read(catalogProvider).hasValue() && seen.paints > 0; });
    const double firstLoadMs = msSince(firstLoad);
    // The pictures of the first screen, in memory before anything is timed.
    spinUntil([&] {
        for (const QString &url : pictures)
            if (ImageCache::instance().status(url) == ImageCache::Status::loading) return false;
        return true;
    });

    // One keystroke: from the field's change to the viewport painted with the list it asked for.
    std::vector<double> road, afterCells;
    std::size_t shown = 0, lost = 0;
    const auto keystroke = [&](const std::function<void()> &type) {
        const int renderedBefore = rendered, paintsBefore = seen.paints;
        const QString queryBefore = scope.read(searchQueryProvider);
        QElapsedTimer &timer = keystrokeTimer;
        timer.start();
        type();
        double cellsMs = 0;
        // A keystroke that leaves the search as it was (a second space) changes nothing on screen.
        if (scope.read(searchQueryProvider) != queryBefore) {
            if (!spinUntil([&] { return rendered > renderedBefore; })) ++lost;
            cellsMs = renderAtMs;
            // Nothing new for the grid (no results again) repaints nothing.
            if (renderChanged && !spinUntil([&] { return seen.paints > paintsBefore; })) ++lost;
        }
        const double total = msSince(timer);
        road.push_back(total);
        afterCells.push_back(total - cellsMs);
        shown += static_cast<std::size_t>(grid->view()->visibleItems().size());
    };
    const auto typed = keystrokes();
    std::vector<QString> searched;  // what the keystrokes of a round asked the cells for, in order
    for (int round = 0; round < 4; ++round) {
        const bool warmUp = round == 0;
        const std::size_t kept = road.size();
        searched.clear();
        for (const QString &query : typed) {
            if (query.size() == 1 && !search->text().isEmpty()) {
                keystroke([&] { search->clear(); });
                searched.push_back(scope.read(searchQueryProvider));
            }
            keystroke([&] { search->insert(query.right(1)); });
            searched.push_back(scope.read(searchQueryProvider));
        }
        if (warmUp) {
            road.resize(kept);
            afterCells.resize(kept);
            shown = 0;
            lost = 0;
        }
    }
    keystroke([&] { search->clear(); });
    // The tiles on screen repainted with nothing changed (the full catalog and the fixed tiles, as after a clear).
    std::vector<double> repaints;
    for (int i = 0; i < 60; ++i) {
        QElapsedTimer timer;
        timer.start();
        grid->view()->viewport()->repaint();
        repaints.push_back(msSince(timer));
    }

    // The baseline: the store alone asked for the same texts in the same order, through its worker, three times.
    const std::vector<double> store =
        timeEach(3, searched, [&](const QString &query) { (void)QCoro::waitFor(db->searchProductList(query)); });

    std::printf(
        "\nCatalog of %zu products, %zu variants (a third with photos); grid %d x %d, %d columns; first load "
        "%.0f ms\n",
        productCount, variantCount, grid->width(), grid->height(), grid->columns(), firstLoadMs);
    printPercentileHeader();
    printPercentileRow("keystroke -> visible tiles painted", road, "p99 < 16");
    printPercentileRow("  of which: the page's render to painted", afterCells, "");
    printPercentileRow("repaint of the tiles on screen alone", repaints, "");
    printPercentileRow("baseline: the store's search alone", store, "");
    std::printf("\nratio of the p99s, grid road / store search: %.2f\n",
                percentile(road, 0.99) / percentile(store, 0.99));
    std::printf(
        "%zu keystrokes timed (3 rounds of %zu texts typed, the field cleared between words); %.1f tiles on "
        "screen on average\n",
        road.size(), typed.size(), static_cast<double>(shown) / static_cast<double>(road.size()));
    if (lost > 0) std::printf("WARNING: %zu keystrokes never reached the screen within 5 s\n", lost);
    return lost > 0 ? 1 : 0;
}

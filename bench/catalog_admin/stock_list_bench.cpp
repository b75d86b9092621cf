// The stock screen's list on a large catalog, on the page's own road:
//
//   keystroke   a character typed into the page's search field (cleared between words) until the list's viewport
//               has painted the rows it filtered: stockSearchProvider, the page's render (filter of the sorted
//               rows), the virtual list's count, the paint of the rows on screen
//   scroll      one frame of a scroll through the list: the scroll bar moved by a third of the viewport, then the
//               viewport painted
//   baselines   the store's own search for the same keystrokes (PosDatabase::searchProductList, through its
//               worker), and the viewport repainted without moving
//
// Usage: bench_stock_list [products] [variants]   (defaults 100000 and 50000)

#include "core/db/pos_database.h"
#include "core/router/router_nav.h"
#include "core/ticket/catalog_cells.h"
#include "features/catalog/stock_flow.h"
#include "features/catalog/stock_page.h"
#include "l10n/app_localizations.h"
#include "widgets/cards/pos_text_field.h"
#include "widgets/lists/virtual_view.h"
#include "widgets/navigation/root_navigator.h"
#include "widgets/navigation/screen_context.h"

#include "../bench_harness.h"
#include "../db/generated_catalog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <cstdio>
#include <string>

using namespace ovra;
using namespace ovra::bench;
using namespace ovra::bench::road;

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::size_t productCount = argc > 1 ? std::stoul(argv[1]) : 100000;
    const std::size_t variantCount = argc > 2 ? std::stoul(argv[2]) : 50000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("catalog.sqlite"));
    std::printf("Generating %zu products with %zu variants...\n", productCount, variantCount);
    {
        PosDatabase db({.path = path, .tempDirectory = {}, .now = {}});
        CatalogDelta delta = generate(productCount, variantCount);
        // Half the variants carry a stock of their own, so variant rows are listed too.
        for (std::size_t i = 0; i < delta.products.size(); ++i)
            for (std::size_t v = 0; v < delta.products[i].variants.size(); ++v)
                if ((i + v) % 2 == 0) delta.products[i].variants[v].stock = static_cast<std::int64_t>((i * 7 + v) % 40);
        QCoro::waitFor(db.applyCatalog(std::move(delta)));
    }

    auto db = std::make_shared<PosDatabase>(PosDatabase::Options{.path = path, .tempDirectory = {}, .now = {}});
    Scope scope({overrideWithValue(catalogStoreProvider, catalogStoreFor(db))});
    StillNav nav(QStringLiteral("/stock"));
    RootNavigator navigator(lookupAppLocalizations(QStringLiteral("es")));
    navigator.resize(1366, 860);
    navigator.show();
    const ScreenContext context(scope, nav, navigator);
    auto *page = new StockPage(context);
    navigator.replaceAll(page);
    page->resize(navigator.size());
    PaintSeen seen(page->list()->viewport());

    QElapsedTimer firstLoad;
    firstLoad.start();
    spinUntil([&] { return !page->shownRows().empty() && seen.paints > 0; });
    const double firstLoadMs = msSince(firstLoad);
    const std::size_t allRows = page->shownRows().size();
    QLineEdit *search = page->findChild<PosTextField *>(QStringLiteral("stock-search"))->lineEdit();

    // One keystroke: from the field's change to the viewport painted with the rows it asked for.
    std::vector<double> road;
    std::size_t lost = 0;
    const auto keystroke = [&](const std::function<void()> &type) {
        const int paintsBefore = seen.paints;
        QElapsedTimer timer;
        timer.start();
        type();
        // The page took the new text in, and the rows on screen were painted (no paint when nothing is listed).
        if (!spinUntil([&] { return page->shownSearch() == search->text(); })) ++lost;
        if (page->list()->isVisible() && !spinUntil([&] { return seen.paints > paintsBefore; })) ++lost;
        road.push_back(msSince(timer));
    };
    const auto typed = keystrokes();
    std::vector<QString> searched;
    for (int round = 0; round < 4; ++round) {
        const bool warmUp = round == 0;
        const std::size_t kept = road.size();
        searched.clear();
        for (const QString &query : typed) {
            if (query.size() == 1 && !search->text().isEmpty()) keystroke([&] { search->clear(); });
            keystroke([&] { search->insert(query.right(1)); });
            searched.push_back(search->text());
        }
        if (warmUp) {
            road.resize(kept);
            lost = 0;
        }
    }
    keystroke([&] { search->clear(); });

    // Scrolling the whole list, a third of the viewport per frame; and the same frame without moving.
    VirtualListView *list = page->list();
    QScrollBar *bar = list->verticalScrollBar();
    const int step = std::max(1, list->viewport()->height() / 3);
    std::vector<double> scroll, still;
    for (int frame = 0; frame < 600 && bar->value() < bar->maximum(); ++frame) {
        QElapsedTimer timer;
        timer.start();
        bar->setValue(bar->value() + step * 97);  // far strides: every frame shows rows not painted before
        list->viewport()->repaint();
        scroll.push_back(msSince(timer));
        QElapsedTimer stillTimer;
        stillTimer.start();
        list->viewport()->repaint();
        still.push_back(msSince(stillTimer));
    }

    const std::vector<double> store =
        timeEach(3, searched, [&](const QString &query) { (void)QCoro::waitFor(db->searchProductList(query)); });

    std::printf("\nCatalog of %zu products, %zu variants: %zu stock rows; first load %.0f ms\n", productCount,
                variantCount, allRows, firstLoadMs);
    printPercentileHeader();
    printPercentileRow("keystroke -> filtered rows painted", road, "p99 < 16");
    printPercentileRow("scroll frame (move and paint)", scroll, "p99 < 16");
    printPercentileRow("baseline: the store's search alone", store, "");
    printPercentileRow("baseline: repaint without moving", still, "");
    std::printf("\nratio of the p99s, keystroke / store search: %.2f; scroll / still repaint: %.2f\n",
                percentile(road, 0.99) / std::max(0.001, percentile(store, 0.99)),
                percentile(scroll, 0.99) / std::max(0.001, percentile(still, 0.99)));
    std::printf("keystrokes timed: %zu (lost %zu)\n", road.size(), lost);
    return 0;
}

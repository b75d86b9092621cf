// The sell page's own road on a large catalog, as the register meets it: the real SellPage in a scope made as the
// app makes it (its root overrides over the register's data folder), shown in a root navigator at 1366 x 860 (the wide
// layout, with the ticket column), and typed into with key events. The catalog reaches the store by the sync road: a
// child process serves the demo business with `products` more products over HTTP (the fake staff API, as the demo
// server does), and the register's API client, CatalogSync and PosDatabase::applyCatalog put it into the store, whose
// decoded catalog the searches then read. While the keys are typed the stock refresh of the same shop runs beside
// them as the register runs it (StockSync, every level asked for; a change moves the catalog revision the sell page's
// cells watch), one after the other with half a second between; the server changes the levels of 200 products every
// second, as sales elsewhere do.
//
//   keystroke   a key event sent where the window sends it (the focused widget, else the window), a character
//               of a text a cashier types, or Escape to clear the search before the next word; timed from the
//               event until the search field has painted the new text, the visible-products cell has settled
//               with the new list, and the grid's viewport has painted while holding that list (checked at the
//               paint itself, so the timer never stops on an older paint); a keystroke whose list is the one
//               already shown (nothing new for the tiles) stops at the field's paint and the settled cell.
//               Reported whole, and apart by the letter's place in the search: the first letter (which matches
//               most of the catalog), the second, the third and later, and Escape
//   first load  from the page pushed onto the navigator to the first paint of the grid with product tiles
//               (reading and decoding the whole store included); a page that shows none within the bound is
//               reported as a failure
//   repaint     the grid's viewport repainted with nothing changed (the tiles of the full catalog, no search)
//   baseline    PosDatabase::searchProductList for the same texts in the same order (the store alone), end to end
//               through its worker
//
// A third of the products carry a photo, so the photo path is painted too.
//
// Usage: bench_sell_grid [products] [variants]   (defaults 100000 and 50000; 300000 150000 works too)
//        bench_sell_grid --serve [products] [variants]   (the server alone: what the benchmark starts as its child)
//        OVRA_BENCH_NO_STOCK=1 bench_sell_grid   (the same keys without the stock refresh beside them)

#include "app/process_secret_store.h"
#include "app/root_scope.h"
#include "core/api/api_client.h"
#include "core/async/clock.h"
#include "core/data/pos_repository.h"
#include "core/db/catalog_revision.h"
#include "core/db/pos_database.h"
#include "core/prefs/shared_preferences.h"
#include "core/state/providers.h"
#include "core/sync/catalog_sync.h"
#include "core/ticket/catalog_cells.h"
#include "widgets/kit/product_grid.h"
#include "features/sell/sell_page.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_theme_binding.h"
#include "widgets/kit/image_cache.h"
#include "widgets/lists/virtual_view.h"
#include "widgets/navigation/root_navigator.h"
#include "widgets/navigation/screen_context.h"

#include "../bench_harness.h"
#include "../db/generated_catalog.h"
#include "fake_api/fake_api.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScopeGuard>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <array>
#include <cstdio>
#include <random>

#include <sys/resource.h>
#include <time.h>
#include <string>

using namespace ovra;
using namespace ovra::bench;
using namespace ovra::bench::road;

namespace {

// Eight small pictures on disk, the photos of every third product.
std::vector<QString> writeSellBenchPictures(const QTemporaryDir &dir) {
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

// Counts the paints of the grid's viewport and notes, at the paint itself, whether the grid then holds what the
// keystroke being timed asked for: the paint that puts its tiles on screen (never an older one).
class GridPaintSeen final : public QObject {
public:
    GridPaintSeen(ProductGrid *grid) : grid_(grid) { grid->view()->viewport()->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() != QEvent::Paint) return false;
        if (wanted && wanted()) wantedPainted = true;
        if (!grid_->data().products.empty()) productPaints = true;
        return false;
    }
    ProductGrid *grid_;
    std::function<bool()> wanted;
    bool wantedPainted = false;
    bool productPaints = false;
};

// A key as the keyboard sends it: its code and the text it types.
struct SellBenchKey {
    int key = 0;
    QString text;
};

// The key a character is typed with (ASCII only: what the typed texts hold).
SellBenchKey keyFor(QChar c) {
    return {c == u' ' ? int(Qt::Key_Space) : int(c.toUpper().unicode()), QString(c)};
}

// Sends a press and a release where the window sends keys: the focused widget, else the window.
void sendKey(QWidget *window, const SellBenchKey &key) {
    QKeyEvent press(QEvent::KeyPress, key.key, Qt::NoModifier, key.text);
    QCoreApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : window, &press);
    QKeyEvent release(QEvent::KeyRelease, key.key, Qt::NoModifier, key.text);
    QCoreApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : window, &release);
}

// The server child: the demo business with `productCount` more products (every third with a photo), changing the
// levels of 200 products every second. It prints where it listens and serves until it is ended.
int serve(std::size_t productCount, std::size_t variantCount) {
    QTemporaryDir dir;
    const std::vector<QString> pictures = writeSellBenchPictures(dir);
    test::FakeApi api;
    api.seedDemo();
    const QString device = api.addDevice(QStringLiteral("reg_1"));
    const QString staff = api.addSession(QStringLiteral("emp_cashier"));
    {
        CatalogDelta extra = generate(productCount, variantCount);
        for (std::size_t i = 0; i < extra.products.size(); i += 3) extra.products[i].photoUrl = pictures[i / 3 % 8];
        auto &products = api.data().products;
        products.reserve(products.size() + extra.products.size());
        for (const auto &p : extra.products) products.push_back(p.toJson());
    }
    std::mt19937 rng(7);
    QTimer sales;
    QObject::connect(&sales, &QTimer::timeout, [&] {
        auto &products = api.data().products;
        for (int i = 0; i < 200; ++i) {
            Json &product = products[rng() % products.size()];
            if (product.value("track_stock", false)) product["stock"] = static_cast<std::int64_t>(rng() % 300);
        }
    });
    sales.start(1000);
    std::printf("serving %s %s %s\n", qPrintable(api.baseAddress()), qPrintable(device), qPrintable(staff));
    std::fflush(stdout);
    return QCoreApplication::exec();
}

// The pause between two keys, as a quick cashier types.
constexpr qint64 kKeyGapMs = 25;

// Where a keystroke stands: the place of its letter in the search (1, 2, 3 and later), or Escape.
enum class KeyPlace : std::uint8_t { first, second, later, escape };

}  // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool serveOnly = argc > 1 && std::string(argv[1]) == "--serve";
    const int first = serveOnly ? 2 : 1;
    const std::size_t productCount = argc > first ? std::stoul(argv[first]) : 100000;
    const std::size_t variantCount = argc > first + 1 ? std::stoul(argv[first + 1]) : 50000;
    if (serveOnly) {
        QCoreApplication app(argc, argv);
        return serve(productCount, variantCount);
    }
    QApplication app(argc, argv);
    bindApplicationTheme();
    QTemporaryDir dir;

    // The shop's server in a process of its own, as a real one is: its work is never the register's.
    std::printf("Serving the demo business with %zu more products (%zu variants)...\n", productCount, variantCount);
    std::fflush(stdout);
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--serve"), QString::number(productCount), QString::number(variantCount)});
    QStringList served;
    while (served.size() != 4 && server.waitForReadyRead(120000)) {
        while (server.canReadLine()) {
            const QStringList words = QString::fromUtf8(server.readLine()).trimmed().split(u' ');
            if (words.size() == 4 && words[0] == u"serving") served = words;
        }
    }
    if (served.size() != 4) {
        std::printf("FAILED: the server child did not start\n");
        return 1;
    }
    const auto endServer = qScopeGuard([&] {
        server.kill();
        server.waitForFinished();
    });

    // The app's scope over the register's data folder: its root overrides, a keychain in memory.
    const QString dataDir = dir.filePath(QStringLiteral("data"));
    QDir().mkpath(dataDir);
    auto preferences =
        std::make_shared<SharedPreferences>(SharedPreferences::load(dir.filePath(QStringLiteral("preferences.json"))));
    std::vector<Override> overrides = app::rootOverrides(
        {.preferences = std::move(preferences), .config = AppConfig{}, .dataDirectory = dataDir, .now = {}});
    overrides.push_back(overrideWithValue(secretStoreProvider, std::make_shared<ProcessSecretStore>()));
    Scope scope(std::move(overrides));
    auto db = scope.read(databaseProvider);

    // The catalog by the sync road: the API client over HTTP, CatalogSync, applyCatalog into the store, which keeps
    // it decoded; then the catalog revision moves, as the sync controller moves it.
    ApiClient client(served[1]);
    client.setDeviceSecret(served[2]);
    client.setRegisterId(QStringLiteral("reg_1"));
    client.setStaffToken(served[3]);  // a cashier is signed in: the stock levels are asked for in a shift
    PosRepository repository(client);
    CatalogSync catalogSync(repository, *db, [](PosSettingsSnapshot) -> QCoro::Task<> { co_return; });
    {
        QElapsedTimer synced;
        synced.start();
        const std::int64_t version = QCoro::waitFor(catalogSync.sync(false));
        std::printf("Catalog synced (version %lld) in %.0f ms\n", static_cast<long long>(version), msSince(synced));
        scope.set(catalogRevisionProvider, scope.read(catalogRevisionProvider) + 1);
    }

    // The stock refresh beside the typing, as the sync controller runs it; started once the keys are.
    StockSync stockSync(repository, *db, systemClock());
    bool stockRunning = false, stockOn = false;
    int stockRefreshes = 0, stockChanges = 0;
    QTimer stockNext;
    stockNext.setSingleShot(true);
    const auto stockOnce = [&]() -> QCoro::Task<> {
        stockRunning = true;
        std::int64_t received = 0;
        try {
            received = co_await stockSync.sync();
        } catch (const std::exception &error) {
            std::fprintf(stderr, "stock sync failed: %s\n", error.what());
        }
        ++stockRefreshes;
        if (received > 0) {
            ++stockChanges;
            scope.set(catalogRevisionProvider, scope.read(catalogRevisionProvider) + 1);
        }
        stockRunning = false;
        if (stockOn) stockNext.start(500);
    };
    std::vector<QCoro::Task<>> stockTasks;
    QObject::connect(&stockNext, &QTimer::timeout, [&] { stockTasks.push_back(stockOnce()); });

    StillNav nav(QStringLiteral("/sell"));
    RootNavigator navigator(lookupAppLocalizations(QStringLiteral("es")));
    navigator.resize(1366, 860);
    navigator.show();
    QApplication::setActiveWindow(&navigator);
    const ScreenContext context(scope, nav, navigator);

    // First load: the page pushed, until its grid paints product tiles.
    QElapsedTimer firstLoad;
    firstLoad.start();
    auto *page = new SellPage(context);
    navigator.push(page);
    ProductGrid *grid = page->grid();
    GridPaintSeen gridSeen(grid);
    PaintSeen fieldSeen(page->searchLine());
    constexpr qint64 kFirstLoadBoundMs = 120000;
    while (!gridSeen.productPaints && firstLoad.elapsed() < kFirstLoadBoundMs) {
        scope.flush();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    const bool loaded = gridSeen.productPaints;
    const double firstLoadMs = msSince(firstLoad);
    if (!loaded) {
        std::printf("FAILED: the sell page painted no product tiles within %lld s\n", kFirstLoadBoundMs / 1000);
        return 1;
    }
    // The pictures of the first screens, in memory before anything is timed.
    std::vector<QString> photos;
    for (const ProductRecord &product : grid->data().products) {
        if (const auto url = product.photoUrl()) photos.push_back(url->toString());
        if (photos.size() >= 200) break;
    }
    spinUntil([&] {
        for (const QString &url : photos)
            if (ImageCache::instance().status(url) == ImageCache::Status::loading) return false;
        return true;
    });

    // The settled lists of the visible-products cell, as the cell hands them out.
    int settles = 0;
    ProductList settled;
    auto watchVisible = scope.listen(visibleProductsProvider, [&](const auto &, const auto &next) {
        if (next.isLoading() || !next.hasValue()) return;
        settled = *next.value();
        ++settles;
    });

    // One keystroke: from the key event to the field and the grid painted with what it asked for.
    std::vector<double> road;
    std::array<std::vector<double>, 4> byPlace;  // by KeyPlace
    // Where the time of a first or second letter goes: to the field's paint, to the settled list, to the tiles' paint.
    std::vector<double> toField, toList, toTiles;
    std::size_t shown = 0, lost = 0, unchanged = 0;
    QLineEdit *field = page->searchLine();
    const auto keystroke = [&](const SellBenchKey &key, KeyPlace place) {
        const int fieldPaints = fieldSeen.paints, settlesBefore = settles;
        const QString queryBefore = scope.read(searchQueryProvider);
        const QString textBefore = field->text();
        const ProductList productsBefore = grid->data().products;
        const bool fixedBefore = !grid->data().fixed.empty();
        // The grid holds the list the cell settled with for this keystroke, and the fixed tiles only without a search.
        const auto holdsNew = [&] {
            return settles > settlesBefore && grid->data().products == settled &&
                   grid->data().fixed.empty() == !scope.read(searchQueryProvider).isEmpty();
        };
        gridSeen.wantedPainted = false;
        gridSeen.wanted = holdsNew;
        QElapsedTimer timer;
        timer.start();
        sendKey(&navigator, key);
        bool ok = field->text() == textBefore || spinUntil([&] { return fieldSeen.paints > fieldPaints; });
        const double fieldMs = msSince(timer);
        double listMs = fieldMs;
        bool painted = false;
        if (scope.read(searchQueryProvider) != queryBefore) {
            // The cell has settled for the new text. An answer the store has at hand at once settles the cell within
            // the pass that rebuilt it, and when it is the list the cell already held its listeners hear nothing:
            // then the cell, read once the pass has run, is settled with that list.
            ok = ok && spinUntil([&] {
                     if (settles > settlesBefore) return true;
                     scope.flush();
                     const AsyncValue<ProductList> visible = scope.read(visibleProductsProvider);
                     if (visible.isLoading() || !visible.hasValue()) return false;
                     settled = *visible.value();
                     return true;
                 });
            listMs = msSince(timer);
            const bool searching = !scope.read(searchQueryProvider).isEmpty();
            if (settled == productsBefore && fixedBefore == !searching) {
                ++unchanged;  // the same list and tiles as before the key: nothing new to paint
            } else {
                ok = ok && spinUntil([&] { return gridSeen.wantedPainted; });
                painted = true;
            }
        }
        road.push_back(msSince(timer));
        if (painted && (place == KeyPlace::first || place == KeyPlace::second)) {
            toField.push_back(fieldMs);
            toList.push_back(listMs - fieldMs);
            toTiles.push_back(road.back() - listMs);
        }
        byPlace[static_cast<std::size_t>(place)].push_back(road.back());
        gridSeen.wanted = nullptr;
        if (!ok) ++lost;
        // What the keystroke left queued (a second render, deferred deletions) runs before the next key.
        scope.flush();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        shown += static_cast<std::size_t>(grid->view()->visibleItems().size());
        // A cashier's pace: the next key comes a little later, while the loop waits (and the stock refresh goes on).
        QElapsedTimer pause;
        pause.start();
        QTimer wake;
        wake.start(5);
        while (pause.elapsed() < kKeyGapMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    };
    const auto typeChar = [&](QChar c, qsizetype place) {
        keystroke(keyFor(c), place == 1 ? KeyPlace::first : place == 2 ? KeyPlace::second : KeyPlace::later);
    };
    const auto escape = [&] { keystroke({Qt::Key_Escape, QString()}, KeyPlace::escape); };

    // The stock refresh starts beside the keys and goes on until they are done.
    stockOn = !qEnvironmentVariableIsSet("OVRA_BENCH_NO_STOCK");  // without it: the keys alone, to compare
    if (stockOn) stockNext.start(0);
    const auto typed = keystrokes();
    // The CPU the register spent while the timed keys were typed (the server child's apart): all its threads, and the
    // UI thread alone. Unlike the times, it hardly moves with what else the machine runs.
    struct CpuTimes {
        double process = 0, ui = 0;  // ms
        CpuTimes operator-(const CpuTimes &o) const { return {process - o.process, ui - o.ui}; }
    };
    const auto cpuNow = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        timespec thread{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &thread);
        const auto ms = [](const timeval &t) { return static_cast<double>(t.tv_sec) * 1e3 + t.tv_usec / 1e3; };
        return CpuTimes{ms(usage.ru_utime) + ms(usage.ru_stime),
                        static_cast<double>(thread.tv_sec) * 1e3 + thread.tv_nsec / 1e6};
    };
    CpuTimes cpuFrom = cpuNow();
    std::vector<QString> searched;  // what the keystrokes of a round asked the cells for, in order
    for (int round = 0; round < 4; ++round) {
        const bool warmUp = round == 0;
        searched.clear();
        for (const QString &query : typed) {
            if (query.size() == 1 && !field->text().isEmpty()) {
                escape();
                searched.push_back(scope.read(searchQueryProvider));
            }
            typeChar(query.back(), query.size());
            searched.push_back(scope.read(searchQueryProvider));
        }
        if (warmUp) {
            road.clear();
            for (auto &times : byPlace) times.clear();
            toField.clear();
            toList.clear();
            toTiles.clear();
            stockRefreshes = 0;
            stockChanges = 0;
            shown = 0;
            lost = 0;
            unchanged = 0;
            cpuFrom = cpuNow();
        }
    }
    const CpuTimes cpuKeys = cpuNow() - cpuFrom;
    escape();
    stockOn = false;
    stockNext.stop();
    const int refreshesTimed = stockRefreshes, changesTimed = stockChanges;
    spinUntil([&] { return !stockRunning; });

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

    // How much of the catalog each search's first letter matches.
    double leastShare = 1, mostShare = 0;
    const double catalogSize = static_cast<double>(QCoro::waitFor(db->productList()).size());
    for (const QString &text : typed) {
        if (text.size() != 1) continue;
        const double share = static_cast<double>(QCoro::waitFor(db->searchProductList(text)).size()) / catalogSize;
        leastShare = std::min(leastShare, share);
        mostShare = std::max(mostShare, share);
    }

    std::printf(
        "\nSellPage on a catalog of %zu products, %zu variants (a third with photos); window 1366 x 860, grid %d x "
        "%d, %d columns; first load (page pushed to product tiles painted) %.0f ms\n",
        productCount, variantCount, grid->width(), grid->height(), grid->columns(), firstLoadMs);
    printPercentileHeader();
    printPercentileRow("keystroke -> field and new tiles painted", road, "p99 < 16");
    printPercentileRow("  of them, a search's first letter", byPlace[0], "p99 < 16");
    printPercentileRow("  of them, its second letter", byPlace[1], "p99 < 16");
    printPercentileRow("  of them, its third letter and later", byPlace[2], "p99 < 16");
    printPercentileRow("  of them, Escape (the search cleared)", byPlace[3], "p99 < 16");
    printPercentileRow("  first and second letters: to the field", toField, "");
    printPercentileRow("    then to the settled list", toList, "");
    printPercentileRow("    then to the new tiles painted", toTiles, "");
    printPercentileRow("repaint of the tiles on screen alone", repaints, "");
    printPercentileRow("baseline: the store's search alone", store, "");
    std::printf("\nratio of the p99s, page road / store search: %.2f\n",
                percentile(road, 0.99) / percentile(store, 0.99));
    std::printf(
        "%zu keystrokes timed (3 rounds of %zu texts typed, Escape between words; %zu left the grid's list as it "
        "was); %.1f tiles on screen on average\n",
        road.size(), typed.size(), unchanged, static_cast<double>(shown) / static_cast<double>(road.size()));
    std::printf("a search's first letter matched %.0f %% to %.0f %% of the catalog\n", leastShare * 100,
                mostShare * 100);
    std::printf("beside them %d stock refreshes of every level, %d of which moved the catalog revision\n",
                refreshesTimed, changesTimed);
    std::printf(
        "CPU while the timed keys were typed: the register %.0f ms (%.2f ms a key), its UI thread %.0f ms (%.2f "
        "ms a key)\n",
        cpuKeys.process, cpuKeys.process / static_cast<double>(road.size()), cpuKeys.ui,
        cpuKeys.ui / static_cast<double>(road.size()));
    if (lost > 0) std::printf("FAILED: %zu keystrokes never reached the screen within 5 s\n", lost);
    return lost > 0 ? 1 : 0;
}

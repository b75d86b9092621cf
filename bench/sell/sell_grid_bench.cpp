// The sell page's own road on a large catalog: the real SellPage in a scope made as the app makes it (its root
// overrides over a local store already holding the catalog, so the sync controller finds it synced), shown in a
// root navigator at 1366 x 860 (the wide layout, with the ticket column), and typed into with key events.
//
//   keystroke   a key event sent where the window sends it (the focused widget, else the window), a character
//               of a text a cashier types, or Escape to clear the search before the next word; timed from the
//               event until the search field has painted the new text, the visible-products cell has settled
//               with the new list, and the grid's viewport has painted while holding that list (checked at the
//               paint itself, so the timer never stops on an older paint); a keystroke whose list is the one
//               already shown (nothing new for the tiles) stops at the field's paint and the settled cell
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

#include "app/process_secret_store.h"
#include "app/root_scope.h"
#include "core/db/pos_database.h"
#include "core/prefs/shared_preferences.h"
#include "core/state/providers.h"
#include "core/ticket/catalog_cells.h"
#include "features/sell/product_grid.h"
#include "features/sell/sell_page.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_theme_binding.h"
#include "widgets/kit/image_cache.h"
#include "widgets/lists/virtual_view.h"
#include "widgets/navigation/root_navigator.h"
#include "widgets/navigation/screen_context.h"

#include "../bench_harness.h"
#include "../db/generated_catalog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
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

}  // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bindApplicationTheme();
    const std::size_t productCount = argc > 1 ? std::stoul(argv[1]) : 100000;
    const std::size_t variantCount = argc > 2 ? std::stoul(argv[2]) : 50000;
    QTemporaryDir dir;
    const std::vector<QString> pictures = writeSellBenchPictures(dir);

    // The register's data folder, its store holding the catalog as a finished sync leaves it.
    std::printf("Generating %zu products with %zu variants...\n", productCount, variantCount);
    const QString dataDir = dir.filePath(QStringLiteral("data"));
    {
        QDir().mkpath(dataDir);
        PosDatabase db({.path = QDir(dataDir).filePath(PosDatabase::fileName()), .tempDirectory = {}, .now = {}});
        CatalogDelta delta = generate(productCount, variantCount);
        for (std::size_t i = 0; i < delta.products.size(); i += 3) delta.products[i].photoUrl = pictures[i / 3 % 8];
        QCoro::waitFor(db.applyCatalog(std::move(delta)));
    }

    // The app's scope: its root overrides, a keychain in memory (no pairing: nothing talks to a server).
    auto preferences =
        std::make_shared<SharedPreferences>(SharedPreferences::load(dir.filePath(QStringLiteral("preferences.json"))));
    std::vector<Override> overrides = app::rootOverrides(
        {.preferences = std::move(preferences), .config = AppConfig{}, .dataDirectory = dataDir, .now = {}});
    overrides.push_back(overrideWithValue(secretStoreProvider, std::make_shared<ProcessSecretStore>()));
    Scope scope(std::move(overrides));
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
    // The pictures of the first screen, in memory before anything is timed.
    spinUntil([&] {
        for (const QString &url : pictures)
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
    std::size_t shown = 0, lost = 0, unchanged = 0;
    QLineEdit *field = page->searchLine();
    const auto keystroke = [&](const SellBenchKey &key) {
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
        if (scope.read(searchQueryProvider) != queryBefore) {
            ok = ok && spinUntil([&] { return settles > settlesBefore; });
            const bool searching = !scope.read(searchQueryProvider).isEmpty();
            if (settled == productsBefore && fixedBefore == !searching) {
                ++unchanged;  // the same list and tiles as before the key: nothing new to paint
            } else {
                ok = ok && spinUntil([&] { return gridSeen.wantedPainted; });
            }
        }
        road.push_back(msSince(timer));
        gridSeen.wanted = nullptr;
        if (!ok) ++lost;
        // What the keystroke left queued (a second render, deferred deletions) runs before the next key.
        scope.flush();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        shown += static_cast<std::size_t>(grid->view()->visibleItems().size());
    };
    const auto typeChar = [&](QChar c) { keystroke(keyFor(c)); };
    const auto escape = [&] { keystroke({Qt::Key_Escape, QString()}); };

    const auto typed = keystrokes();
    std::vector<QString> searched;  // what the keystrokes of a round asked the cells for, in order
    for (int round = 0; round < 4; ++round) {
        const bool warmUp = round == 0;
        searched.clear();
        for (const QString &query : typed) {
            if (query.size() == 1 && !field->text().isEmpty()) {
                escape();
                searched.push_back(scope.read(searchQueryProvider));
            }
            typeChar(query.back());
            searched.push_back(scope.read(searchQueryProvider));
        }
        if (warmUp) {
            road.clear();
            shown = 0;
            lost = 0;
            unchanged = 0;
        }
    }
    escape();

    // The tiles on screen repainted with nothing changed (the full catalog and the fixed tiles, as after a clear).
    std::vector<double> repaints;
    for (int i = 0; i < 60; ++i) {
        QElapsedTimer timer;
        timer.start();
        grid->view()->viewport()->repaint();
        repaints.push_back(msSince(timer));
    }

    // The baseline: the store alone asked for the same texts in the same order, through its worker, three times.
    auto db = scope.read(databaseProvider);
    const std::vector<double> store =
        timeEach(3, searched, [&](const QString &query) { (void)QCoro::waitFor(db->searchProductList(query)); });

    std::printf(
        "\nSellPage on a catalog of %zu products, %zu variants (a third with photos); window 1366 x 860, grid %d x "
        "%d, %d columns; first load (page pushed to product tiles painted) %.0f ms\n",
        productCount, variantCount, grid->width(), grid->height(), grid->columns(), firstLoadMs);
    printPercentileHeader();
    printPercentileRow("keystroke -> field and new tiles painted", road, "p99 < 16");
    printPercentileRow("repaint of the tiles on screen alone", repaints, "");
    printPercentileRow("baseline: the store's search alone", store, "");
    std::printf("\nratio of the p99s, page road / store search: %.2f\n",
                percentile(road, 0.99) / percentile(store, 0.99));
    std::printf(
        "%zu keystrokes timed (3 rounds of %zu texts typed, Escape between words; %zu left the grid's list as it "
        "was); %.1f tiles on screen on average\n",
        road.size(), typed.size(), unchanged, static_cast<double>(shown) / static_cast<double>(road.size()));
    if (lost > 0) std::printf("FAILED: %zu keystrokes never reached the screen within 5 s\n", lost);
    return lost > 0 ? 1 : 0;
}

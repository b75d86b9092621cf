// The catalog cells a sell grid watches, on a large catalog, each figure beside a baseline measured in the same run:
//   - typing through the cells (searchQueryProvider set, visibleProductsProvider heard by a listener as a grid hears
//     it; the box is cleared between words), against a plain in-memory substring scan over the folded names;
//   - the first search after a catalog write (a stock refresh, a saved product), through the store, against the same
//     search again with nothing written in between;
//   - the cells after a write and the revision bump that follows it, until both have their new value, against a warm
//     keystroke through the cells;
//   - memory: a child process shows a bare window, then loads the catalog into the store and both cells; what that
//     adds, beside the bare window's own figure.
// Usage: bench_catalog_cells [products] [variants]   (defaults 100000 and 50000)

#include "core/db/pos_database.h"
#include "core/text/normalize_text.h"
#include "core/ticket/catalog_cells.h"

#include "generated_catalog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace ovra;
using namespace ovra::bench;

namespace {

PosDatabase::Options storeAt(const QString &path) {
    return {.path = path, .tempDirectory = {}, .now = {}};
}

// Runs the event loop until `done` holds (without sleeping in between, so that no wake-up delay is measured).
template <typename F>
void spinUntil(F done) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// What a grid hears of the two cells: how many settled values came, and the size of the last list.
struct Heard {
    int visible = 0;
    int catalog = 0;
    std::size_t visibleSize = 0;
};

// The store's shared search, as the cells call it.
std::size_t sharedSearch(PosDatabase &db, const QString &query) {
    return QCoro::waitFor(db.searchProductList(query)).size();
}

// ---- Memory, in a process of its own ----

void printResident(const char *label) {
    std::printf("%s %.1f %.1f %.1f\n", label, residentMb("VmRSS"), residentMb("RssAnon"), residentMb("RssFile"));
    std::fflush(stdout);
}

int memoryChild(const QString &path) {
    QWidget window;
    window.resize(1366, 860);
    window.show();
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    printResident("bare");

    auto db = std::make_shared<PosDatabase>(storeAt(path));
    std::size_t listed = sharedSearch(*db, QString());  // the store's decoded catalog, nothing else kept
    printResident("store");

    Scope scope({overrideWithValue(catalogStoreProvider, catalogStoreFor(db))});
    Heard heard;
    auto visible = scope.listen(visibleProductsProvider, [&](const auto &, const auto &next) {
        if (!next.isLoading() && next.hasValue()) ++heard.visible;
    });
    auto catalog = scope.listen(catalogProvider, [&](const auto &, const auto &next) {
        if (!next.isLoading() && next.hasValue()) ++heard.catalog;
    });
    spinUntil([&] { return heard.visible > 0 && heard.catalog > 0; });
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    listed += scope.read(catalogProvider).value()->products.size();
    printResident("cells");
    std::printf("listed %zu\n", listed);
    return 0;
}

struct Resident {
    double total = 0, anon = 0, file = 0;
};

}  // namespace

int main(int argc, char **argv) {
    if (argc > 2 && std::string(argv[1]) == "--memory") {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return memoryChild(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    const std::size_t productCount = argc > 1 ? std::stoul(argv[1]) : 100000;
    const std::size_t variantCount = argc > 2 ? std::stoul(argv[2]) : 50000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("catalog.sqlite"));

    std::printf("Generating %zu products with %zu variants...\n", productCount, variantCount);
    std::vector<QString> names;
    {
        PosDatabase db(storeAt(path));
        CatalogDelta delta = generate(productCount, variantCount);
        names.reserve(delta.products.size());
        for (const auto &p : delta.products) names.push_back(normalizeText(p.name));
        QCoro::waitFor(db.applyCatalog(std::move(delta)));
    }

    // Memory first, in a child process, so that nothing this process holds counts.
    std::map<QByteArray, Resident> memory;
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--memory"), path});
        child.waitForFinished(-1);
        for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
            const auto parts = line.split(' ');
            if (parts.size() == 4) memory[parts[0]] = {parts[1].toDouble(), parts[2].toDouble(), parts[3].toDouble()};
        }
        const QByteArray errors = child.readAllStandardError();
        if (child.exitCode() != 0 || memory.size() != 3) std::fprintf(stderr, "memory child: %s\n", errors.constData());
    }

    auto db = std::make_shared<PosDatabase>(storeAt(path));
    Scope scope({overrideWithValue(catalogStoreProvider, catalogStoreFor(db))});
    Heard heard;
    auto visible = scope.listen(visibleProductsProvider, [&](const auto &, const auto &next) {
        if (next.isLoading() || !next.hasValue()) return;
        ++heard.visible;
        heard.visibleSize = next.value()->size();
    });
    auto catalog = scope.listen(catalogProvider, [&](const auto &, const auto &next) {
        if (!next.isLoading() && next.hasValue()) ++heard.catalog;
    });
    QElapsedTimer firstLoad;
    firstLoad.start();
    spinUntil([&] { return heard.visible > 0 && heard.catalog > 0; });
    const double firstLoadMs = msSince(firstLoad);

    // Typing through the cells, beside the raw scan.
    const auto typed = keystrokes();
    const auto keystroke = [&](const QString &query) {
        const int before = heard.visible;
        QElapsedTimer timer;
        timer.start();
        scope.set(searchQueryProvider, query);
        spinUntil([&] { return heard.visible > before; });
        return msSince(timer);
    };
    std::vector<double> cells, scan;
    std::vector<std::pair<double, QString>> slowest;  // of the last round
    std::size_t cellResults = 0, scanResults = 0;
    for (int round = 0; round < 3; ++round) {
        for (const auto &query : typed) {
            // The box cleared for the next word.
            if (query.size() == 1 && !scope.read(searchQueryProvider).isEmpty()) cells.push_back(keystroke(QString()));
            cells.push_back(keystroke(query));
            if (round == 2) slowest.emplace_back(cells.back(), query);
            cellResults += heard.visibleSize;

            QElapsedTimer timer;
            timer.start();
            const QString folded = normalizeText(query);
            std::vector<std::size_t> hits;
            for (std::size_t i = 0; i < names.size(); ++i) {
                if (names[i].contains(folded)) hits.push_back(i);
            }
            scan.push_back(msSince(timer));
            scanResults += hits.size();
        }
    }
    const double warmCells = median(cells);

    // The first search after a write, through the store, beside the same search with nothing written before it.
    // Both follow a query they do not extend, so both scan the whole catalog.
    std::vector<double> afterStockLetter, afterStockWord, afterSaveLetter, afterSaveWord, freshLetter, freshWord;
    const QString letter = QStringLiteral("a"), word = QStringLiteral("arroz"), other = QStringLiteral("zzz");
    const auto timed = [&](const QString &query) {
        QElapsedTimer timer;
        timer.start();
        sharedSearch(*db, query);
        return msSince(timer);
    };
    std::vector<StockItem> stock;
    for (int i = 0; i < 20; ++i) stock.push_back({QStringLiteral("prod-%1").arg(i * 997 % productCount), {}, 0});
    CatalogProduct edited = QCoro::waitFor(db->productByCode(barcodeOf(productCount / 2)))->product;
    const auto afterWrite = [&](const std::function<void()> &write, const QString &query) {
        sharedSearch(*db, other);
        write();
        return timed(query);
    };
    const auto writeStock = [&] {
        for (auto &item : stock) ++item.stock;
        QCoro::waitFor(db->applyStock(stock));
    };
    const auto saveProduct = [&] {
        edited.priceMinor += 100;
        QCoro::waitFor(db->saveProduct(edited));
    };
    for (int round = 0; round < 7; ++round) {
        afterStockLetter.push_back(afterWrite(writeStock, letter));
        afterStockWord.push_back(afterWrite(writeStock, word));
        afterSaveLetter.push_back(afterWrite(saveProduct, letter));
        afterSaveWord.push_back(afterWrite(saveProduct, word));
        freshLetter.push_back(afterWrite([] {}, letter));
        freshWord.push_back(afterWrite([] {}, word));
    }

    // The cells after a write and its revision bump: until both have settled again.
    std::vector<double> afterBump;
    std::int64_t revision = 0;
    scope.set(searchQueryProvider, QStringLiteral("arroz"));
    spinUntil([&] {
        return scope.read(visibleProductsProvider).hasValue() && !scope.read(visibleProductsProvider).isLoading();
    });
    for (int round = 0; round < 5; ++round) {
        for (auto &item : stock) item.stock = 30 + round;
        QCoro::waitFor(db->applyStock(stock));
        const int visibleBefore = heard.visible, catalogBefore = heard.catalog;
        QElapsedTimer timer;
        timer.start();
        scope.set(catalogChangesProvider, ++revision);
        spinUntil([&] { return heard.visible > visibleBefore && heard.catalog > catalogBefore; });
        afterBump.push_back(msSince(timer));
    }

    std::printf("\nCatalog of %zu products, %zu variants; first load of both cells %.0f ms\n", productCount,
                variantCount, firstLoadMs);
    std::printf(
        "\n| measure                                  | figure     | baseline   | ratio | goal              |\n");
    std::printf("|------------------------------------------|------------|------------|-------|-------------------|\n");
    const auto worst = [](const std::vector<double> &v) { return *std::max_element(v.begin(), v.end()); };
    const auto row = [](const char *label, double figure, double baseline, const char *goal) {
        std::printf("| %-40s | %7.2f ms | %7.2f ms | %5.1f | %-17s |\n", label, figure, baseline, figure / baseline,
                    goal);
    };
    row("keystroke through the cells, median", median(cells), median(scan), "");
    row("keystroke through the cells, p99", percentile(cells, 0.99), percentile(scan, 0.99), "< 16 ms, <= 3x");
    row("first 1-letter search after stock write", median(afterStockLetter), median(freshLetter), "< 16 ms");
    row("  worst of 7", worst(afterStockLetter), worst(freshLetter), "< 16 ms");
    row("first word search after stock write", median(afterStockWord), median(freshWord), "< 16 ms");
    row("  worst of 7", worst(afterStockWord), worst(freshWord), "< 16 ms");
    row("first 1-letter search after product save", median(afterSaveLetter), median(freshLetter), "< 16 ms");
    row("  worst of 7", worst(afterSaveLetter), worst(freshLetter), "< 16 ms");
    row("first word search after product save", median(afterSaveWord), median(freshWord), "< 16 ms");
    row("  worst of 7", worst(afterSaveWord), worst(freshWord), "< 16 ms");
    row("both cells again after a revision bump", median(afterBump), warmCells, "no full reload");
    std::sort(slowest.begin(), slowest.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    std::printf("\nslowest keystrokes through the cells (last round):");
    for (std::size_t i = 0; i < 6 && i < slowest.size(); ++i)
        std::printf(" \"%s\" %.1f ms;", slowest[i].second.toUtf8().constData(), slowest[i].first);
    std::printf("\n");
    std::printf("\n| memory (MB, from /proc)                  | resident   | anonymous  | file pages |\n");
    std::printf("|------------------------------------------|------------|------------|------------|\n");
    const Resident bare = memory["bare"], store = memory["store"], both = memory["cells"];
    std::printf("| baseline: a bare Qt window               | %10.1f | %10.1f | %10.1f |\n", bare.total, bare.anon,
                bare.file);
    std::printf("| + the store's decoded catalog            | %+10.1f | %+10.1f | %+10.1f |\n",
                store.total - bare.total, store.anon - bare.anon, store.file - bare.file);
    std::printf("| + both catalog cells (goal <= +100)      | %+10.1f | %+10.1f | %+10.1f |\n", both.total - bare.total,
                both.anon - bare.anon, both.file - bare.file);
    std::printf(
        "\ncells: from setting the search text to the listener hearing the settled list (a grid's own road), the box "
        "cleared before each word; baseline: substring scan over the folded names in memory (indices only). Search "
        "after write: the store's shared search, end to end through its worker, right after a stock refresh of 20 "
        "products or a saved product; baseline: the same search with nothing written (both after a query they do not "
        "extend). Results per round: cells %zu, scan "
        "%zu.\n",
        cellResults / 3, scanResults / 3);
    return 0;
}

// The catalog cache on a large catalog, each figure beside a baseline measured in the same run:
//   - a full catalog write (one transaction) against a raw sqlite3 bulk insert of the same rows;
//   - search while the cashier types (one keystroke added to the query, the results for the grid) against a plain
//     in-memory substring scan over the same folded names;
//   - lookup by barcode.
//   - the same typing through the shared search alone, on a store of its own (fresh queries included);
// Usage: bench_catalog [products] [variants]   (defaults 100000 and 50000)

#include "core/db/pos_database.h"
#include "core/text/normalize_text.h"

#include "generated_catalog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

using namespace ovra;
using namespace ovra::bench;

namespace {

// ---- Baseline: the same rows through raw sqlite3 ----

struct RawRows {
    struct Product {
        std::string id, name, nameNorm, categoryId, barcode, sku, json;
    };
    struct Variant {
        std::string id, productId, barcode, sku;
    };
    std::vector<Product> products;
    std::vector<Variant> variants;
};

RawRows rawRowsOf(const CatalogDelta &delta) {
    RawRows rows;
    for (const auto &p : delta.products) {
        rows.products.push_back({p.id.toStdString(), p.name.toStdString(), normalizeText(p.name).toStdString(),
                                 p.categoryId->toStdString(), p.barcode->toStdString(), p.sku->toStdString(),
                                 p.toJson().dump()});
        for (const auto &v : p.variants) {
            rows.variants.push_back(
                {v.id.toStdString(), p.id.toStdString(), v.barcode->toStdString(), v.sku->toStdString()});
        }
    }
    return rows;
}

void bindText(sqlite3_stmt *st, int index, const std::string &text) {
    sqlite3_bind_text(st, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

double rawBulkInsert(const QString &path, const RawRows &rows) {
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
    QElapsedTimer timer;
    timer.start();
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt *product = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO catalog_products (id, name, name_norm, category_id, barcode, sku, json) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                       -1, &product, nullptr);
    for (const auto &p : rows.products) {
        bindText(product, 1, p.id);
        bindText(product, 2, p.name);
        bindText(product, 3, p.nameNorm);
        bindText(product, 4, p.categoryId);
        bindText(product, 5, p.barcode);
        bindText(product, 6, p.sku);
        bindText(product, 7, p.json);
        sqlite3_step(product);
        sqlite3_reset(product);
    }
    sqlite3_finalize(product);
    sqlite3_stmt *variant = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO catalog_variants (id, product_id, barcode, sku) VALUES (?1, ?2, ?3, ?4)", -1,
                       &variant, nullptr);
    for (const auto &v : rows.variants) {
        bindText(variant, 1, v.id);
        bindText(variant, 2, v.productId);
        bindText(variant, 3, v.barcode);
        bindText(variant, 4, v.sku);
        sqlite3_step(variant);
        sqlite3_reset(variant);
    }
    sqlite3_finalize(variant);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double ms = msSince(timer);
    sqlite3_close(db);
    return ms;
}

PosDatabase::Options storeAt(const QString &path) {
    return {.path = path, .tempDirectory = {}, .now = {}};
}

// An empty store file with the full schema, made by the store itself.
void makeEmptyStore(const QString &path) {
    PosDatabase db(storeAt(path));
    QCoro::waitFor(db.getKv(QStringLiteral("x")));
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const std::size_t productCount = argc > 1 ? std::stoul(argv[1]) : 100000;
    const std::size_t variantCount = argc > 2 ? std::stoul(argv[2]) : 50000;
    QTemporaryDir dir;

    std::printf("Generating %zu products with %zu variants...\n", productCount, variantCount);
    const CatalogDelta delta = generate(productCount, variantCount);
    const RawRows rows = rawRowsOf(delta);

    // Full catalog write, three rounds each on fresh files.
    std::vector<double> oursWrite, rawWrite;
    for (int round = 0; round < 3; ++round) {
        const QString rawPath = dir.filePath(QStringLiteral("raw-%1.sqlite").arg(round));
        makeEmptyStore(rawPath);
        rawWrite.push_back(rawBulkInsert(rawPath, rows));

        const QString path = dir.filePath(QStringLiteral("ours-%1.sqlite").arg(round));
        PosDatabase db(storeAt(path));
        QCoro::waitFor(db.getKv(QStringLiteral("x")));  // opened before timing
        CatalogDelta copy = delta;
        QElapsedTimer timer;
        timer.start();
        QCoro::waitFor(db.applyCatalog(std::move(copy)));
        oursWrite.push_back(msSince(timer));
    }

    // The store the cashier works on.
    PosDatabase db(storeAt(dir.filePath(QStringLiteral("ours-0.sqlite"))));
    QCoro::waitFor(db.getKv(QStringLiteral("x")));  // opened before measuring
    const double residentBefore = residentMb("VmRSS");
    QElapsedTimer firstList;
    firstList.start();
    const auto all = QCoro::waitFor(db.productList());  // the grid's first full list
    const double firstListMs = msSince(firstList);
    // What the decoded catalog costs: the store's memo and the list handed back (which shares the memo's products).
    const double memoMb = residentMb("VmRSS") - residentBefore;

    // Search while typing.
    const auto typed = keystrokes();
    std::vector<double> refSearch, scanSearch;
    struct Keystroke {
        double ms;
        QString query;
        std::size_t results;
    };
    std::vector<Keystroke> slowest;
    std::size_t oursResults = 0, scanResults = 0;
    std::vector<QString> names;
    names.reserve(all.size());
    for (const auto &p : all) names.push_back(normalizeText(p.name().toString()));
    for (int round = 0; round < 3; ++round) {
        for (const auto &query : typed) {
            QElapsedTimer timer;
            timer.start();
            const auto refs = QCoro::waitFor(db.searchProductList(query));
            refSearch.push_back(msSince(timer));
            oursResults += refs.size();
            if (round == 2) slowest.push_back({refSearch.back(), query, refs.size()});

            timer.restart();
            const QString folded = normalizeText(query);
            std::vector<std::size_t> hits;
            for (std::size_t i = 0; i < names.size(); ++i) {
                if (names[i].contains(folded)) hits.push_back(i);
            }
            scanSearch.push_back(msSince(timer));
            scanResults += hits.size();
        }
    }

    // The sell grid alone: a second store on the same file (its own memo) runs only the shared search, so the first
    // keystroke of each word is a fresh query and the rest narrow the one before, as when a cashier types.
    std::vector<double> gridSearch;
    std::vector<Keystroke> gridSlowest;
    {
        PosDatabase grid(storeAt(dir.filePath(QStringLiteral("ours-0.sqlite"))));
        QCoro::waitFor(grid.productList());
        for (int round = 0; round < 3; ++round) {
            for (const auto &query : typed) {
                QElapsedTimer timer;
                timer.start();
                const auto refs = QCoro::waitFor(grid.searchProductList(query));
                gridSearch.push_back(msSince(timer));
                if (round == 2) gridSlowest.push_back({gridSearch.back(), query, refs.size()});
            }
        }
    }

    // Barcode lookups: products' and variants' codes.
    std::mt19937 rng(7);
    std::vector<double> lookups;
    int found = 0;
    for (int i = 0; i < 2000; ++i) {
        const QString code = barcodeOf(rng() % (productCount + variantCount));
        QElapsedTimer timer;
        timer.start();
        const auto match = QCoro::waitFor(db.productByCode(code));
        lookups.push_back(msSince(timer));
        found += match ? 1 : 0;
    }

    std::printf("\nCatalog of %zu products, %zu variants (%zu keystrokes x 3 rounds, %d lookups found of 2000)\n",
                productCount, variantCount, typed.size(), found);
    std::printf("first full list (decodes every product): %.1f ms, %.0f MB more resident\n\n", firstListMs, memoMb);
    std::printf("| measure                          | store      | baseline   | ratio | goal       |\n");
    std::printf("|----------------------------------|------------|------------|-------|------------|\n");
    std::printf("| full catalog write, median of 3  | %7.1f ms | %7.1f ms | %5.2f | ratio <= 2 |\n", median(oursWrite),
                median(rawWrite), median(oursWrite) / median(rawWrite));
    const auto row = [&](const char *label, const std::vector<double> &store, const char *goal) {
        std::printf("| %-32s | %7.2f ms | %7.2f ms | %5.1f | %-10s |\n", label, percentile(store, 0.5),
                    percentile(scanSearch, 0.5), percentile(store, 0.5) / percentile(scanSearch, 0.5), "");
        std::printf("| %-32s | %7.2f ms | %7.2f ms | %5.1f | %-10s |\n", "  p99", percentile(store, 0.99),
                    percentile(scanSearch, 0.99), percentile(store, 0.99) / percentile(scanSearch, 0.99), goal);
    };
    row("search/keystroke, shared, median", refSearch, "< 16 ms");
    row("search/keystroke, grid, median", gridSearch, "");
    std::printf("| barcode lookup, median           | %7.3f ms |            |       |            |\n", median(lookups));
    const auto printSlowest = [](const char *label, std::vector<Keystroke> list) {
        std::sort(list.begin(), list.end(), [](const auto &a, const auto &b) { return a.ms > b.ms; });
        std::printf("\nslowest keystrokes (%s, last round):", label);
        for (std::size_t i = 0; i < 6 && i < list.size(); ++i) {
            std::printf(" \"%s\" %.1f ms (%zu results);", list[i].query.toUtf8().constData(), list[i].ms,
                        list[i].results);
        }
        std::printf("\n");
    };
    printSlowest("shared", slowest);
    printSlowest("grid", gridSlowest);
    std::printf("peak resident memory: %.0f MB\n", residentMb("VmHWM"));
    std::printf(
        "\nstore: end to end through the worker; shared hands back the memo's packed products (searchProductList), "
        "grid the same search alone on a second store; baseline write: raw sqlite3 "
        "prepared inserts of precomputed rows, same schema and pragmas; baseline search: substring scan over "
        "folded names in memory (indices only). Results per round: store %zu, scan %zu.\n",
        oursResults / 3, scanResults / 3);
    return 0;
}

/*
 * Builds repeatable input for catalog benchmarks: a full catalog delta made from fixed word tables
 * and a fixed-seed generator, and the successive search texts of someone typing. Each product
 * consumes the one random sequence in turn, so adding, removing or reordering draws, or resizing a
 * table, changes the rows that follow. The typed phrases are lower case without accents while the
 * catalog words carry both, so "cafe" meets "Café" only through whatever folding the search does.
 */
#pragma once

// What the catalog benchmarks share: the generated catalog (the same rows in every run), the keystrokes typed into
// the search, and a memory figure (the timing helpers are the harness's).

#include "core/models/catalog.h"

#include "../bench_harness.h"
#include "../process_memory.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <random>
#include <vector>

namespace ovra::bench {

inline const char *const kItems[] = {
    "Café",   "Arroz", "Habichuelas", "Azúcar",   "Leche", "Jugo",        "Galletas", "Salami", "Queso",   "Pan",
    "Aceite", "Jabón", "Detergente",  "Papel",    "Agua",  "Refresco",    "Cerveza",  "Ron",    "Malta",   "Avena",
    "Harina", "Sal",   "Pasta",       "Sardinas", "Atún",  "Mantequilla", "Yogur",    "Huevos", "Plátano", "Salsa"};
inline const char *const kBrands[] = {"Santo Domingo", "Induveca",  "La Famosa",   "Rica",      "Goya",
                                      "Baldom",        "Carbonell", "Presidente",  "Brugal",    "Barceló",
                                      "Mazola",        "Nestlé",    "Campo Verde", "Del Valle", "La Española"};
inline const char *const kKinds[] = {"molido",  "integral", "light",    "picante",  "dulce",
                                     "clásico", "premium",  "familiar", "orgánico", "sin azúcar"};
inline const char *const kSizes[] = {"250 g", "454 g", "1 lb", "2 L", "500 ml", "12 oz", "1 kg"};

// N is deduced from the array, so a table can grow without a count to update. Each call takes one
// draw from `rng`.
template <typename T, std::size_t N>
const T &pick(const T (&list)[N], std::mt19937 &rng) {
    return list[rng() % N];
}

// Pads n with zeros to ten digits after 746, giving 13 characters: 123 becomes 7460000000123.
// Distinct n give distinct barcodes.
inline QString barcodeOf(std::size_t n) {
    return QStringLiteral("746%1").arg(n, 10, 10, QLatin1Char('0'));
}

// `products` products in 40 categories; every other product of the first part carries two variants, up to
// `variants` variants in all.
inline CatalogDelta generate(std::size_t products, std::size_t variants) {
    std::mt19937 rng(20240501);
    CatalogDelta delta{.settings = std::nullopt,
                       .version = 1,
                       .full = true,
                       .categories = {},
                       .products = {},
                       .removedProductIds = {}};
    // Ids run from cat-0 to cat-39; the `rng() % 40` below must keep the same bound, or products
    // would point at categories that don't exist.
    for (int c = 0; c < 40; ++c) {
        delta.categories.push_back(
            CatalogCategory{QStringLiteral("cat-%1").arg(c), QStringLiteral("Categoría %1").arg(c), c, std::nullopt});
    }
    delta.products.reserve(products);
    std::size_t variantCount = 0;
    for (std::size_t i = 0; i < products; ++i) {
        CatalogProduct p;
        p.id = QStringLiteral("prod-%1").arg(i);
        p.name = QStringLiteral("%1 %2 %3 %4")
                     .arg(QString::fromUtf8(pick(kItems, rng)), QString::fromUtf8(pick(kBrands, rng)),
                          QString::fromUtf8(pick(kKinds, rng)), QString::fromUtf8(pick(kSizes, rng)));
        p.categoryId = QStringLiteral("cat-%1").arg(rng() % 40);
        // Ranges from 2500 to 202499.
        p.priceMinor = 2500 + static_cast<std::int64_t>(rng() % 200000);
        p.barcode = barcodeOf(i);
        p.sku = QStringLiteral("SKU-%1").arg(i, 6, 10, QLatin1Char('0'));
        p.stock = static_cast<std::int64_t>(rng() % 300);
        p.trackStock = true;
        // Variants come in pairs, so an odd limit is rounded down: 5 yields 4, on products 0 and
        // 2. They draw nothing from `rng`, so changing `variants` leaves the products' own fields
        // as they were.
        if (i % 2 == 0 && variantCount + 2 <= variants) {
            for (int v = 0; v < 2; ++v) {
                CatalogVariant variant;
                variant.id = QStringLiteral("var-%1-%2").arg(i).arg(v);
                variant.label = v == 0 ? QStringLiteral("Pequeño") : QStringLiteral("Grande");
                variant.priceMinor = p.priceMinor + v * 1500;
                // Numbering continues after the last product, so no variant shares a product's
                // barcode: with 1000 products the first variant gets number 1000.
                variant.barcode = barcodeOf(products + variantCount);
                // Relies on `p.sku` having been set above; product 4 gives SKU-000004-0 and
                // SKU-000004-1.
                variant.sku = QStringLiteral("%1-%2").arg(*p.sku).arg(v);
                p.variants.push_back(variant);
                ++variantCount;
            }
        }
        delta.products.push_back(std::move(p));
    }
    return delta;
}

// What a cashier types, one keystroke at a time.
inline const char *const kTyped[] = {
    "cafe santo domingo", "arroz la famosa", "leche rica", "habichuelas goya", "jabon", "ron brugal",
    "galletas",           "aceite mazola 2", "agua",       "salami induveca",  "queso", "azucar",
    "pasta baldom",       "cerveza presi",   "sku-0421",   "7460000123"};

inline std::vector<QString> keystrokes() {
    std::vector<QString> out;
    for (const char *typed : kTyped) {
        const QString text = QString::fromUtf8(typed);
        // Starts at 1, so no empty search is produced: "agua" gives "a", "ag", "agu", "agua".
        for (qsizetype n = 1; n <= text.size(); ++n) out.push_back(text.left(n));
    }
    return out;
}

}  // namespace ovra::bench

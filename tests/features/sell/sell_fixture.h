#pragma once

// A small colmado catalog on a local store of its own, and the sell page shown on the screen rig over it.

#include "core/db/pos_database.h"
#include "core/state/providers.h"
#include "core/ticket/catalog_cells.h"
#include "features/sell/sell_page.h"
#include "support/screen_rig/screen_rig.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <memory>

namespace ovra::test {
using namespace Qt::StringLiterals;

inline CatalogProduct sellProduct(const char *id, const char16_t *name, std::int64_t price, const char *category,
                                  const char *barcode = nullptr) {
    CatalogProduct p;
    p.id = QString::fromLatin1(id);
    p.name = QString::fromUtf16(name);
    p.priceMinor = price;
    p.categoryId = QString::fromLatin1(category);
    if (barcode) p.barcode = QString::fromLatin1(barcode);
    return p;
}

inline CatalogDelta sellCatalog() {
    CatalogDelta d;
    d.version = 1;
    d.full = true;
    d.categories = {{u"cat_drinks"_s, u"🥤 Bebidas"_s, 0, std::nullopt},
                    {u"cat_deli"_s, u"Charcutería"_s, 1, u"#C0392B"_s},
                    {u"cat_clothes"_s, u"Ropa"_s, 2, std::nullopt}};
    auto coke = sellProduct("coke", u"Coca-Cola 2 L", 12500, "cat_drinks", "7501");
    auto can = sellProduct("can", u"Coca-Cola lata", 5000, "cat_drinks", "7502");
    can.trackStock = true;
    can.stock = 3;
    auto water = sellProduct("water", u"Agua Planeta 1 L", 3500, "cat_drinks", "7503");
    water.offerPriceMinor = 3000;
    auto cheese = sellProduct("cheese", u"Queso de freír", 18500, "cat_deli", "2001");
    cheese.saleUnit = SaleUnit::pound;
    auto rum = sellProduct("rum", u"Ron Barceló", 65000, "cat_drinks", "7504");
    rum.is86 = true;
    auto shirt = sellProduct("shirt", u"Camiseta Ovra", 80000, "cat_clothes", "3001");
    CatalogVariant s{u"shirt_s"_s, u"S"_s, 75000, 0, u"3001S"_s, std::nullopt, true, {}};
    CatalogVariant m{u"shirt_m"_s, u"M"_s, 80000, std::nullopt, u"3001M"_s, std::nullopt, true, {}};
    CatalogVariant l{u"shirt_l"_s, u"L"_s, 85000, 4, u"3001L"_s, std::nullopt, true, {}};
    shirt.variants = {s, m, l};
    auto malta = sellProduct("malta", u"Malta Morena 12 oz", 6000, "cat_drinks", "7460001000059");
    d.products = {coke, can, water, cheese, rum, shirt, malta};
    return d;
}

// The page's own store and the rig around it.
class SellFixture {
public:
    explicit SellFixture(ScreenRigOptions options = {}, CatalogDelta catalog = sellCatalog()) {
        db = std::make_shared<PosDatabase>(
            PosDatabase::Options{.path = dir.filePath(PosDatabase::fileName()), .tempDirectory = dir.path()});
        ovra::test::waitFor(db->applyCatalog(std::move(catalog)));
        options.overrides.push_back(overrideWithValue(databaseProvider, db));
        options.overrides.push_back(overrideWithValue(catalogStoreProvider, catalogStoreFor(db)));
        rig = std::make_unique<ScreenRig>(std::move(options));
    }
    SellPage *showPage() {
        page = rig->show(new SellPage(rig->context()));
        // The grid has its products, and shows them: the catalog itself may still be loading on a busy machine,
        // and until it is the page shows its loading state over the grid.
        rig->waitUntil([this] { return !page->gridProducts().empty() && page->grid()->isVisible(); });
        rig->finishAnimations();
        return page;
    }

    QTemporaryDir dir;
    std::shared_ptr<PosDatabase> db;
    std::unique_ptr<ScreenRig> rig;
    SellPage *page = nullptr;
};

}  // namespace ovra::test

// Pictures of the sell page (wide, at both window sizes, and narrow with the ticket bar) and of its sheets, in
// light and dark, Spanish and English, under <build>/screenshots/, for people to look at.

#include "sell_fixture.h"

#include "core/async/detach.h"
#include "core/state/admin/admin_cells.h"
#include "core/state/services_state.h"
#include "core/state/sync_links.h"
#include "core/ticket/ticket_controller.h"
#include "fake_api/demo_photos.h"
#include "fake_api/fake_api.h"
#include "fake_api/memory_secret_store.h"
#include "features/sell/sell_actions.h"
#include "features/sell/sell_cells.h"
#include "features/shortcuts/shortcuts_sheet.h"
#include "support/at_rest.h"
#include "support/clock/fake_clock.h"
#include "support/screenshots/screenshots.h"
#include "widgets/overlay/app_sheet.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>
#include <QLineEdit>

namespace ovra::test {
namespace {

// The sell catalog with pictures on a few products (the demo business's drawings, as files), a sold-out one
// among them, so the grid shows both looks of a tile.
CatalogDelta photographedCatalog(const QTemporaryDir &dir) {
    // Catalog product id on the left, demo photo id on the right. Products not named here keep
    // whatever photoUrl sellCatalog gave them.
    const std::map<QString, QString> pictures = {
        {u"coke"_s, u"p_coca"_s}, {u"water"_s, u"p_agua"_s}, {u"rum"_s, u"p_presidente"_s}, {u"malta"_s, u"p_malta"_s}};
    std::map<QString, QString> files;
    // The drawings go out as files because a product carries its picture as a URL, not as bytes.
    // The map is keyed by the demo business's product id, which differs from the id in the sell
    // catalog.
    for (const DemoPhoto &photo : demoPhotos()) {
        QFile file(dir.filePath(photo.file));
        if (file.open(QIODevice::WriteOnly)) file.write(photo.svg);
        files[photo.productId] = QUrl::fromLocalFile(file.fileName()).toString();
    }
    CatalogDelta catalog = sellCatalog();
    for (CatalogProduct &product : catalog.products) {
        const auto picture = pictures.find(product.id);
        // Two lookups in a row: coke gives p_coca, and p_coca gives the URL of its file. An id
        // that demoPhotos lacks would leave an empty photoUrl here, since operator[] inserts an
        // empty string instead of failing.
        if (picture != pictures.end()) product.photoUrl = files[picture->second];
    }
    return catalog;
}

// A signed-in scope over the fake API whose local store holds the sell catalog; it lives as long as the
// scene's navigator.
class SellShot final : public QObject {
public:
    // Builds the scope in the order its parts depend on each other: the filled store, the seeded
    // API, the secrets that pair the device, the scope over them, then the sign-in. It blocks at
    // each wait, so a scene gets a scope that is ready for a page. The owner is the QObject
    // parent, which deletes this object.
    SellShot(QWidget *owner, FakeClock &clock, std::vector<Override> more = {}) : QObject(owner), shown(owner) {
        db = std::make_shared<PosDatabase>(
            PosDatabase::Options{.path = dir.filePath(PosDatabase::fileName()), .tempDirectory = dir.path()});
        catalog = photographedCatalog(dir);
        ovra::test::waitFor(db->applyCatalog(catalog));
        api.seedDemo();
        // The register comes from the seeded data, so seedDemo has to run before front() is
        // called. The same id is used to add the device and is stored as the paired register,
        // which keeps the two in agreement.
        const QString registerId = QString::fromStdString(api.data().registers.front()["id"].get<std::string>());
        secrets->values = {{u"pos_device_secret"_s, api.addDevice(registerId)},
                           {u"pos_register_id"_s, registerId},
                           {u"pos_business_name"_s, u"Colmado La Esquina"_s},
                           {u"pos_register_name"_s, u"Caja Principal"_s}};
        AppConfig config;
        config.apiBaseUrl = api.baseAddress();
        std::vector<Override> overrides{overrideWithValue(appConfigProvider, config),
                                        overrideWithValue(secretStoreProvider, std::shared_ptr<SecretStore>(secrets)),
                                        overrideWithValue(clockProvider, static_cast<Clock *>(&clock)),
                                        overrideWithValue(databaseProvider, db),
                                        overrideWithValue(catalogStoreProvider, catalogStoreFor(db)),
                                        countingApiClient(requestsWaiting)};
        // The scene's own overrides join the list before the scope is built, so they are already
        // in place while the sign-in below reads cells.
        for (auto &o : more) overrides.push_back(std::move(o));
        scope = std::make_unique<Scope>(std::move(overrides));
        AuthController &auth = scope->read(authProvider.notifier())->controller();
        // The stored pairing is restored first; the staff session is then opened on that register.
        ovra::test::waitFor(auth.restore());
        ovra::test::waitFor(auth.openSession(u"emp_owner"_s, u"2580"_s));
    }
    [[nodiscard]] ScreenContext context(RootNavigator &navigator) { return ScreenContext(*scope, nav, navigator); }
    // Until the page is at rest: the catalog's refresh answered, the photos read, the grid laid out.
    void settle() {
        // Rest is judged from three sides: requests still counted as waiting, the local store, and
        // the widget tree under the owner. ADD_FAILURE marks the test as failed without leaving
        // the scene, so the steps after it still run.
        if (!settleUntilAtRest(*scope, {.requestsWaiting = requestsWaiting, .stores = {db}, .root = shown}))
            ADD_FAILURE() << "the page never came to rest";
    }
    // A few lines, so tiles show their bubbles and the ticket has a total.
    void fillTicket() {
        // The products are picked by position, so reordering sellCatalog changes what these
        // pictures show.
        auto ticket = scope->read(ticketProvider.notifier());
        ticket->addProductWith(catalog.products[0], std::nullopt, 2);  // Coca-Cola 2 L
        ticket->addProductWith(catalog.products[1], std::nullopt, 2);  // the can: 1 left
        ticket->addWeighed(catalog.products[3], 1.25);                 // cheese
    }

    // Shared between the counting API client in the scope, which receives it in the constructor,
    // and settle, which reads it to learn whether answers are still due.
    std::shared_ptr<int> requestsWaiting = std::make_shared<int>(0);
    // Turns null by itself if the widget is deleted first, so settle cannot be handed a dangling
    // pointer.
    QPointer<QWidget> shown;
    // Declared before db, so it is destroyed after it: this object lets go of the database before
    // the directory with its file is removed.
    QTemporaryDir dir;
    CatalogDelta catalog;
    std::shared_ptr<PosDatabase> db;
    FakeApi api;
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    // Declared after the API, the store and the secrets, so it is torn down before them and its
    // cells do not outlive what they were built on.
    std::unique_ptr<Scope> scope;
    RecordingNav nav;
};

OVRA_PAGE_SCREENSHOT(sell_page, "sell-page") {
    // The raw pointer is not deleted here, as the navigator is the parent and takes it down with
    // the scene.
    auto *bits = new SellShot(&scene.navigator, scene.clock);
    bits->fillTicket();
    auto *page = new SellPage(bits->context(scene.navigator));
    scene.navigator.replaceAll(page);
    bits->settle();
    // Set on a page already at rest; the second settle then waits for the highlight to be drawn
    // before the picture is taken.
    bits->scope->set(gridHighlightProvider, std::optional<int>(2));
    bits->settle();
}

OVRA_PAGE_SCREENSHOT(sell_search, "sell-search") {
    auto *bits = new SellShot(&scene.navigator, scene.clock);
    auto *page = new SellPage(bits->context(scene.navigator));
    scene.navigator.replaceAll(page);
    bits->settle();
    // A number with a decimal comma, a star and a word, so the picture shows how the page answers
    // that form of entry.
    page->searchLine()->setText(u"2,5*coca"_s);
    bits->settle();
}

OVRA_PAGE_SCREENSHOT(sell_nothing_found, "sell-nothing-found") {
    auto *bits = new SellShot(&scene.navigator, scene.clock);
    auto *page = new SellPage(bits->context(scene.navigator));
    scene.navigator.replaceAll(page);
    bits->settle();
    page->searchLine()->setText(u"zzz"_s);
    bits->settle();
}

// A ticket on hold: its tile joins the fixed row and the products keep their places.
OVRA_PAGE_SCREENSHOT(sell_on_hold, "sell-on-hold") {
    auto *bits = new SellShot(&scene.navigator, scene.clock);
    // The sale is parked, and the write waited for, before the page exists, so the page finds it
    // on its first read. An empty object is enough as its content here.
    ovra::test::waitFor(bits->db->parkSale(u"parked-1"_s, Json::object(), std::nullopt));
    auto *page = new SellPage(bits->context(scene.navigator));
    scene.navigator.replaceAll(page);
    bits->settle();
}

// Services on, none active yet: the services view under its chip.
OVRA_PAGE_SCREENSHOT(sell_no_services, "sell-no-services") {
    auto *bits = new SellShot(&scene.navigator, scene.clock,
                              {overrideWith(servicesCatalogProvider, [](Ref &) -> QCoro::Task<ServicesCatalog> {
                                  // An empty catalog, with neither services nor staff, answers at
                                  // once and without a request.
                                  co_return ServicesCatalog{};
                              })});
    // Chosen before the page is built, so it opens on the services view and no tap on the chip is
    // needed.
    bits->scope->set(selectedCategoryProvider, std::optional<QString>(u"__services__"_s));
    auto *page = new SellPage(bits->context(scene.navigator));
    scene.navigator.replaceAll(page);
    bits->settle();
}

OVRA_SCREENSHOT(sell_narrow, "sell-narrow") {
    // Resized before the page is created, so its first layout is already the narrow one.
    scene.navigator.resize(760, 980);
    auto *bits = new SellShot(&scene.navigator, scene.clock);
    bits->fillTicket();
    auto *page = new SellPage(bits->context(scene.navigator));
    scene.navigator.replaceAll(page);
    bits->settle();
}

OVRA_SCREENSHOT(sell_product_sheet, "sell-product-sheet") {
    auto *bits = new SellShot(&scene.navigator, scene.clock);
    const ScreenContext context = bits->context(scene.navigator);
    ovra::detail::openSheet(&scene.page, SheetRoute::Mode::bottom,
                            [&] { return makeProductSheet(context, u"DOP"_s, sellCatalog().products[5], true); });
    bits->settle();
}

OVRA_SCREENSHOT(sell_product_sheet_photo, "sell-product-sheet-photo") {
    auto *bits = new SellShot(&scene.navigator, scene.clock);
    const ScreenContext context = bits->context(scene.navigator);
    // Taken from bits->catalog, because the file URLs were set on that copy; a fresh sellCatalog()
    // has none of them.
    ovra::detail::openSheet(&scene.page, SheetRoute::Mode::bottom,
                            [&] { return makeProductSheet(context, u"DOP"_s, bits->catalog.products[0], false); });
    bits->settle();
}

// Shared by the two scenes below. It leaves the window size alone, so a caller that wants another
// size must resize first. The closing check makes a scene fail if the keypad's back key is not
// visible at that size.
void weightSheetShot(ovra::test::ScreenshotScene &scene) {
    auto *bits = new SellShot(&scene.navigator, scene.clock);
    const ScreenContext context = bits->context(scene.navigator);
    ovra::detail::openSheet(&scene.page, SheetRoute::Mode::bottom,
                            [&] { return makeWeightSheet(context, u"DOP"_s, sellCatalog().products[3]); });
    bits->settle();
    scene.expectVisible(u"keypad-key-back"_s);
}

// Also at the smallest window (1024 x 680), where the amount stands beside the keypad.
OVRA_PAGE_SCREENSHOT(sell_weight_sheet, "sell-weight-sheet") {
    weightSheetShot(scene);
}

// A laptop's common screen.
OVRA_SCREENSHOT(sell_weight_sheet_768, "sell-weight-sheet-768") {
    scene.navigator.resize(1366, 768);
    weightSheetShot(scene);
}

OVRA_PAGE_SCREENSHOT(sell_free_amount_sheet, "sell-free-amount-sheet") {
    auto *bits = new SellShot(&scene.navigator, scene.clock);
    const ScreenContext context = bits->context(scene.navigator);
    ovra::detail::openSheet(&scene.page, SheetRoute::Mode::bottom,
                            [&] { return makeFreeAmountSheet(context, u"DOP"_s); });
    bits->settle();
}

OVRA_SCREENSHOT(sell_shortcuts_sheet, "sell-shortcuts-sheet") {
    // This sheet takes just the texts and the context to list, so there is no store, API or
    // sign-in to set up.
    ovra::detail::openSheet(&scene.page, SheetRoute::Mode::bottom,
                            [&] { return makeShortcutsSheet(scene.l10n, ShortcutsContext::sell); });
}

TEST(SellScreenshots, RenderInBothThemesAndLanguages) {
    const auto files = renderRegisteredScreenshots();
    // Seven page scenes give eight files each (two window sizes, two themes, two languages) and
    // five plain scenes give four (one size), 76 in total. Adding or removing a scene means
    // changing this sum.
    EXPECT_EQ(files.size(), 7u * 8 + 5u * 4);
    for (const QString &file : files) EXPECT_GT(QFileInfo(file).size(), 0) << file.toStdString();
}

}  // namespace
}  // namespace ovra::test

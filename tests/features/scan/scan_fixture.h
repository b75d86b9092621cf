/*
 * Gives the scan tests one shared stage. SetUp stores the four shelf products, signs a person in,
 * swaps the sound backend and shows an empty page; the rig's overrides make the code under test
 * resolve the fixture's own database, session, product form and camera. A test then scans through
 * scan or scanNow and reads the outcome from the ticket, the toasts, the recorded sounds and the
 * sheets. A derived fixture with its own SetUp has to call this one first, since page does not
 * exist before it.
 */
#pragma once

// The scan road on the screen rig: a local catalog in a fresh database file, a signed-in person whose rights the
// test chooses, a connection the test switches, sounds recorded instead of played, and a plain page on the
// navigator that receives the codes.

#include "core/audio/pos_sounds.h"
#include "core/db/pos_database.h"
#include "core/hardware/qr_scanner/frame_source.h"
#include "core/state/providers.h"
#include "core/state/scan_cells.h"
#include "core/state/session_context.h"
#include "core/ticket/ticket_controller.h"
#include "features/scan/scan_handling.h"
#include "support/screen_rig/screen_rig.h"
#include "support/wait.h"
#include "widgets/overlay/app_sheet.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace ovra::test {

class RecordingSounds final : public SoundBackend {
public:
    // Keeps the order of play, so tests that compare the whole list also fail on one sound too
    // many.
    void play(PosSound sound) override { played.push_back(sound); }
    std::vector<PosSound> played;
};

// A camera that shows what the test hands it.
class FakeCamera final : public FrameSource {
public:
    void start() override { ++starts; }
    void stop() override { ++stops; }
    [[nodiscard]] bool torchAvailable() const override { return torchFitted; }
    void setTorch(bool on) override { torch = on; }
    void fail(ScannerFailure failure) { emit failed(failure); }

    int starts = 0;
    int stops = 0;
    bool torch = false;
    bool torchFitted = true;
};

// Prices are in minor units: 65000 stands for 650.00.
inline CatalogVariant variant(const QString &id, const QString &label, std::int64_t priceMinor,
                              std::optional<QString> barcode) {
    CatalogVariant v;
    v.id = id;
    v.label = label;
    v.priceMinor = priceMinor;
    v.barcode = std::move(barcode);
    return v;
}

inline CatalogProduct product(const QString &id, const QString &name, std::int64_t priceMinor,
                              std::optional<QString> barcode, std::optional<QString> sku = std::nullopt) {
    CatalogProduct p;
    p.id = id;
    p.name = name;
    p.priceMinor = priceMinor;
    p.barcode = std::move(barcode);
    p.sku = std::move(sku);
    return p;
}

// The demo shop's shelf:
//   cola        barcode 7501055300075
//   camiseta    barcode 7600000000017, variants roja (8002) and azul (8003)
//   queso       sold by the kilo, SKU QSO-1, offer price 395.00 over 450.00
//   promo       barcode card_777 (card-shaped, but a product)
inline std::vector<CatalogProduct> shelf() {
    auto cola =
        product(QStringLiteral("p_cola"), QStringLiteral("Refresco de cola"), 7500, QStringLiteral("7501055300075"));
    auto shirt = product(QStringLiteral("p_shirt"), QStringLiteral("Camiseta"), 60000, QStringLiteral("7600000000017"));
    // Each variant is priced apart from the shirt's own 60000, so the price on a line tells which
    // of the three was scanned.
    shirt.variants = {variant(QStringLiteral("v_red"), QStringLiteral("Roja"), 65000, QStringLiteral("8002")),
                      variant(QStringLiteral("v_blue"), QStringLiteral("Azul"), 62000, QStringLiteral("8003"))};
    auto cheese = product(QStringLiteral("p_cheese"), QStringLiteral("Queso de freír"), 45000, std::nullopt,
                          QStringLiteral("QSO-1"));
    cheese.saleUnit = SaleUnit::kilo;
    cheese.offerPriceMinor = 39500;
    auto promo =
        product(QStringLiteral("p_promo"), QStringLiteral("Tarjeta regalo"), 100000, QStringLiteral("card_777"));
    return {cola, shirt, cheese, promo};
}

// Members are built top to bottom and destroyed in reverse: dir comes before db, which puts its
// file there, and db and session come before rig, whose overrides hold them. Keep that order when
// adding members.
class ScanFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        CatalogDelta delta;
        delta.version = 1;
        delta.products = shelf();
        ovra::test::waitFor(db->applyCatalog(std::move(delta)));
        // With this right an unknown code can open the offer; a test that wants it refused signs
        // in again.
        signIn({QStringLiteral("pos.products")});
        PosSounds::setEnabled(true);
        PosSounds::setBackend(sounds);
        page = rig.show(new QWidget);
        page->setObjectName(QStringLiteral("scan-test-page"));
    }
    // The backend is set through a static call, so without this reset the recorder would stay
    // installed after the test ends.
    void TearDown() override { PosSounds::setBackend(nullptr); }

    // Replaces the whole context instead of adding to it: an empty set leaves somebody signed in
    // with no rights, which differs from the no-session value std::nullopt.
    void signIn(std::set<QString> permissions) {
        PosContext context;
        context.employeeId = QStringLiteral("emp_1");
        context.employeeName = QStringLiteral("Ana");
        context.permissions = std::move(permissions);
        session->setState(PosContextValue::data(context));
    }

    // Starts handling `code` on the test page; the task runs on while the test looks at the screen.
    QCoro::Task<ScanResult> scan(const QString &code) { return handleScannedCode(page, rig.context(), code); }
    // Handles `code` to its end.
    ScanResult scanNow(const QString &code) { return ovra::test::waitFor(scan(code)); }

    [[nodiscard]] TicketState ticket() { return rig.scope->read(ticketProvider); }
    [[nodiscard]] int sheetsOpen() { return int(rig.findAll(QStringLiteral("unknown-code-sheet")).size()); }

    QTemporaryDir dir;
    std::shared_ptr<PosDatabase> db = std::make_shared<PosDatabase>(
        PosDatabase::Options{.path = dir.filePath(PosDatabase::fileName()), .tempDirectory = dir.filePath("tmp")});
    std::shared_ptr<PosContextController> session = std::make_shared<PosContextController>();
    std::shared_ptr<RecordingSounds> sounds = std::make_shared<RecordingSounds>();
    // Not owned: the factory hands the camera to its caller and keeps only this address, which the
    // next call overwrites and which dangles once the owner lets go.
    FakeCamera *lastCamera = nullptr;
    ScreenRig rig{ScreenRigOptions{
        .overrides = {overrideWithValue(databaseProvider, db), overrideWithValue(posContextProvider, session),
                      overrideWith(productFormOpenerProvider,
                                   [this](Ref &) -> ProductFormOpener {
                                       // fakeForm is declared after rig and does not exist yet
                                       // while these options are built, so it is looked up through
                                       // this when the opener runs.
                                       return [this](QWidget *screen, ScreenContext context, QString barcode) {
                                           return fakeForm(screen, context, std::move(barcode));
                                       };
                                   }),
                      overrideWithValue(frameSourceFactoryProvider, FrameSourceFactory([this] {
                                            auto camera = std::make_unique<FakeCamera>();
                                            lastCamera = camera.get();
                                            return std::unique_ptr<FrameSource>(std::move(camera));
                                        }))}}};
    QWidget *page = nullptr;
    // The product form stand-in: a sheet named "fake-product-form", open until the test closes it.
    QStringList formsOpened;
    bool formFails = false;
    // The sheet is awaited, so the task stays unfinished while the form is open. As a coroutine it
    // reaches this through the closure, which this member keeps alive.
    ProductFormOpener fakeForm = [this](QWidget *screen, ScreenContext, QString barcode) -> QCoro::Task<> {
        formsOpened << barcode;
        // The barcode is already recorded by now; the exception is kept in the task and thrown at
        // whoever awaits it.
        if (formFails) throw std::runtime_error("the form broke");
        const std::function<QWidget *()> build = [] {
            auto *form = new QWidget;
            form->setObjectName(QStringLiteral("fake-product-form"));
            form->setMinimumHeight(200);
            return form;
        };
        (void)co_await showAppSheet<bool>(screen, build);
    };
};

}  // namespace ovra::test

// The product form against the fake API: create, edit, delete, the barcode refusals, the variants step failing
// after the product step, and the page's own behaviour (dirty state, scans, closing).

#include "catalog_fixture.h"

#include "core/api/api_error.h"
#include "core/async/detach.h"
#include "core/models/json.h"
#include "core/state/admin/admin_cells.h"
#include "core/state/admin/catalog_admin.h"
#include "core/platform/online_state.h"
#include "core/state/scan_cells.h"
#include "core/ticket/ticket_controller.h"
#include "features/catalog/product_actions.h"
#include "features/catalog/product_form.h"
#include "features/catalog/product_form_flow.h"
#include "features/scan/camera_scanner_page.h"
#include "features/sell/sell_rules.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_text.h"
#include "widgets/cards/pos_text_field.h"
#include "widgets/kit/amount_keypad.h"
#include "widgets/overlay/app_sheet.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace ovra {
namespace {

using namespace Qt::StringLiterals;
using test::CatalogRig;
using test::FakeFault;

// The flow kept alive as its page would keep it.
struct FormFlow {
    explicit FormFlow(CatalogRig &r, ProductFormArgs args = {})
        : keep(r.rig.scope->listen(productFormFlowProvider, [](const auto &, const auto &) {})),
          flow(r.rig.scope->read(productFormFlowProvider.notifier())) {
        flow->open(args);
    }
    SaveOutcome save() { return test::waitFor(flow->submit()); }
    Subscription keep;
    std::shared_ptr<ProductFormFlow> flow;
};

void fill(ProductFormFlow &flow, const QString &name, const QString &price) {
    flow.edit([&](ProductFormFields &f) {
        f.name = name;
        f.price = price;
    });
}

std::optional<CatalogProduct> localProduct(CatalogRig &r, const QString &id) {
    for (const auto &p : test::waitFor(r.db->allProducts()))
        if (p.id == id) return p;
    return std::nullopt;
}

std::vector<VariantAttribute> demoAttributes(CatalogRig &r) {
    std::vector<VariantAttribute> out;
    for (const auto &a : r.rig.api.data().attributes) out.push_back(VariantAttribute::fromJson(a));
    return out;
}

TEST(ProductFormFlow, CreatesAProductWithItsPhotoAndItIsInTheLocalCatalogAtOnce) {
    CatalogRig r;
    FormFlow form(r, {.barcode = u" 7501031311309 "_s});
    EXPECT_EQ(form.flow->draft().barcode, u"7501031311309"_s);
    EXPECT_FALSE(form.flow->dirty());  // a prefilled barcode is not a change
    fill(*form.flow, u"Habichuelas rojas 1 lb"_s, u"95.50"_s);
    form.flow->edit([](ProductFormFields &f) { f.stock = u"12"_s; });
    form.flow->setPhoto("jpeg bytes");
    const SaveOutcome outcome = form.save();
    ASSERT_TRUE(std::holds_alternative<SaveDone>(outcome));
    const SaveDone done = std::get<SaveDone>(outcome);
    ASSERT_TRUE(done.product);
    EXPECT_TRUE(done.created);
    EXPECT_EQ(r.sent(), (QStringList{u"POST /pos/products/photo"_s, u"POST /pos/products"_s}));
    const Json *stored = r.serverProduct(done.product->id);
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)["price_minor"], 9550);
    EXPECT_EQ((*stored)["stock"], 12);
    EXPECT_EQ((*stored)["barcode"], "7501031311309");
    EXPECT_TRUE((*stored)["photo_url"].is_string());
    const auto local = localProduct(r, done.product->id);
    ASSERT_TRUE(local);
    EXPECT_EQ(local->name, u"Habichuelas rojas 1 lb"_s);
    EXPECT_EQ(local->stock, 12);
}

TEST(ProductFormFlow, ABarcodeTakenByAnotherProductLandsOnTheFieldAndTheRetryKeepsThePhoto) {
    CatalogRig r;
    FormFlow form(r);
    fill(*form.flow, u"Queso blanco"_s, u"180"_s);
    form.flow->setBarcode(u"7460001000165"_s);  // the demo's Queso de freír
    form.flow->setPhoto("jpeg bytes");
    EXPECT_TRUE(std::holds_alternative<SaveBarcodeTaken>(form.save()));
    EXPECT_EQ(form.flow->extra().barcodeTakenBy, u"Queso de freír"_s);
    EXPECT_FALSE(form.flow->busy());
    EXPECT_TRUE(form.flow->extra().photoUrl);
    // Generating a code takes the message away; the next save does not upload the photo again.
    form.flow->generateBarcode();
    EXPECT_FALSE(form.flow->extra().barcodeTakenBy);
    r.rig.api.clearRequests();
    ASSERT_TRUE(std::holds_alternative<SaveDone>(form.save()));
    EXPECT_EQ(r.sent(), QStringList{u"POST /pos/products"_s});
    // Picking another photo uploads again.
    form.flow->setPhoto("other bytes");
    EXPECT_FALSE(form.flow->extra().photoUrl);
}

TEST(ProductFormFlow, ABarcodeRefusalWithoutANameLeavesTheNameEmpty) {
    CatalogRig r;
    FormFlow form(r);
    fill(*form.flow, u"Leche entera"_s, u"90"_s);
    r.rig.api.failNext(FakeFault::error(u"PRODUCT_BARCODE_TAKEN"_s, 409, Json{{"product_name", ""}}));
    EXPECT_TRUE(std::holds_alternative<SaveBarcodeTaken>(form.save()));
    EXPECT_EQ(form.flow->extra().barcodeTakenBy, QString());
}

TEST(ProductFormFlow, AnyOtherRefusalIsAFailureThatKeepsEverythingTyped) {
    CatalogRig r;
    FormFlow form(r);
    fill(*form.flow, u"Leche entera"_s, u"90"_s);
    // (A 5xx is asked again at once under the form's key: a refusal is what ends a save.)
    r.rig.api.failNext(FakeFault::error(u"VALIDATION_ERROR"_s, 422));
    const SaveOutcome outcome = form.save();
    ASSERT_TRUE(std::holds_alternative<SaveFailed>(outcome));
    EXPECT_EQ(form.flow->draft().name, u"Leche entera"_s);
    EXPECT_FALSE(form.flow->busy());
    EXPECT_FALSE(form.flow->editing());
}

TEST(ProductFormFlow, RefusesBeforeSendingAndShowsErrorsFromThenOn) {
    CatalogRig r;
    FormFlow form(r);
    EXPECT_FALSE(form.flow->extra().showErrors);
    form.flow->edit([](ProductFormFields &f) {
        f.name = u"Pan"_s;
        f.price = u"-5"_s;
        f.cost = u"abc"_s;
        f.stock = u"99999999"_s;
    });
    const SaveOutcome outcome = form.save();
    ASSERT_TRUE(std::holds_alternative<SaveRefused>(outcome));
    EXPECT_EQ(std::get<SaveRefused>(outcome).why, SaveRefused::Why::fields);
    EXPECT_TRUE(form.flow->extra().showErrors);
    EXPECT_EQ(form.flow->flags(), (ProductFlags{ProductField::price, ProductField::cost, ProductField::stock}));
    EXPECT_TRUE(r.sent().isEmpty());
}

TEST(ProductFormFlow, EditingWithoutAChangeSendsNothingAndAChangeBackIsClean) {
    CatalogRig r;
    const auto product = localProduct(r, u"p_queso"_s);
    ASSERT_TRUE(product);
    FormFlow form(r, {.product = product});
    EXPECT_EQ(form.flow->draft().price, u"220"_s);
    EXPECT_FALSE(form.flow->dirty());
    const SaveOutcome outcome = form.save();
    ASSERT_TRUE(std::holds_alternative<SaveDone>(outcome));
    EXPECT_FALSE(std::get<SaveDone>(outcome).product);
    EXPECT_TRUE(r.sent().isEmpty());
    form.flow->edit([](ProductFormFields &f) { f.name += u"x"_s; });
    EXPECT_TRUE(form.flow->dirty());
    form.flow->edit([](ProductFormFields &f) { f.name.chop(1); });
    EXPECT_FALSE(form.flow->dirty());
    // Only a new price goes in the change.
    form.flow->edit([](ProductFormFields &f) { f.price = u"235"_s; });
    ASSERT_TRUE(std::holds_alternative<SaveDone>(form.save()));
    EXPECT_EQ(r.rig.api.lastRequest().body.dump(), R"({"price_minor":23500})");
}

// A create with two attributes whose variants step is refused for one row's barcode: the product exists, the
// form now edits it with the banner, the row is marked, and the retry sends only the variants.
TEST(ProductFormFlow, AVariantsFailureAfterACreateLeavesAnEditThatSavesOnlyTheVariants) {
    CatalogRig r;
    FormFlow form(r);
    fill(*form.flow, u"Camiseta dominicana"_s, u"800"_s);
    VariantsEditor &variants = form.flow->variants();
    variants.setAttributes(demoAttributes(r));
    variants.setEnabled(true);
    variants.toggleAttribute(u"attr_talla"_s);
    variants.toggleAttribute(u"attr_color"_s);
    ASSERT_EQ(variants.rows().size(), 9u);
    variants.setRowStock(0, u"4"_s);
    variants.setRowBarcode(1, u"7460001000165"_s);  // the demo's Queso de freír
    const SaveOutcome first = form.save();
    ASSERT_TRUE(std::holds_alternative<SaveVariantsFailed>(first));
    EXPECT_TRUE(std::get<SaveVariantsFailed>(first).rowBarcode);
    EXPECT_EQ(r.sent(), (QStringList{u"POST /pos/products"_s, u"PUT /pos/products/prod_1/variants"_s}));
    EXPECT_TRUE(form.flow->extra().variantsError);
    EXPECT_TRUE(form.flow->editing());
    EXPECT_EQ(variants.rows()[1].takenBy, u"Queso de freír"_s);
    EXPECT_FALSE(variants.rows()[0].takenBy);
    EXPECT_EQ(form.flow->extra().barcodeTakenBy, std::nullopt);  // the product's own field is untouched
    // The retry changes the created product: no second create. (The refresh the create started is stored first: one
    // answered after the retry would bring back the product as the server had it before.)
    r.landCatalogRefreshes();
    variants.setRowBarcode(1, QString());
    r.rig.api.clearRequests();
    const SaveOutcome second = form.save();
    ASSERT_TRUE(std::holds_alternative<SaveDone>(second));
    EXPECT_FALSE(std::get<SaveDone>(second).created);
    EXPECT_EQ(r.sent(), QStringList{u"PUT /pos/products/prod_1/variants"_s});
    const Json *stored = r.serverProduct(u"prod_1"_s);
    ASSERT_TRUE(stored);
    ASSERT_EQ((*stored)["variants"].size(), 9u);
    EXPECT_EQ((*stored)["variants"][0]["label"], "S · Rojo");
    EXPECT_EQ((*stored)["variants"][0]["stock"], 4);
    int products = 0;
    for (const auto &p : r.rig.api.data().products)
        if (p["name"] == "Camiseta dominicana") ++products;
    EXPECT_EQ(products, 1);
    // The sell side sees it with its variants.
    const auto local = localProduct(r, u"prod_1"_s);
    ASSERT_TRUE(local);
    EXPECT_TRUE(local->hasVariants());
}

TEST(ProductFormFlow, SwitchingOffTheVariantsOfAProductThatHadThemSendsEmptyLists) {
    CatalogRig r;
    const auto shirt = localProduct(r, u"p_camiseta"_s);
    ASSERT_TRUE(shirt);
    FormFlow form(r, {.product = shirt});
    EXPECT_TRUE(form.flow->variants().enabled());
    form.flow->variants().setAttributes(demoAttributes(r));
    EXPECT_FALSE(form.flow->dirty());
    form.flow->variants().setEnabled(false);
    EXPECT_TRUE(form.flow->dirty());
    ASSERT_TRUE(std::holds_alternative<SaveDone>(form.save()));
    EXPECT_EQ(r.sent(), QStringList{u"PUT /pos/products/p_camiseta/variants"_s});
    EXPECT_EQ(r.rig.api.lastRequest().body.dump(), R"({"attribute_ids":[],"variants":[]})");
}

TEST(ProductFormFlow, AVariantsStepWithoutRowsOrWithRepeatedBarcodesIsRefusedBeforeSending) {
    CatalogRig r;
    FormFlow form(r);
    fill(*form.flow, u"Gorra"_s, u"300"_s);
    VariantsEditor &variants = form.flow->variants();
    variants.setAttributes(demoAttributes(r));
    variants.setEnabled(true);
    const SaveOutcome empty = form.save();
    ASSERT_TRUE(std::holds_alternative<SaveRefused>(empty));
    EXPECT_EQ(std::get<SaveRefused>(empty).why, SaveRefused::Why::noCombination);
    variants.toggleAttribute(u"attr_talla"_s);
    variants.setRowBarcode(0, u"123"_s);
    variants.setRowBarcode(2, u"123"_s);
    const SaveOutcome repeated = form.save();
    ASSERT_TRUE(std::holds_alternative<SaveRefused>(repeated));
    EXPECT_EQ(std::get<SaveRefused>(repeated).why, SaveRefused::Why::variantRows);
    EXPECT_TRUE(r.sent().isEmpty());
}

// A stored product whose second variant was made without a colour: a change of the variants does not delete it in
// silence. The save is refused while the row cannot be written; a change of values drops it with the notice (7
// units), and only then does the save replace the variants.
TEST(ProductFormFlow, AVariantsSaveNeverDeletesAStoredVariantWithoutAWord) {
    CatalogRig r;
    const Json shirt = *r.serverProduct(u"p_camiseta"_s);
    Json &server = r.rig.api.data().products.emplace_back(shirt);
    server["id"] = "p_mixta";
    server["name"] = "Camiseta mixta";
    server["sku"] = nullptr;
    server["variants"] =
        Json::array({{{"id", "v_s_rojo"},
                      {"label", "S · Rojo"},
                      {"price_minor", 45000},
                      {"stock", 2},
                      {"barcode", nullptr},
                      {"sku", nullptr},
                      {"is_active", true},
                      {"selections", Json::array({{{"attribute_id", "attr_talla"}, {"value_id", "val_s"}},
                                                  {{"attribute_id", "attr_color"}, {"value_id", "val_rojo"}}})}},
                     {{"id", "v_m"},
                      {"label", "M"},
                      {"price_minor", 45000},
                      {"stock", 7},
                      {"barcode", nullptr},
                      {"sku", nullptr},
                      {"is_active", true},
                      {"selections", Json::array({{{"attribute_id", "attr_talla"}, {"value_id", "val_m"}}})}}});
    FormFlow form(r, {.product = CatalogProduct::fromJson(server)});
    VariantsEditor &variants = form.flow->variants();
    variants.setAttributes(demoAttributes(r));
    // A price change alone does not touch the variants and goes.
    form.flow->edit([](ProductFormFields &f) { f.price = u"460"_s; });
    ASSERT_TRUE(std::holds_alternative<SaveDone>(form.save()));
    EXPECT_EQ(r.sent(), QStringList{u"PATCH /pos/products/p_mixta"_s});
    r.landCatalogRefreshes();
    r.rig.api.clearRequests();
    // A change of the variants while the colourless row cannot be written is refused before sending.
    variants.setRowStock(0, u"3"_s);
    const SaveOutcome refused = form.save();
    ASSERT_TRUE(std::holds_alternative<SaveRefused>(refused));
    EXPECT_EQ(std::get<SaveRefused>(refused).why, SaveRefused::Why::variantRows);
    EXPECT_TRUE(r.sent().isEmpty());
    EXPECT_EQ((*r.serverProduct(u"p_mixta"_s))["variants"].size(), 2u);
    // Choosing the values again replaces it, and says so with its stock.
    variants.toggleValue(u"attr_color"_s, u"val_azul"_s);
    EXPECT_EQ(variants.removed(), (RemovedVariants{.count = 1, .units = 7}));
    ASSERT_TRUE(std::holds_alternative<SaveDone>(form.save()));
    const Json &saved = (*r.serverProduct(u"p_mixta"_s))["variants"];
    ASSERT_EQ(saved.size(), 4u);  // S and M, red and blue
    EXPECT_EQ(saved[0]["id"], "v_s_rojo");
    EXPECT_EQ(saved[0]["stock"], 3);
    for (const auto &v : saved) EXPECT_NE(v["id"], "v_m");
}

// A new product with variants of 4 each is on sale on the sell page: its tile reads its variants' stock, not the
// product's own (0), so it is not sold out and asks nothing before the variant sheet.
TEST(ProductFormFlow, ANewProductWithVariantsInStockIsNotSoldOutOnTheSellPage) {
    CatalogRig r;
    FormFlow form(r);
    fill(*form.flow, u"Gorra dominicana"_s, u"350"_s);
    VariantsEditor &variants = form.flow->variants();
    variants.setAttributes(demoAttributes(r));
    variants.setEnabled(true);
    variants.toggleAttribute(u"attr_talla"_s);
    variants.applyStockToAll(u"4"_s);
    const SaveOutcome outcome = form.save();
    ASSERT_TRUE(std::holds_alternative<SaveDone>(outcome));
    const QString id = std::get<SaveDone>(outcome).product->id;
    r.landCatalogRefreshes();
    const auto local = localProduct(r, id);
    ASSERT_TRUE(local);
    EXPECT_TRUE(local->trackStock);
    EXPECT_EQ(local->stock.value_or(0), 0);
    EXPECT_FALSE(showsNoStock(*local));
    const ProductList list = ProductList::of({*local});
    EXPECT_EQ(tileStock(list[0], 0), TileStock{});
    // With every variant at 0 it is sold out again.
    CatalogProduct empty = *local;
    for (auto &v : empty.variants) v.stock = 0;
    EXPECT_TRUE(showsNoStock(empty));
    EXPECT_EQ(tileStock(ProductList::of({empty})[0], 0).mark, TileStock::Mark::soldOut);
}

TEST(ProductDelete, ARefusalBecauseOfSalesChangesNothingLocally) {
    CatalogRig r;
    r.rig.api.data().sales.push_back({{"id", "sale_x"}, {"lines", Json::array({{{"product_id", "p_queso"}}})}});
    try {
        test::waitFor(r.rig.scope->read(productServiceProvider)->deleteProduct(u"p_queso"_s));
        FAIL();
    } catch (const ApiException &e) {
        EXPECT_EQ(e.code(), u"PRODUCT_HAS_SALES"_s);
    }
    EXPECT_TRUE(localProduct(r, u"p_queso"_s));
}

// ---- The page ----

struct OpenForm {
    OpenForm(CatalogRig &r, ProductFormArgs args) : rig(r.rig) {
        host = rig.show(new QWidget);
        QCoro::Task<std::optional<CatalogProduct>> showing = showProductForm(host, rig.context(), std::move(args));
        task.emplace(std::move(showing));
        EXPECT_TRUE(rig.waitUntil([&] { return rig.find(u"product-form"_s) != nullptr; }));
        rig.finishAnimations();
        rig.settle();
    }
    bool closed() {
        return rig.waitUntil([&] { return rig.find(u"product-form"_s) == nullptr; });
    }
    test::ScreenRig &rig;
    QWidget *host = nullptr;
    std::optional<QCoro::Task<std::optional<CatalogProduct>>> task;
};

// Opens the amount pad of `field` (a tap), types `keys` on the keyboard after emptying it, and takes it with Enter.
void padType(test::ScreenRig &rig, const QString &field, const QString &keys) {
    rig.click(field);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"amount-pad-sheet-value"_s) != nullptr; }));
    rig.finishAnimations();
    const auto key = [&rig](auto k) {
        QWidget *to = QApplication::focusWidget() ? QApplication::focusWidget() : rig.navigator->window();
        QTest::keyClick(to, k);
    };
    key(Qt::Key_Delete);
    for (const QChar c : keys) key(c.toLatin1());
    key(Qt::Key_Return);
    rig.finishAnimations();
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"amount-pad-sheet-value"_s) == nullptr; }));
    rig.settle();
}

std::shared_ptr<ProductFormFlow> pageFlow(CatalogRig &r) {
    return r.rig.scope->read(productFormFlowProvider.notifier());
}

// What is typed into the form's amount fields, key by key on the keypad the fields open, and the amount the form
// then holds: a comma is the decimal point, a key the pad does not have does nothing, a decimal beyond the
// field's is refused. Nothing is read from a free text any more.
TEST(ProductFormPage, TypedKeysBecomeAmountsThroughTheKeypadFields) {
    struct Case {
        const char16_t *field;
        const char16_t *keys;
        const char16_t *text;  // what the field then holds
    };
    const Case cases[] = {
        {u"product-price", u"12,50", u"12.50"},     // the comma is the point: RD$12.50, not RD$1,250.00
        {u"product-price", u"150.555", u"150.55"},  // the third decimal is no key
        {u"product-price", u"1.005", u"1.00"},
        {u"product-price", u"-5", u"5"},  // no sign key
        {u"product-price", u"1e9", u"19"},
        {u"product-price", u"99999999999", u"999999999"},  // nine whole digits at most
        {u"product-cost", u"60,5", u"60.5"},
        {u"product-cost", u"abc", u""},
        {u"product-stock", u"2.5", u"25"},  // a count has no point
        {u"product-stock", u"1,000", u"1000"},
        {u"product-stock", u"-3", u"3"},
    };
    CatalogRig r;
    OpenForm form(r, {});
    for (const Case &c : cases) {
        const QString field = QString::fromUtf16(c.field);
        SCOPED_TRACE(field.toStdString() + " " + QString::fromUtf16(c.keys).toStdString());
        padType(r.rig, field, QString::fromUtf16(c.keys));
        EXPECT_EQ(r.rig.find<AmountPadField>(field)->text(), QString::fromUtf16(c.text));
    }
    const ProductFormFields &f = pageFlow(r)->draft();
    EXPECT_EQ(f.price, u"999999999"_s);
    EXPECT_EQ(pageFlow(r)->productDraft().priceMinor, 99999999900);
    EXPECT_EQ(pageFlow(r)->productDraft().costMinor, std::nullopt);
    EXPECT_EQ(pageFlow(r)->productDraft().stock, 3);
    padType(r.rig, u"product-price"_s, u"12,5"_s);
    padType(r.rig, u"product-cost"_s, u"7.25"_s);
    EXPECT_EQ(pageFlow(r)->productDraft().priceMinor, 1250);
    EXPECT_EQ(pageFlow(r)->productDraft().costMinor, 725);
    EXPECT_EQ(r.rig.find<AppText>(u"product-margin"_s)->text(), u"You earn RD$5.25 per unit · 42 %"_s);
}

// The keyboard alone: a digit typed on the focused price field opens its pad with that digit, the rest follows.
TEST(ProductFormPage, ADigitTypedOnAnAmountFieldStartsTheAmount) {
    CatalogRig r;
    OpenForm form(r, {});
    auto *price = r.rig.find<AmountPadField>(u"product-price"_s);
    price->setFocus();
    QTest::keyClick(price, '7');
    ASSERT_TRUE(r.rig.waitUntil([&] { return r.rig.find(u"amount-pad-sheet-value"_s) != nullptr; }));
    r.rig.finishAnimations();
    const auto key = [&r](auto k) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : r.rig.navigator->window(), k);
    };
    key('5');
    key(Qt::Key_Return);
    r.rig.finishAnimations();
    ASSERT_TRUE(r.rig.waitUntil([&] { return price->text() == u"75"_s; }));
    EXPECT_EQ(pageFlow(r)->productDraft().priceMinor, 7500);
}

// A price the form holds that is no amount, or one above the top (a product stored so), is told for what it is.
TEST(ProductFormPage, APriceTooLargeOrNotAnAmountSaysWhy) {
    CatalogRig r;
    auto product = localProduct(r, u"p_pan"_s);
    ASSERT_TRUE(product);
    product->priceMinor = 9999999999900;  // RD$99,999,999,999.00 from the server
    OpenForm form(r, {.product = product});
    EXPECT_EQ(r.rig.find<AmountPadField>(u"product-price"_s)->text(), u"99999999999"_s);
    r.rig.click(u"product-save"_s);
    ASSERT_TRUE(r.rig.waitUntil([&] { return r.rig.find(u"product-price-error"_s) != nullptr; }));
    EXPECT_EQ(r.rig.find<AppText>(u"product-price-error"_s)->text(), u"The price can't be above RD$1,000,000,000.00"_s);
    pageFlow(r)->edit([](ProductFormFields &f) {
        f.price = u"1e9"_s;
        f.cost = u"12,50"_s;
    });
    r.rig.settle();
    EXPECT_EQ(r.rig.find<AppText>(u"product-price-error"_s)->text(),
              u"Use digits and at most one point, such as 150 or 150.50"_s);
    EXPECT_EQ(r.rig.find<AppText>(u"product-cost-error"_s)->text(),
              u"Use digits and at most one point, such as 150 or 150.50"_s);
    EXPECT_TRUE(r.sent().isEmpty());
}

TEST(ProductFormPage, AFormOpenedWithAScannedCodeClosesWithoutAskingAndScansFillItsBarcode) {
    CatalogRig r;
    OpenForm form(r, {.barcode = u"7501031311309"_s});
    EXPECT_EQ(r.rig.find<PosTextField>(u"product-barcode"_s)->text(), u"7501031311309"_s);
    // Codes from a keyboard-wedge scanner fill the field instead of reaching the ticket.
    ASSERT_TRUE(r.rig.waitUntil([&] { return r.rig.scope->read(scanInterceptProvider) != nullptr; }));
    (*r.rig.scope->read(scanInterceptProvider))(u" 7460001000059 "_s);
    r.rig.settle();
    EXPECT_EQ(r.rig.find<PosTextField>(u"product-barcode"_s)->text(), u"7460001000059"_s);
    // That made it dirty: Escape asks; the cancel keeps it open.
    r.rig.press(r.rig.find(u"product-name"_s), Qt::Key_Escape);
    ASSERT_TRUE(r.rig.waitUntil([&] { return r.rig.find(u"confirm-sheet-cancel"_s) != nullptr; }));
    r.rig.finishAnimations();
    r.rig.click(u"confirm-sheet-cancel"_s);
    r.rig.finishAnimations();
    r.rig.settle();
    EXPECT_NE(r.rig.find(u"product-form"_s), nullptr);
    // Back to the scanned code: clean again, and Escape closes at once.
    (*r.rig.scope->read(scanInterceptProvider))(u"7501031311309"_s);
    r.rig.press(r.rig.find(u"product-name"_s), Qt::Key_Escape);
    r.rig.finishAnimations();
    EXPECT_TRUE(form.closed());
    // The intercept is this form's no longer.
    EXPECT_TRUE(r.rig.waitUntil([&] { return r.rig.scope->read(scanInterceptProvider) == nullptr; }));
}

// The camera's code reaches the form through its flow: the product's field and a variant row's take it trimmed; one
// that comes back after the form closed changes nothing and reaches no widget.
TEST(ProductFormPage, CodesReadByTheCameraFillTheProductsAndAVariantsBarcode) {
    CatalogRig r;
    OpenForm form(r, {});
    const auto cameraOpened = [&r](const QString &button) {
        r.rig.nav.clear();
        r.rig.click(button);
        EXPECT_EQ(r.rig.nav.log(), QStringList{u"push /scan/card"_s});
        const auto *back =
            r.rig.nav.steps.empty() ? nullptr : std::any_cast<ScanCardReturn>(&r.rig.nav.steps.back().extra);
        return back ? *back : ScanCardReturn{};
    };
    const ScanCardReturn product = cameraOpened(u"product-barcode-camera"_s);
    ASSERT_TRUE(product.onCode);
    product.onCode(u" 7460001000059 "_s);
    r.rig.settle();
    EXPECT_EQ(r.rig.find<PosTextField>(u"product-barcode"_s)->text(), u"7460001000059"_s);
    EXPECT_EQ(pageFlow(r)->draft().barcode, u"7460001000059"_s);
    r.rig.click(u"variants-switch"_s);
    ASSERT_TRUE(r.rig.waitUntil([&] { return r.rig.find(u"variants-attribute-attr_talla"_s) != nullptr; }));
    r.rig.click(u"variants-attribute-attr_talla"_s);
    ASSERT_TRUE(r.rig.waitUntil([&] { return r.rig.find(u"variant-camera-1"_s) != nullptr; }));
    const ScanCardReturn row = cameraOpened(u"variant-camera-1"_s);
    ASSERT_TRUE(row.onCode);
    row.onCode(u" 7460001000066 "_s);
    r.rig.settle();
    EXPECT_EQ(pageFlow(r)->variants().rows()[1].barcodeText, u"7460001000066"_s);
    EXPECT_EQ(r.rig.find<PosTextField>(u"variant-barcode-1"_s)->text(), u"7460001000066"_s);
    // Closed (with the question: it holds changes), the form takes no late code.
    r.rig.press(r.rig.find(u"product-name"_s), Qt::Key_Escape);
    ASSERT_TRUE(r.rig.waitUntil([&] { return r.rig.find(u"confirm-sheet-confirm"_s) != nullptr; }));
    r.rig.finishAnimations();
    r.rig.click(u"confirm-sheet-confirm"_s);
    ASSERT_TRUE(form.closed());
    product.onCode(u"7501031311309"_s);
    row.onCode(u"7501031311309"_s);
    r.rig.settle();
    EXPECT_TRUE(r.sent().isEmpty());
}

TEST(ProductFormPage, ShowsFieldErrorsOnlyAfterARefusedSaveAndAWrongCheckDigitAsAWarningAtOnce) {
    CatalogRig r(u"es"_s);
    OpenForm form(r, {});
    EXPECT_FALSE(r.rig.find(u"product-barcode-warning"_s));
    r.rig.type(r.rig.find<PosTextField>(u"product-barcode"_s)->lineEdit(), u"7501031311308"_s);
    // Said while typing, as a warning: a store's own code may be so, and it never keeps the product from a save.
    ASSERT_TRUE(r.rig.waitUntil([&] { return r.rig.find(u"product-barcode-warning"_s) != nullptr; }));
    EXPECT_EQ(r.rig.find<AppText>(u"product-barcode-warning"_s)->text(),
              u"El último dígito no cuadra con el código: revísalo o escanéalo otra vez."_s);
    EXPECT_FALSE(r.rig.find(u"product-price-error"_s));
    r.rig.click(u"product-save"_s);
    ASSERT_TRUE(r.rig.waitUntil([&] { return r.rig.find(u"product-price-error"_s) != nullptr; }));
    EXPECT_EQ(r.rig.find<AppText>(u"product-price-error"_s)->text(), u"Pon el precio de venta"_s);
    EXPECT_FALSE(r.rig.find(u"product-barcode-error"_s));
    EXPECT_TRUE(r.rig.toasts().contains(u"Revisa los campos marcados"_s));
    EXPECT_TRUE(r.sent().isEmpty());
    // With a name and a price it goes, the code as typed.
    r.rig.type(r.rig.find<PosTextField>(u"product-name"_s)->lineEdit(), u"Dulce de coco"_s);
    padType(r.rig, u"product-price"_s, u"35"_s);
    r.rig.click(u"product-save"_s);
    ASSERT_TRUE(form.closed());
    EXPECT_EQ(r.sent(), QStringList{u"POST /pos/products"_s});
    for (const auto &req : r.rig.api.requests())
        if (req.method == u"POST"_s && req.path == u"/pos/products"_s)
            EXPECT_EQ(req.body.at("barcode"), "7501031311308");
}

// A product whose stored code fails its check digit (a store-made "1234567890123") takes a price change: the
// code nobody touched is not checked, and nothing is said about it.
TEST(ProductFormFlow, AStoredCodeWithAWrongCheckDigitDoesNotKeepAPriceChangeFromSaving) {
    CatalogRig r;
    Json *stored = r.rig.api.data().find(r.rig.api.data().products, u"p_pan"_s);
    ASSERT_TRUE(stored);
    (*stored)["barcode"] = "1234567890123";
    auto product = localProduct(r, u"p_pan"_s);
    ASSERT_TRUE(product);
    product->barcode = u"1234567890123"_s;
    FormFlow form(r, {.product = product});
    EXPECT_FALSE(form.flow->checkDigitWarning());
    form.flow->edit([](ProductFormFields &f) { f.price = u"12.75"_s; });
    const SaveOutcome outcome = form.save();
    ASSERT_TRUE(std::holds_alternative<SaveDone>(outcome));
    EXPECT_EQ(r.rig.api.lastRequest().body.dump(), R"({"price_minor":1275})");
    EXPECT_EQ((*r.serverProduct(u"p_pan"_s))["barcode"], "1234567890123");
    // Typing another such code is said, and still saved.
    form.flow->setBarcode(u"1234567890124"_s);
    EXPECT_TRUE(form.flow->checkDigitWarning());
}

TEST(ProductFormPage, CreatesAProductAndCompletesWithIt) {
    CatalogRig r;
    OpenForm form(r, {});
    r.rig.type(r.rig.find<PosTextField>(u"product-name"_s)->lineEdit(), u"Mangu instantaneo"_s);
    padType(r.rig, u"product-price"_s, u"100"_s);
    padType(r.rig, u"product-cost"_s, u"60"_s);
    padType(r.rig, u"product-stock"_s, u"9"_s);
    EXPECT_EQ(r.rig.find<AppText>(u"product-margin"_s)->text(), u"You earn RD$40.00 per unit · 40 %"_s);
    r.rig.click(u"product-save"_s);
    ASSERT_TRUE(form.closed());
    EXPECT_TRUE(r.rig.waitUntil([&] { return r.rig.toasts().contains(u"Product created"_s); }));
    const std::optional<CatalogProduct> created = test::waitFor(std::move(*form.task));
    ASSERT_TRUE(created);
    EXPECT_EQ(created->name, u"Mangu instantaneo"_s);
    const Json *stored = r.serverProduct(created->id);
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)["price_minor"], 10000);
    EXPECT_EQ((*stored)["cost_minor"], 6000);
    EXPECT_EQ((*stored)["stock"], 9);
}

// A photo that cannot be read says so and leaves the form's photo as it was; a good one is uploaded with the save.
TEST(ProductFormPage, APhotoThatIsNotAnImageIsToldAndAGoodOneIsUploaded) {
    int picks = 0;
    const ProductPhotoPicker picker = [&picks](QWidget *, PhotoSource) -> QCoro::Task<std::optional<QByteArray>> {
        ++picks;
        QByteArray bytes = "%PDF-1.4 not a picture";
        if (picks > 1) {
            QImage image(64, 48, QImage::Format_RGB32);
            image.fill(Qt::darkGreen);
            QBuffer sink(&bytes);
            bytes.clear();
            sink.open(QIODevice::WriteOnly);
            image.save(&sink, "PNG");
        }
        QCoro::Task<QByteArray> shrinking = shrinkPhotoOffThread(bytes);
        co_return co_await std::move(shrinking);
    };
    CatalogRig r(u"en"_s, {1366, 860}, {overrideWithValue(productPhotoPickerProvider, picker)});
    OpenForm form(r, {});
    r.rig.click(u"product-photo-button"_s);
    ASSERT_TRUE(
        r.rig.waitUntil([&] { return r.rig.toasts().contains(u"That photo could not be read. Try another one."_s); }));
    EXPECT_EQ(r.rig.find<AppButton>(u"product-photo-button"_s)->text(), u"Choose photo"_s);
    r.rig.click(u"product-photo-button"_s);
    ASSERT_TRUE(
        r.rig.waitUntil([&] { return r.rig.find<AppButton>(u"product-photo-button"_s)->text() == u"Change photo"_s; }));
    r.rig.find<PosTextField>(u"product-name"_s)->lineEdit()->setText(u"Yuca"_s);
    padType(r.rig, u"product-price"_s, u"40"_s);
    r.rig.click(u"product-save"_s);
    ASSERT_TRUE(form.closed());
    EXPECT_EQ(r.sent(), (QStringList{u"POST /pos/products/photo"_s, u"POST /pos/products"_s}));
}

// The attribute list is asked for when the switch first goes on, once; a failed load offers "Try again".
TEST(ProductFormPage, TheVariantsCardLoadsTheAttributesOnceTheSwitchIsOn) {
    CatalogRig r;
    OpenForm form(r, {});
    r.rig.settle();
    EXPECT_TRUE(r.sent(u"/pos/attributes"_s).isEmpty());
    r.rig.api.failNext(FakeFault::error(u"INTERNAL"_s, 500));
    r.rig.click(u"variants-switch"_s);
    ASSERT_TRUE(r.rig.waitUntil([&] { return r.rig.find(u"variants-attributes-retry"_s) != nullptr; }));
    r.rig.click(u"variants-attributes-retry"_s);
    ASSERT_TRUE(r.rig.waitUntil([&] { return r.rig.find(u"variants-attribute-attr_talla"_s) != nullptr; }));
    r.rig.click(u"variants-attribute-attr_talla"_s);
    ASSERT_TRUE(r.rig.waitUntil([&] { return r.rig.find(u"variant-row-2"_s) != nullptr; }));
    r.rig.click(u"variants-switch"_s);
    r.rig.click(u"variants-switch"_s);
    ASSERT_TRUE(r.rig.waitUntil([&] { return r.rig.find(u"variant-row-2"_s) != nullptr; }));
    EXPECT_EQ(r.sent(u"/pos/attributes"_s).size(), 2);  // the failed load and "Try again"
}

TEST(ProductFormPage, DeletingAfterTheQuestionClosesTheFormAndTheProductIsGone) {
    CatalogRig r;
    const auto product = localProduct(r, u"p_pan"_s);
    ASSERT_TRUE(product);
    OpenForm form(r, {.product = product});
    r.rig.click(u"product-delete"_s);
    ASSERT_TRUE(r.rig.waitUntil([&] { return r.rig.find(u"confirm-sheet-confirm"_s) != nullptr; }));
    r.rig.finishAnimations();
    r.rig.click(u"confirm-sheet-confirm"_s);
    ASSERT_TRUE(form.closed());
    EXPECT_TRUE(r.rig.waitUntil([&] { return r.rig.toasts().contains(u"Product deleted"_s); }));
    EXPECT_FALSE(localProduct(r, u"p_pan"_s));
    EXPECT_FALSE(r.serverProduct(u"p_pan"_s));
}

// Every text the window shows now (the sheets' included).
QStringList shownTexts(test::ScreenRig &rig) {
    QStringList out;
    for (const AppText *t : rig.navigator->window()->findChildren<AppText *>())
        if (t->isVisibleTo(rig.navigator->window())) out << t->text();
    return out;
}

// A product on the open ticket: the question says its lines go, and they do.
TEST(ProductFormPage, DeletingAProductOnTheOpenTicketSaysSoAndTakesItsLinesOff) {
    CatalogRig r;
    const auto bread = localProduct(r, u"p_pan"_s);
    const auto cheese = localProduct(r, u"p_queso"_s);
    ASSERT_TRUE(bread && cheese);
    auto ticket = r.rig.scope->read(ticketProvider.notifier());
    ticket->addProduct(*bread);
    ticket->addProduct(*cheese);
    OpenForm form(r, {.product = bread});
    r.rig.click(u"product-delete"_s);
    ASSERT_TRUE(r.rig.waitUntil([&] { return r.rig.find(u"confirm-sheet-confirm"_s) != nullptr; }));
    r.rig.finishAnimations();
    EXPECT_TRUE(shownTexts(r.rig).contains(u"It will be removed from the open ticket"_s));
    r.rig.click(u"confirm-sheet-confirm"_s);
    ASSERT_TRUE(form.closed());
    EXPECT_TRUE(r.rig.waitUntil([&] { return r.rig.toasts().contains(u"Product deleted"_s); }));
    const TicketState after = r.rig.scope->read(ticketProvider);
    ASSERT_EQ(after.lines.size(), 1u);
    EXPECT_EQ(after.lines[0].productId, u"p_queso"_s);
}

// Another register deleted it first: the server's PRODUCT_NOT_FOUND is a success, and the product goes here too.
// A product not on the ticket is asked about with three points.
TEST(ProductFormPage, DeletingAProductAlreadyGoneFromTheServerRemovesItHere) {
    CatalogRig r;
    const auto bread = localProduct(r, u"p_pan"_s);
    ASSERT_TRUE(bread);
    OpenForm form(r, {.product = bread});
    r.rig.click(u"product-delete"_s);
    ASSERT_TRUE(r.rig.waitUntil([&] { return r.rig.find(u"confirm-sheet-confirm"_s) != nullptr; }));
    r.rig.finishAnimations();
    const QStringList shown = shownTexts(r.rig);
    EXPECT_FALSE(shown.contains(u"It will be removed from the open ticket"_s));
    EXPECT_TRUE(shown.contains(u"This can't be undone"_s));
    r.rig.api.failNext(FakeFault::error(u"PRODUCT_NOT_FOUND"_s, 404));
    r.rig.click(u"confirm-sheet-confirm"_s);
    ASSERT_TRUE(form.closed());
    EXPECT_TRUE(r.rig.waitUntil([&] { return r.rig.toasts().contains(u"Product deleted"_s); }));
    EXPECT_FALSE(localProduct(r, u"p_pan"_s));
}

// The new-category sheet from the form: spaces keep the button off, the name goes trimmed, the form takes the new
// category; a refusal keeps the sheet open with the name.
TEST(ProductFormPage, TheNewCategorySheetCreatesAndTheFormChoosesIt) {
    CatalogRig r;
    OpenForm form(r, {});
    r.rig.click(u"product-new-category"_s);
    ASSERT_TRUE(r.rig.waitUntil([&] { return r.rig.find(u"new-category-create"_s) != nullptr; }));
    r.rig.finishAnimations();
    QLineEdit *name = r.rig.find<PosTextField>(u"new-category-name"_s)->lineEdit();
    r.rig.type(name, u"   "_s);
    EXPECT_FALSE(r.rig.find<AppButton>(u"new-category-create"_s)->isEnabled());
    name->setText(QString(70, u'x'));
    EXPECT_EQ(name->text().size(), 60);  // no 61st character
    name->setText(u"  Dulces típicos  "_s);
    r.rig.api.failNext(FakeFault::error(u"VALIDATION_ERROR"_s, 422));  // a refusal (a 5xx would be asked again)
    r.rig.click(u"new-category-create"_s);
    ASSERT_TRUE(r.rig.waitUntil([&] { return !r.rig.toasts().isEmpty(); }));
    ASSERT_NE(r.rig.find(u"new-category-create"_s), nullptr);
    EXPECT_EQ(name->text(), u"  Dulces típicos  "_s);
    r.rig.click(u"new-category-create"_s);
    ASSERT_TRUE(r.rig.waitUntil([&] { return r.rig.find(u"new-category-create"_s) == nullptr; }));
    EXPECT_TRUE(r.rig.waitUntil([&] { return r.rig.toasts().contains(u"Category created"_s); }));
    QStringList sentNames;
    for (const auto &req : r.rig.api.requests())
        if (req.method == u"POST"_s && req.path == u"/pos/categories"_s)
            sentNames << QString::fromStdString(req.body.dump());
    EXPECT_EQ(sentNames, (QStringList{uR"({"name":"Dulces típicos"})"_s, uR"({"name":"Dulces típicos"})"_s}));
    const auto chosen = pageFlow(r)->draft().categoryId;
    ASSERT_TRUE(chosen);
    EXPECT_NE(r.rig.api.data().find(r.rig.api.data().categories, *chosen), nullptr);
}

// The attribute sheet, opened from the variants card: a repeat is refused under the value field, a value typed
// but not added goes with the save, and the card takes the stored attribute in, chosen.
TEST(ProductFormPage, TheAttributeSheetCreatesAnAttributeTheCardChooses) {
    CatalogRig r;
    OpenForm form(r, {});
    r.rig.click(u"variants-switch"_s);
    ASSERT_TRUE(r.rig.waitUntil([&] { return r.rig.find(u"variants-new-attribute"_s) != nullptr; }));
    r.rig.click(u"variants-new-attribute"_s);
    ASSERT_TRUE(r.rig.waitUntil([&] { return r.rig.find(u"attribute-save"_s) != nullptr; }));
    r.rig.finishAnimations();
    auto *save = r.rig.find<AppButton>(u"attribute-save"_s);
    QLineEdit *name = r.rig.find<PosTextField>(u"attribute-name"_s)->lineEdit();
    QLineEdit *value = r.rig.find<PosTextField>(u"attribute-value"_s)->lineEdit();
    name->setText(u"   "_s);
    value->setText(u"Vainilla"_s);
    EXPECT_FALSE(save->isEnabled());  // a blank name
    name->setText(u"Sabor"_s);
    r.rig.click(u"attribute-add-value"_s);
    EXPECT_EQ(value->text(), QString());
    value->setText(u" vainilla "_s);
    r.rig.click(u"attribute-add-value"_s);
    EXPECT_TRUE(shownTexts(r.rig).contains(u"That value is already there."_s));
    r.rig.click(save);  // the repeat is still typed: nothing is sent
    r.rig.settle();
    EXPECT_TRUE(r.sent(u"/pos/attributes"_s).filter(u"POST"_s).isEmpty());
    value->setText(u" Coco "_s);  // typed, not added: the save adds it
    EXPECT_FALSE(shownTexts(r.rig).contains(u"That value is already there."_s));
    r.rig.click(save);
    ASSERT_TRUE(r.rig.waitUntil([&] { return r.rig.find(u"attribute-save"_s) == nullptr; }));
    EXPECT_EQ(r.rig.api.lastRequest().body.dump(),
              R"({"name":"Sabor","values":[{"value":"Vainilla"},{"value":"Coco"}]})");
    const auto &chosen = pageFlow(r)->variants().chosenAttributes();
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].name, u"Sabor"_s);
    ASSERT_TRUE(r.rig.waitUntil([&] { return r.rig.find(u"variant-row-1"_s) != nullptr; }));
}

// The variants card: "Apply price" and "Apply stock" put the bulk keypad texts in every row (an empty price
// brings back the product's price as the placeholder), and each row says what is wrong with its barcode.
TEST(ProductFormPage, TheVariantsCardAppliesToAllAndSaysEachRowsBarcodeProblem) {
    CatalogRig r;
    OpenForm form(r, {});
    r.rig.type(r.rig.find<PosTextField>(u"product-name"_s)->lineEdit(), u"Gorra"_s);
    padType(r.rig, u"product-price"_s, u"250"_s);
    r.rig.click(u"variants-switch"_s);
    ASSERT_TRUE(r.rig.waitUntil([&] { return r.rig.find(u"variants-attribute-attr_talla"_s) != nullptr; }));
    r.rig.click(u"variants-attribute-attr_talla"_s);
    ASSERT_TRUE(r.rig.waitUntil([&] { return r.rig.find(u"variant-row-2"_s) != nullptr; }));
    padType(r.rig, u"variants-bulk-price"_s, u"275,5"_s);
    padType(r.rig, u"variants-bulk-stock"_s, u"6"_s);
    r.rig.click(u"variants-apply-price"_s);
    r.rig.click(u"variants-apply-stock"_s);
    r.rig.settle();
    const VariantsEditor &variants = pageFlow(r)->variants();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(variants.rows()[static_cast<std::size_t>(i)].priceText, u"275.5"_s);
        EXPECT_EQ(r.rig.find<AmountPadField>(u"variant-stock-%1"_s.arg(i))->text(), u"6"_s);
    }
    padType(r.rig, u"variants-bulk-price"_s, QString());
    r.rig.click(u"variants-apply-price"_s);
    r.rig.settle();
    EXPECT_EQ(r.rig.find<AmountPadField>(u"variant-price-0"_s)->text(), QString());
    EXPECT_TRUE(variants.rows()[0].priceText.isEmpty());
    // A row's own cell opens the pad titled with its variant.
    r.rig.click(u"variant-price-1"_s);
    ASSERT_TRUE(r.rig.waitUntil([&] { return r.rig.find(u"amount-pad-sheet-value"_s) != nullptr; }));
    r.rig.finishAnimations();
    EXPECT_TRUE(shownTexts(r.rig).contains(u"Price of M"_s));
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : r.rig.navigator->window(), '9');
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : r.rig.navigator->window(),
                    Qt::Key_Return);
    r.rig.finishAnimations();
    ASSERT_TRUE(r.rig.waitUntil([&] { return variants.rows()[1].priceText == u"9"_s; }));
    // The barcode problems, row by row.
    const auto barcode = [&](int i) { return r.rig.find<PosTextField>(u"variant-barcode-%1"_s.arg(i))->lineEdit(); };
    const auto problem = [&](int i) {
        AppText *text = r.rig.find<AppText>(u"variant-problem-%1"_s.arg(i));
        return text && text->isVisibleTo(r.rig.navigator->window()) ? text->text() : QString();
    };
    barcode(0)->setText(u"123"_s);
    barcode(2)->setText(u"123 "_s);
    barcode(1)->setText(QString(65, u'7'));
    r.rig.settle();
    EXPECT_EQ(problem(0), u"This code is repeated in another variant."_s);
    EXPECT_EQ(problem(2), u"This code is repeated in another variant."_s);
    EXPECT_EQ(problem(1), u"At most 64 characters"_s);
    r.rig.click(u"product-save"_s);
    ASSERT_TRUE(r.rig.waitUntil([&] { return r.rig.toasts().contains(u"Check the barcodes of the variants."_s); }));
    barcode(1)->setText(QString());
    barcode(2)->setText(u"7460001000165"_s);  // the demo's Queso de freír
    r.rig.click(u"product-save"_s);
    ASSERT_TRUE(r.rig.waitUntil([&] { return problem(2) == u"Already used by “Queso de freír”"_s; }));
    EXPECT_EQ(problem(0), QString());
    barcode(2)->setText(u"7460001000166"_s);  // an edit takes the mark away
    r.rig.settle();
    EXPECT_EQ(problem(2), QString());
}

// A catalog create whose answer is lost twice (the server made it both times): every input of the form greys, the
// notice under them says the change may already be recorded and the button says "Try again"; pressed, it sends
// the same inputs under the same key and the server holds one record.
struct LostCreate {
    test::ScreenRig &rig;
    QString path;
    // Fails the next two creates on `path` after the server committed them.
    void loseTwice() { rig.api.failNext(FakeFault::closeAfterCommit().on(u"POST"_s, path), 2); }
    // The form is locked: inputs greyed, notice shown, the button asking to try again.
    void expectLocked(const QStringList &inputs, const QString &button) {
        // The product form under a sheet has a notice of its own, hidden: the one shown is the form's at the top.
        AppText *notice = nullptr;
        ASSERT_TRUE(rig.waitUntil([&] {
            for (AppText *each : rig.navigator->findChildren<AppText *>(u"form-unknown"_s))
                if (each->isVisible()) notice = each;
            return notice != nullptr;
        }));
        EXPECT_TRUE(notice->text().startsWith(u"The answer was lost: this change may already be recorded"_s));
        for (const QString &input : inputs)
            EXPECT_FALSE(rig.navigator->findChild<QWidget *>(input)->isEnabled()) << input.toStdString();
        auto *retry = rig.find<AppButton>(button);
        ASSERT_NE(retry, nullptr);
        EXPECT_EQ(retry->text(), u"Try again"_s);
        rig.scope->read(onlineProvider.notifier())->reportReachable();  // the connection that dropped is back
        EXPECT_TRUE(rig.waitUntil([&] { return retry->isEnabled() && !retry->isBusy(); }));
        EXPECT_TRUE(rig.toasts().isEmpty());  // the notice says it, not a toast
    }
    // Every create went under one key.
    void expectOneKey(std::size_t sends) {
        std::vector<QByteArray> keys;
        for (const auto &req : rig.api.requests())
            if (req.method == u"POST"_s && req.path == path) keys.push_back(req.header("Idempotency-Key"));
        ASSERT_EQ(keys.size(), sends);
        for (const QByteArray &key : keys) EXPECT_EQ(key, keys[0]);
        EXPECT_FALSE(keys[0].isEmpty());
    }
};

int named(const std::vector<Json> &records, const std::string &name) {
    int count = 0;
    for (const Json &r : records) count += r.value("name", std::string()) == name;
    return count;
}

TEST(CatalogLostCreate, TheProductFormGreysUntilTryAgainSettlesIt) {
    CatalogRig r;
    OpenForm form(r, {});
    r.rig.type(r.rig.find<PosTextField>(u"product-name"_s)->lineEdit(), u"Mangu instantaneo"_s);
    padType(r.rig, u"product-price"_s, u"100"_s);
    LostCreate lost{r.rig, u"/pos/products"_s};
    lost.loseTwice();
    r.rig.click(u"product-save"_s);
    lost.expectLocked({u"product-name"_s, u"product-price"_s, u"product-barcode"_s}, u"product-save"_s);
    pageFlow(r)->edit([](ProductFormFields &f) { f.name = u"Otro"_s; });  // the flow keeps what was sent
    EXPECT_EQ(pageFlow(r)->draft().name, u"Mangu instantaneo"_s);
    r.rig.click(u"product-save"_s);
    ASSERT_TRUE(form.closed());
    lost.expectOneKey(3);
    EXPECT_EQ(named(r.rig.api.data().products, "Mangu instantaneo"), 1);
}

TEST(CatalogLostCreate, TheNewCategorySheetGreysUntilTryAgainSettlesIt) {
    CatalogRig r;
    OpenForm form(r, {});
    r.rig.click(u"product-new-category"_s);
    ASSERT_TRUE(r.rig.waitUntil([&] { return r.rig.find(u"new-category-create"_s) != nullptr; }));
    r.rig.finishAnimations();
    r.rig.find<PosTextField>(u"new-category-name"_s)->lineEdit()->setText(u"Dulces"_s);
    LostCreate lost{r.rig, u"/pos/categories"_s};
    lost.loseTwice();
    r.rig.click(u"new-category-create"_s);
    lost.expectLocked({u"new-category-name"_s}, u"new-category-create"_s);
    r.rig.click(u"new-category-create"_s);
    ASSERT_TRUE(r.rig.waitUntil([&] { return r.rig.find(u"new-category-create"_s) == nullptr; }));
    lost.expectOneKey(3);
    EXPECT_EQ(named(r.rig.api.data().categories, "Dulces"), 1);
    EXPECT_TRUE(pageFlow(r)->draft().categoryId.has_value());
}

TEST(CatalogLostCreate, TheAttributeSheetGreysUntilTryAgainSettlesIt) {
    CatalogRig r;
    OpenForm form(r, {});
    r.rig.click(u"variants-switch"_s);
    ASSERT_TRUE(r.rig.waitUntil([&] { return r.rig.find(u"variants-new-attribute"_s) != nullptr; }));
    r.rig.click(u"variants-new-attribute"_s);
    ASSERT_TRUE(r.rig.waitUntil([&] { return r.rig.find(u"attribute-save"_s) != nullptr; }));
    r.rig.finishAnimations();
    r.rig.find<PosTextField>(u"attribute-name"_s)->lineEdit()->setText(u"Sabor"_s);
    r.rig.find<PosTextField>(u"attribute-value"_s)->lineEdit()->setText(u"Coco"_s);
    LostCreate lost{r.rig, u"/pos/attributes"_s};
    lost.loseTwice();
    r.rig.click(u"attribute-save"_s);
    lost.expectLocked({u"attribute-name"_s, u"attribute-value"_s, u"attribute-add-value"_s}, u"attribute-save"_s);
    r.rig.click(u"attribute-save"_s);
    ASSERT_TRUE(r.rig.waitUntil([&] { return r.rig.find(u"attribute-save"_s) == nullptr; }));
    lost.expectOneKey(3);
    EXPECT_EQ(named(r.rig.api.data().attributes, "Sabor"), 1);
}

// The new-category, category and attribute sheets close at once while untouched and ask before losing what was
// typed ("Keep editing" keeps it).
TEST(CatalogSheets, EachAsksBeforeLosingWhatWasTyped) {
    CatalogRig r;
    OpenForm form(r, {});
    struct Case {
        const char *what;
        QString opener;
        QString field;
        QString body;
    };
    const Case cases[] = {
        {"new category", u"product-new-category"_s, u"new-category-name"_s, u"new-category-create"_s},
        {"attribute", u"variants-new-attribute"_s, u"attribute-name"_s, u"attribute-save"_s},
    };
    r.rig.click(u"variants-switch"_s);
    ASSERT_TRUE(r.rig.waitUntil([&] { return r.rig.find(u"variants-new-attribute"_s) != nullptr; }));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto open = [&] {
            r.rig.click(c.opener);
            const bool shown = r.rig.waitUntil([&] { return r.rig.find(c.field) != nullptr; });
            r.rig.finishAnimations();
            return shown;
        };
        ASSERT_TRUE(open());
        r.rig.press(r.rig.find<PosTextField>(c.field)->lineEdit(), Qt::Key_Escape);
        ASSERT_TRUE(r.rig.waitUntil([&] { return r.rig.find(c.body) == nullptr; }));
        EXPECT_EQ(r.rig.find(u"confirm-sheet-confirm"_s), nullptr);
        r.rig.finishAnimations();

        ASSERT_TRUE(open());
        QLineEdit *name = r.rig.find<PosTextField>(c.field)->lineEdit();
        r.rig.type(name, u"Sabor"_s);
        r.rig.press(name, Qt::Key_Escape);
        ASSERT_TRUE(r.rig.waitUntil([&] { return r.rig.find(u"confirm-sheet-cancel"_s) != nullptr; }));
        r.rig.click(u"confirm-sheet-cancel"_s);
        r.rig.finishAnimations();
        r.rig.settle();
        ASSERT_NE(r.rig.find(c.body), nullptr);
        EXPECT_EQ(name->text(), u"Sabor"_s);
        r.rig.press(name, Qt::Key_Escape);
        ASSERT_TRUE(r.rig.waitUntil([&] { return r.rig.find(u"confirm-sheet-confirm"_s) != nullptr; }));
        r.rig.click(u"confirm-sheet-confirm"_s);
        ASSERT_TRUE(r.rig.waitUntil([&] { return r.rig.find(c.body) == nullptr; }));
        r.rig.finishAnimations();
    }
    EXPECT_TRUE(r.sent(u"/pos/categories"_s).filter(u"POST"_s).isEmpty());
    EXPECT_TRUE(r.sent(u"/pos/attributes"_s).filter(u"POST"_s).isEmpty());
}

}  // namespace
}  // namespace ovra

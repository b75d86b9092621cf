// The product form against the fake API: create, edit, delete, the barcode refusals, the variants step failing
// after the product step, and the page's own behaviour (dirty state, scans, closing).

#include "catalog_fixture.h"

#include "core/api/api_error.h"
#include "core/async/detach.h"
#include "core/models/json.h"
#include "core/state/admin/admin_cells.h"
#include "core/state/admin/catalog_admin.h"
#include "core/state/scan_cells.h"
#include "features/catalog/product_actions.h"
#include "features/catalog/product_form.h"
#include "features/catalog/product_form_flow.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_text.h"
#include "widgets/cards/pos_text_field.h"
#include "widgets/overlay/app_sheet.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QLineEdit>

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
    EXPECT_EQ(form.flow->state().fields.barcode, u"7501031311309"_s);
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
    EXPECT_EQ(form.flow->state().barcodeTakenBy, u"Queso de freír"_s);
    EXPECT_FALSE(form.flow->state().saving);
    EXPECT_TRUE(form.flow->state().photoUrl);
    // Generating a code takes the message away; the next save does not upload the photo again.
    form.flow->generateBarcode();
    EXPECT_FALSE(form.flow->state().barcodeTakenBy);
    r.rig.api.clearRequests();
    ASSERT_TRUE(std::holds_alternative<SaveDone>(form.save()));
    EXPECT_EQ(r.sent(), QStringList{u"POST /pos/products"_s});
    // Picking another photo uploads again.
    form.flow->setPhoto("other bytes");
    EXPECT_FALSE(form.flow->state().photoUrl);
}

TEST(ProductFormFlow, ABarcodeRefusalWithoutANameLeavesTheNameEmpty) {
    CatalogRig r;
    FormFlow form(r);
    fill(*form.flow, u"Leche entera"_s, u"90"_s);
    r.rig.api.failNext(FakeFault::error(u"PRODUCT_BARCODE_TAKEN"_s, 409, Json{{"product_name", ""}}));
    EXPECT_TRUE(std::holds_alternative<SaveBarcodeTaken>(form.save()));
    EXPECT_EQ(form.flow->state().barcodeTakenBy, QString());
}

TEST(ProductFormFlow, AnyOtherRefusalIsAFailureThatKeepsEverythingTyped) {
    CatalogRig r;
    FormFlow form(r);
    fill(*form.flow, u"Leche entera"_s, u"90"_s);
    // (A 5xx is asked again at once under the form's key: a refusal is what ends a save.)
    r.rig.api.failNext(FakeFault::error(u"VALIDATION_ERROR"_s, 422));
    const SaveOutcome outcome = form.save();
    ASSERT_TRUE(std::holds_alternative<SaveFailed>(outcome));
    EXPECT_EQ(form.flow->state().fields.name, u"Leche entera"_s);
    EXPECT_FALSE(form.flow->state().saving);
    EXPECT_FALSE(form.flow->state().editing());
}

TEST(ProductFormFlow, RefusesBeforeSendingAndShowsErrorsFromThenOn) {
    CatalogRig r;
    FormFlow form(r);
    EXPECT_FALSE(form.flow->state().showErrors);
    form.flow->edit([](ProductFormFields &f) {
        f.name = u"Pan"_s;
        f.price = u"-5"_s;
        f.cost = u"abc"_s;
        f.stock = u"99999999"_s;
    });
    const SaveOutcome outcome = form.save();
    ASSERT_TRUE(std::holds_alternative<SaveRefused>(outcome));
    EXPECT_EQ(std::get<SaveRefused>(outcome).why, SaveRefused::Why::fields);
    EXPECT_TRUE(form.flow->state().showErrors);
    EXPECT_EQ(form.flow->flags(), (ProductFlags{ProductField::price, ProductField::cost, ProductField::stock}));
    EXPECT_TRUE(r.sent().isEmpty());
}

TEST(ProductFormFlow, EditingWithoutAChangeSendsNothingAndAChangeBackIsClean) {
    CatalogRig r;
    const auto product = localProduct(r, u"p_queso"_s);
    ASSERT_TRUE(product);
    FormFlow form(r, {.product = product});
    EXPECT_EQ(form.flow->state().fields.price, u"220"_s);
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
    EXPECT_TRUE(form.flow->state().variantsError);
    EXPECT_TRUE(form.flow->state().editing());
    EXPECT_EQ(variants.rows()[1].takenBy, u"Queso de freír"_s);
    EXPECT_FALSE(variants.rows()[0].takenBy);
    EXPECT_EQ(form.flow->state().barcodeTakenBy, std::nullopt);  // the product's own field is untouched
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

TEST(ProductFormPage, ShowsFieldErrorsOnlyAfterARefusedSave) {
    CatalogRig r(u"es"_s);
    OpenForm form(r, {});
    EXPECT_FALSE(r.rig.find(u"product-barcode-error"_s));
    r.rig.type(r.rig.find<PosTextField>(u"product-barcode"_s)->lineEdit(), u"7501031311308"_s);
    EXPECT_FALSE(r.rig.find(u"product-barcode-error"_s));
    r.rig.click(u"product-save"_s);
    ASSERT_TRUE(r.rig.waitUntil([&] { return r.rig.find(u"product-barcode-error"_s) != nullptr; }));
    EXPECT_EQ(r.rig.find<AppText>(u"product-barcode-error"_s)->text(),
              u"El último dígito no cuadra con el código: revísalo o escanéalo otra vez."_s);
    EXPECT_TRUE(r.rig.toasts().contains(u"Revisa los campos marcados"_s));
    EXPECT_TRUE(r.sent().isEmpty());
}

TEST(ProductFormPage, CreatesAProductAndCompletesWithIt) {
    CatalogRig r;
    OpenForm form(r, {});
    r.rig.type(r.rig.find<PosTextField>(u"product-name"_s)->lineEdit(), u"Mangu instantaneo"_s);
    r.rig.type(r.rig.find<PosTextField>(u"product-price"_s)->lineEdit(), u"100"_s);
    r.rig.type(r.rig.find<PosTextField>(u"product-cost"_s)->lineEdit(), u"60"_s);
    EXPECT_EQ(r.rig.find<AppText>(u"product-margin"_s)->text(), u"You earn RD$40.00 per unit · 40 %"_s);
    r.rig.click(u"product-save"_s);
    ASSERT_TRUE(form.closed());
    EXPECT_TRUE(r.rig.waitUntil([&] { return r.rig.toasts().contains(u"Product created"_s); }));
    const std::optional<CatalogProduct> created = test::waitFor(std::move(*form.task));
    ASSERT_TRUE(created);
    EXPECT_EQ(created->name, u"Mangu instantaneo"_s);
    const Json *stored = r.serverProduct(created->id);
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)["cost_minor"], 6000);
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
    r.rig.find<PosTextField>(u"product-price"_s)->lineEdit()->setText(u"40"_s);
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

}  // namespace
}  // namespace ovra

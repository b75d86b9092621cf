#include "features/catalog/product_form_flow.h"

#include "core/state/form_state.h"

#include "core/api/api_error.h"
#include "core/async/failure_as.h"
#include "core/state/admin/catalog_admin.h"

namespace ovra {

namespace {

const QLatin1String kBarcodeTaken{"PRODUCT_BARCODE_TAKEN"};

}  // namespace

QString takenByName(const std::exception_ptr &error) {
    const ApiException *api = failureAs<ApiException>(error);
    if (!api) return {};
    const Json name = api->detail("product_name");
    return name.is_string() ? QString::fromStdString(name.get<std::string>()) : QString();
}

ProductFormFlow::ProductFormFlow() {
    variants_ =
        std::make_shared<VariantsEditor>([this]() { return cleanAmount(state().fields.price, 2, kMaxPriceMinor); });
    listener_ = variants_->listen([this] {
        ProductFormState next = state();
        ++next.variantsRevision;
        setState(std::move(next));
    });
}

ProductFormFlow::~ProductFormFlow() {
    variants_->dispose();
}

void ProductFormFlow::open(const ProductFormArgs &args) {
    ProductFormState next;
    next.input = args.product;
    if (args.product) {
        const CatalogProduct &p = *args.product;
        next.fields.name = p.name;
        next.fields.price = amountFieldText(p.priceMinor);
        next.fields.barcode = p.barcode.value_or(QString());
        next.fields.sku = p.sku.value_or(QString());
        next.fields.categoryId = p.categoryId;
        next.fields.unit = p.saleUnit;
        next.fields.taxExempt = p.taxExempt;
        next.fields.active = p.isActive;
    } else {
        next.fields.barcode = args.barcode.trimmed();
    }
    initial_ = next.fields;
    next.variantsRevision = state().variantsRevision + 1;
    setState(std::move(next));
    if (args.product) variants_->loadFrom(*args.product);
}

void ProductFormFlow::edit(const std::function<void(ProductFormFields &)> &change) {
    if (state().unknown) return;  // what was sent goes again as it was
    ProductFormState next = state();
    change(next.fields);
    setState(std::move(next));
}

void ProductFormFlow::setBarcode(const QString &text) {
    if (state().unknown) return;
    ProductFormState next = state();
    next.fields.barcode = text;
    next.barcodeTakenBy.reset();
    setState(std::move(next));
}

void ProductFormFlow::generateBarcode() {
    setBarcode(generateInternalEan13());
}

void ProductFormFlow::setPhoto(QByteArray jpeg) {
    if (state().unknown) return;
    ProductFormState next = state();
    next.fields.photoBytes = std::move(jpeg);
    next.photoUrl.reset();  // the next save uploads this one
    setState(std::move(next));
}

ProductDraft ProductFormFlow::draft() const {
    const ProductFormState &s = state();
    const ProductFormFields &f = s.fields;
    std::optional<QString> photo = s.photoUrl;
    if (!photo && s.product()) photo = s.product()->photoUrl;
    return ProductDraft{.name = f.name,
                        .priceMinor = cleanAmount(f.price, 2, kMaxPriceMinor),
                        .costMinor = cleanAmount(f.cost, 2, kMaxPriceMinor),
                        .barcode = f.barcode,
                        .sku = f.sku,
                        .categoryId = f.categoryId,
                        .saleUnit = f.unit,
                        .taxExempt = f.taxExempt,
                        .stock = variants_->enabled() ? std::nullopt : cleanAmount(f.stock, 0, kMaxStockUnits),
                        .isActive = f.active,
                        .photoUrl = photo};
}

ProductFlags ProductFormFlow::flags() const {
    const bool stockShown = !state().editing() && !variants_->enabled();
    return validateProductTexts(draft(), state().fields.cost, stockShown ? state().fields.stock : QString());
}

bool ProductFormFlow::dirty() const {
    // Only the variants of a product that is being edited, or that were turned on, count as a change.
    const bool variantsChanged = state().editing() || variants_->enabled() ? variants_->dirty() : false;
    return !(state().fields.name.trimmed() == initial_.name.trimmed() && state().fields.price == initial_.price &&
             state().fields.cost == initial_.cost && state().fields.barcode.trimmed() == initial_.barcode.trimmed() &&
             state().fields.sku.trimmed() == initial_.sku.trimmed() && state().fields.stock == initial_.stock &&
             state().fields.categoryId == initial_.categoryId && state().fields.unit == initial_.unit &&
             state().fields.taxExempt == initial_.taxExempt && state().fields.active == initial_.active &&
             state().fields.photoBytes.has_value() == initial_.photoBytes.has_value()) ||
           variantsChanged;
}

bool ProductFormFlow::checkDigitWarning() const {
    const auto &product = state().product();
    return barcodeWarning(state().fields.barcode, product ? product->barcode : std::nullopt);
}

bool ProductFormFlow::variantsPending() const {
    return variants_->dirty() && (variants_->enabled() || variants_->hadVariants());
}

QCoro::Task<SaveOutcome> ProductFormFlow::submit() {
    if (state().saving) co_return SaveIgnored{};
    if (!flags().empty()) {
        ProductFormState next = state();
        next.showErrors = true;
        setState(std::move(next));
        co_return SaveRefused{SaveRefused::Why::fields};
    }
    // Variants that are not part of this save (nothing changed in them) keep nothing from being saved.
    if (variantsPending() && (variants_->incomplete() || (variants_->enabled() && !variants_->issues().empty()))) {
        ProductFormState next = state();
        next.showErrors = true;
        setState(std::move(next));
        co_return SaveRefused{variants_->incomplete() ? SaveRefused::Why::noCombination
                                                      : SaveRefused::Why::variantRows};
    }
    const bool creating = !state().editing();
    {
        ProductFormState next = state();
        next.saving = true;
        next.barcodeTakenBy.reset();
        next.variantsError = false;
        setState(std::move(next));
    }
    QCoro::Task<SaveOutcome> sending = send_(creating);
    SaveOutcome outcome = SaveIgnored{};
    try {
        outcome = co_await sending;
    } catch (...) {
        // Not a refusal of the server (the local store, say): the form is told like any other failure.
        outcome = SaveFailed{std::current_exception()};
    }
    if (mounted()) {
        ProductFormState next = state();
        next.saving = false;
        // A create whose answer stayed lost: the next press sends the same product under the same key.
        const auto *failed = std::get_if<SaveFailed>(&outcome);
        next.unknown = failed && isUnknownOutcome(failed->error);
        setState(std::move(next));
    }
    co_return outcome;
}

QCoro::Task<SaveOutcome> ProductFormFlow::send_(bool creating) {
    auto self = shared_from_this();
    const auto products = ref().read(productServiceProvider);
    const auto variantService = ref().read(variantServiceProvider);
    std::optional<CatalogProduct> target = state().product();
    bool changed = false;
    try {
        // A photo is uploaded once per pick: a retry after a later failure reuses its address.
        if (state().fields.photoBytes && !state().photoUrl) {
            QCoro::Task<QString> uploading = products->uploadPhoto(*state().fields.photoBytes);
            const QString url = co_await uploading;
            if (!mounted()) co_return SaveDone{};
            ProductFormState next = state();
            next.photoUrl = url;
            setState(std::move(next));
        }
        const ProductDraft sent = draft();
        if (!target) {
            QCoro::Task<CatalogProduct> creatingProduct = products->create(buildProductBody(sent), create_);
            target = co_await creatingProduct;
            changed = true;
        } else {
            ProductChanges patch = buildProductPatch(*target, sent);
            if (!patch.empty()) {
                QCoro::Task<CatalogProduct> updating = products->update(target->id, std::move(patch));
                target = co_await updating;
                changed = true;
            }
        }
    } catch (const ApiException &e) {
        if (!mounted()) co_return SaveFailed{std::current_exception()};
        if (e.code() == kBarcodeTaken) {
            ProductFormState next = state();
            next.barcodeTakenBy = takenByName(std::current_exception());
            setState(std::move(next));
            co_return SaveBarcodeTaken{};
        }
        co_return SaveFailed{std::current_exception()};
    }
    if (!mounted()) co_return SaveDone{target, creating};
    if (variantsPending()) {
        // From here on this form edits the product it wrote, so that a retry changes it instead of making another.
        {
            ProductFormState next = state();
            next.savedProduct = target;
            setState(std::move(next));
        }
        try {
            QCoro::Task<CatalogProduct> saving = variantService->save(target->id, variants_->body());
            target = co_await saving;
        } catch (const ApiException &e) {
            const std::exception_ptr error = std::current_exception();
            if (!mounted()) co_return SaveVariantsFailed{error};
            bool rowBarcode = false;
            if (const Json index = e.detail("index"); e.code() == kBarcodeTaken && index.is_number_integer()) {
                variants_->markBarcodeTaken(index.get<int>(), takenByName(error));
                rowBarcode = true;
            }
            ProductFormState next = state();
            next.variantsError = creating;
            setState(std::move(next));
            co_return SaveVariantsFailed{error, rowBarcode};
        }
        co_return SaveDone{target, creating};
    }
    if (!changed) co_return SaveDone{std::nullopt, false};
    co_return SaveDone{target, creating};
}

const NotifierCell<ProductFormFlow> productFormFlowProvider{QStringLiteral("productFormFlowProvider"),
                                                            Life::AutoDispose};

}  // namespace ovra

/*
 * Holds the state behind the product form and turns it into server requests. open() fills a saved
 * copy and a draft, the edit methods change the draft, and variants are edited in a separate
 * editor whose snapshot is copied into the draft on each change. submit() checks the draft, marks
 * the form busy and awaits send_(), which uploads a picked photo, creates or patches the product,
 * then saves pending variants. Each step depends on the one before: the product needs the photo's
 * address and the variants need the product's id. Progress is written back to the state, so a
 * retry continues after the steps that succeeded.
 */
#include "features/catalog/product_form_flow.h"

#include "core/api/api_error.h"
#include "core/async/failure_as.h"
#include "core/state/admin/catalog_admin.h"

namespace ovra {

namespace {

const QLatin1String kBarcodeTaken{"PRODUCT_BARCODE_TAKEN"};

}  // namespace

// Gives an empty string when the error is no ApiException or its product_name is not text, so a
// caller can store the result without checking and must not expect a name in it.
QString takenByName(const std::exception_ptr &error) {
    const ApiException *api = failureAs<ApiException>(error);
    if (!api) return {};
    const Json name = api->detail("product_name");
    return name.is_string() ? QString::fromStdString(name.get<std::string>()) : QString();
}

// Name, barcode and SKU are compared trimmed, amounts exactly as typed: " Tea " equals "Tea", but
// a price of "5" differs from "5.00". The photo counts by presence; open() puts no bytes in the
// saved copy, so picking one makes the draft differ.
bool ProductFormFields::sameValue(const ProductFormFields &other) const {
    return name.trimmed() == other.name.trimmed() && price == other.price && cost == other.cost &&
           barcode.trimmed() == other.barcode.trimmed() && sku.trimmed() == other.sku.trimmed() &&
           stock == other.stock && categoryId == other.categoryId && unit == other.unit &&
           taxExempt == other.taxExempt && active == other.active &&
           photoBytes.has_value() == other.photoBytes.has_value() && variants == other.variants;
}

ProductFormFlow::ProductFormFlow() {
    // The editor gets a function, not a value, so it reads the price as the draft has it at the
    // time of the call.
    variants_ =
        std::make_shared<VariantsEditor>([this]() { return cleanAmount(state().draft.price, 2, kMaxPriceMinor); });
    listener_ = variants_->listen([this] { variantsChanged_(); });
}

ProductFormFlow::~ProductFormFlow() {
    variants_->dispose();
}

// The draft holds the variants as the editor has them, whatever the form's state: the editor is where they are
// edited. When the business's attribute list drops a chosen attribute before any change of the variants, the
// saved value takes it too: it is no change of the user's.
void ProductFormFlow::variantsChanged_() {
    ProductFormState next = state();
    const QString now = variants_->snapshot();
    // Must run before the draft is overwritten below, because it asks whether the user had changed
    // anything. With saved and draft both "A", a drop that yields "B" moves both to "B" and
    // nothing is pending. With the draft already at "C", saved stays "A" and the change remains.
    if (variants_->attributeDrops() != attributeDropsSeen_) {
        attributeDropsSeen_ = variants_->attributeDrops();
        if (next.draft.variants == next.saved.variants) next.saved.variants = now;
    }
    next.draft.variants = now;
    ++next.extra.variantsRevision;
    setState(std::move(next));
}

// The editor is loaded first because its snapshot becomes the saved variants, and the draft is
// copied last so that both start equal. Cost and stock are not filled from the product.
void ProductFormFlow::open(const ProductFormArgs &args) {
    if (args.product) variants_->loadFrom(*args.product);
    ProductFormState next;
    next.extra.input = args.product;
    ProductFormFields &fields = next.saved;
    if (args.product) {
        const CatalogProduct &p = *args.product;
        fields.name = p.name;
        fields.price = amountFieldText(p.priceMinor);
        fields.barcode = p.barcode.value_or(QString());
        fields.sku = p.sku.value_or(QString());
        fields.categoryId = p.categoryId;
        fields.unit = p.saleUnit;
        fields.taxExempt = p.taxExempt;
        fields.active = p.isActive;
    } else {
        fields.barcode = args.barcode.trimmed();
    }
    fields.variants = variants_->snapshot();
    next.draft = fields;
    attributeDropsSeen_ = variants_->attributeDrops();
    // Continues from the current count, since a fresh state would restart it and could repeat a
    // revision already seen.
    next.extra.variantsRevision = state().extra.variantsRevision + 1;
    setState(std::move(next));
}

void ProductFormFlow::edit(const std::function<void(ProductFormFields &)> &change) {
    if (unknown()) return;  // what was sent goes again as it was
    ProductFormState next = state();
    const QString variants = next.draft.variants;
    change(next.draft);
    // Puts back the snapshot taken before the callback, so a change that assigns all fields cannot
    // detach the draft from the editor.
    next.draft.variants = variants;  // the editor's alone
    setState(std::move(next));
}

void ProductFormFlow::setBarcode(const QString &text) {
    if (unknown()) return;
    ProductFormState next = state();
    next.draft.barcode = text;
    // The name belongs to the code that was refused, not to the new text.
    next.extra.barcodeTakenBy.reset();
    setState(std::move(next));
}

void ProductFormFlow::generateBarcode() {
    setBarcode(generateInternalEan13());
}

void ProductFormFlow::setPhoto(QByteArray jpeg) {
    if (unknown()) return;
    ProductFormState next = state();
    next.draft.photoBytes = std::move(jpeg);
    next.extra.photoUrl.reset();  // the next save uploads this one
    setState(std::move(next));
}

ProductDraft ProductFormFlow::productDraft() const {
    const ProductFormState &s = state();
    const ProductFormFields &f = s.draft;
    // An address uploaded by this form wins over the one the product already has; with neither,
    // the draft carries none.
    std::optional<QString> photo = s.extra.photoUrl;
    if (!photo && s.extra.product()) photo = s.extra.product()->photoUrl;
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
    const bool stockShown = !editing() && !variants_->enabled();
    return validateProductTexts(productDraft(), state().draft.cost, stockShown ? state().draft.stock : QString());
}

bool ProductFormFlow::checkDigitWarning() const {
    const auto &product = this->product();
    return barcodeWarning(state().draft.barcode, product ? product->barcode : std::nullopt);
}

// A differing snapshot is not enough: with variants switched off it counts only if the product had
// some, since then their removal must be sent.
bool ProductFormFlow::variantsPending() const {
    const ProductFormState &s = state();
    return s.draft.variants != s.saved.variants && (variants_->enabled() || variants_->hadVariants());
}

QCoro::Task<SaveOutcome> ProductFormFlow::submit() {
    // Nothing suspends between this check and setting busy below, so a second press during a save
    // is ignored rather than sent twice.
    if (busy()) co_return SaveIgnored{};
    if (!flags().empty()) {
        ProductFormState next = state();
        next.extra.showErrors = true;
        setState(std::move(next));
        co_return SaveRefused{SaveRefused::Why::fields};
    }
    // Variants that are not part of this save (nothing changed in them) keep nothing from being saved.
    if (variantsPending() && (variants_->incomplete() || (variants_->enabled() && !variants_->issues().empty()))) {
        ProductFormState next = state();
        next.extra.showErrors = true;
        setState(std::move(next));
        co_return SaveRefused{variants_->incomplete() ? SaveRefused::Why::noCombination
                                                      : SaveRefused::Why::variantRows};
    }
    // Read before send_() runs, because storing the created product there turns the form into an
    // edit.
    const bool creating = !editing();
    {
        ProductFormState next = state();
        next.busy = true;
        next.extra.barcodeTakenBy.reset();
        next.extra.variantsError = false;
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
        next.busy = false;
        // A create whose answer stayed lost: the next press sends the same product under the same key.
        const auto *failed = std::get_if<SaveFailed>(&outcome);
        // Assigned after every attempt, so any other outcome also lifts the lock that edit(),
        // setBarcode() and setPhoto() observe.
        next.unknown = failed && isUnknownOutcome(failed->error);
        setState(std::move(next));
    }
    co_return outcome;
}

QCoro::Task<SaveOutcome> ProductFormFlow::send_(bool creating) {
    // Keeps the flow alive across the awaits even if the form closes. It may still be unmounted by
    // then, hence the mounted() check before state is touched after each await.
    auto self = shared_from_this();
    const auto products = ref().read(productServiceProvider);
    const auto variantService = ref().read(variantServiceProvider);
    std::optional<CatalogProduct> target = product();
    bool changed = false;
    try {
        // A photo is uploaded once per pick: a retry after a later failure reuses its address.
        if (state().draft.photoBytes && !extra().photoUrl) {
            QCoro::Task<QString> uploading = products->uploadPhoto(*state().draft.photoBytes);
            const QString url = co_await uploading;
            if (!mounted()) co_return SaveDone{};
            ProductFormState next = state();
            next.extra.photoUrl = url;
            setState(std::move(next));
        }
        // Built after the upload so that it includes the new photo address.
        const ProductDraft sent = productDraft();
        if (!target) {
            QCoro::Task<CatalogProduct> creatingProduct = products->create(buildProductBody(sent), create_);
            target = co_await creatingProduct;
            changed = true;
        } else {
            ProductChanges patch = buildProductPatch(*target, sent);
            // An empty patch sends no request and leaves changed false, which matters when only
            // variants were edited or are being retried.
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
            next.extra.barcodeTakenBy = takenByName(std::current_exception());
            setState(std::move(next));
            co_return SaveBarcodeTaken{};
        }
        co_return SaveFailed{std::current_exception()};
    }
    // The product is already stored at this point, so the caller receives it even though the form
    // has gone.
    if (!mounted()) co_return SaveDone{target, creating};
    if (variantsPending()) {
        // From here on this form edits the product it wrote, so that a retry changes it instead of making another.
        {
            ProductFormState next = state();
            next.extra.savedProduct = target;
            setState(std::move(next));
        }
        try {
            QCoro::Task<CatalogProduct> saving = variantService->save(target->id, variants_->body());
            target = co_await saving;
        } catch (const ApiException &e) {
            const std::exception_ptr error = std::current_exception();
            if (!mounted()) co_return SaveVariantsFailed{error};
            bool rowBarcode = false;
            // An integer index ties the taken code to one variant row, which the editor then
            // marks. Without it the failure is reported for the variants as a whole.
            if (const Json index = e.detail("index"); e.code() == kBarcodeTaken && index.is_number_integer()) {
                variants_->markBarcodeTaken(index.get<int>(), takenByName(error));
                rowBarcode = true;
            }
            ProductFormState next = state();
            // True only when this same press created the product, the case where the product
            // exists but its variants were not saved.
            next.extra.variantsError = creating;
            setState(std::move(next));
            co_return SaveVariantsFailed{error, rowBarcode};
        }
        co_return SaveDone{target, creating};
    }
    // With no product request and no pending variants, the save succeeds but carries no product.
    if (!changed) co_return SaveDone{std::nullopt, false};
    co_return SaveDone{target, creating};
}

const NotifierCell<ProductFormFlow> productFormFlowProvider{QStringLiteral("productFormFlowProvider"),
                                                            Life::AutoDispose};

}  // namespace ovra

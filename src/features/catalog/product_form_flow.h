#pragma once

// The product form on the form kit (core/state/form_state.h): its value is the fields as typed, the picked photo
// and the variants as the editor holds them; the saved value is what the form opened with. Beside the value: the
// photo's uploaded address, the barcode refusal, the product written by a save whose variants step failed. The save
// runs the photo upload, the product create or change and the variants save strictly one after another and
// completes with one outcome the page shows.

#include "core/models/attributes.h"
#include "core/models/catalog.h"
#include "core/state/cells/cells.h"
#include "core/state/checkout/keyed_write.h"
#include "core/state/form_state.h"
#include "features/catalog/product_rules.h"
#include "features/catalog/variants_logic.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace ovra {

// What the form opens with: a product to edit, or a barcode to prefill a new one (ignored with a product).
struct ProductFormArgs {
    std::optional<CatalogProduct> product{};
    QString barcode{};
};

// The form's value.
struct ProductFormFields {
    QString name{};
    QString price{};
    QString cost{};
    QString barcode{};
    QString sku{};
    QString stock{};
    std::optional<QString> categoryId{};
    SaleUnit unit = SaleUnit::unit;
    bool taxExempt = false;
    bool active = true;
    std::optional<QByteArray> photoBytes{};  // the JPEG picked in this form
    QString variants{};                      // the variants editor's snapshot ("off" while the switch is off)

    bool operator==(const ProductFormFields &) const = default;
    // No change: the name, barcode and SKU the same but for spaces around them, every other field as it was, a
    // photo picked in both or in neither, and the same variants. The variants of a new product count only once
    // the switch is on (its saved value holds them off).
    [[nodiscard]] bool sameValue(const ProductFormFields &other) const;
};

// What the form keeps beside its value.
struct ProductFormExtra {
    std::optional<CatalogProduct> input{};  // the product the form was opened for
    std::optional<QString> photoUrl{};      // the upload of photoBytes; cleared by another pick
    bool showErrors = false;
    std::optional<QString> barcodeTakenBy{};  // "" when the server did not name the product
    std::optional<CatalogProduct> savedProduct{};
    bool variantsError = false;
    int variantsRevision = 0;  // moves with every change of the variants editor

    // The product being edited: the one this form wrote, else the one it was opened for.
    [[nodiscard]] const std::optional<CatalogProduct> &product() const { return savedProduct ? savedProduct : input; }
    [[nodiscard]] bool editing() const { return product().has_value(); }
    bool operator==(const ProductFormExtra &) const = default;
};

using ProductFormState = FormState<ProductFormFields, ProductFormExtra>;

// How a press of the primary button ended.
struct SaveRefused {
    enum class Why { fields, noCombination, variantRows } why;
};
struct SaveBarcodeTaken {};
struct SaveFailed {
    std::exception_ptr error;
};
struct SaveVariantsFailed {
    std::exception_ptr error;
    bool rowBarcode = false;  // a variant's barcode belongs to another product: the rows say which
};
struct SaveDone {
    std::optional<CatalogProduct> product;  // none when there was nothing to save
    bool created = false;
};
struct SaveIgnored {};  // a save was running already
using SaveOutcome = std::variant<SaveIgnored, SaveRefused, SaveBarcodeTaken, SaveFailed, SaveVariantsFailed, SaveDone>;

// The kit's `busy` while a save runs, `unknown` while the create's answer is lost (the product may be recorded; the
// fields stay as they were sent).
class ProductFormFlow final : public FormNotifier<ProductFormFields, ProductFormExtra> {
public:
    ProductFormFlow();
    ~ProductFormFlow() override;

    void open(const ProductFormArgs &args);
    // The user's change. Unlike the kit's, taken while a save runs too (the fields keep what is typed; a save that
    // fails leaves them so); never while an unknown outcome holds what was sent.
    void edit(const std::function<void(ProductFormFields &)> &change);
    void setBarcode(const QString &text);  // typed, scanned or generated: the refusal goes
    void generateBarcode();
    void setPhoto(QByteArray jpeg);

    [[nodiscard]] VariantsEditor &variants() const { return *variants_; }
    [[nodiscard]] std::shared_ptr<VariantsEditor> variantsHandle() const { return variants_; }
    [[nodiscard]] bool editing() const { return extra().editing(); }
    [[nodiscard]] const std::optional<CatalogProduct> &product() const { return extra().product(); }
    // What a save would send, read from the fields.
    [[nodiscard]] ProductDraft productDraft() const;
    [[nodiscard]] ProductFlags flags() const;
    // The typed barcode's check digit is wrong (a warning under the field; the save still goes).
    [[nodiscard]] bool checkDigitWarning() const;
    [[nodiscard]] bool variantsPending() const;

    // The save; never throws: every failure is an outcome.
    QCoro::Task<SaveOutcome> submit();

private:
    QCoro::Task<SaveOutcome> send_(bool creating);
    void variantsChanged_();

    std::shared_ptr<VariantsEditor> variants_;
    int listener_ = -1;
    int attributeDropsSeen_ = 0;  // the editor's attribute drops already followed (see variantsChanged_)
    // The create of this opening: one key for every save, so a retried create is one product on the server.
    FormCreate<SavedProduct> create_ = newFormCreate<SavedProduct>();
};

extern const NotifierCell<ProductFormFlow> productFormFlowProvider;  // Life::AutoDispose

// The product's "<name>" from a PRODUCT_BARCODE_TAKEN refusal, "" when it names none.
[[nodiscard]] QString takenByName(const std::exception_ptr &error);

}  // namespace ovra

#pragma once

// The product form's state and its save: the fields as typed, the picked photo and its uploaded address, the
// barcode refusal, the product written by a save whose variants step failed, and the variants editor. The save
// runs the photo upload, the product create or change and the variants save strictly one after another and
// completes with one outcome the page shows.

#include "core/models/attributes.h"
#include "core/models/catalog.h"
#include "core/state/cells/cells.h"
#include "core/state/checkout/keyed_write.h"
#include "features/catalog/product_rules.h"
#include "features/catalog/variants_logic.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>
#include <variant>

namespace ovra {

// What the form opens with: a product to edit, or a barcode to prefill a new one (ignored with a product).
struct ProductFormArgs {
    std::optional<CatalogProduct> product{};
    QString barcode{};
};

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

    bool operator==(const ProductFormFields &) const = default;
};

struct ProductFormState {
    std::optional<CatalogProduct> input{};  // the product the form was opened for
    ProductFormFields fields{};
    std::optional<QString> photoUrl{};  // the upload of photoBytes; cleared by another pick
    bool saving = false;
    bool unknown = false;  // the create's answer was lost: it may be recorded; the fields stay as they were sent
    bool showErrors = false;
    std::optional<QString> barcodeTakenBy{};  // "" when the server did not name the product
    std::optional<CatalogProduct> savedProduct{};
    bool variantsError = false;
    int variantsRevision = 0;  // moves with every change of the variants editor

    // The product being edited: the one this form wrote, else the one it was opened for.
    [[nodiscard]] const std::optional<CatalogProduct> &product() const { return savedProduct ? savedProduct : input; }
    [[nodiscard]] bool editing() const { return product().has_value(); }
    bool operator==(const ProductFormState &) const = default;
};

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

class ProductFormFlow final : public Notifier<ProductFormState> {
public:
    ProductFormFlow();
    ~ProductFormFlow() override;

    void open(const ProductFormArgs &args);
    void edit(const std::function<void(ProductFormFields &)> &change);
    void setBarcode(const QString &text);  // typed, scanned or generated: the refusal goes
    void generateBarcode();
    void setPhoto(QByteArray jpeg);

    [[nodiscard]] VariantsEditor &variants() const { return *variants_; }
    [[nodiscard]] std::shared_ptr<VariantsEditor> variantsHandle() const { return variants_; }
    [[nodiscard]] ProductDraft draft() const;
    [[nodiscard]] ProductFlags flags() const;
    [[nodiscard]] bool dirty() const;
    // The typed barcode's check digit is wrong (a warning under the field; the save still goes).
    [[nodiscard]] bool checkDigitWarning() const;
    [[nodiscard]] bool variantsPending() const;

    // The save; never throws: every failure is an outcome.
    QCoro::Task<SaveOutcome> submit();

private:
    QCoro::Task<SaveOutcome> send_(bool creating);

    std::shared_ptr<VariantsEditor> variants_;
    ProductFormFields initial_;
    int listener_ = -1;
    // The create of this opening: one key for every save, so a retried create is one product on the server.
    FormCreate<SavedProduct> create_ = newFormCreate<SavedProduct>();
};

extern const NotifierCell<ProductFormFlow> productFormFlowProvider;  // Life::AutoDispose

// The product's "<name>" from a PRODUCT_BARCODE_TAKEN refusal, "" when it names none.
[[nodiscard]] QString takenByName(const std::exception_ptr &error);

}  // namespace ovra

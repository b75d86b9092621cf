#pragma once

// The product form: the one screen where a catalog product is created or edited, full screen over whatever is
// showing. It completes with the saved product, or with none when it closed without saving.

#include "core/models/catalog.h"
#include "features/catalog/product_form_flow.h"
#include "widgets/navigation/screen_context.h"
#include "widgets/overlay/form_lock.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace ovra {

class AmountPadField;
class AppButton;
class AppSheet;
class AppText;
class PosSwitch;
class ProductGrid;
class PosTextField;
class ScreenWatcher;
class SectionLabel;
class VariantsCard;
class WrapRow;

QCoro::Task<std::optional<CatalogProduct>> showProductForm(QWidget *over, ScreenContext context,
                                                           ProductFormArgs args = {});

// The product form as the sell screen opens it: for a new product with a scanned code (the unknown-code sheet's
// "Create product with this code"), and for an existing product (the product sheet's "Edit product"). Each
// completes when the form closes.
QCoro::Task<> openProductFormForCode(QWidget *screen, ScreenContext context, QString barcode);
QCoro::Task<> openProductFormFor(QWidget *screen, ScreenContext context, CatalogProduct product);

// The label of a selling unit.
[[nodiscard]] QString productUnitName(const AppLocalizations &l10n, SaleUnit unit);

class ProductFormPage final : public QWidget {
    Q_OBJECT
public:
    ProductFormPage(ScreenContext context, ProductFormArgs args, QWidget *parent = nullptr);
    ~ProductFormPage() override;

    [[nodiscard]] AppSheet *sheet() const { return sheet_; }
    [[nodiscard]] AppButton *primaryButton() const { return primary_; }
    void submit();
    void close();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    [[nodiscard]] std::shared_ptr<ProductFormFlow> flow_() const;
    // An amount field on the keypad sheet; what the sheet writes goes to `apply`.
    AmountPadField *amountField_(const QString &label, const QString &placeholder, int decimals,
                                 std::function<void(ProductFormFields &, const QString &)> apply);
    void render_();
    void renderCategories_();
    void renderPreview_();
    void pickPhoto_();
    void scanWithCamera_();
    void newCategory_();
    void deleteProduct_();
    void showOutcome_(const SaveOutcome &outcome);

    ScreenContext context_;
    std::shared_ptr<ProductFormFlow> keepFlow_;
    std::shared_ptr<void> keep_;
    AppSheet *sheet_ = nullptr;
    QWidget *cards_ = nullptr;
    QWidget *previewColumn_ = nullptr;
    SectionLabel *previewTitle_ = nullptr;
    ProductGrid *preview_ = nullptr;
    ScreenWatcher *screen_ = nullptr;
    AppText *photoHint_ = nullptr;
    QWidget *photoView_ = nullptr;
    AppButton *photoButton_ = nullptr;
    PosTextField *name_ = nullptr;
    AppText *nameError_ = nullptr;
    AmountPadField *price_ = nullptr;
    AppText *priceError_ = nullptr;
    AmountPadField *cost_ = nullptr;
    AppText *costError_ = nullptr;
    AppText *margin_ = nullptr;
    PosTextField *barcode_ = nullptr;
    AppText *barcodeError_ = nullptr;
    AppText *barcodeWarning_ = nullptr;
    PosTextField *sku_ = nullptr;
    AppText *skuError_ = nullptr;
    WrapRow *categories_ = nullptr;
    QString categoriesKey_;
    WrapRow *units_ = nullptr;
    PosSwitch *taxExempt_ = nullptr;
    QWidget *variantsBanner_ = nullptr;
    VariantsCard *variantsCard_ = nullptr;
    QWidget *stockCard_ = nullptr;
    AmountPadField *stock_ = nullptr;
    AppText *stockError_ = nullptr;
    QWidget *statusCard_ = nullptr;
    PosSwitch *active_ = nullptr;
    AppText *offline_ = nullptr;
    AppButton *primary_ = nullptr;
    std::unique_ptr<FormLock> lock_;  // greys the cards while the create's outcome is unknown
    AppButton *discard_ = nullptr;
    AppButton *delete_ = nullptr;
    bool closing_ = false;
    bool syncingBarcode_ = false;  // the field takes the flow's code
    std::shared_ptr<const std::function<void(const QString &)>> interceptSet_;
};

}  // namespace ovra

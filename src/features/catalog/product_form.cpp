/*
 * Shows the full-screen page that creates or edits one product. The inputs write into the draft of
 * a ProductFormFlow and then ask the ScreenWatcher for a render; render_ reads the state back and
 * sets errors, preview, visibility and buttons from it. submit() runs the flow's save, and
 * showOutcome_ turns the result into a toast, a page that stays open, or a close that hands over
 * the product. The flow must be opened before the widgets are built, because the constructor reads
 * its mode and draft. closing_ marks a page that is already on its way out.
 */
#include "features/catalog/product_form.h"

#include "core/api/api_error.h"
#include "core/async/failure_as.h"
#include "core/money/money.h"
#include "core/platform/online_state.h"
#include "core/router/route_args.h"
#include "core/router/router_nav.h"
#include "core/state/scan_cells.h"
#include "core/state/session_context.h"
#include "core/theme/spacing.h"
#include "core/ticket/catalog_cells.h"
#include "core/ui_rules/initials.h"
#include "features/catalog/catalog_texts.h"
#include "features/catalog/product_actions.h"
#include "features/catalog/variants_card.h"
#include "widgets/kit/wrap_row.h"
#include "widgets/kit/product_grid.h"
#include "features/sell/sell_actions.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_icon.h"
#include "widgets/base/app_text.h"
#include "widgets/base/layout_tools.h"
#include "widgets/cards/cards.h"
#include "widgets/cards/pos_text_field.h"
#include "widgets/kit/amount_keypad.h"
#include "widgets/kit/kit_sheets.h"
#include "widgets/kit/pos_photo.h"
#include "widgets/kit/selection_controls.h"
#include "widgets/navigation/root_navigator.h"
#include "widgets/navigation/screen_watcher.h"
#include "widgets/overlay/app_sheet.h"
#include "widgets/overlay/app_toast.h"
#include "widgets/overlay/run_action.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QTimer>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = catalog_texts;

namespace {

constexpr int kPhotoSide = 96;           // the photo square of the Photo card
constexpr int kFormColumnMax = 720;      // the cards' column on a narrow window
constexpr int kFormColumnWideMax = 876;  // on a window of 1000 px and more: the matrix gets its table
constexpr int kFormWideWidth = 1000;
constexpr int kFormColumnGrow = 100;
constexpr int kFormPreviewWidth = 340;  // the preview column on a wide window
constexpr int kFormPreviewGrid = 222;   // one tile of the sell grid (190) with the grid's own margins  // the column
                                        // takes the width up to its maximum; the sides share the rest
constexpr int kFormIconSize = 20;       // the icon before a notice line
const QString kScanCardRoute = u"/scan/card"_s;

// A pill of the form: the chosen one filled with the accent.
const ButtonStyle kFormPillOn = kFilledButton.withHeight(ButtonHeight::regular).withExpand(false);
const ButtonStyle kFormPillOff = kSecondaryButton.withHeight(ButtonHeight::regular).withExpand(false);

// The order of the pills on the page. A new unit needs an entry here, a larger array size and a
// case in productUnitName; a size raised without an entry would leave a value-initialized unit at
// the end.
const std::array<SaleUnit, 10> kUnitsInOrder{SaleUnit::unit,   SaleUnit::pound, SaleUnit::kilo, SaleUnit::liter,
                                             SaleUnit::gallon, SaleUnit::dozen, SaleUnit::box,  SaleUnit::bag,
                                             SaleUnit::carton, SaleUnit::tray};

// Hidden explicitly, so that showing the page does not show it along with its parent.
// showFieldError brings it up when there is something to say.
AppText *formFieldError() {
    auto *text = new AppText(QString(), TextRole::caption);
    text->setColorRole(&AppColors::danger);
    text->setMaxLines(0);
    text->hide();
    return text;
}

// An empty message hides the label, so callers pass QString() for a field without a problem and
// need no separate call to clear it.
void showFieldError(AppText *text, const QString &message) {
    text->setText(message);
    text->setVisible(!message.isEmpty());
}

// The sentence under an amount field that cannot be taken: what is missing, what is no amount, what is too large.
QString amountProblemText(const AppLocalizations &l10n, std::optional<AmountProblem> problem, const Text &missing,
                          const Text &tooLarge, const QString &currency) {
    // The limit is named in the sentence only for an amount that is too large. Whatever is neither
    // too large nor unclean, including no problem at all, falls through to the missing sentence.
    if (problem == AmountProblem::tooLarge) return l10n.tr(tooLarge).arg(formatMoney(kMaxPriceMinor, currency));
    if (problem == AmountProblem::notClean) return l10n.tr(texts::notAnAmount);
    return l10n.tr(missing);
}

// A titled card: the section label over the content inside an AppCard.
QWidget *formCard(const QString &title, QWidget *content) {
    return colWidget(Space::s, {new SectionLabel(title), new AppCard(content, Space::all(Space::l))});
}

// The text column takes the spare width and pushes the switch to the far side. The switch has no
// text of its own, so callers give it an accessible name.
QWidget *switchRow(const QString &title, const QString &hint, PosSwitch *control) {
    auto *line = new AppText(hint, TextRole::caption);
    line->setMaxLines(0);
    return rowWidget(Space::m,
                     {grow(colWidget(Space::xxs, {new AppText(title, TextRole::bodyStrong), line})), control});
}

}  // namespace

QString productUnitName(const AppLocalizations &l10n, SaleUnit unit) {
    // There is no default case, so a compiler that checks enum switches can point out a new unit
    // that has no name here.
    switch (unit) {
        case SaleUnit::unit:
            return l10n.tr(texts::unitUnit);
        case SaleUnit::pound:
            return l10n.tr(texts::unitPound);
        case SaleUnit::kilo:
            return l10n.tr(texts::unitKilo);
        case SaleUnit::liter:
            return l10n.tr(texts::unitLiter);
        case SaleUnit::gallon:
            return l10n.tr(texts::unitGallon);
        case SaleUnit::dozen:
            return l10n.tr(texts::unitDozen);
        case SaleUnit::box:
            return l10n.tr(texts::unitBox);
        case SaleUnit::bag:
            return l10n.tr(texts::unitBag);
        case SaleUnit::carton:
            return l10n.tr(texts::unitCarton);
        case SaleUnit::tray:
            return l10n.tr(texts::unitTray);
    }
    // Reached only by a value outside the listed units, for example one cast from a number; it is
    // then named as a plain unit.
    return l10n.tr(texts::unitUnit);
}

QCoro::Task<std::optional<CatalogProduct>> showProductForm(QWidget *over, ScreenContext context, ProductFormArgs args) {
    // The builder keeps copies of the context and the arguments, since the page is made when the
    // overlay calls it and not here.
    std::function<QWidget *()> build = [context, args]() -> QWidget * { return new ProductFormPage(context, args); };
    QCoro::Task<std::optional<CatalogProduct>> showing = showAppFullScreen<CatalogProduct>(over, std::move(build));
    co_return co_await std::move(showing);
}

// Opens the form with the barcode filled in and waits until it closes. The product is dropped, so
// a caller that needs it has to use showProductForm.
QCoro::Task<> openProductFormForCode(QWidget *screen, ScreenContext context, QString barcode) {
    QCoro::Task<std::optional<CatalogProduct>> showing =
        showProductForm(screen, context, ProductFormArgs{.barcode = std::move(barcode)});
    (void)co_await std::move(showing);
}

// The same for an existing product, whose saved version is dropped too.
QCoro::Task<> openProductFormFor(QWidget *screen, ScreenContext context, CatalogProduct product) {
    QCoro::Task<std::optional<CatalogProduct>> showing =
        showProductForm(screen, context, ProductFormArgs{.product = std::move(product)});
    (void)co_await std::move(showing);
}

ProductFormPage::ProductFormPage(ScreenContext context, ProductFormArgs args, QWidget *parent)
    : QWidget(parent), context_(context) {
    setObjectName(u"product-form"_s);
    // The listener does nothing. What matters is the subscription, which keeps a listener on the
    // flow's cell for as long as this page holds it, starting before the watcher at the end of the
    // constructor exists.
    keep_ = std::make_shared<Subscription>(
        context_.scope().listen(productFormFlowProvider, [](const auto &, const auto &) {}));
    keepFlow_ = flow_();
    // Must come before the reads below: editing(), the variants handle and the draft all depend on
    // the arguments given here.
    keepFlow_->open(args);
    const AppLocalizations &l10n = context_.texts();
    const bool editing = keepFlow_->editing();

    // Photo.
    photoView_ = new QWidget;
    photoView_->setFixedSize(kPhotoSide, kPhotoSide);
    photoHint_ = new AppText(l10n.tr(texts::photoHint), TextRole::caption);
    photoHint_->setMaxLines(0);
    photoButton_ = new AppButton(u"add_a_photo"_s, QString(), kSecondaryButton.withExpand(false));
    photoButton_->setObjectName(u"product-photo-button"_s);
    connect(photoButton_, &QAbstractButton::clicked, this, [this] { pickPhoto_(); });
    auto *photoCard = formCard(
        l10n.tr(texts::photo),
        rowWidget(Space::l,
                  {photoView_, grow(colWidget(Space::s, {photoHint_, aligned(photoButton_, Qt::AlignLeft)}))}));

    // Details.
    auto fieldChanged = [this](auto apply) {
        // Wraps a setter for one draft field into a text handler: store the text, then render.
        // screen_ is still null while the page is being built, so a change reported by setting the
        // opening texts reaches the draft without rendering a half-built page.
        return [this, apply](const QString &text) {
            flow_()->edit([&](ProductFormFields &f) { apply(f, text); });
            if (screen_) screen_->renderNow();
        };
    };
    // The field accepts one character more than kMaxNameLength, so a name over the limit reaches
    // the flow as typed and is not silently cut to a length that would pass.
    name_ = new PosTextField(
        PosTextFieldOptions{.label = l10n.tr(texts::name),
                            .hint = l10n.tr(texts::nameHint),
                            .onChanged = fieldChanged([](ProductFormFields &f, const QString &t) { f.name = t; }),
                            .autofocus = true,
                            .maxLength = kMaxNameLength + 1});
    name_->setObjectName(u"product-name"_s);
    nameError_ = formFieldError();
    // Money with 2 decimals and the starting stock in whole units, typed on the keypad: no text that is not an
    // amount can get in.
    price_ = amountField_(l10n.tr(texts::salePrice), l10n.tr(texts::noPrice), 2,
                          [](ProductFormFields &f, const QString &t) { f.price = t; });
    price_->setObjectName(u"product-price"_s);
    priceError_ = formFieldError();
    priceError_->setObjectName(u"product-price-error"_s);
    // The placeholder tells what an empty cost means: unchanged on an edit, no cost on a create.
    cost_ = amountField_(l10n.tr(texts::cost), editing ? l10n.tr(texts::unchanged) : l10n.tr(texts::noCost), 2,
                         [](ProductFormFields &f, const QString &t) { f.cost = t; });
    cost_->setObjectName(u"product-cost"_s);
    costError_ = formFieldError();
    costError_->setObjectName(u"product-cost-error"_s);
    margin_ = new AppText(QString(), TextRole::label);
    margin_->setObjectName(u"product-margin"_s);
    margin_->setMaxLines(0);
    auto *detailsCard =
        formCard(l10n.tr(texts::details),
                 colWidget(Space::m, {name_, nameError_, price_, priceError_, cost_, costError_, margin_}));

    // Code.
    barcode_ = new PosTextField(PosTextFieldOptions{.label = l10n.tr(texts::barcode),
                                                    .hint = l10n.tr(texts::barcodeHint),
                                                    .prefixIcon = u"barcode"_s,
                                                    .onChanged = [this](const QString &t) {
                                                        if (syncingBarcode_) return;
                                                        flow_()->setBarcode(t);
                                                        if (screen_) screen_->renderNow();
                                                    }});
    barcode_->setObjectName(u"product-barcode"_s);
    auto *camera = new AppButton(u"photo_camera"_s, QString(), kTextButton.withSquare(ButtonHeight::regular));
    camera->setObjectName(u"product-barcode-camera"_s);
    camera->setToolTip(l10n.tr(texts::scanWithCamera));
    connect(camera, &QAbstractButton::clicked, this, [this] { scanWithCamera_(); });
    // Two labels for one field. The error and the warning do not show together, because render_
    // passes a warning only when there is no error text.
    barcodeError_ = formFieldError();
    barcodeError_->setObjectName(u"product-barcode-error"_s);
    barcodeWarning_ = formFieldError();
    barcodeWarning_->setColorRole(&AppColors::warning);
    barcodeWarning_->setObjectName(u"product-barcode-warning"_s);
    auto *generate = new AppButton(u"auto_awesome"_s, l10n.tr(texts::generateCode), kTextButton.withExpand(false));
    generate->setObjectName(u"product-generate-code"_s);
    // The code goes into the flow first and the field copies it from the draft, so both hold the
    // same text before the render.
    connect(generate, &QAbstractButton::clicked, this, [this] {
        flow_()->generateBarcode();
        barcode_->setText(flow_()->draft().barcode);
        screen_->renderNow();
    });
    auto *generateHint = new AppText(l10n.tr(texts::generateHint), TextRole::caption);
    generateHint->setMaxLines(0);
    sku_ = new PosTextField(
        PosTextFieldOptions{.label = l10n.tr(texts::sku),
                            .onChanged = fieldChanged([](ProductFormFields &f, const QString &t) { f.sku = t; }),
                            .onSubmitted = [this](const QString &) { submit(); }});
    sku_->setObjectName(u"product-sku"_s);
    skuError_ = formFieldError();
    auto *codeCard =
        formCard(l10n.tr(texts::code),
                 colWidget(Space::m, {rowWidget(Space::s, {grow(barcode_), camera}), barcodeError_, barcodeWarning_,
                                      aligned(generate, Qt::AlignLeft), generateHint, sku_, skuError_}));

    // Category.
    categories_ = new WrapRow(Space::s, Space::s, Qt::AlignLeft);
    categories_->setObjectName(u"product-categories"_s);
    auto *categoryCard = formCard(l10n.tr(texts::category), categories_);

    // Sale.
    units_ = new WrapRow(Space::s, Space::s, Qt::AlignLeft);
    // The units are fixed, so the pills are built once. Each keeps its enum value in the "unit"
    // property, by which render_ finds the chosen one.
    for (const SaleUnit unit : kUnitsInOrder) {
        auto *pill = new AppButton(productUnitName(l10n, unit), kFormPillOff);
        pill->setObjectName(u"product-unit-"_s + wire(unit));
        pill->setProperty("unit", static_cast<int>(unit));
        connect(pill, &QAbstractButton::clicked, this, [this, unit] {
            flow_()->edit([unit](ProductFormFields &f) { f.unit = unit; });
            screen_->renderNow();
        });
        units_->add(pill);
    }
    // The switch only reports that a change is requested. The handler puts it in the draft and
    // render_ moves the switch with setValue, so it shows what the draft holds. The active switch
    // below works the same way.
    taxExempt_ = new PosSwitch;
    taxExempt_->setObjectName(u"product-tax-exempt"_s);
    taxExempt_->setAccessibleName(l10n.tr(texts::taxExempt));
    connect(taxExempt_, &PosSwitch::toggleRequested, this, [this](bool on) {
        flow_()->edit([on](ProductFormFields &f) { f.taxExempt = on; });
        screen_->renderNow();
    });
    auto *saleCard = formCard(
        l10n.tr(texts::sale),
        colWidget(Space::m, {new AppText(l10n.tr(texts::soldBy), TextRole::label), units_,
                             switchRow(l10n.tr(texts::taxExempt), l10n.tr(texts::taxExemptHint), taxExempt_)}));

    // The banner of a create whose variants were not saved.
    auto *bannerText = new AppText(l10n.tr(texts::variantsNotSaved), TextRole::body);
    bannerText->setMaxLines(0);
    variantsBanner_ =
        new AppCard(rowWidget(Space::m, {new AppIcon(u"error"_s, kFormIconSize, &AppColors::danger), grow(bannerText)}),
                    Space::all(Space::l), {.color = &AppColors::dangerSoft});
    variantsBanner_->setObjectName(u"product-variants-error"_s);

    // Works on the flow's own variants through the handle, so what the card changes is what
    // render_ and showOutcome_ read back from the flow.
    variantsCard_ = new VariantsCard(context_, keepFlow_->variantsHandle());

    // No decimals here, against two for price and cost, because the starting stock is counted in
    // whole units.
    stock_ = amountField_(l10n.tr(texts::startingStock), u"0"_s, 0,
                          [](ProductFormFields &f, const QString &t) { f.stock = t; });
    stock_->setObjectName(u"product-stock"_s);
    stockError_ = formFieldError();
    stockError_->setObjectName(u"product-stock-error"_s);
    auto *stockHint = new AppText(l10n.tr(texts::startingStockHint), TextRole::caption);
    stockHint->setMaxLines(0);
    stockCard_ = formCard(l10n.tr(texts::stock), colWidget(Space::s, {stock_, stockError_, stockHint}));

    active_ = new PosSwitch;
    active_->setObjectName(u"product-active"_s);
    active_->setAccessibleName(l10n.tr(texts::active));
    connect(active_, &PosSwitch::toggleRequested, this, [this](bool on) {
        flow_()->edit([on](ProductFormFields &f) { f.active = on; });
        screen_->renderNow();
    });
    statusCard_ =
        formCard(l10n.tr(texts::status), switchRow(l10n.tr(texts::active), l10n.tr(texts::activeHint), active_));

    // The input cards share one parent widget, so the lock can take them all at once. The outer
    // column also holds the lock's notice, which stays outside the part that is locked.
    auto *inputs = colWidget(Space::l, {photoCard, detailsCard, codeCard, categoryCard, saleCard, variantsBanner_,
                                        variantsCard_, stockCard_, statusCard_});
    auto *cards = colWidget(Space::l, {inputs}, {.margins = Space::hv(Space::xxl, Space::l)});
    cards->setMaximumWidth(kFormColumnMax);
    cards_ = cards;
    // The preview of the tile in Sell, beside the cards on a wide window.
    preview_ = new ProductGrid(context_);
    preview_->setObjectName(u"product-preview"_s);
    preview_->setFixedSize(kFormPreviewGrid, kFormPreviewGrid);
    previewTitle_ = new SectionLabel(l10n.tr(texts::preview));
    previewColumn_ = colWidget(Space::s, {previewTitle_, new AppCard(preview_, Space::all(Space::xs)), stretch()},
                               {.margins = QMargins(0, Space::l, Space::xxl, Space::l)});
    previewColumn_->setFixedWidth(kFormPreviewWidth + Space::xxl);
    // The stretches on both sides keep the cards and the preview in the middle once the column has
    // reached its maximum width.
    auto *content = rowWidget(Space::none, {stretch(), grow(cards, kFormColumnGrow), previewColumn_, stretch()});

    // Footer.
    offline_ = new AppText(QString(), TextRole::caption);
    offline_->setObjectName(u"product-offline"_s);
    primary_ = new AppButton(QString(), kFilledButton);
    primary_->setObjectName(u"product-save"_s);
    connect(primary_, &QAbstractButton::clicked, this, [this] { submit(); });
    // Needs both the inputs and the save button, so it can only be made after them.
    lock_ = std::make_unique<FormLock>(std::vector<QWidget *>{inputs}, primary_);
    cards->layout()->addWidget(lock_->notice());  // under the cards it greys
    discard_ = new AppButton(l10n.tr(texts::discard), kTextButton);
    discard_->setObjectName(u"product-discard"_s);
    connect(discard_, &QAbstractButton::clicked, this, [this] { close(); });
    delete_ = new AppButton(u"delete"_s, l10n.tr(texts::deleteProduct), kTextButton.withForeground(&AppColors::danger));
    delete_->setObjectName(u"product-delete"_s);
    connect(delete_, &QAbstractButton::clicked, this, [this] { deleteProduct_(); });

    // The sheet's close button, the discard button and Escape all go through close(), so each of
    // them asks before unsaved changes are lost. The icon and title set here are only the first
    // ones; render_ replaces them when a create turns into an edit.
    sheet_ = new AppSheet({.icon = editing ? u"edit"_s : u"add_box"_s,
                           .title = editing ? keepFlow_->product()->name : l10n.tr(texts::newProduct),
                           .titleKey = u"product-form-title"_s,
                           .subtitle = editing ? l10n.tr(texts::editSubtitle) : l10n.tr(texts::createSubtitle),
                           .child = content,
                           .actions = {offline_, primary_, discard_, delete_},
                           .onClose = [this] { close(); }});
    setLayout(col(Space::none, {sheet_}));

    // The texts as opened.
    const ProductFormFields &f = keepFlow_->draft();
    name_->setText(f.name);
    price_->setText(f.price);
    cost_->setText(f.cost);
    stock_->setText(f.stock);
    barcode_->setText(f.barcode);
    sku_->setText(f.sku);

    // Made last, because render_ touches the widgets built above. It watches the flow for the
    // fields and errors, the online state for the footer buttons, and the catalog for the category
    // pills and the preview.
    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    screen_->watch(productFormFlowProvider);
    screen_->watch(onlineProvider);
    screen_->watch(catalogProvider);
    screen_->start();

    // From the first frame on, codes from a keyboard-wedge scanner fill the barcode field: they go to the flow,
    // which the intercept keeps (one that comes after the form closed changes nothing anyone reads).
    QTimer::singleShot(0, this, [this] {
        // The callback holds the flow and not the page, and strips spaces around the code. As the
        // timer is bound to the page, a page destroyed before it fires installs nothing.
        auto intercept = std::make_shared<const ScanIntercept>(
            [flow = keepFlow_](const QString &code) { flow->setBarcode(code.trimmed()); });
        context_.scope().set(scanInterceptProvider, intercept);
        // Kept so the destructor can recognize this very object later.
        interceptSet_ = intercept;
    });
}

ProductFormPage::~ProductFormPage() {
    // Only this form's own intercept goes: another screen may have put its own there meanwhile.
    Scope *scope = &context_.scope();
    // Copied out of the page, because the members are gone by the time the queued call runs.
    auto mine = interceptSet_;
    // Queued on the navigator: when the whole window goes (and the scope after it), nothing is left to clear.
    QTimer::singleShot(0, &context_.navigator(), [scope, mine] {
        // Two shared pointers are equal only when they point to the same object, so an intercept
        // installed by another form fails the test and stays. An exception must not escape into
        // Qt's event loop, hence the catch-all.
        try {
            if (mine && scope->read(scanInterceptProvider) == mine) scope->set(scanInterceptProvider, {});
        } catch (...) {
        }
    });
}

// Looks the flow up in the scope on each call. Work that goes on after the calling method has
// returned, such as the save, captures the shared pointer and not the page's lookup.
std::shared_ptr<ProductFormFlow> ProductFormPage::flow_() const {
    return context_.read(productFormFlowProvider.notifier());
}

// Builds one keypad field and ties it to a draft field through `apply`. The draft takes the text
// as typed and not a number, so an empty or unfinished amount can be kept and judged later by
// readAmount. `decimals` limits what the pad accepts: with 2, "12.50" can be entered; with 0, only
// whole numbers.
AmountPadField *ProductFormPage::amountField_(const QString &label, const QString &placeholder, int decimals,
                                              std::function<void(ProductFormFields &, const QString &)> apply) {
    auto *field = new AmountPadField;
    field->setLabel(label);
    field->setPlaceholder(placeholder);
    field->setMaxDecimals(decimals);
    openAmountPadOnTap(field, context_);
    // The setter moves into the connection and lives as long as it does. The screen_ check covers
    // changes reported before the watcher exists.
    connect(field, &AmountPadField::changed, this, [this, field, apply = std::move(apply)] {
        const QString text = field->text();
        flow_()->edit([&](ProductFormFields &f) { apply(f, text); });
        if (screen_) screen_->renderNow();
    });
    return field;
}

void ProductFormPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // At 999 px the cards stop at 720 px and the preview is hidden; at 1000 px they may grow to
    // 876 px and the preview appears.
    const bool wide = width() >= kFormWideWidth;
    cards_->setMaximumWidth(wide ? kFormColumnWideMax : kFormColumnMax);
    // isHidden() tells the column's own state. isVisible() would also be false while a parent is
    // not on screen, and the column would then look newly shown.
    const bool shown = !previewColumn_->isHidden();
    previewColumn_->setVisible(wide);
    // The preview is drawn only while it shows: the first render came before the page had its width.
    if (wide && (!shown || preview_->data().products.empty())) renderPreview_();
}

void ProductFormPage::keyPressEvent(QKeyEvent *event) {
    // The back key closes at once only a clean form that is not saving; otherwise it asks first.
    if (event->key() == Qt::Key_Escape) {
        // Accepted here, so the key does not travel on to a parent that might close something as
        // well.
        event->accept();
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Brings the widgets in line with the flow's state and can run at any time after construction.
// Apart from the barcode, the typed fields are not written back, because the draft got its text
// from them; rewriting them could disturb the cursor.
void ProductFormPage::render_() {
    const AppLocalizations &l10n = context_.texts();
    auto flow = flow_();
    const ProductFormState &state = flow->state();
    const ProductFormExtra &extra = state.extra;
    const bool editing = extra.editing();
    const bool online = context_.read(onlineProvider);
    const ProductFormFields &f = state.draft;

    // A scanned or generated code lands in the field (putting it there is no edit of the user's).
    if (barcode_->text() != f.barcode) {
        // Should setText report a change, the flag makes the field's handler ignore it; otherwise
        // the code would go back into the flow as if the user had typed it. The comparison above
        // leaves a field that already matches untouched.
        syncingBarcode_ = true;
        barcode_->setText(f.barcode);
        syncingBarcode_ = false;
    }

    // Photo.
    const bool hasPhoto = f.photoBytes || extra.photoUrl || (extra.product() && extra.product()->photoUrl);
    photoButton_->setText(hasPhoto ? l10n.tr(texts::changePhoto) : l10n.tr(texts::choosePhoto));
    const QString photoKey = f.photoBytes      ? u"bytes%1"_s.arg(f.photoBytes->size())
                             : extra.product() ? extra.product()->photoUrl.value_or(QString())
                                               : QString();
    // With no photo the key is empty, and so is the property before it is first set. The test for
    // a missing layout is what gets the placeholder icon drawn on the first render.
    if (photoView_->property("shown").toString() != photoKey || photoView_->layout() == nullptr) {
        photoView_->setProperty("shown", photoKey);
        // setLayout refuses a widget that already has a layout, so the old one goes first.
        // Deleting a layout leaves the widgets it arranged alive, so the children are removed
        // separately.
        delete photoView_->layout();
        for (QWidget *child : photoView_->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            child->deleteLater();
        QWidget *picture = nullptr;
        if (f.photoBytes) {
            auto *label = new QLabel;
            QPixmap pixmap;
            pixmap.loadFromData(*f.photoBytes);
            // Scaled to cover the square and not to fit inside it: a photo of 1200 by 800 becomes
            // 144 by 96, so its shorter side fills the square.
            label->setPixmap(
                pixmap.scaled(kPhotoSide, kPhotoSide, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
            picture = label;
        } else if (!photoKey.isEmpty()) {
            picture = new PosPhoto({.url = photoKey, .radius = Space::m});
        } else {
            picture = new AppIcon(u"add_a_photo"_s, kPhotoSide / 2.0, &AppColors::muted);
        }
        photoView_->setLayout(col(Space::none, {picture}));
    }

    // Errors show from the first refused save on; the barcode's owner always.
    const ProductFlags flags = extra.showErrors ? flow->flags() : ProductFlags{};
    const QString currency = sellCurrency(context_);
    showFieldError(nameError_, flags.contains(ProductField::name) ? l10n.tr(texts::nameError) : QString());
    // The flag only says that the price is wrong. The text is read again with the same limit to
    // find out why, and the reason picks the sentence; the cost below does the same.
    showFieldError(priceError_, flags.contains(ProductField::price)
                                    ? amountProblemText(l10n, readAmount(f.price, 2, kMaxPriceMinor).problem,
                                                        texts::priceError, texts::priceTooLarge, currency)
                                    : QString());
    showFieldError(costError_, flags.contains(ProductField::cost)
                                   ? amountProblemText(l10n, readAmount(f.cost, 2, kMaxPriceMinor).problem,
                                                       texts::costError, texts::costTooLarge, currency)
                                   : QString());
    // A code that belongs to another product comes before one that is too long. The owner is named
    // if there is a name; a present but empty one gives the plain sentence that the code is taken.
    QString barcodeProblem;
    if (extra.barcodeTakenBy)
        barcodeProblem = extra.barcodeTakenBy->isEmpty() ? l10n.tr(texts::barcodeTaken)
                                                         : l10n.tr(texts::usedBy).arg(*extra.barcodeTakenBy);
    else if (flags.contains(ProductField::barcode))
        barcodeProblem = l10n.tr(texts::atMost64);
    showFieldError(barcodeError_, barcodeProblem);
    // A wrong check digit on a code being typed is said at once, as a warning: the save still goes.
    const bool warnCheckDigit = barcodeProblem.isEmpty() && flow->checkDigitWarning();
    showFieldError(barcodeWarning_, warnCheckDigit ? l10n.tr(texts::wrongCheckDigit) : QString());
    showFieldError(skuError_, flags.contains(ProductField::sku) ? l10n.tr(texts::atMost64) : QString());
    showFieldError(stockError_, flags.contains(ProductField::stock) ? l10n.tr(texts::stockError) : QString());

    // The margin line.
    if (const auto margin = marginLine(f.price, f.cost)) {
        // When the price is under the cost, the line gives only the amount, in the warning colour.
        // Otherwise it adds the percentage.
        margin_->setText(margin->belowCost
                             ? l10n.tr(texts::belowCost).arg(formatMoney(margin->amountMinor, currency))
                             : l10n.tr(texts::earn).arg(formatMoney(margin->amountMinor, currency), margin->percent));
        margin_->setColorRole(margin->belowCost ? &AppColors::warning : &AppColors::success);
        margin_->show();
    } else {
        margin_->hide();
    }

    renderCategories_();
    renderPreview_();
    // The cast relies on the constructor, which puts nothing but AppButton pills into this row.
    for (QWidget *pill : units_->items()) {
        auto *button = static_cast<AppButton *>(pill);
        const bool chosen = button->property("unit").toInt() == static_cast<int>(f.unit);
        button->setButtonStyle(chosen ? kFormPillOn : kFormPillOff);
    }
    taxExempt_->setValue(f.taxExempt);
    active_->setValue(f.active);

    variantsBanner_->setVisible(extra.variantsError);
    // Set before render(), so the card draws with the current choice and not the previous one.
    variantsCard_->setShowErrors(extra.showErrors);
    variantsCard_->render();
    // The starting stock is asked only for a new product without variants. The card disappears as
    // soon as variants are switched on or a create has turned into an edit.
    stockCard_->setVisible(!editing && !flow->variants().enabled());
    statusCard_->setVisible(editing);

    // Header and footer follow a create that became an edit.
    sheet_->setIcon(editing ? u"edit"_s : u"add_box"_s);
    // Set only on an edit, where a product exists to take the name from; for a create the title
    // from the constructor stands.
    if (editing) sheet_->titleText()->setText(extra.product()->name);
    sheet_->setSubtitle(editing ? l10n.tr(texts::editSubtitle) : l10n.tr(texts::createSubtitle));
    offline_->setText(editing ? l10n.tr(texts::offlineEdit) : l10n.tr(texts::offlineCreate));
    offline_->setVisible(!online);
    // The lock was given the save button when it was made and here gets the label that fits the
    // mode. The button's enabled state is set after it, so being offline or busy has the last
    // word.
    lock_->render(state.unknown, editing ? l10n.tr(texts::saveChanges) : l10n.tr(texts::createProduct), l10n);
    primary_->setEnabled(online && !state.busy);
    // Does not depend on the connection: a form can be left while offline, but not during a save.
    discard_->setEnabled(!state.busy);
    delete_->setVisible(editing);
    delete_->setEnabled(online && !state.busy);
}

void ProductFormPage::renderPreview_() {
    // Nothing is drawn for a hidden column; resizeEvent calls this again when the column appears.
    if (previewColumn_->isHidden()) return;
    const AppLocalizations &l10n = context_.texts();
    const ProductDraft draft = flow_()->productDraft();
    CatalogProduct shown{.id = u"preview"_s,
                         .name = draft.name.trimmed().isEmpty() ? l10n.tr(texts::productName) : draft.name.trimmed(),
                         .categoryId = draft.categoryId,
                         .photoUrl = draft.photoUrl,
                         .priceMinor = draft.priceMinor.value_or(0),
                         .saleUnit = draft.saleUnit,
                         .taxExempt = draft.taxExempt};
    const auto catalog = context_.read(catalogProvider);
    ProductGridData data;
    // The grid gets a list of this one product, so the preview is painted by the grid widget
    // itself and not by a copy of its tile.
    data.products = ProductList::of({shown});
    // Until the catalog has loaded, the tile is drawn without categories.
    if (catalog.hasValue()) data.categories = catalog.value()->categories;
    data.currency = sellCurrency(context_);
    data.language = l10n.localeName();
    data.bottomInset = 0;
    preview_->setData(std::move(data));
}

void ProductFormPage::renderCategories_() {
    const AppLocalizations &l10n = context_.texts();
    const auto catalog = context_.read(catalogProvider);
    const std::vector<CatalogCategory> list =
        catalog.hasValue() ? catalog.value()->categories : std::vector<CatalogCategory>{};
    // A copy, so the pills below compare with a value that does not depend on the draft.
    const auto chosen = flow_()->draft().categoryId;
    // The key joins everything the pills show: language, choice, and the id and name of each
    // category. With language "es", nothing chosen and one category c1 named Bebidas it is
    // "es|-|c1=Bebidas".
    QStringList keyParts{l10n.localeName(), chosen.value_or(u"-"_s)};
    for (const CatalogCategory &c : list) keyParts << c.id + u'=' + c.name;
    const QString key = keyParts.join(u'|');
    // render_ runs on each keystroke in the form. Leaving here while the key is the same keeps the
    // existing pills, along with their focus, and saves rebuilding the row.
    if (key == categoriesKey_) return;
    categoriesKey_ = key;
    categories_->clear();
    auto *none = new AppButton(l10n.tr(texts::noCategory), chosen ? kFormPillOff : kFormPillOn);
    none->setObjectName(u"product-category-none"_s);
    // Resets the optional, so no category is stored as no value and not as an empty id.
    connect(none, &QAbstractButton::clicked, this, [this] {
        flow_()->edit([](ProductFormFields &f) { f.categoryId.reset(); });
        screen_->renderNow();
    });
    categories_->add(none);
    for (const CatalogCategory &c : list) {
        // A name that begins with an emoji is put together again as the emoji, one space and the
        // rest; other names are shown as they are.
        const QString label =
            leadingEmoji(c.name) ? *leadingEmoji(c.name) + u' ' + withoutLeadingEmoji(c.name) : c.name;
        auto *pill = new AppButton(label, chosen == c.id ? kFormPillOn : kFormPillOff);
        pill->setObjectName(u"product-category-"_s + c.id);
        // The handler needs its own copy of the id, because the list is local and gone by the time
        // the pill is clicked.
        const QString id = c.id;
        connect(pill, &QAbstractButton::clicked, this, [this, id] {
            flow_()->edit([id](ProductFormFields &f) { f.categoryId = id; });
            screen_->renderNow();
        });
        categories_->add(pill);
    }
    // Comes last and is not a choice itself: it opens the sheet that creates a category.
    auto *add = new AppButton(u"add"_s, l10n.tr(texts::newCategory), kFormPillOff.withForeground(&AppColors::accent));
    add->setObjectName(u"product-new-category"_s);
    connect(add, &QAbstractButton::clicked, this, [this] { newCategory_(); });
    categories_->add(add);
}

void ProductFormPage::pickPhoto_() {
    const ProductPhotoPicker pick = context_.read(productPhotoPickerProvider);
    // The texts are taken now, so the failure handler needs neither the context nor the page.
    const QString unreadable = context_.texts().tr(texts::photoUnreadable);
    const QString tooLarge = context_.texts().tr(texts::photoTooLarge);
    auto picking = [pick, this]() -> QCoro::Task<std::optional<QByteArray>> {
        return pick(this, PhotoSource::gallery);
    };
    // A PhotoError that says too large gets its own sentence; other failures, of whatever type,
    // are reported as an unreadable photo. The result has two layers: the outer optional is empty
    // when the action gave no result, the inner one when the user cancelled.
    startAction(this, std::move(picking),
                {.describe = [unreadable, tooLarge](const std::exception_ptr &e,
                                                    const AppLocalizations &) -> std::optional<QString> {
                    if (const PhotoError *photo = failureAs<PhotoError>(e))
                        return photo->kind() == PhotoError::Kind::tooLarge ? tooLarge : unreadable;
                    return unreadable;
                }},
                [this](const std::optional<std::optional<QByteArray>> &picked) {
                    if (!picked || !*picked) return;  // cancelled: the form keeps its photo
                    flow_()->setPhoto(**picked);
                    screen_->renderNow();
                });
}

void ProductFormPage::scanWithCamera_() {
    // The code read goes to the flow; the field shows it on the next render.
    ScanCardReturn result{.onCode = [flow = flow_()](const QString &code) { flow->setBarcode(code.trimmed()); }};
    // The callback handed over with the route holds the flow and not this page, so a code that
    // arrives after the page has gone does not touch a destroyed widget.
    context_.nav().push(kScanCardRoute, std::move(result));
}

void ProductFormPage::newCategory_() {
    // Only the id goes into the draft. The pill for the new category shows once the catalog cell
    // lists it, and the watcher renders the page again when that cell changes.
    afterSheet(this, showNewCategorySheet(this, context_), [this](const std::optional<CatalogCategory> &category) {
        if (!category) return;
        flow_()->edit([&](ProductFormFields &f) { f.categoryId = category->id; });
        screen_->renderNow();
    });
}

void ProductFormPage::submit() {
    auto flow = flow_();
    // Enter in the SKU field calls this without the save button, so the busy and online checks are
    // repeated here and do not rest on the button being disabled.
    if (flow->busy() || !context_.read(onlineProvider)) return;
    // The save keeps its own reference to the flow, so the flow stays alive until the request
    // ends, whatever happens to the page.
    auto saving = [flow] { return flow->submit(); };
    startAction(this, std::move(saving), {.busyButton = primary_}, [this](const std::optional<SaveOutcome> &outcome) {
        if (outcome) showOutcome_(*outcome);
    });
    // Draws the flow's state right after the start and does not wait for the watcher.
    screen_->renderNow();
}

void ProductFormPage::showOutcome_(const SaveOutcome &outcome) {
    const AppLocalizations &l10n = context_.texts();
    // Bound to the navigator, so the message stays when the page closes after a successful save.
    AppToast toast = AppToast::of(&context_.navigator());
    // A refusal, a failed save and failed variants leave the page open and end in the render at
    // the bottom, which shows the errors in place. Only a finished save returns before it, as the
    // page is then closing.
    if (const auto *refused = std::get_if<SaveRefused>(&outcome)) {
        switch (refused->why) {
            case SaveRefused::Why::fields:
                toast.error(l10n.tr(texts::checkFields));
                break;
            case SaveRefused::Why::noCombination:
                toast.error(l10n.tr(texts::pickValues));
                break;
            case SaveRefused::Why::variantRows: {
                // Only barcodes wrong: the toast says so; anything else wrong: each row says what.
                bool onlyBarcodes = true;
                // One issue of another kind in one row is enough to switch to the general
                // sentence. Rows with only too long and repeated codes keep the sentence about
                // barcodes.
                for (const auto &[index, found] : flow_()->variants().issues())
                    for (const VariantIssue issue : found)
                        if (issue != VariantIssue::barcodeTooLong && issue != VariantIssue::barcodeRepeated)
                            onlyBarcodes = false;
                toast.error(l10n.tr(onlyBarcodes ? texts::checkVariantBarcodes : texts::checkVariants));
                break;
            }
        }
    } else if (const auto *failed = std::get_if<SaveFailed>(&outcome)) {
        // An unknown outcome is said under the cards (the form's lock), not in a toast.
        if (!isUnknownOutcome(failed->error)) toast.error(describeError(failed->error, l10n));
    } else if (const auto *variants = std::get_if<SaveVariantsFailed>(&outcome)) {
        // rowBarcode picks the sentence about the variants' barcodes; without it, the failure
        // itself is described.
        toast.error(variants->rowBarcode ? l10n.tr(texts::checkVariantBarcodes) : describeError(variants->error, l10n));
    } else if (const auto *done = std::get_if<SaveDone>(&outcome)) {
        // Set before the page closes, so a late Escape or click on discard finds close() doing
        // nothing.
        closing_ = true;
        // Without a product there is nothing to hand over, so the page closes as if dismissed,
        // with no success toast.
        if (!done->product) {
            dismissSheet(this);
            return;
        }
        toast.success(done->created ? l10n.tr(texts::productCreated) : l10n.tr(texts::changesSaved));
        closeSheet(this, *done->product);
        return;
    }
    screen_->renderNow();
}

// Hides QWidget::close(), which is not virtual: a call through a QWidget pointer reaches Qt's
// version and skips the question asked here.
void ProductFormPage::close() {
    auto flow = flow_();
    // A save in progress cannot be left, because its outcome still has to be shown. Once the page
    // is closing, a second call has no effect.
    if (flow->busy() || closing_) return;
    if (!flow->dirty()) {
        closing_ = true;
        dismissSheet(this);
        return;
    }
    // This form's own question, asked by the kit while the form holds a change.
    ProductFormFlow::Ask ask = [this, editing = flow->editing()]() -> QCoro::Task<bool> {
        // The question depends on the mode, which was captured before the sheet opened: an edit
        // speaks of discarding changes, a create of discarding the product.
        const AppLocalizations &l10n = context_.texts();
        return confirmSheet(this, l10n.tr(texts::discard), l10n.tr(texts::keepEditing), u"delete"_s,
                            editing ? l10n.tr(texts::discardChanges) : l10n.tr(texts::discardProduct),
                            {.body = l10n.tr(texts::discardBody), .destructive = true});
    };
    // The flow gets the question and decides through confirmLeave whether to ask it. closing_ is
    // set only after a yes, so a user who keeps editing can try to leave again later.
    afterSheet(this, flow->confirmLeave(std::move(ask)), [this](bool discard) {
        if (!discard) return;
        closing_ = true;
        dismissSheet(this);
    });
}

void ProductFormPage::deleteProduct_() {
    auto flow = flow_();
    const auto product = flow->product();
    // A product that has not been created has nothing to delete. The busy check keeps a delete
    // from overlapping a save.
    if (!product || flow->busy() || !context_.read(onlineProvider)) return;
    // The flow asks the user and reports success or failure itself, so only the closing is left to
    // do here. The page closes without a product, and the caller of showProductForm gets an empty
    // result, the same as after a discard.
    afterSheet(this, deleteProductFlow(this, context_, *product), [this](bool deleted) {
        if (!deleted) return;
        closing_ = true;
        dismissSheet(this);
    });
}

}  // namespace ovra

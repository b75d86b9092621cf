/*
 * Shows a product's variants for editing: the on/off switch, the attribute and value chips, the
 * bulk price and stock, and one line per variant. The data lives in the shared VariantsEditor;
 * clicks and typed values go there, and render() brings them back into the widgets. render()
 * compares structureKey_() with the key last shown and calls rebuild_() only when they differ;
 * otherwise it just updates texts, switches and problems in place. The attribute list is
 * subscribed to once variants are enabled, and its first loaded value is handed to the editor.
 */
#include "features/catalog/variants_card.h"

#include "core/api/api_error.h"
#include "core/money/money.h"
#include "core/router/route_args.h"
#include "core/router/router_nav.h"
#include "core/state/admin/admin_cells.h"
#include "core/theme/spacing.h"
#include "features/catalog/attribute_sheet.h"
#include "features/catalog/catalog_texts.h"
#include "features/catalog/product_rules.h"
#include "widgets/kit/wrap_row.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_icon.h"
#include "widgets/base/app_text.h"
#include "widgets/base/layout_tools.h"
#include "widgets/cards/cards.h"
#include "widgets/cards/pos_text_field.h"
#include "widgets/cards/skeleton.h"
#include "widgets/kit/amount_keypad.h"
#include "widgets/kit/kit_sheets.h"
#include "widgets/kit/selection_controls.h"
#include "widgets/overlay/run_action.h"

#include <QGraphicsOpacityEffect>
#include <QStringList>

#include <array>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = catalog_texts;

namespace {

// A choice chip: the chosen one filled with the accent, the others on the sunken fill.
const ButtonStyle kVariantChipOn = kFilledButton.withHeight(ButtonHeight::small).withExpand(false);
const ButtonStyle kVariantChipOff = kSecondaryButton.withHeight(ButtonHeight::small).withExpand(false);

constexpr int kVariantIconSize = 20;                                    // the icon before a notice line
constexpr double kInactiveVariantOpacity = 0.55;                        // an inactive row
constexpr std::array<int, 3> kAttributePlaceholderWidths{96, 120, 84};  // the pills shown while attributes load

AppText *variantCaption(const QString &text) {
    return new AppText(text, TextRole::caps);
}

}  // namespace

// Builds the frame that stays for the card's whole life: title, hint, switch and the empty body_.
// Only the content of body_ is replaced later. render() comes last because it uses both switch_
// and body_.
VariantsCard::VariantsCard(ScreenContext context, std::shared_ptr<VariantsEditor> editor, QWidget *parent)
    : QWidget(parent), context_(context), editor_(std::move(editor)) {
    setObjectName(u"variants-card"_s);
    const AppLocalizations &l10n = context_.texts();
    switch_ = new PosSwitch;
    switch_->setObjectName(u"variants-switch"_s);
    switch_->setAccessibleName(l10n.tr(texts::hasVariants));
    // The request goes to the editor only; the switch takes its position from editor_->enabled()
    // in render().
    connect(switch_, &PosSwitch::toggleRequested, this, [this](bool on) { editor_->setEnabled(on); });
    auto *title = new AppText(l10n.tr(texts::hasVariants), TextRole::bodyStrong);
    auto *hint = new AppText(l10n.tr(texts::hasVariantsHint), TextRole::caption);
    hint->setMaxLines(0);
    body_ = new QWidget;
    auto *top = rowWidget(Space::m, {grow(colWidget(Space::xxs, {title, hint})), switch_});
    auto *inner = colWidget(Space::l, {top, body_});
    setLayout(col(Space::s, {new SectionLabel(l10n.tr(texts::variants)), new AppCard(inner, Space::all(Space::l))}));
    render();
}

VariantsCard::~VariantsCard() = default;

void VariantsCard::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The width enters the key only as wide or narrow, so dragging a window edge does not rebuild
    // the body at every step, only when wide() flips or something else in the key has changed.
    if (structureKey_() != shownKey_) render();
}

// Makes a field that opens the amount pad when asked. The title serves as the accessible name and
// as the heading of the request, and decimals limits the input: 2 for prices, 0 for whole units of
// stock. A sheet that ends without a value leaves everything as it was, because apply runs only
// when typed holds a text.
AmountPadField *VariantsCard::padCell_(const QString &title, const QString &placeholder, int decimals,
                                       std::function<void(const QString &)> apply) {
    auto *field = new AmountPadField;
    field->setPlaceholder(placeholder);
    field->setMaxDecimals(decimals);
    field->setAccessibleName(title);
    // What the pad writes goes to `apply`, not to the field, which a rebuild may have replaced meanwhile: the field
    // shows it from the editor (or the bulk text) on the next render.
    connect(field, &AmountPadField::sheetRequested, this, [this, title, apply](AmountPadRequest request) {
        request.title = title;
        afterSheet(this, showAmountPadSheet(this, context_, std::move(request)),
                   [apply](const std::optional<QString> &typed) {
                       if (typed) apply(*typed);
                   });
    });
    return field;
}

// Subscribes at most once, and not before variants are enabled, so a product without variants does
// not ask for the list. The flag is set before listen(): should the listener run during that call,
// its render() comes back here and must not subscribe a second time.
void VariantsCard::ensureAttributes_() {
    if (listening_ || !editor_->enabled()) return;
    listening_ = true;
    // The subscription is the card's: it ends with the card.
    attributes_ = context_.scope().listen(
        variantAttributesProvider,
        [this](const auto &, const AsyncValue<std::vector<VariantAttribute>> &next) {
            // Only the first complete list reaches the editor. Later results, errors and loading
            // states just render, so a reload does not replace the attributes the editor already
            // holds.
            if (next.hasValue() && !next.isLoading() && !editor_->attributesLoaded())
                editor_->setAttributes(*next.value());
            else
                render();
        },
        true);
}

QString VariantsCard::structureKey_() const {
    QStringList parts{editor_->enabled() ? u"on"_s : u"off"_s, wide() ? u"wide"_s : u"narrow"_s,
                      context_.texts().localeName()};
    // While variants are off the body is empty, so nothing further can change it.
    if (!editor_->enabled()) return parts.join(u'/');
    // Before the card has subscribed, an empty value stands in, so computing the key does not read
    // the provider.
    const auto list =
        listening_ ? context_.read(variantAttributesProvider) : AsyncValue<std::vector<VariantAttribute>>();
    // The editor's own state is asked first: once it has attributes, a later failure of the list
    // does not bring back the error line.
    parts << (editor_->attributesLoaded() ? u"loaded"_s : list.hasError() ? u"failed"_s : u"loading"_s);
    for (const VariantAttribute &a : editor_->attributes()) {
        parts << a.id + u':' + a.name;
        for (const VariantValue &v : a.values)
            parts << v.id + u'=' + v.value + (editor_->valueChosen(a.id, v.id) ? u"*"_s : u""_s);
    }
    parts << QString::number(editor_->chosenAttributeIds().size());
    for (const QString &id : editor_->chosenAttributeIds()) parts << u"c"_s + id;
    // A removal of 2 variants with 7 units adds "removed2-7"; dismissing the notice takes the part
    // away, and either change rebuilds the body.
    if (const auto &removed = editor_->removed()) parts << u"removed%1-%2"_s.arg(removed->count).arg(removed->units);
    // The active flag belongs to the key because rebuild_() gives an inactive row its fading
    // effect; render() alone could not add or remove it.
    for (const VariantRow &row : editor_->rows()) parts << row.key() + row.label + (row.active ? u"1"_s : u"0"_s);
    return parts.join(u'/');
}

// Brings the card in line with the editor and can be called at any time. ensureAttributes_() has
// to come before the key, which reads the provider only after the card is listening.
void VariantsCard::render() {
    ensureAttributes_();
    switch_->setValue(editor_->enabled());
    const QString key = structureKey_();
    if (key != shownKey_) {
        // Stored before rebuild_(), so a resize arriving while the body is being built compares
        // against the new key and does not start another rebuild.
        shownKey_ = key;
        rebuild_();
    }
    // What changes while the user types: the texts of the rows and the problems under their barcodes.
    const AppLocalizations &l10n = context_.texts();
    const VariantIssues issues = editor_->issues();
    const auto &rows = editor_->rows();
    // Widgets and editor rows are paired by index. Both sizes are checked because rows_ stays
    // empty when rebuild_() returns early, for instance while variants are off.
    for (std::size_t i = 0; i < rows_.size() && i < rows.size(); ++i) {
        const VariantRow &row = rows[i];
        RowParts &parts = rows_[i];
        // Putting the editor's texts in the fields is no edit of the user's (an edit clears a taken barcode).
        syncing_ = true;
        // A text is written only when it differs, so a field whose content already went to the
        // editor is left alone while the user types.
        if (parts.price->text() != row.priceText) parts.price->setText(row.priceText);
        if (parts.stock->text() != row.stockText) parts.stock->setText(row.stockText);
        if (parts.barcode->text() != row.barcodeText) parts.barcode->setText(row.barcodeText);
        syncing_ = false;
        parts.active->setValue(row.active);
        const auto found = issues.find(static_cast<int>(i));
        const auto has = [&](VariantIssue issue) { return found != issues.end() && found->second.contains(issue); };
        QString problem;
        // Barcode problems exclude each other, in this order: taken, too long, repeated. A takenBy
        // that is set but empty means the barcode is taken without a name to show, which gets the
        // general sentence.
        if (row.takenBy && !row.takenBy->isEmpty())
            problem = l10n.tr(texts::usedBy).arg(*row.takenBy);
        else if (row.takenBy)
            problem = l10n.tr(texts::barcodeTaken);
        else if (has(VariantIssue::barcodeTooLong))
            problem = l10n.tr(texts::atMost64);
        else if (has(VariantIssue::barcodeRepeated))
            problem = l10n.tr(texts::barcodeRepeated);
        // What else keeps this row from being saved, one sentence each.
        QStringList more;
        if (has(VariantIssue::priceNotAmount)) more << l10n.tr(texts::variantPriceProblem);
        // Both stock problems share one sentence, so a row shows it once.
        if (has(VariantIssue::stockNotAmount) || has(VariantIssue::stockTooBig))
            more << l10n.tr(texts::variantStockProblem);
        if (has(VariantIssue::selectionMissing)) more << l10n.tr(texts::variantMissesValue);
        if (!more.isEmpty()) {
            // The barcode problem stays on top. A repeated barcode together with a bad price gives
            // two lines: the barcode's, then the price's.
            if (!problem.isEmpty()) more.prepend(problem);
            problem = more.join(u'\n');
        }
        parts.problem->setText(problem);
        parts.problem->setVisible(!problem.isEmpty());
    }
}

// Replaces the whole content of body_ according to the editor's state: off, attributes loading or
// failed, no attributes, no rows yet, or the full list. Each of the early states sets its own
// layout and returns. Fields are created without their row values; render() fills them right
// after.
void VariantsCard::rebuild_() {
    const AppLocalizations &l10n = context_.texts();
    // The pointers are dropped first, since the widgets behind them are about to go; the bulk
    // handlers test theirs for null.
    rows_.clear();
    bulkPrice_ = nullptr;
    bulkStock_ = nullptr;
    // Qt does not accept a new layout on a widget that still has one. Deleting the layout leaves
    // its widgets as children of body_, so they are removed separately below.
    delete body_->layout();
    // deleteLater() and not delete, because this can run inside a signal of one of these very
    // widgets, such as a chip's click. Direct children are enough: each takes its own children
    // along.
    for (QWidget *child : body_->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) child->deleteLater();
    std::vector<LayoutItem> items;
    if (!editor_->enabled()) {
        body_->setLayout(col(Space::none, {}));
        body_->hide();
        return;
    }
    body_->show();
    if (!editor_->attributesLoaded()) {
        const auto list = context_.read(variantAttributesProvider);
        if (list.hasError()) {
            auto *retry = new AppButton(l10n.tr(texts::tryAgain), kSecondaryButton.withExpand(false));
            retry->setObjectName(u"variants-attributes-retry"_s);
            // Retrying only invalidates the provider; the subscription made in ensureAttributes_()
            // delivers the new state and renders it.
            connect(retry, &QAbstractButton::clicked, this,
                    [this] { context_.scope().invalidate(variantAttributesProvider); });
            auto *failed = new AppText(l10n.tr(texts::attributesFailed), TextRole::body);
            failed->setMaxLines(0);
            items.push_back(rowWidget(
                Space::m, {new AppIcon(u"wifi_off"_s, kVariantIconSize, &AppColors::muted), grow(failed), retry}));
        } else {
            // Three grey pills while the list loads.
            items.push_back(rowWidget(
                Space::s,
                {new Skeleton(kAttributePlaceholderWidths[0], ButtonHeight::regular, ButtonHeight::regular / 2.0),
                 new Skeleton(kAttributePlaceholderWidths[1], ButtonHeight::regular, ButtonHeight::regular / 2.0),
                 new Skeleton(kAttributePlaceholderWidths[2], ButtonHeight::regular, ButtonHeight::regular / 2.0),
                 stretch()}));
        }
        body_->setLayout(col(Space::m, items));
        return;
    }
    // Created only after the loading and failed cases have returned; both remaining paths place
    // it, either under the hint or at the end of the chips.
    auto *newAttribute = new AppButton(u"add"_s, l10n.tr(texts::newAttribute), kVariantChipOff);
    newAttribute->setObjectName(u"variants-new-attribute"_s);
    connect(newAttribute, &QAbstractButton::clicked, this, [this] { openAttributeSheet_(std::nullopt); });
    if (editor_->attributes().empty()) {
        auto *hint = new AppText(l10n.tr(texts::noAttributesHint), TextRole::caption);
        hint->setMaxLines(0);
        items.push_back(colWidget(Space::xs, {new AppText(l10n.tr(texts::noAttributes), TextRole::bodyStrong), hint}));
        items.push_back(aligned(newAttribute, Qt::AlignLeft));
        body_->setLayout(col(Space::m, items));
        return;
    }
    items.push_back(colWidget(Space::xxs, {new AppText(l10n.tr(texts::variesBy), TextRole::bodyStrong),
                                           new AppText(l10n.tr(texts::upToThree), TextRole::caption)}));
    auto *chips = new WrapRow(Space::s, Space::s, Qt::AlignLeft);
    const bool full = static_cast<int>(editor_->chosenAttributeIds().size()) >= kMaxChosenAttributes;
    for (const VariantAttribute &a : editor_->attributes()) {
        const auto &chosenIds = editor_->chosenAttributeIds();
        const bool chosen = std::find(chosenIds.begin(), chosenIds.end(), a.id) != chosenIds.end();
        auto *chip = new AppButton(a.name, chosen ? kVariantChipOn : kVariantChipOff);
        chip->setObjectName(u"variants-attribute-"_s + a.id);
        // At the limit the attributes not chosen are disabled, while the chosen ones stay
        // clickable so that one can be given up for another.
        chip->setEnabled(chosen || !full);
        // The id is copied because the click comes later, when the reference into the editor's
        // list may no longer be valid.
        const QString id = a.id;
        connect(chip, &QAbstractButton::clicked, this, [this, id] { editor_->toggleAttribute(id); });
        chips->add(chip);
    }
    chips->add(newAttribute);
    items.push_back(chips);
    for (const VariantAttribute &a : editor_->chosenAttributes()) {
        items.push_back(new AppText(l10n.tr(texts::valuesOf).arg(a.name), TextRole::bodyStrong));
        auto *values = new WrapRow(Space::s, Space::s, Qt::AlignLeft);
        for (const VariantValue &v : a.values) {
            auto *chip = new AppButton(v.value, editor_->valueChosen(a.id, v.id) ? kVariantChipOn : kVariantChipOff);
            chip->setObjectName(u"variants-value-"_s + v.id);
            const QString attributeId = a.id;
            const QString valueId = v.id;
            connect(chip, &QAbstractButton::clicked, this,
                    [this, attributeId, valueId] { editor_->toggleValue(attributeId, valueId); });
            values->add(chip);
        }
        auto *newValue = new AppButton(u"add"_s, l10n.tr(texts::newValue), kVariantChipOff);
        // Captures a copy of the attribute as it is now. Its name and values are part of the key,
        // so a change to them builds a new button with a fresh copy.
        connect(newValue, &QAbstractButton::clicked, this, [this, a] { openAttributeSheet_(a); });
        values->add(newValue);
        items.push_back(values);
    }
    if (const auto &removed = editor_->removed()) {
        auto *text =
            new AppText(l10n.tr(texts::removedNotice, removed->count).arg(removed->units), TextRole::body, nullptr);
        text->setMaxLines(0);
        auto *ok = new AppButton(l10n.tr(texts::gotIt), kTextButton.withExpand(false));
        connect(ok, &QAbstractButton::clicked, this, [this] { editor_->dismissNotice(); });
        auto *notice =
            rowWidget(Space::m, {new AppIcon(u"warning"_s, kVariantIconSize, &AppColors::warning), grow(text), ok});
        notice->setObjectName(u"variants-removed"_s);
        items.push_back(notice);
    }
    const auto &rows = editor_->rows();
    // Without rows there is nothing to fill in, so the bulk fields are not created and their
    // pointers stay null.
    if (rows.empty()) {
        auto *hint = new AppText(l10n.tr(texts::pickTheValuesHint), TextRole::caption);
        hint->setMaxLines(0);
        items.push_back(
            colWidget(Space::xxs, {new AppText(l10n.tr(texts::pickTheValues), TextRole::bodyStrong), hint}));
        body_->setLayout(col(Space::m, items));
        return;
    }
    items.push_back(new AppText(l10n.tr(texts::variantCount, static_cast<long long>(rows.size())), TextRole::label));
    // Bulk price and stock, on the keypad like every cell.
    bulkPrice_ = padCell_(l10n.tr(texts::samePrice), l10n.tr(texts::samePriceHint), 2, [this](const QString &t) {
        // The editor does not keep the bulk text, so the card does, and a rebuild puts it back in
        // the new field. No render writes it either, hence the direct setText(); the null check
        // covers a pad closed after a rebuild that made no bulk field.
        bulkPriceText_ = t;
        if (bulkPrice_) bulkPrice_->setText(t);
    });
    bulkPrice_->setLabel(l10n.tr(texts::samePrice));
    bulkPrice_->setObjectName(u"variants-bulk-price"_s);
    bulkPrice_->setText(bulkPriceText_);
    bulkStock_ = padCell_(l10n.tr(texts::sameStock), u"0"_s, 0, [this](const QString &t) {
        bulkStockText_ = t;
        if (bulkStock_) bulkStock_->setText(t);
    });
    bulkStock_->setLabel(l10n.tr(texts::sameStock));
    bulkStock_->setObjectName(u"variants-bulk-stock"_s);
    bulkStock_->setText(bulkStockText_);
    auto *applyPrice = new AppButton(l10n.tr(texts::applyPrice), kSecondaryButton.withExpand(false));
    applyPrice->setObjectName(u"variants-apply-price"_s);
    // Entering a bulk price changes no row by itself; the rows get it when this button is pressed.
    connect(applyPrice, &QAbstractButton::clicked, this, [this] { editor_->applyPriceToAll(bulkPriceText_); });
    auto *applyStock = new AppButton(l10n.tr(texts::applyStock), kSecondaryButton.withExpand(false));
    applyStock->setObjectName(u"variants-apply-stock"_s);
    connect(applyStock, &QAbstractButton::clicked, this, [this] { editor_->applyStockToAll(bulkStockText_); });
    auto *priceBulk = rowWidget(Space::s, {grow(bulkPrice_), applyPrice});
    auto *stockBulk = rowWidget(Space::s, {grow(bulkStock_), applyStock});
    // One under the other at every width: side by side, the keypad fields cut their placeholders.
    items.push_back(colWidget(Space::s, {priceBulk, stockBulk}));
    // An empty price cell shows the product's own price as its placeholder, or a general text when
    // the product has none.
    const auto productPrice = editor_->productPriceMinor();
    const QString pricePlaceholder = productPrice ? formatAmount(*productPrice) : l10n.tr(texts::likeTheProduct);
    if (wide()) {
        auto *header = rowWidget(
            Space::m,
            {grow(variantCaption(l10n.tr(texts::columnVariant)), 3),
             grow(variantCaption(l10n.tr(texts::columnPrice)), 3), grow(variantCaption(l10n.tr(texts::columnStock)), 2),
             grow(variantCaption(l10n.tr(texts::columnBarcode)), 6), variantCaption(l10n.tr(texts::columnActive))});
        header->setObjectName(u"variants-header"_s);
        items.push_back(header);
    }
    // The handlers keep the row's index, not a reference to it. They stay matched to the editor
    // because a change in the rows' keys, labels or order changes the structure key and rebuilds
    // them all.
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const VariantRow &row = rows[static_cast<std::size_t>(i)];
        RowParts parts;
        parts.price = padCell_(l10n.tr(texts::priceOf).arg(row.label), pricePlaceholder, 2,
                               [this, i](const QString &t) { editor_->setRowPrice(i, t); });
        parts.price->setObjectName(u"variant-price-%1"_s.arg(i));
        parts.stock = padCell_(l10n.tr(texts::stockOf).arg(row.label), u"0"_s, 0,
                               [this, i](const QString &t) { editor_->setRowStock(i, t); });
        parts.stock->setObjectName(u"variant-stock-%1"_s.arg(i));
        parts.barcode = new PosTextField(
            PosTextFieldOptions{.hint = l10n.tr(texts::scanOrType), .onChanged = [this, i](const QString &t) {
                                    // Without this check, the text render() puts in the field
                                    // would return to the editor as if the user had typed it.
                                    if (!syncing_) editor_->setRowBarcode(i, t);
                                }});
        parts.barcode->setObjectName(u"variant-barcode-%1"_s.arg(i));
        auto *generate = new AppButton(u"auto_awesome"_s, QString(), kTextButton.withSquare(ButtonHeight::small));
        generate->setToolTip(l10n.tr(texts::generateCode));
        // The new code goes to the editor only; the field then differs from the row's text, and
        // render() writes it in.
        connect(generate, &QAbstractButton::clicked, this,
                [this, i] { editor_->setRowBarcode(i, generateInternalEan13()); });
        auto *camera = new AppButton(u"photo_camera"_s, QString(), kTextButton.withSquare(ButtonHeight::small));
        camera->setObjectName(u"variant-camera-%1"_s.arg(i));
        camera->setToolTip(l10n.tr(texts::scanWithCamera));
        // The result holds its own shared pointer to the editor instead of this, so a code can
        // still be delivered after the card has been destroyed.
        connect(camera, &QAbstractButton::clicked, this, [this, i] {
            // The camera page hands back the first code it reads; closing it without one changes nothing.
            // To the editor, which the form keeps: the card shows it from there.
            ScanCardReturn result{
                .onCode = [editor = editor_, i](const QString &code) { editor->setRowBarcode(i, code.trimmed()); }};
            context_.nav().push(u"/scan/card"_s, std::move(result));
        });
        parts.active = new PosSwitch;
        parts.active->setAccessibleName(l10n.tr(texts::activeVariant).arg(row.label));
        connect(parts.active, &PosSwitch::toggleRequested, this, [this, i](bool on) { editor_->setRowActive(i, on); });
        parts.problem = new AppText(QString(), TextRole::caption);
        parts.problem->setObjectName(u"variant-problem-%1"_s.arg(i));
        parts.problem->setColorRole(&AppColors::danger);
        parts.problem->setMaxLines(0);
        // Starts hidden and empty; render() decides after each change whether there is a problem
        // to show.
        parts.problem->hide();
        auto *label = new AppText(row.label, TextRole::bodyStrong);
        auto *barcodeCell =
            colWidget(Space::xxs, {rowWidget(Space::xs, {grow(parts.barcode), generate, camera}), parts.problem});
        QWidget *view = nullptr;
        if (wide()) {
            view = rowWidget(Space::m, {grow(label, 3), grow(parts.price, 3), grow(parts.stock, 2),
                                        grow(barcodeCell, 6), parts.active});
        } else {
            // The narrow form has no common header, so each card carries its own captions, with
            // the same 3 to 2 split as the price and stock fields under them.
            auto *panel =
                colWidget(Space::s, {rowWidget(Space::m, {grow(label), parts.active}),
                                     rowWidget(Space::s, {grow(variantCaption(l10n.tr(texts::columnPrice)), 3),
                                                          grow(variantCaption(l10n.tr(texts::columnStock)), 2)}),
                                     rowWidget(Space::s, {grow(parts.price, 3), grow(parts.stock, 2)}),
                                     variantCaption(l10n.tr(texts::columnBarcode)), barcodeCell});
            view = new AppCard(panel, Space::all(Space::m), {.color = &AppColors::paper});
        }
        view->setObjectName(u"variant-row-%1"_s.arg(i));
        if (!row.active) {
            // An inactive row reads as set aside.
            auto *faded = new QGraphicsOpacityEffect(view);
            // Only the look changes: the fields of an inactive row can still be edited, and its
            // switch can turn it on again. The view takes ownership of the effect.
            faded->setOpacity(kInactiveVariantOpacity);
            view->setGraphicsEffect(faded);
        }
        items.push_back(view);
        // Added in the editor's order, which render() relies on when it pairs both lists by index.
        rows_.push_back(parts);
    }
    body_->setLayout(col(Space::m, items));
}

// Opens the sheet for a new attribute when given nullopt, or for an existing one to which values
// are added. The saved attribute goes straight to the editor, since the listener no longer passes
// on lists once attributes are loaded. Closing without saving changes nothing.
void VariantsCard::openAttributeSheet_(std::optional<VariantAttribute> attribute) {
    afterSheet(this, showAttributeSheet(this, context_, std::move(attribute)),
               [this](const std::optional<VariantAttribute> &saved) {
                   if (saved) editor_->adoptAttribute(*saved);
               });
}

}  // namespace ovra

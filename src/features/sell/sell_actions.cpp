/*
 * Asks the cashier for whatever a sale still lacks and puts the result on the ticket.
 * addProductToTicket leads the way: a sold-out question, then the weight sheet, the product sheet
 * or a direct add, and the sound last. Each sheet has a body widget that keeps what was typed or
 * chosen, redraws itself from that state in refresh_ and closes the sheet with a typed answer. The
 * make functions put a body into an AppSheet, and the show functions wait for its answer. The
 * bodies never write to the ticket, so dismissing a sheet leaves it as it was.
 */
#include "features/sell/sell_actions.h"

#include "core/async/detach.h"
#include "core/audio/pos_sounds.h"
#include "core/money/money.h"
#include "core/platform/online_state.h"
#include "core/state/session_context.h"
#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "core/ticket/ticket_controller.h"
#include "core/ui_rules/amount_keys.h"
#include "features/approval/approval.h"
#include "features/sell/sell_keyboard.h"
#include "features/sell/sell_rules.h"
#include "features/sell/sell_texts.h"
#include "l10n/app_localizations.h"
#include "widgets/overlay/run_action.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_text.h"
#include "widgets/base/layout_tools.h"
#include "widgets/cards/cards.h"
#include "widgets/cards/pos_text_field.h"
#include "widgets/kit/amount_keypad.h"
#include "widgets/kit/kit_sheets.h"
#include "widgets/kit/pos_photo.h"
#include "widgets/kit/selection_controls.h"
#include "widgets/navigation/screen_context.h"
#include "widgets/overlay/app_sheet.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <cmath>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = sell_texts;

namespace {

// The share of the window's height given to each sheet here. KeypadSheetFit reads it back from the
// sheet when it decides how to arrange the keypad.
constexpr double kTallSheet = 0.94;
constexpr int kSheetSide = Space::xxl;
constexpr int kSellSheetKey = 64;      // a keypad key in the weight and amount sheets
constexpr double kDisplayRadius = 16;  // the typed amount's box

// The colour is handed over as a function, so it is looked up when the card asks for it and not
// fixed when the box is built.
QWidget *displayBox(QWidget *content) {
    return new AppCard(content, Space::hv(Space::l, Space::m),
                       AppCardOptions{.radius = kDisplayRadius, .color = [] { return AppColors::sunken(); }});
}

constexpr double kPhotoRadius = 16;

// What the sheet's photo shows while it loads or when it cannot be loaded: a plain rounded box.
class PlainPhotoBox final : public QWidget {
public:
    explicit PlainPhotoBox(QWidget *parent) : QWidget(parent) { setObjectName(u"product-sheet-photo-box"_s); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::sunken());
        p.drawRoundedRect(QRectF(rect()), kPhotoRadius, kPhotoRadius);
    }
};

// The product's photo at the top of its sheet: 16:9 whatever the sheet's width, rounded, covering its box.
class SheetPhoto final : public QWidget {
public:
    // The height-for-width policy and the overrides below belong together: they let the layout ask
    // for a height that suits the width it gives, which a fixed size hint could not provide.
    explicit SheetPhoto(const QString &url) {
        setObjectName(u"product-sheet-photo"_s);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        const auto plain = [](QWidget *parent) -> QWidget * { return new PlainPhotoBox(parent); };
        photo_ = new PosPhoto(
            {.url = url, .cached = true, .placeholder = plain, .errorView = plain, .radius = kPhotoRadius}, this);
    }
    [[nodiscard]] PosPhoto *photo() const { return photo_; }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    // A width of 480 gives 480 * 9 / 16 = 270, which matches sizeHint. The division drops the
    // fraction, so 100 gives 56.
    [[nodiscard]] int heightForWidth(int width) const override { return width * 9 / 16; }
    [[nodiscard]] QSize sizeHint() const override { return {480, 270}; }

protected:
    // The photo is a plain child without a layout, so it keeps the widget's size only because it
    // is set here.
    void resizeEvent(QResizeEvent *) override { photo_->setGeometry(rect()); }

private:
    PosPhoto *photo_;
};

// The product sheet's body and its state.
class ProductSheetBody final : public QWidget {
public:
    // Builds the controls from top to bottom and calls refresh_ last. refresh_ uses stepper_,
    // price_, authorize_ and add_ without checking them, so it must not run before all four exist.
    ProductSheetBody(ScreenContext context, QString currency, CatalogProduct product, bool showEdit)
        : context_(context), currency_(std::move(currency)), product_(std::move(product)) {
        const AppLocalizations &l10n = context_.texts();
        QVBoxLayout *v = col(Space::m, {}, {.margins = Space::hv(kSheetSide, Space::l)});
        setLayout(v);

        // A missing, empty or blank address adds no photo widget, so the sheet starts directly
        // with the options or the quantity.
        const QString photo = product_.photoUrl.value_or(QString()).trimmed();
        if (!photo.isEmpty()) v->addWidget(new SheetPhoto(photo));

        // The heading and the rows appear only when at least one variant is active; inactive ones
        // get no row and cannot be tapped.
        bool anyActive = false;
        for (const CatalogVariant &variant : product_.variants) anyActive = anyActive || variant.isActive;
        if (anyActive) {
            v->addWidget(new SectionLabel(l10n.tr(texts::options).toUpper()));
            for (const CatalogVariant &variant : product_.variants) {
                if (!variant.isActive) continue;
                auto *dot = new PosRadioDot;
                auto *label = new AppText(variant.label, PosType::text(TypeSize::body, 500), &AppColors::ink);
                auto *line = rowWidget(
                    Space::m,
                    {dot, grow(label), new AppText(formatMoney(variant.priceMinor, currency_), TextRole::moneySmall)});
                // The handler keeps its own copy of the id, since the loop's reference is gone by
                // the time the card is tapped.
                const QString id = variant.id;
                auto *card = new AppCard(line, Space::hv(Space::m, Space::s), AppCardOptions{.onTap = [this, id] {
                                             variantId_ = id;
                                             refresh_();
                                         }});
                card->setObjectName(u"product-sheet-variant-"_s + id);
                v->addWidget(card);
                // Kept so that refresh_ can mark the chosen row; a tap changes only variantId_ and
                // leaves the drawing to refresh_.
                variantRows_.push_back({id, dot, label});
            }
        }

        stepper_ = new Stepper2;
        stepper_->setObjectName(u"product-sheet-quantity"_s);
        stepper_->setMin(1);
        stepper_->setValue(1);
        // The stepper only asks for a value. quantity_ is what counts, and refresh_ writes it back
        // to the stepper, so a request for 0 ends as 1 in both places.
        connect(stepper_, &Stepper2::changeRequested, this, [this](int value) {
            quantity_ = std::max(1, value);
            refresh_();
        });
        v->addLayout(row(Space::s, {grow(new AppText(l10n.tr(texts::quantity), TextRole::bodyStrong)), stepper_}));

        price_ = new AmountPadField;
        price_->setObjectName(u"product-sheet-price"_s);
        price_->setLabel(l10n.tr(texts::price));
        price_->setMaxDecimals(2);
        openAmountPadOnTap(price_, context_);
        connect(price_, &AmountPadField::changed, this, [this] { refresh_(); });
        v->addWidget(price_);
        authorize_ = new AppButton(u"lock"_s, l10n.tr(texts::askAuthorization), kTextButton);
        authorize_->setObjectName(u"product-sheet-authorize"_s);
        connect(authorize_, &QAbstractButton::clicked, this, [this] { askApproval_(); });
        v->addWidget(authorize_, 0, Qt::AlignLeft);

        note_ = new PosTextField(PosTextFieldOptions{.label = l10n.tr(texts::note), .hint = l10n.tr(texts::note)});
        note_->setObjectName(u"product-sheet-note"_s);
        v->addWidget(note_);

        add_ = new AppButton(QString(), kFilledButton);
        add_->setObjectName(u"product-sheet-add"_s);
        connect(add_, &QAbstractButton::clicked, this, [this] {
            // Repeats the test by which refresh_ disables the button, so no answer leaves with an
            // unclean price. When the cashier may not change the price the text is not tested,
            // because answer_ ignores it too.
            if (priceEnabled_() && uncleanMoney(price_->text())) return;
            closeSheet(this, answer_());
        });
        actions_.push_back(add_);
        // Read once while the sheet is built: the edit button does not come or go if the
        // connection or the permissions change while the sheet is open.
        const bool online = context_.read(onlineProvider);
        if (showEdit && online && canDo(context_.read(posContextProvider), u"pos.products"_s)) {
            auto *edit = new AppButton(u"edit"_s, l10n.tr(texts::editProduct), kTextButton);
            edit->setObjectName(u"product-sheet-edit"_s);
            connect(edit, &QAbstractButton::clicked, this,
                    [this] { closeSheet(this, ProductChoice{.edit = true, .quantity = 0}); });
            actions_.push_back(edit);
        }
        refresh_();
    }

    [[nodiscard]] const QList<QWidget *> &actions() const { return actions_; }

private:
    struct VariantRow {
        QString id;
        PosRadioDot *dot;
        AppText *label;
    };

    // The tapped variant, or the product's default one while nothing was tapped or the id is not
    // found. The result can be empty, in which case unitPrice_ falls back to the product's own
    // price.
    [[nodiscard]] std::optional<CatalogVariant> variant_() const {
        if (variantId_) {
            for (const CatalogVariant &v : product_.variants)
                if (v.id == *variantId_) return v;
        }
        return defaultVariant(product_);
    }
    [[nodiscard]] std::int64_t unitPrice_() const {
        const auto variant = variant_();
        return variant ? variant->priceMinor : unitPriceMinor(product_);
    }
    // True through the cashier's own permission or through an approval granted in this sheet. The
    // permission is read at each call, while the approval lasts as long as this body.
    [[nodiscard]] bool priceEnabled_() const {
        return priceApproved_ || canDo(context_.read(posContextProvider), u"pos.price.override"_s);
    }
    // The typed text is weighed against the current unit price, so it has to be worked out again
    // after another variant is chosen, and is never stored.
    [[nodiscard]] std::optional<std::int64_t> override_() const {
        return priceOverrideOf(price_->text(), unitPrice_());
    }

    // Collects the state into the answer. Without the right to change the price the override is
    // dropped whatever the field holds, and the approval goes along only with an override, so an
    // approval that changed no price is not passed on. A blank note becomes no note.
    [[nodiscard]] ProductChoice answer_() const {
        const QString note = note_->text().trimmed();
        const auto overrideMinor = priceEnabled_() ? override_() : std::nullopt;
        return ProductChoice{.variant = variant_(),
                             .quantity = quantity_,
                             .note = note.isEmpty() ? std::nullopt : std::optional(note),
                             .priceOverrideMinor = overrideMinor,
                             .approval = overrideMinor ? approval_ : std::nullopt};
    }

    // Brings every control in line with the state and must follow each change to it. With a unit
    // price of 12500 minor units, an override of 10000 and a quantity of 3, the button shows 30000
    // minor units; without the override it shows 37500.
    void refresh_() {
        const AppLocalizations &l10n = context_.texts();
        const auto variant = variant_();
        for (const VariantRow &row : variantRows_) {
            // Compares with variant_() and not variantId_, so the default variant's row is marked
            // before the first tap.
            const bool on = variant && variant->id == row.id;
            row.dot->setSelected(on);
            row.label->setStyle(PosType::text(TypeSize::body, on ? 700 : 500), &AppColors::ink);
        }
        stepper_->setValue(quantity_);
        price_->setPlaceholder(formatAmount(unitPrice_()));
        const bool enabled = priceEnabled_();
        price_->setEnabled(enabled);
        authorize_->setVisible(!enabled);
        // A price that is not one clean amount is refused, never sold at the usual price in its place.
        const bool unclean = enabled && uncleanMoney(price_->text());
        const std::int64_t total = override_().value_or(unitPrice_()) * quantity_;
        add_->setText(unclean ? l10n.tr(texts::priceUnclean)
                              : l10n.tr(texts::addWithTotal).arg(formatMoney(total, currency_)));
        add_->setEnabled(!unclean);
    }

    // Opens the approval for the price as it stands now, with the typed override if there is one.
    // A refusal changes nothing. A grant keeps the approval for answer_, and refresh_ then enables
    // the price field and hides the authorization button.
    void askApproval_() {
        const ApprovalContext info =
            ApprovalDetails::price(context_.texts(), currency_, unitPrice_(), product_.name, override_());
        afterSheet(this, authorize(this, context_, ApprovalAction::priceOverride, info, u"pos.price.override"_s),
                   [this](const Authorization &auth) {
                       if (!auth.granted) return;
                       approval_ = auth.approval;
                       priceApproved_ = true;
                       refresh_();
                   });
    }

    ScreenContext context_;
    QString currency_;
    CatalogProduct product_;
    // Empty until a variant row is tapped; variant_() supplies the default until then.
    std::optional<QString> variantId_;
    int quantity_ = 1;
    bool priceApproved_ = false;
    // Set only by a granted authorization, so it stays empty for a cashier who holds the
    // permission and never has to ask.
    std::optional<Approval> approval_;
    std::vector<VariantRow> variantRows_;
    Stepper2 *stepper_;
    AmountPadField *price_;
    AppButton *authorize_;
    PosTextField *note_;
    AppButton *add_;
    QList<QWidget *> actions_;
};

// Stands a keypad sheet's two parts (what is typed, the keypad) over each other, or beside each other when the sheet
// would be taller than its share of the window (a laptop's screen), so every key shows whole without scrolling.
// It follows the window's size while the sheet is open.
class KeypadSheetFit final : public QObject {
public:
    // Owned by the body, so it needs no deletion. The box must hold the typed part as item 0 and
    // the keypad as item 1, because fit_ sets the stretch by position.
    KeypadSheetFit(QWidget *body, QBoxLayout *box) : QObject(body), body_(body), box_(box) {
        body->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // The route is looked up on Show because the body is built before it is put into a sheet,
        // so the constructor could not find one. The comparison with route_ keeps a repeated Show
        // from installing the filter again.
        if (watched == body_ && event->type() == QEvent::Show) {
            if (SheetRoute *route = SheetRoute::of(body_); route && route != route_) {
                route_ = route;
                route->installEventFilter(this);
            }
            fit_();
        } else if (watched == route_ && event->type() == QEvent::Resize) {
            fit_();
        }
        // Events are only observed; returning true would keep the body and the route from handling
        // their own Show and Resize.
        return false;
    }

private:
    // Measures the stacked arrangement and turns it sideways only if it is too tall. In a window
    // 755 high with a factor of 0.94 the share is 709 (709.7 rounded down): a preferred height of
    // 700 stays stacked, one of 720 goes side by side. Without a route or a sheet above the body
    // nothing changes.
    void fit_() {
        const SheetRoute *route = SheetRoute::of(body_);
        const AppSheet *sheet = nullptr;
        for (QWidget *w = body_->parentWidget(); w && !sheet; w = w->parentWidget())
            sheet = qobject_cast<AppSheet *>(w);
        if (!route || !sheet) return;
        // A sheet that has no width yet is measured at the route's width.
        const int width = sheet->width() > 0 ? sheet->width() : route->width();
        const double factor = route->fullScreen() ? 1.0 : sheet->maxHeightFactor();
        const int share = static_cast<int>(std::floor(route->height() * factor));
        // The stacked state must come back before measuring. Otherwise a box already side by side
        // would be measured in that lower form, seem to fit, and never be tested as a stack again.
        box_->setDirection(QBoxLayout::TopToBottom);
        box_->setStretch(0, 0);
        box_->setStretch(1, 0);
        if (sheet->preferredHeight(width) <= share) return;
        // Side by side the two share the width evenly.
        box_->setDirection(QBoxLayout::LeftToRight);
        box_->setStretch(0, 1);
        box_->setStretch(1, 1);
    }

    QWidget *body_;
    QBoxLayout *box_;
    QPointer<QObject> route_;  // compared only: it may be on its way out when it sends its last events
};

// The weight sheet's body: the amount with three decimals, its price, the keypad.
class WeightSheetBody final : public QWidget {
public:
    // Takes the price and the unit label once, as neither changes while the sheet is open. The
    // localizations are held by reference and must outlive the body.
    WeightSheetBody(const AppLocalizations &l10n, QString currency, const CatalogProduct &product)
        : l10n_(l10n),
          currency_(std::move(currency)),
          unitPrice_(unitPriceMinor(product)),
          unit_(unitLabel(l10n, product.saleUnit)) {
        QBoxLayout *box = col(Space::l, {}, {.margins = Space::hv(kSheetSide, Space::l)});
        setLayout(box);
        amount_ = new AppText(QString(), PosType::money(TypeSize::pageTitle, 800), &AppColors::ink);
        amount_->setObjectName(u"weight-sheet-amount"_s);
        amount_->setFit(TextFit::shrink);
        amount_->setAlignment(Qt::AlignCenter);
        total_ = new AppText(QString(), PosType::money(TypeSize::heading, 700), &AppColors::warning);
        total_->setObjectName(u"weight-sheet-total"_s);
        total_->setFit(TextFit::shrink);
        total_->setAlignment(Qt::AlignCenter);
        box->addWidget(displayBox(colWidget(Space::xs, {amount_, total_}, {.align = Qt::AlignVCenter})));
        auto *keypad = new AmountKeypad(AmountKeypadOptions{.allowDecimal = true}, kSellSheetKey);
        keypad->setObjectName(u"weight-sheet-keypad"_s);
        connect(keypad, &AmountKeypad::keyPressed, this, [this](const QString &key) { press(key); });
        box->addWidget(keypad);
        new KeypadSheetFit(this, box);
        // The keyboard types the amount too; Enter adds it.
        setFocusPolicy(Qt::StrongFocus);
        add_ = new AppButton(QString(), kFilledButton);
        add_->setObjectName(u"weight-sheet-add"_s);
        connect(add_, &QAbstractButton::clicked, this, [this] {
            // The answer is worked out from typed_, the same string refresh_ reads, and not from
            // the formatted text on display.
            if (add_->isEnabled()) closeSheet(this, typedAmount(typed_));
        });
        refresh_();
    }
    [[nodiscard]] AppButton *addButton() const { return add_; }
    // The one way in for both the on-screen keypad and the keyboard, so both follow the same
    // rules. The 3 is the number of decimals allowed.
    void press(const QString &key) {
        typed_ = applyAmountKey(typed_, key, 3);
        refresh_();
    }

protected:
    void showEvent(QShowEvent *event) override {
        QWidget::showEvent(event);
        // After the sheet route took the focus for itself.
        QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
    }
    // Enter goes through click(), which does nothing on a disabled button, so an amount of zero
    // cannot be added this way. Keys that are neither Enter nor part of an amount go to the base
    // class, which lets them travel on to the parent.
    void keyPressEvent(QKeyEvent *event) override {
        if (isEnterKey(event->key())) {
            add_->click();
            return;
        }
        if (const auto token = amountTokenFor(*event)) {
            press(*token);
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    // An empty total puts the explanation on the total's line and a dash on the button. A weight
    // of zero disables the button as well, even though its total is in range.
    void refresh_() {
        const double amount = typedAmount(typed_);
        // A price so large that the total leaves the range of amounts says so and cannot be added.
        const std::optional<std::int64_t> totalMinor = weighedTotalMinor(unitPrice_, amount);
        const QString total = totalMinor ? formatMoney(*totalMinor, currency_) : QStringLiteral("—");
        amount_->setText(formatWeight(unit_, amount));
        total_->setText(totalMinor ? total : l10n_.tr(texts::weighedTooLarge));
        add_->setText(l10n_.tr(texts::addWithTotal).arg(total));
        add_->setEnabled(amount > 0 && totalMinor.has_value());
    }

    const AppLocalizations &l10n_;
    QString currency_;
    std::int64_t unitPrice_;
    QString unit_;
    QString typed_;
    AppText *amount_;
    AppText *total_;
    AppButton *add_;
};

// The free amount sheet's body: the amount, the concept, the exemption and the keypad.
class FreeAmountBody final : public QWidget {
public:
    FreeAmountBody(const AppLocalizations &l10n, QString currency) : l10n_(l10n), currency_(std::move(currency)) {
        QBoxLayout *box = col(Space::m, {}, {.margins = Space::hv(kSheetSide, Space::l)});
        setLayout(box);
        // This inner column gathers the display, the concept and the exemption into the outer
        // box's first item, with the keypad as the second. KeypadSheetFit needs exactly these two
        // parts to set side by side.
        QVBoxLayout *v = col(Space::m, {}, {.align = Qt::AlignTop});
        box->addLayout(v);
        amount_ = new AppText(QString(), PosType::money(TypeSize::pageTitle, 800), &AppColors::ink);
        amount_->setObjectName(u"free-amount-display"_s);
        amount_->setFit(TextFit::shrink);
        amount_->setAlignment(Qt::AlignCenter);
        v->addWidget(displayBox(amount_));
        concept_ = new PosTextField(
            PosTextFieldOptions{.label = l10n.tr(texts::conceptField), .hint = l10n.tr(texts::conceptField)});
        concept_->setObjectName(u"free-amount-concept"_s);
        v->addWidget(concept_);
        exempt_ = new PosSwitch;
        exempt_->setObjectName(u"free-amount-exempt"_s);
        exempt_->setAccessibleName(l10n.tr(texts::exempt));
        // The switch only reports the wish to change; without this handler it would keep its old
        // value, which the answer reads.
        connect(exempt_, &PosSwitch::toggleRequested, this, [this](bool on) { exempt_->setValue(on); });
        v->addLayout(row(Space::s, {grow(new AppText(l10n.tr(texts::exempt), TextRole::bodyStrong)), exempt_}));
        auto *keypad = new AmountKeypad(AmountKeypadOptions{.allowDecimal = true}, kSellSheetKey);
        connect(keypad, &AmountKeypad::keyPressed, this, [this](const QString &key) {
            // Money takes two decimals here, where the weight sheet allows three.
            typed_ = applyAmountKey(typed_, key, 2);
            refresh_();
        });
        // The keyboard types the amount (the concept field keeps its own typing); Enter adds it.
        keypad->takeKeyboard([this] { add_->click(); });
        keypad->setObjectName(u"free-amount-keypad"_s);
        box->addWidget(keypad);
        new KeypadSheetFit(this, box);
        add_ = new AppButton(QString(), kFilledButton);
        add_->setObjectName(u"free-amount-add"_s);
        connect(add_, &QAbstractButton::clicked, this, [this] {
            const std::int64_t minor = minor_();
            // The amount is checked again at the moment of closing, so zero never becomes an
            // answer.
            if (minor <= 0) return;
            const QString conceptText = concept_->text().trimmed();
            // A blank concept is replaced by the standard text in the cashier's language, so the
            // answer carries a description for the line.
            closeSheet(this, FreeAmount{.conceptText = conceptText.isEmpty() ? l10n_.tr(texts::freeSale) : conceptText,
                                        .amountMinor = minor,
                                        .taxExempt = exempt_->value()});
        });
        refresh_();
    }
    [[nodiscard]] AppButton *addButton() const { return add_; }

private:
    // Text that cannot be parsed counts as zero, and zero disables the add button in refresh_.
    [[nodiscard]] std::int64_t minor_() const { return parseMinor(typed_).value_or(0); }
    void refresh_() {
        const QString money = formatMoney(minor_(), currency_);
        amount_->setText(money);
        add_->setText(l10n_.tr(texts::addAmount).arg(money));
        add_->setEnabled(minor_() > 0);
    }

    const AppLocalizations &l10n_;
    QString currency_;
    QString typed_;
    AppText *amount_;
    PosTextField *concept_;
    PosSwitch *exempt_;
    AppButton *add_;
};

}  // namespace

// The starting value is an editor that finishes at once and opens nothing, so callers can await it
// without testing whether a form was put here.
const Cell<ProductFormEditor> openProductFormProvider{u"openProductFormProvider"_s, [](Ref &) -> ProductFormEditor {
                                                          return [](QWidget *, ScreenContext,
                                                                    CatalogProduct) -> QCoro::Task<> { co_return; };
                                                      }};

// Without a current session context the currency falls back to DOP, so the sheets can still format
// their prices.
QString sellCurrency(const ScreenContext &context) {
    const auto pos = context.read(posContextProvider.notifier())->current();
    return pos ? pos->bootstrap.business.currencyCode : u"DOP"_s;
}

// Detached and not awaited, so the sale goes on without waiting for the sound to end.
void playAddedSound() {
    detach(PosSounds::play(PosSound::added), u"Added sound"_s);
}

void playErrorSound() {
    detach(PosSounds::play(PosSound::error), u"Error sound"_s);
}

// The order matters: the line must be on the ticket before its key can be found, and the key is
// needed to set the price. A choice without an override ends after the add.
void applyChoice(const ScreenContext &context, const CatalogProduct &product, const ProductChoice &choice) {
    auto ticket = context.read(ticketProvider.notifier());
    // Raises a quantity below 1 to 1, so an edit answer, which carries 0, must be filtered out by
    // the caller.
    ticket->addProductWith(product, choice.note, std::max<std::int64_t>(1, choice.quantity), choice.variant);
    if (!choice.priceOverrideMinor) return;
    const TicketLines &lines = ticket->state().lines;
    // Searched from the end, so of several lines with the same product the last one gets the
    // price: for lines A, B, A that is the third. The loop stops right after the change, so the
    // iterator is not used on lines that may have moved.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        if (it->productId == product.id) {
            ticket->setPriceOverride(it->key, choice.priceOverrideMinor);
            break;
        }
    }
    if (choice.approval) ticket->rememberApproval(wireOf(ApprovalAction::priceOverride), *choice.approval);
}

// The body comes first because it supplies the sheet's buttons as well as its content. The
// subtitle is the product's own price and does not follow the variant chosen in the body.
QWidget *makeProductSheet(const ScreenContext &context, const QString &currency, const CatalogProduct &product,
                          bool showEdit) {
    {
        auto *body = new ProductSheetBody(context, currency, product, showEdit);
        auto *sheet = new AppSheet({.icon = u"shopping_bag"_s,
                                    .title = product.name,
                                    .titleKey = u"product-sheet-title"_s,
                                    .subtitle = formatMoney(unitPriceMinor(product), currency),
                                    .child = body,
                                    .actions = body->actions(),
                                    .maxHeightFactor = kTallSheet});
        sheet->setObjectName(u"product-sheet"_s);
        return sheet;
    }
}

QCoro::Task<std::optional<ProductChoice>> showProductSheet(QWidget *screen, ScreenContext context, QString currency,
                                                           CatalogProduct product, bool showEdit) {
    // Captures copies, so the builder does not depend on the caller's objects still being there
    // when the sheet is built.
    std::function<QWidget *()> builder = [=] { return makeProductSheet(context, currency, product, showEdit); };
    co_return co_await showAppSheet<ProductChoice>(screen, std::move(builder));
}

QWidget *makeWeightSheet(const ScreenContext &context, const QString &currency, const CatalogProduct &product) {
    {
        const AppLocalizations &l10n = context.texts();
        auto *body = new WeightSheetBody(l10n, currency, product);
        auto *sheet = new AppSheet(
            {.icon = u"scale"_s,
             .title = product.name,
             .titleKey = u"weight-sheet-title"_s,
             .subtitle = formatMoney(unitPriceMinor(product), currency) + u" / "_s + unitLabel(l10n, product.saleUnit),
             .child = body,
             .actions = {body->addButton()},
             .maxHeightFactor = kTallSheet});
        sheet->setObjectName(u"weight-sheet"_s);
        return sheet;
    }
}

// Gives the typed weight, or nothing when the sheet is closed without its add button.
QCoro::Task<std::optional<double>> showWeightSheet(QWidget *screen, ScreenContext context, QString currency,
                                                   CatalogProduct product) {
    std::function<QWidget *()> builder = [=] { return makeWeightSheet(context, currency, product); };
    co_return co_await showAppSheet<double>(screen, std::move(builder));
}

QWidget *makeFreeAmountSheet(const ScreenContext &context, const QString &currency) {
    {
        const AppLocalizations &l10n = context.texts();
        auto *body = new FreeAmountBody(l10n, currency);
        auto *sheet = new AppSheet({.icon = u"edit_note"_s,
                                    .title = l10n.tr(texts::freeAmountTitle),
                                    .titleKey = u"free-amount-title"_s,
                                    .child = body,
                                    .actions = {body->addButton()},
                                    .maxHeightFactor = kTallSheet});
        sheet->setObjectName(u"free-amount-sheet"_s);
        return sheet;
    }
}

QCoro::Task<std::optional<FreeAmount>> showFreeAmountSheet(QWidget *screen, ScreenContext context, QString currency) {
    std::function<QWidget *()> builder = [=] { return makeFreeAmountSheet(context, currency); };
    co_return co_await showAppSheet<FreeAmount>(screen, std::move(builder));
}

// Chooses the way in by a fixed priority. A weighed unit comes first, even for a product with
// variants; then a product whose variant is still open goes to the product sheet; everything else,
// including a variant already given, is added directly. Every parameter is a copy because the
// coroutine is suspended while a sheet is open.
QCoro::Task<> addProductToTicket(QWidget *screen, ScreenContext context, CatalogProduct product,
                                 std::optional<CatalogVariant> variant, bool confirmSoldOut) {
    // Each question is asked through runAction: its answer comes back only while the screen is still there.
    const QString currency = sellCurrency(context);
    auto ticket = context.read(ticketProvider.notifier());
    if (confirmSoldOut && showsNoStock(product)) {
        const AppLocalizations &l10n = context.texts();
        // The texts are translated and copied into the lambda here, so it does not hold on to the
        // localizations.
        auto asking = [screen, body = l10n.tr(texts::soldOutBody).arg(product.name),
                       confirm = l10n.tr(texts::soldOutConfirm), cancel = l10n.tr(texts::cancel),
                       title = l10n.tr(texts::soldOutTitle)] {
            return confirmSheet(screen, confirm, cancel, u"inventory_2"_s, title, ConfirmSheetOptions{.body = body});
        };
        QCoro::Task<std::optional<bool>> confirming = runAction(screen, asking);
        const std::optional<bool> sell = co_await std::move(confirming);
        // Empty means the screen went away while the question was open, and false means the
        // cashier declined; both stop before the ticket is touched.
        if (!sell || !*sell) co_return;
    }
    if (isWeighedUnit(product.saleUnit)) {
        auto asking = [screen, context, currency, product] {
            return showWeightSheet(screen, context, currency, product);
        };
        QCoro::Task<std::optional<std::optional<double>>> weighing = runAction(screen, asking);
        const std::optional<std::optional<double>> amount = co_await std::move(weighing);
        // Two levels of optional: the outer one is empty when the screen is gone, the inner one
        // when the sheet was dismissed. Both must be tested before the double dereference that
        // reaches the weight.
        if (!amount || !*amount) co_return;
        ticket->addWeighed(product, **amount);
    } else if (!variant && product.hasVariants()) {
        auto asking = [screen, context, currency, product] {
            return showProductSheet(screen, context, currency, product);
        };
        QCoro::Task<std::optional<std::optional<ProductChoice>>> choosing = runAction(screen, asking);
        const std::optional<std::optional<ProductChoice>> choice = co_await std::move(choosing);
        // The same two levels as for the weight, plus the edit answer, which must not reach
        // applyChoice.
        if (!choice || !*choice || (*choice)->edit) co_return;
        applyChoice(context, product, **choice);
    } else {
        ticket->addProduct(product, variant);
    }
    // Reached only after one of the three branches has added something, since each refusal returns
    // earlier, so the sound confirms a real change of the ticket.
    playAddedSound();
}

}  // namespace ovra

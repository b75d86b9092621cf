/*
 * Lets the cashier choose the customer of a ticket in a sheet: from the recent and owing lists, by
 * a search on name or number, or by creating a new one. pickTicketCustomer opens the sheet, waits
 * for its choice and hands it to assignCustomer, which alone writes the customer to the ticket; a
 * scanned loyalty card goes to the ticket directly. What is typed and found lives in two flows,
 * one for the search and one for the form, and a change in either leads back to render_. Widgets
 * are rebuilt only when a short key of mode, language or connection changes, so a field survives
 * typing.
 */
#include "features/customers_sheet/customer_sheet.h"

#include "core/async/detach.h"
#include "core/money/money.h"
#include "core/platform/online_state.h"
#include "core/router/route_args.h"
#include "core/state/customer_pick.h"
#include "core/state/session_context.h"
#include "core/theme/app_theme.h"
#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "core/ticket/ticket_controller.h"
#include "features/customers_sheet/customer_sheet_texts.h"
#include "features/customers_sheet/customer_tile.h"
#include "features/scan/scan_handling.h"
#include "l10n/app_localizations.h"
#include "core/router/router_nav.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_icon.h"
#include "widgets/base/app_text.h"
#include "widgets/base/kit_scroll_bar.h"
#include "widgets/base/layout_tools.h"
#include "widgets/cards/cards.h"
#include "widgets/cards/pos_text_field.h"
#include "widgets/cards/skeleton.h"
#include "widgets/cards/states.h"
#include "widgets/kit/phone_pad_field.h"
#include "widgets/kit/selection_controls.h"
#include "widgets/lists/keyed_section.h"
#include "widgets/lists/list_section.h"
#include "widgets/navigation/root_navigator.h"
#include "widgets/navigation/screen_watcher.h"
#include "widgets/overlay/app_sheet.h"
#include "widgets/overlay/app_toast.h"
#include "widgets/overlay/run_action.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace ovra {
namespace texts = customer_sheet_texts;

namespace {

// A cap for the result list that sits inside the number pad: longer results scroll there, so the
// keys below are not pushed down by them.
constexpr int kNumberListHeight = 190;
// The sheet's height while its lists load or hold little, so it does not jump with every answer. A floor on the
// hints, not a minimum size: a minimum size would replace what the cards need, and a long list would squeeze them.
constexpr int kSheetFloor = 420;
const QString kScanCardPath = QStringLiteral("/scan/card");

bool onlineNow(const ScreenContext &context) {
    return context.read(onlineProvider);
}

// There may be no session, so callers have to cope with an empty answer; tile_ then leaves out the
// credit line and uses a default currency.
std::optional<PosContext> sessionOf(const ScreenContext &context) {
    return context.read(posContextProvider.notifier())->current();
}

}  // namespace

// ---- assignCustomer ----

void assignCustomer(const ScreenContext &context, const std::optional<PosCustomer> &customer) {
    const std::shared_ptr<TicketNotifier> ticket = context.read(ticketProvider.notifier());
    // Copied before setCustomer runs, because the message below depends on whether somebody was on
    // the ticket until now.
    const std::optional<PosCustomer> before = ticket->state().customer;
    // No customer counts as an empty id. Choosing the final consumer on a ticket without a
    // customer therefore ends here, and so does choosing the same customer again: the ticket is
    // not written and no toast appears.
    const QString beforeId = before ? before->id : QString();
    const QString afterId = customer ? customer->id : QString();
    if (beforeId == afterId) return;
    ticket->setCustomer(customer);
    const AppLocalizations &l10n = context.texts();
    QWidget *toastHost = &context.navigator();
    if (!customer) {
        AppToast::of(toastHost).info(l10n.tr(texts::assignNone));
        return;
    }
    const QString message = l10n.tr(before ? texts::assignReplaced : texts::assignFirst).arg(customer->name);
    // Copied for the toast's button, which is tapped long after this call has returned; the
    // reference parameter may be gone by then.
    const ScreenContext ctx = context;
    // The toast lives on the navigator: its button is there to tap only while the navigator is.
    AppToast::of(toastHost).success(message, l10n.tr(texts::remove), [ctx] {
        // Takes off whoever is on the ticket and is no undo: when B has replaced A, the button
        // leaves the ticket with nobody, not with A.
        ctx.read(ticketProvider.notifier())->setCustomer(std::nullopt);
        AppToast::of(&ctx.navigator()).info(ctx.texts().tr(texts::assignNone));
    });
}

// ---- showCustomerSheet ----

QCoro::Task<std::optional<CustomerChoice>> showCustomerSheet(QWidget *screen, ScreenContext context) {
    const AppLocalizations &l10n = context.texts();
    std::function<QWidget *()> builder = [context, title = l10n.tr(texts::title)]() -> QWidget * {
        auto *body = new CustomerSheet(context);
        auto *frame = new AppSheet(AppSheetOptions{.icon = u"person_search"_s,
                                                   .title = title,
                                                   .titleKey = u"customer-sheet-title"_s,
                                                   .child = body,
                                                   .maxHeightFactor = 0.9});
        // The body needs its frame to change the sheet's title when it moves between the search
        // and the form.
        body->setFrame(frame);
        return frame;
    };
    QCoro::Task<std::optional<CustomerChoice>> sheet = showAppSheet<CustomerChoice>(screen, std::move(builder));
    // Two kinds of "none" must stay apart here: no choice means the sheet was closed without
    // deciding, while a choice whose customer is empty means the final consumer was picked.
    std::optional<CustomerChoice> choice = co_await std::move(sheet);
    co_return choice;
}

// ---- The sheet ----

CustomerSheet::CustomerSheet(ScreenContext context, QWidget *parent)
    : QWidget(parent), context_(context), searchFlow_(context.openFlow(customerSearchFlowProvider)) {
    setObjectName(u"customer-sheet"_s);
    Scope *scope = &context_.scope();
    const ScreenContext ctx = context_;
    search_ = searchFlow_.notifier();  // one search flow per opening, kept for as long as the sheet is open
    // The texts are passed as a function and not as a reference, so the flow asks for them each
    // time it needs a sentence. The scope is only pointed to, not owned, and so has to outlive the
    // flow.
    search_->open(
        CustomerSearchFlow::Hooks{.clock = &context_.clock(),
                                  .search = [scope](QString text) { return searchCustomers(*scope, std::move(text)); },
                                  .texts = [ctx]() -> const AppLocalizations & { return ctx.texts(); }});

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(Space::xxl, Space::m, Space::xxl, Space::xxl);
    root->setSpacing(Space::m);
    top_ = new QVBoxLayout;
    top_->setSpacing(Space::m);
    root->addLayout(top_);
    main_ = new QVBoxLayout;
    main_->setSpacing(Space::s);
    root->addLayout(main_);
    // Takes up the spare height that the floor of the size hints leaves, so that short content
    // stays at the top and is not spread out.
    root->addStretch(1);

    // Comes after the flow is opened and the layouts are made, since render_ uses both.
    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    screen_->watch(onlineProvider);
    screen_->watch(recentCustomersProvider);
    screen_->watch(owingCustomersProvider);
    // The flow's state also holds whether a customer is being created, so setCreating alone is
    // enough to switch between search and form.
    screen_->watch(searchFlow_.cell());
    screen_->start();
}

// Only the height is raised: a hint of 300 becomes 420, and one of 600 stays 600.
QSize CustomerSheet::sizeHint() const {
    const QSize hint = QWidget::sizeHint();
    return {hint.width(), std::max(hint.height(), kSheetFloor)};
}

QSize CustomerSheet::minimumSizeHint() const {
    const QSize hint = QWidget::minimumSizeHint();
    return {hint.width(), std::max(hint.height(), kSheetFloor)};
}

// form_ is empty until a form has been opened, and it stays set after the Back button has closed
// it. A form may thus be closed a second time here, which its close has to bear.
CustomerSheet::~CustomerSheet() {
    search_->close();
    if (form_) form_->close();
}

void CustomerSheet::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    setAutoFillBackground(false);  // the sheet's scroll area turned it on; the sheet's surface shows through
}

// Settles the layout first, so that the size hints match the widgets just added or removed, and
// then places the route again within its unchanged geometry so that it measures the sheet anew.
// Without a route around the sheet only the first half happens.
void CustomerSheet::refit_() {
    if (layout()) layout()->activate();
    if (SheetRoute *route = SheetRoute::of(this)) route->place(route->geometry());
}

void CustomerSheet::render_() {
    const bool online = onlineNow(context_);
    // Both are checked because the flag lives in the search flow and the form in its own; without
    // a form object there would be nothing to draw.
    if (search_->state().creating && form_) {
        renderForm_();
        return;
    }
    // The constructor starts the watcher before showCustomerSheet calls setFrame, so a render may
    // find no frame. The title is written on every pass because the form replaces it with its own.
    if (frame_ && frame_->titleText()) frame_->titleText()->setText(context_.texts().tr(texts::title));
    buildTop_(online);
    renderContent_(online);
}

void CustomerSheet::buildTop_(bool online) {
    const AppLocalizations &l10n = context_.texts();
    const CustomerSearchState &state = search_->state();
    // Names what the top was built for, for example "on:name:en". Typed text is left out on
    // purpose: with it, each keystroke would delete the field being typed in, along with its
    // focus.
    const QString key =
        u"%1:%2:%3"_s.arg(online ? u"on"_s : u"off"_s, state.mode == CustomerSearchMode::name ? u"name"_s : u"number"_s,
                          l10n.isSpanish() ? u"es"_s : u"en"_s);
    // Has to stand before the early return, as the chip follows the typed text, which changes
    // without the key changing.
    if (numberChip_) numberChip_->setVisible(search_->offersNumberSearch());
    if (key == topShown_) return;
    topShown_ = key;
    // Forgets the form's key, since its widgets are deleted below; opening a form later then
    // builds it instead of taking it for already shown. buildForm_ does the same with topShown_.
    formShown_.clear();
    // The two empty pointers also tell renderContent_ that it has to build its part again.
    defaultPart_ = nullptr;
    results_ = nullptr;
    clearLayout(top_);
    clearLayout(main_);
    // In number mode this pointed to a layout inside the pad, which the clearing above removes;
    // the results go back to the main column unless the number branch below redirects them.
    content_ = main_;
    // Offline there is no search, scan or new customer, only this card. The final consumer and the
    // recent customers are still offered below it by renderContent_.
    if (!online) {
        auto *row = new QWidget;
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(Space::m);
        h->addWidget(new AppIcon(u"wifi_off"_s, 22, &AppColors::warning));
        auto *text = new AppText(l10n.tr(texts::offline), PosType::text(TypeSize::label, 600), &AppColors::ink);
        text->setMaxLines(0);
        h->addWidget(text, 1);
        auto *card = new AppCard(row, Space::all(Space::l), {.color = &AppColors::warningSoft});
        card->setObjectName(u"customer-offline"_s);
        top_->addWidget(card);
        return;
    }
    auto *mode = new PosSegmented<CustomerSearchMode>;
    mode->setObjectName(u"customer-mode"_s);
    mode->setControlHeight(48);
    mode->setSegments({{CustomerSearchMode::name, l10n.tr(texts::modeName)},
                       {CustomerSearchMode::number, l10n.tr(texts::modeNumber)}});
    // Set before onChanged is assigned, so that showing the present mode cannot be taken for a tap
    // on it.
    mode->setValue(state.mode);
    mode->onChanged = [this](const CustomerSearchMode &m) {
        // The name field that may hold the focus is deleted by the rebuild that follows a change
        // of mode, so the focus is given up while the field still exists.
        if (QWidget *focus = window()->focusWidget()) focus->clearFocus();
        search_->setMode(m);
    };
    top_->addWidget(mode);
    if (state.mode == CustomerSearchMode::name) {
        auto *field = new PosTextField(
            PosTextFieldOptions{.hint = l10n.tr(texts::searchHint),
                                .prefixIcon = u"search"_s,
                                .onChanged = [this](const QString &text) { search_->setNameText(text); },
                                .autofocus = true});
        field->setObjectName(u"customer-search"_s);
        // The field is new after each rebuild; the text kept in the flow brings back what was
        // typed before a change of mode, language or connection.
        field->setText(state.nameText);
        top_->addWidget(field);
        auto *chip = new AppButton(u"dialpad"_s, l10n.tr(texts::searchByNumber), kTextButton);
        chip->setObjectName(u"customer-switch-number"_s);
        connect(chip, &QAbstractButton::clicked, this, [this] { search_->switchToNumber(); });
        chip->setVisible(search_->offersNumberSearch());
        numberChip_ = chip;
        auto *chipRow = new QHBoxLayout;
        chipRow->addWidget(chip);
        chipRow->addStretch(1);
        top_->addLayout(chipRow);
        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(Space::m);
        auto *scan = new AppButton(u"qr_code_scanner"_s, l10n.tr(texts::scan), kSecondaryButton);
        scan->setObjectName(u"customer-scan"_s);
        connect(scan, &QAbstractButton::clicked, this, [this] { scanCard_(); });
        auto *create = new AppButton(u"person_add"_s, l10n.tr(texts::newCustomer), kSecondaryButton);
        create->setObjectName(u"customer-new"_s);
        connect(create, &QAbstractButton::clicked, this, [this] { openForm_(); });
        buttons->addWidget(scan);
        buttons->addWidget(create);
        top_->addLayout(buttons);
    } else {
        numberChip_ = nullptr;
        auto *list = new QScrollArea;
        list->setFrameShape(QFrame::NoFrame);
        list->setWidgetResizable(true);
        list->setMaximumHeight(kNumberListHeight);
        auto *inner = new QWidget;
        // From here on the results are drawn inside the pad's scrolling list and not in the main
        // column, without renderContent_ having to know the mode.
        content_ = new QVBoxLayout(inner);
        content_->setContentsMargins(0, 0, 0, 0);
        content_->setSpacing(Space::s);
        list->setWidget(inner);
        // Must follow setWidget, because QScrollArea turns the background fill on for the widget
        // it is given.
        inner->setAutoFillBackground(false);
        list->viewport()->setAutoFillBackground(false);
        auto *pad = new PhonePadField(l10n, PhonePadOptions{.mode = PhonePadMode::taxId,
                                                            .hint = l10n.tr(texts::numberHint),
                                                            .accessory = list,
                                                            .initial = state.numberText,
                                                            .keyHeight = 52});
        pad->setObjectName(u"customer-number-pad"_s);
        connect(pad, &PhonePadField::digitsChanged, this, [this](const QString &d) { search_->setNumberText(d); });
        top_->addWidget(pad);
    }
}

QWidget *CustomerSheet::tile_(const PosCustomer &customer, bool creditLine) {
    const auto session = sessionOf(context_);
    // A copy of its own for the tap, since the reference may point into a list that is replaced
    // while the tile is still on screen.
    const std::optional<PosCustomer> picked = customer;
    // The credit line needs three things: the caller asks for it, there is a session, and the
    // business has credit turned on. Amounts fall back to DOP when there is no session or its
    // currency code is empty.
    QWidget *card = makeCustomerTile(customer, context_.texts(),
                                     {.onTap = [this, picked] { pick_(picked); },
                                      .showCredit = creditLine && session && session->bootstrap.settings.creditEnabled,
                                      .currency = session && !session->bootstrap.business.currencyCode.isEmpty()
                                                      ? session->bootstrap.business.currencyCode
                                                      : u"DOP"_s});
    card->setObjectName(u"customer-tile-"_s + customer.id);
    return card;
}

void CustomerSheet::renderContent_(bool online) {
    const AppLocalizations &l10n = context_.texts();
    const CustomerSearchState &state = search_->state();
    const bool fresh = !results_ || !defaultPart_;
    if (fresh) {
        // The top was built anew (the mode or the connection changed): the content goes into its new place.
        auto *holder = new QWidget;
        holder->setObjectName(u"customer-results"_s);
        auto *column = new QVBoxLayout(holder);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        defaultPart_ =
            new KeyedSection<DefaultShown>([this](const DefaultShown &shown) { return buildDefault_(shown); });
        column->addWidget(defaultPart_);
        auto *none = new AppText(QString(), PosType::text(TypeSize::label, 500), &AppColors::muted);
        none->setObjectName(u"customer-no-results"_s);
        results_ = new ListSection<PosCustomer>(
            {.row = [this](const PosCustomer &c) { return tile_(c, true); },
             .onRetry = [this] { detach(search_->search(), u"Searching customers again"_s); }},
            ListSectionOptions{.faces = {.empty = none}, .rowSpacing = Space::s});
        results_->errorView()->setObjectName(u"customer-error"_s);
        column->addWidget(results_);
        content_->addWidget(holder);
    }
    if (auto *none = qobject_cast<AppText *>(results_->emptyFace())) none->setText(l10n.tr(texts::noResults));
    const bool showsDefault = search_->showsDefault();
    // Read before the two setVisible calls, or the change could not be seen any more: the default
    // part being hidden while it should show, or the reverse. isHidden tells what was asked of the
    // widget itself, whereas isVisible would also be false as long as the sheet is not on screen.
    const bool switched = fresh || defaultPart_->isHidden() == showsDefault;
    defaultPart_->setVisible(showsDefault);
    results_->setVisible(!showsDefault);
    if (showsDefault) {
        const auto recent = context_.read(recentCustomersProvider);
        const auto owing = context_.read(owingCustomersProvider);
        // A list that is loading or has failed counts as empty, so its section is left out and the
        // sheet shows neither a spinner nor an error for it. The owing customers are passed as
        // empty while offline.
        const auto listOf = [](const AsyncValue<std::vector<PosCustomer>> &value, bool show) {
            if (!show || value.hasError() || !value.hasValue()) return std::vector<PosCustomer>{};
            return *value.value();
        };
        // The language is part of the compared value because the section titles are translated
        // when they are built; without it they would stay in the old language.
        if (defaultPart_->show(DefaultShown{
                .language = l10n.localeName(), .recent = listOf(recent, true), .owing = listOf(owing, online)}))
            refit_();
        else if (switched)
            refit_();
        return;
    }
    // Kept from before the update so that the sheet is measured again only when the face or the
    // rows really change, and not on every keystroke.
    const auto shownBefore = results_->phase();
    const auto rowsBefore = results_->rows();
    // The order decides what is seen: an error goes before loading, and loading before results, so
    // rows of an earlier search are not passed on as the answer to the one still running.
    if (state.error)
        results_->showErrorMessage(*state.error);
    else if (state.loading)
        results_->setRows(AsyncValue<std::vector<PosCustomer>>::loading());
    else
        results_->setRows(AsyncValue<std::vector<PosCustomer>>::data(state.results));
    if (switched || results_->phase() != shownBefore || results_->rows() != rowsBefore) refit_();
}

QWidget *CustomerSheet::buildDefault_(const DefaultShown &shown) {
    const AppLocalizations &l10n = context_.texts();
    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::s);
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(Space::m);
    h->addWidget(new AppIcon(u"person"_s, 22, &AppColors::muted));
    h->addWidget(new AppText(l10n.tr(texts::finalConsumer), PosType::text(TypeSize::body, 600), &AppColors::ink), 1);
    // The final consumer is always the first card, whatever the lists hold, so there is a way to
    // choose nobody even offline or with no customers at all.
    auto *card = new AppCard(row, Space::hv(Space::l, Space::m), {.onTap = [this] { pick_(std::nullopt); }});
    card->setObjectName(u"customer-final-consumer"_s);
    column->addWidget(card);
    // An empty list adds nothing, not even its title or the space above it.
    const auto section = [&](const Text &title, const std::vector<PosCustomer> &customers, const QString &name) {
        if (customers.empty()) return;
        column->addSpacing(Space::s);
        auto *label = new SectionLabel(l10n.tr(title).toUpper());
        label->setObjectName(name);
        column->addWidget(label);
        for (const PosCustomer &c : customers) column->addWidget(tile_(c, true));
    };
    section(texts::recent, shown.recent, u"customer-recent"_s);
    section(texts::owing, shown.owing, u"customer-owing"_s);
    return list;
}

// Only closes the sheet with the choice. The ticket is left to the code that opened the sheet, so
// the same sheet can serve where no ticket is to change.
void CustomerSheet::pick_(const std::optional<PosCustomer> &customer) {
    closeSheet(this, CustomerChoice{customer});
}

void CustomerSheet::scanCard_() {
    // The camera page hands back the code it read; closing it without a code changes nothing.
    // The card goes on the ticket even when the sheet is gone meanwhile; only closing it needs the sheet.
    const ScreenContext ctx = context_;
    // The code is handled with the copied context and not through this; only the closing step is
    // tied to the sheet still being there. dismissSheet passes no choice, so the customer already
    // on the ticket is not replaced or removed by a scan.
    ScanCardReturn result{
        .onCode = [ctx, close = whileThere(this, [this] { dismissSheet(this); })](const QString &code) {
            ctx.read(ticketProvider.notifier())->setLoyaltyCard(loyaltyTokenOf(code));
            AppToast::of(&ctx.navigator()).success(ctx.texts().tr(texts::loyaltyAssigned));
            close();
        }};
    context_.nav().push(kScanCardPath, std::move(result));
}

void CustomerSheet::openForm_() {
    const ScreenContext ctx = context_;
    Scope *scope = &context_.scope();
    // The form of an earlier opening goes with its flow.
    formFlow_.reset();
    formFlow_.emplace(context_.openFlow(newCustomerFlowProvider));
    // The watcher was set up before this flow existed, so the form's changes need a listener of
    // their own. It schedules a render in the same watcher, which keeps render_ the single place
    // of drawing.
    keepForm_ = context_.scope().listen(formFlow_->cell(), [this](const auto &, const auto &) { screen_->schedule(); });
    form_ = formFlow_->notifier();
    // The form starts with what was typed in the name search, so a name that was not found need
    // not be written again.
    form_->open(
        search_->state().nameText,
        NewCustomerFlow::Hooks{.create = [scope](NewCustomer c) { return createCustomer(*scope, std::move(c)); },
                               .texts = [ctx]() -> const AppLocalizations & { return ctx.texts(); }});
    // Comes last: it triggers the switch to the form, and render_ then expects form_ to be set and
    // opened.
    search_->setCreating(true);
}

void CustomerSheet::buildForm_() {
    const AppLocalizations &l10n = context_.texts();
    const NewCustomerState &state = form_->state();
    // The kind of number is part of the key because the pad is made for one mode; changing from
    // phone to tax ID turns "form:phone:en" into "form:tax:en" and builds a new pad.
    const QString key =
        u"form:%1:%2"_s.arg(state.taxIdMode ? u"tax"_s : u"phone"_s, l10n.isSpanish() ? u"es"_s : u"en"_s);
    if (key == formShown_) return;
    // Read before the key is overwritten. It is true only when coming from the search, so the name
    // takes the focus on entering the form but does not grab it again after a change between phone
    // and tax ID.
    const bool first = !formShown_.startsWith(u"form"_s);
    formShown_ = key;
    topShown_.clear();
    defaultPart_ = nullptr;
    results_ = nullptr;
    numberChip_ = nullptr;
    clearLayout(top_);
    clearLayout(main_);
    if (frame_ && frame_->titleText()) frame_->titleText()->setText(l10n.tr(texts::newCustomer));
    auto *name = new PosTextField(PosTextFieldOptions{.label = l10n.tr(texts::formName),
                                                      .onChanged = [this](const QString &t) { form_->setName(t); },
                                                      .onSubmitted = [this](const QString &) { saveForm_(); },
                                                      .autofocus = first});
    name->setObjectName(u"new-customer-name"_s);
    name->setText(state.name);
    top_->addWidget(name);
    auto *mode = new PosSegmented<bool>;
    mode->setObjectName(u"new-customer-mode"_s);
    mode->setControlHeight(48);
    mode->setSegments({{false, l10n.tr(texts::formPhone)}, {true, l10n.tr(texts::formTaxId)}});
    mode->setValue(state.taxIdMode);
    mode->onChanged = [this](const bool &taxId) { form_->setTaxIdMode(taxId); };
    top_->addWidget(mode);
    // The state keeps phone and tax ID digits apart, so changing the mode and back shows each
    // number as it was left.
    auto *pad =
        new PhonePadField(l10n, PhonePadOptions{.mode = state.taxIdMode ? PhonePadMode::taxId : PhonePadMode::phone,
                                                .initial = state.taxIdMode ? state.taxIdDigits : state.phoneDigits,
                                                .keyHeight = 52});
    pad->setObjectName(state.taxIdMode ? u"new-customer-pad-true"_s : u"new-customer-pad-false"_s);
    connect(pad, &PhonePadField::digitsChanged, this, [this](const QString &d) { form_->setDigits(d); });
    top_->addWidget(pad);
    auto *error = new AppText(QString(), PosType::text(TypeSize::label, 600), &AppColors::danger);
    error->setObjectName(u"new-customer-error"_s);
    error->setMaxLines(0);
    formError_ = error;
    main_->addWidget(error);
    auto *existingHolder = new QWidget;
    auto *existingLayout = new QVBoxLayout(existingHolder);
    existingLayout->setContentsMargins(0, 0, 0, 0);
    formExisting_ = existingHolder;
    main_->addWidget(existingHolder);
    auto *save = new AppButton(l10n.tr(texts::save), kFilledButton);
    save->setObjectName(u"new-customer-save"_s);
    connect(save, &QAbstractButton::clicked, this, [this] { saveForm_(); });
    formSave_ = save;
    auto *back = new AppButton(l10n.tr(texts::back), kTextButton);
    back->setObjectName(u"new-customer-back"_s);
    back->setExpand(true);
    // Leaving the form closes its flow but does not destroy it; that happens when the next form is
    // opened or the sheet goes. The search returns with its own state, including the text typed
    // there.
    connect(back, &QAbstractButton::clicked, this, [this] {
        form_->close();
        search_->setCreating(false);
    });
    // The lock needs the save button, which is made after the error line is already in the layout;
    // hence its notice is inserted at the front and not appended.
    formLock_ = std::make_unique<FormLock>(std::vector<QWidget *>{name, mode, pad}, save);
    main_->insertWidget(0, formLock_->notice());  // under the pad, above the line of a refusal
    main_->addWidget(save);
    main_->addWidget(back);
}

void CustomerSheet::renderForm_() {
    buildForm_();
    const NewCustomerState &state = form_->state();
    // An unknown outcome is said by the form's notice, not a second time on the line of a refusal.
    if (formError_) {
        formError_->setText(state.error.value_or(QString()));
        formError_->setVisible(state.error.has_value() && !state.unknown);
    }
    if (formSave_) formSave_->setEnabled(!state.saving);
    if (formLock_) formLock_->render(state.unknown, context_.texts().tr(texts::save), context_.texts());
    if (formExisting_) {
        // The id of the customer shown is remembered on the holder, with an empty id for none. The
        // tile is thus replaced only when another customer is found and not on every render while
        // the form is being filled in.
        const QString shown = formExisting_->property("customerId").toString();
        const QString wanted = state.existing ? state.existing->id : QString();
        if (shown != wanted) {
            clearLayout(formExisting_->layout());
            formExisting_->setProperty("customerId", wanted);
            if (state.existing) {
                // The customer who already has this number is offered as an ordinary tile: a tap
                // picks that one and closes the sheet, so no second record is needed. Its object
                // name is then changed from the one tile_ gave it.
                QWidget *tile = tile_(*state.existing, false);
                tile->setObjectName(u"new-customer-existing"_s);
                formExisting_->layout()->addWidget(tile);
            }
        }
    }
    refit_();
}

void CustomerSheet::saveForm_() {
    // A copy for the running action, because form_ is replaced when another form is opened. Both
    // the button and Enter in the name field lead here, so a save already under way has to be
    // turned away.
    auto form = form_;
    if (!form || form->state().saving) return;
    startAction(
        this, [form] { return form->save(); }, {.busyButton = formSave_, .onFailure = toastUnlessUnknown(this)},
        [this](const std::optional<PosCustomer> &made) {
            // A customer just created leaves by the same way as one picked from a list, so
            // assignCustomer needs no case for it. Without a customer the sheet stays open with
            // the form as it was filled in.
            if (made) {
                closeSheet(this, CustomerChoice{made});
                return;
            }
            // A refused save says why under the pad: the sentence comes into view, each time.
            screen_->renderNow();
            // The render just above is immediate and not scheduled, since it gives the error line
            // its text and makes it visible; scrolling before that would aim at a hidden label.
            if (form_ && form_->state().error) bringIntoView(formError_);
        });
}

QCoro::Task<> pickTicketCustomer(QWidget *screen, ScreenContext context) {
    // Through runAction: the choice is none once the screen is gone, and then the ticket stays as it was.
    auto picking = [screen, context] { return showCustomerSheet(screen, context); };
    // The outer optional is empty when the action gave no result, the inner one when the sheet was
    // closed without a choice.
    QCoro::Task<std::optional<std::optional<CustomerChoice>>> running = runAction(screen, std::move(picking));
    const std::optional<std::optional<CustomerChoice>> choice = co_await std::move(running);
    // Both layers must be filled before the ticket is touched. The customer inside may still be
    // empty, which is passed on and takes the present one off the ticket.
    if (choice && *choice) assignCustomer(context, (*choice)->customer);
}

}  // namespace ovra

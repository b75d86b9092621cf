/*
 * Shows the customer form as a full-screen sheet over a CustomerFormFlow. Fields and pad send
 * their edits to the flow, and a watcher on the flow's state and the online state calls render_(),
 * which sets the error, pad mode, button and notices from them. The text fields are filled once,
 * when the sheet is built, and not by render_(). Saving runs as an action whose outcome closes the
 * sheet, leaves it open, or asks whether to open a customer who already exists.
 */
#include "features/customers/customer_form_page.h"

#include "core/platform/online_state.h"
#include "core/theme/spacing.h"
#include "features/customers/customers_texts.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_icon.h"
#include "widgets/base/app_text.h"
#include "widgets/base/kit_scroll_bar.h"
#include "widgets/base/layout_tools.h"
#include "widgets/cards/pos_text_field.h"
#include "widgets/kit/phone_pad_field.h"
#include "widgets/kit/selection_controls.h"
#include "widgets/navigation/screen_watcher.h"
#include "widgets/overlay/app_sheet.h"
#include "widgets/overlay/form_lock.h"
#include "widgets/overlay/run_action.h"

#include <QBoxLayout>
#include <QKeyEvent>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = customers_texts;

namespace {
constexpr int kFormInfoIcon = 20;  // the icon beside an information line
constexpr int kFormColumn = 720;   // the fields' width on a wide window
}  // namespace

// The builder captures the context and the customer by value, so it does not depend on this
// coroutine's parameters. The result is empty when the sheet closes without one.
QCoro::Task<std::optional<CustomerFormResult>> showCustomerForm(QWidget *over, ScreenContext context,
                                                                std::optional<Customer> existing) {
    auto build = [context, existing]() -> QWidget * { return new CustomerFormSheet(context, existing); };
    auto showing = showAppFullScreen<CustomerFormResult>(over, std::move(build));
    co_return co_await std::move(showing);
}

// The order matters: the flow is opened before its draft is read, the widgets are built from that
// draft, and the watcher starts last.
CustomerFormSheet::CustomerFormSheet(ScreenContext context, std::optional<Customer> existing, QWidget *parent)
    : SheetFormBody(parent), context_(context), opening_(context.openFlow(customerFormFlowProvider)) {
    setObjectName(u"customer-form"_s);
    const AppLocalizations &l10n = context_.texts();
    const bool editing = existing.has_value();
    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    screen_->watch(opening_.cell());
    screen_->watch(onlineProvider);
    const ScreenContext ctx = context_;
    // The callback captures a copy of the context instead of the sheet, because a running save
    // keeps the flow alive and may ask for texts after the sheet is gone. It looks the texts up at
    // each call.
    flow()->open(existing, [ctx]() -> const AppLocalizations & { return ctx.texts(); });
    const CustomerFormDraft &draft = flow()->state().draft;

    linkedText_ = new AppText(l10n.tr(texts::linkedNote), TextRole::caption);
    linkedText_->setMaxLines(0);
    linked_ = rowWidget(
        Space::s,
        {aligned(new AppIcon(u"verified_user"_s, kFormInfoIcon, &AppColors::accent), Qt::AlignTop), grow(linkedText_)});
    // `editing` is tested first because `existing` is empty for a new customer and must not be
    // dereferenced then.
    linked_->setVisible(editing && existing->linkedAccount);

    name_ = new PosTextField(PosTextFieldOptions{.label = l10n.tr(texts::name),
                                                 .onChanged = [this](const QString &t) { flow()->setName(t); },
                                                 .autofocus = true,
                                                 .autocorrect = false});
    name_->setObjectName(u"customer-form-name"_s);
    // The text comes from the draft itself, so if setting it reports a change, the flow finds an
    // equal draft and ignores it. The same holds for the e-mail and note below.
    name_->setText(draft.name);
    email_ = new PosTextField(PosTextFieldOptions{.label = l10n.tr(texts::email),
                                                  .onChanged = [this](const QString &t) { flow()->setEmail(t); },
                                                  .autocorrect = false});
    email_->setObjectName(u"customer-form-email"_s);
    email_->setText(draft.email);
    note_ = new PosTextField(PosTextFieldOptions{.label = l10n.tr(texts::note),
                                                 .onChanged = [this](const QString &t) { flow()->setNote(t); },
                                                 .maxLines = 4,
                                                 .minLines = 2});
    note_->setObjectName(u"customer-form-note"_s);
    note_->setText(draft.note);

    mode_ = new PosSegmented<bool>;
    mode_->setObjectName(u"customer-form-mode"_s);
    // true stands for the tax ID and false for the phone, as in the flow's taxIdMode and the
    // segments set by render_().
    mode_->onChanged = [this](const bool &tax) { flow()->setTaxIdMode(tax); };
    // Starts empty; buildPad_() puts the pad in. The lock below is given this holder because the
    // pad itself is replaced when the mode changes.
    padHolder_ = new QWidget;
    padHolder_->setLayout(col(0, {}));

    error_ = new AppText(QString(), PosType::text(TypeSize::label, 600), &AppColors::danger);
    error_->setObjectName(u"customer-form-error"_s);
    error_->setMaxLines(0);
    offlineText_ = new AppText(l10n.tr(texts::formOffline), textRoleStyle(TextRole::caption), &AppColors::warning);
    offline_ = rowWidget(
        Space::s,
        {aligned(new AppIcon(u"wifi_off"_s, kFormInfoIcon, &AppColors::warning), Qt::AlignTop), grow(offlineText_)});

    saveButton_ = new AppButton(l10n.tr(editing ? texts::saveChanges : texts::saveCustomer), kFilledButton);
    saveButton_->setObjectName(u"customer-form-save"_s);
    connect(saveButton_, &QAbstractButton::clicked, this, [this] { save_(); });
    lock_ = std::make_unique<FormLock>(std::vector<QWidget *>{name_, email_, note_, mode_, padHolder_}, saveButton_);

    auto *content = centredColumn(
        colWidget(Space::l, {linked_, name_, email_, note_, mode_, padHolder_, lock_->notice(), error_, offline_},
                  {.margins = Space::hv(Space::xxl, Space::s)}),
        kFormColumn);
    sheet_ =
        new AppSheet(AppSheetOptions{.icon = editing ? u"edit"_s : u"person_add"_s,
                                     .title = l10n.tr(editing ? texts::formEditTitle : texts::formNewTitle),
                                     .subtitle = l10n.tr(editing ? texts::formEditSubtitle : texts::formNewSubtitle),
                                     .child = content,
                                     .actions = {saveButton_},
                                     .onClose = [this] { leave(); }});
    setLayout(col(0, {sheet_}));
    // Comes last because render_() uses the widgets created above; an earlier start could reach
    // one that does not exist yet.
    screen_->start();
}

std::shared_ptr<CustomerFormFlow> CustomerFormSheet::flow() const {
    return opening_.notifier();
}

// Called on each render, and so after each digit typed. The early return keeps the present pad
// while the mode is unchanged; without it the pad would be replaced under the user's fingers.
void CustomerFormSheet::buildPad_(bool taxIdMode) {
    if (padMode_ == taxIdMode) return;
    padMode_ = taxIdMode;
    // The old pad is destroyed later, by the event loop, so a signal or event still being handled
    // does not lose its widget.
    if (pad_) pad_->deleteLater();
    const CustomerFormDraft &draft = flow()->state().draft;
    // Built anew for each mode, so it starts from the digits kept for that kind.
    pad_ = new PhonePadField(context_.texts(),
                             PhonePadOptions{.mode = taxIdMode ? PhonePadMode::taxId : PhonePadMode::phone,
                                             .initial = taxIdMode ? draft.taxId : draft.phone});
    pad_->setObjectName(taxIdMode ? u"customer-form-pad-true"_s : u"customer-form-pad-false"_s);
    // Connected after the pad has its starting digits, so this connection passes on later changes.
    // Digits typed for the phone are stored in the draft, and the phone's next pad starts from
    // them after a detour to the tax ID.
    connect(pad_, &PhonePadField::digitsChanged, this, [this](const QString &digits) { flow()->setDigits(digits); });
    padHolder_->layout()->addWidget(pad_);
}

// Works from one copy of the state, so the steps agree with each other. It can run at any time
// after construction and any number of times, since it sets values and adds no widgets except
// through buildPad_().
void CustomerFormSheet::render_() {
    const AppLocalizations &l10n = context_.texts();
    const CustomerFormState state = flow()->state();
    const bool online = context_.read(onlineProvider);
    mode_->setSegments(
        {{.value = false, .label = l10n.tr(texts::phone)}, {.value = true, .label = l10n.tr(texts::taxIdOption)}});
    mode_->setValue(state.extra.taxIdMode);
    // The mode may have been changed by the flow and not by the user: a refused phone or tax id
    // switches it, and the matching pad appears here.
    buildPad_(state.extra.taxIdMode);
    error_->setVisible(state.extra.error.has_value());
    error_->setText(state.extra.error.value_or(QString()));
    // The offline line belongs to edits, while the button below is disabled offline for new
    // customers too.
    offline_->setVisible(flow()->editing() && !online);
    saveButton_->setEnabled(online && flow()->canSend() && !state.busy);
    lock_->render(state.unknown, l10n.tr(flow()->editing() ? texts::saveChanges : texts::saveCustomer), l10n);
}

void CustomerFormSheet::leave() {
    leaveSheetForm(this, flow());
}

// The flow is held by a shared pointer that the action also captures, so it lives until the save
// has ended. A second press during a save is dropped here, before another action is started.
void CustomerFormSheet::save_() {
    auto flow = this->flow();
    if (flow->busy()) return;
    startAction(
        this, [flow] { return flow->save(); }, {.busyButton = saveButton_, .onFailure = toastUnlessUnknown(this)},
        [this](const CustomerSaveOutcome &outcome) -> QCoro::Task<> {
            // A refused save says why under the pad, often below the fold on a small window: the sentence comes
            // into view, each time.
            screen_->renderNow();
            // The render just before this has made the line visible with its new text, so there is
            // something to scroll to. The check reads the state and not the outcome, which is the
            // same empty value for a lost answer.
            if (this->flow()->extra().error) bringIntoView(error_);
            // A result closes the sheet and is handed to whoever awaits showCustomerForm(). An
            // empty outcome leaves the form open with what render_() shows.
            if (const auto *saved = std::get_if<CustomerFormResult>(&outcome)) {
                closeSheet(this, *saved);
                co_return;
            }
            const auto *other = std::get_if<PosCustomer>(&outcome);
            if (!other) co_return;
            const AppLocalizations &l10n = context_.texts();
            // Reached when the server already has this customer. The copy spares the question
            // below from relying on the outcome, which is just a reference here.
            const PosCustomer existing = *other;
            QCoro::Task<bool> asking =
                confirmSheet(this, l10n.tr(texts::openNamed).arg(existing.name), l10n.tr(texts::keepEditing),
                             u"group"_s, l10n.tr(texts::existsTitle),
                             ConfirmSheetOptions{.body = l10n.tr(texts::existsBody).arg(existing.name)});
            // The id is captured by value because the answer comes after this function has
            // returned. Agreeing closes the form with the existing customer's id; declining leaves
            // it open with its draft untouched.
            afterSheet(this, std::move(asking), [this, id = existing.id](bool open) {
                if (open)
                    closeSheet(this, CustomerFormResult{.customerId = id, .outcome = CustomerFormOutcome::existing});
            });
        });
    // Shows at once what the save has set so far, such as the busy state or a validation error,
    // instead of waiting for the watcher's next render.
    screen_->renderNow();
}

}  // namespace ovra

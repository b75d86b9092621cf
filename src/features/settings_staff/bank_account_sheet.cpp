/*
 * Builds the form that adds or edits a transfer account, and the bank picker it opens. The field
 * callbacks write into the draft held by the flow and ask the watcher to draw again; render_ then
 * copies the draft back into the widgets, so the draft, not the widgets, decides what is shown and
 * saved. The top section, with the accounts to adopt and the bank card, is built anew from an
 * Adopt value. A save hands the flow to saveBankSheet; the sheet then closes with a list, closes
 * with no result, or stays open after a failure.
 */
#include "features/settings_staff/bank_account_sheet.h"

#include "core/state/session_context.h"
#include "core/state/settings/business_setup.h"
#include "core/router/router_nav.h"
#include "core/theme/spacing.h"
#include "core/ui_rules/bank_rules.h"
#include "features/settings/settings_scaffold.h"
#include "features/settings_staff/settings_staff_fields.h"
#include "features/settings_staff/settings_staff_texts.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_icon.h"
#include "widgets/base/app_text.h"
#include "widgets/base/layout_tools.h"
#include "widgets/cards/cards.h"
#include "widgets/kit/amount_keypad.h"
#include "widgets/cards/pos_text_field.h"
#include "widgets/kit/bank_views.h"
#include "widgets/kit/selection_controls.h"
#include "widgets/overlay/app_sheet.h"
#include "widgets/navigation/root_navigator.h"
#include "widgets/overlay/app_toast.h"
#include "widgets/overlay/form_lock.h"
#include "widgets/overlay/run_action.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = settings_staff_texts;

namespace {
constexpr int kAdoptLogo = 44;
constexpr int kPickLogo = 40;
constexpr int kSheetIcon = 22;  // chevrons and marks at a card's end
constexpr int kNumberMax = 30;
constexpr int kTaxIdMax = 20;

// Shared by the adopt cards, the bank card and the picker's options. An empty onTap makes a card
// with no action, as for the account already chosen; the hand cursor is set either way.
AppCard *bankSheetCard(QWidget *inner, std::function<void()> onTap, bool selected) {
    auto *card = new AppCard(
        inner, Space::hv(Space::m, Space::s),
        AppCardOptions{.onTap = std::move(onTap),
                       .color = selected ? ColorRole(&AppColors::accentSoft) : ColorRole(&AppColors::surfaceRaised),
                       .borderColor = selected ? ColorRole(&AppColors::accent) : ColorRole(&AppColors::line)});
    card->setCursor(Qt::PointingHandCursor);
    return card;
}
}  // namespace

// The order matters here: the flow gets its draft first, then the widgets are made, and the
// watcher starts last, because render_ reads the draft and touches all of these widgets.
BankAccountSheetBody::BankAccountSheetBody(ScreenContext context, bool firstAccount,
                                           std::optional<BankAccount> existing, QWidget *parent)
    : SheetFormBody(parent),
      context_(context),
      existing_(std::move(existing)),
      flow_(context.openFlow(bankSheetFlowProvider)) {
    setObjectName(u"bank-sheet"_s);
    // Reads existing_ and not the parameter existing, which was moved from in the initializer list
    // and must not be used in this body.
    flow_->start(bankDraftFor(existing_, firstAccount, context_.read(posContextProvider.notifier())->current()));
    const AppLocalizations &l10n = context_.texts();

    // buildAdopt_ makes new widgets from the value it is given, so anything that changes the look
    // of this section has to be a field of Adopt. The language is one for that reason: the texts
    // are set once, when the widgets are made.
    adopt_ = new KeyedSection<Adopt>([this](const Adopt &adopt) { return buildAdopt_(adopt); });
    kindLabel_ = new AppText(l10n.tr(texts::accountType).toUpper(), TextRole::caps);
    kind_ = new PosSegmented<BankAccountKind>;
    kind_->setObjectName(u"bank-kind"_s);
    kind_->setSegments(
        {{BankAccountKind::savings, l10n.tr(texts::savings)}, {BankAccountKind::checking, l10n.tr(texts::checking)}});
    // Rendering right after the edit keeps the errors, the section on top and the save button in
    // step with the draft. The other fields follow the same pattern.
    kind_->onChanged = [this](const BankAccountKind &kind) {
        flow_->edit([kind](BankDraft &d) { d.kind = kind; });
        screen_->renderNow();
    };
    number_ = new TextFieldBox(
        l10n.tr(texts::accountNumber), QString(),
        [this](const QString &text) {
            // The text is captured by reference, which holds as long as edit runs the function
            // before it returns. An edit that kept the function for later would need a copy.
            flow_->edit([&text](BankDraft &d) { d.number = text; });
            screen_->renderNow();
        },
        true, kNumberMax);
    number_->setObjectName(u"bank-number"_s);
    // The pattern has to match the whole text: "012-345 6" can be typed, "12a" cannot. The star
    // lets the field be emptied. A validator limits typing, not setText, so a stored number with
    // other characters would still be shown by render_. The line edit owns the validator.
    number_->field()->lineEdit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(u"[0-9 -]*"_s), number_->field()->lineEdit()));
    holder_ = new TextFieldBox(
        l10n.tr(texts::holder), QString(),
        [this](const QString &text) {
            flow_->edit([&text](BankDraft &d) { d.holder = text; });
            screen_->renderNow();
        },
        false, kBankHolderMax);
    holder_->setObjectName(u"bank-holder"_s);
    taxId_ = new TextFieldBox(
        l10n.tr(texts::holderTaxId), QString(),
        [this](const QString &text) {
            flow_->edit([&text](BankDraft &d) { d.taxId = text; });
            screen_->renderNow();
        },
        false, kTaxIdMax);
    taxId_->setObjectName(u"bank-tax-id"_s);
    // Unlike the account number, this takes no spaces: "1-23-4" can be typed, "1 23 4" cannot.
    taxId_->field()->lineEdit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(u"[0-9-]*"_s), taxId_->field()->lineEdit()));
    show_ = new SettingsSwitchRow;
    show_->setObjectName(u"bank-show"_s);
    show_->setOnChanged([this](bool on) {
        flow_->edit([on](BankDraft &d) { d.show = on; });
        screen_->renderNow();
    });
    default_ = new SettingsSwitchRow;
    default_->setObjectName(u"bank-default"_s);
    default_->setOnChanged([this](bool on) {
        flow_->edit([on](BankDraft &d) { d.isDefault = on; });
        screen_->renderNow();
    });
    saveButton_ = new AppButton(QString(), kFilledButton);
    saveButton_->setObjectName(u"bank-save"_s);
    connect(saveButton_, &QAbstractButton::clicked, this, [this] { save_(); });
    // The label and the segments are wrapped together so that the lock and the layout treat them
    // as one field.
    auto *kind = colWidget(Space::s, {kindLabel_, kind_});
    // A new field has to be added to this list as well as to the layout below, or the lock will
    // not cover it.
    lock_ = std::make_unique<FormLock>(std::vector<QWidget *>{adopt_, kind, number_, holder_, taxId_, show_, default_},
                                       saveButton_);

    // The save button is missing from this layout on purpose: showBankAccountSheet places it among
    // the sheet's actions, while this body keeps its label and enabled state up to date.
    setLayout(col(Space::l, {adopt_, kind, number_, holder_, taxId_, show_, default_, lock_->notice()},
                  {.margins = Space::hv(Space::xxl, Space::m)}));

    // screen_ has no value until this line, and the callbacks above use it, so no field may report
    // a change earlier in the constructor.
    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    screen_->watch(flow_.cell());
    // The accounts to adopt matter for a new account alone. render_ reads the provider under the
    // same condition, so the two checks have to change together.
    if (!existing_) screen_->watch(adoptableBankAccountsProvider);
    screen_->start();
}

// Brings the widgets in line with the draft and the flow's state. It runs after the edits made
// here and when something watched changes, so it must give the same result however often it runs
// and must not edit the draft itself.
void BankAccountSheetBody::render_() {
    const AppLocalizations &l10n = context_.texts();
    const FormState<BankDraft> state = flow_.state();
    const BankDraft &draft = state.draft;
    Adopt adopt{.chosen = draft.adopt, .bank = draft.bank, .saving = state.busy, .language = l10n.localeName()};
    if (!existing_) {
        const AsyncValue<std::vector<AdoptableAccount>> adoptable = context_.read(adoptableBankAccountsProvider);
        // With no value yet, the list stays empty and buildAdopt_ shows the bank card without the
        // choices above it. The rest of the form can be filled in meanwhile.
        if (adoptable.value()) adopt.accounts = *adoptable.value();
    }
    adopt_->show(adopt);
    kind_->setValue(draft.kind);
    kind_->setEnabled(!state.busy);
    const std::map<QString, QString> errors = bankDraftErrors(l10n, draft);
    // A field without an entry gets an empty text, which clears an error left from the render
    // before. The map is const, so find is used; operator[] would not compile.
    auto errorOf = [&errors](const QString &key) {
        const auto found = errors.find(key);
        return found == errors.end() ? QString() : found->second;
    };
    number_->setText(draft.number);
    number_->setError(errorOf(u"number"_s));
    number_->setEditable(!state.busy);
    holder_->setText(draft.holder);
    holder_->setError(errorOf(u"holder"_s));
    holder_->setEditable(!state.busy);
    taxId_->setText(draft.taxId);
    taxId_->setError(errorOf(u"taxId"_s));
    taxId_->setEditable(!state.busy);
    show_->setTexts(l10n.tr(texts::showToCustomer), l10n.tr(texts::showToCustomerText));
    show_->setValue(draft.show);
    show_->switchButton()->setEnabled(!state.busy);
    default_->setTexts(l10n.tr(texts::defaultAccount), l10n.tr(texts::defaultAccountText));
    default_->setValue(draft.isDefault);
    // While editing the account that is already the default, this switch stays disabled, busy or
    // not. The check uses existing_, the account as it was when the sheet opened, and not the
    // draft, so switching another account to default here can still be undone before saving.
    default_->switchButton()->setEnabled(!state.busy && !(existing_ && existing_->isDefault));
    // The button was made without a text, and its label depends on the case: an edit comes first,
    // then a new account with an adopted one in its draft, then a plain new account.
    lock_->render(state.unknown,
                  l10n.tr(existing_     ? texts::saveAccount
                          : draft.adopt ? texts::useThisAccount
                                        : texts::addAccount),
                  l10n);
    // Comes after lock_->render, which works on the same button, so that this condition has the
    // last word on whether it can be pressed.
    saveButton_->setEnabled(bankDraftValid(draft) && !state.busy);
}

// Gives one of three shapes: the chosen account with a button to change it; a card per account to
// adopt, with a note and a label before the bank card; or, with nothing to adopt, the bank card
// alone. The bank card ends the section in each of them.
QWidget *BankAccountSheetBody::buildAdopt_(const Adopt &adopt) {
    const AppLocalizations &l10n = context_.texts();
    std::vector<LayoutItem> items;
    if (adopt.chosen) {
        auto *change = new AppButton(l10n.tr(texts::changeChoice), kTextButton);
        change->setObjectName(u"bank-adopt-change"_s);
        connect(change, &QAbstractButton::clicked, this, [this] {
            // Clears the choice and nothing else: what adoptInto put in the other fields of the
            // draft stays until it is edited or another account is chosen.
            flow_->edit([](BankDraft &d) { d.adopt.reset(); });
            screen_->renderNow();
        });
        auto *inner = rowWidget(
            Space::m,
            {new BankLogo(adopt.chosen->bankName, kAdoptLogo),
             grow(new AppText(l10n.tr(texts::useMyAccount).arg(adopt.chosen->name), TextRole::bodyStrong)), change});
        auto *card = bankSheetCard(inner, {}, true);
        card->setObjectName(u"bank-adopt-chosen"_s);
        items.push_back(card);
    } else if (!adopt.accounts.empty()) {
        items.push_back(new SectionLabel(l10n.tr(texts::adoptLabel)));
        for (const AdoptableAccount &account : adopt.accounts) {
            auto *inner = rowWidget(
                Space::m, {new BankLogo(account.bankName, kAdoptLogo),
                           grow(new AppText(l10n.tr(texts::useMyAccount).arg(account.name), TextRole::bodyStrong)),
                           new AppIcon(u"chevron_right"_s, kSheetIcon, &AppColors::muted)});
            // The handler copies the account because the loop variable refers into adopt, which
            // may be gone when the tap comes. The draft is replaced as a whole by what adoptInto
            // returns.
            auto *card = bankSheetCard(
                inner,
                [this, account] {
                    flow_->edit([&account](BankDraft &d) { d = adoptInto(d, account); });
                    screen_->renderNow();
                },
                false);
            card->setObjectName(u"bank-adopt-"_s + account.id);
            items.push_back(card);
        }
        auto *note = new AppText(l10n.tr(texts::adoptNote), TextRole::caption);
        note->setMaxLines(0);
        items.push_back(note);
        items.push_back(new SectionLabel(l10n.tr(texts::orCreate)));
    }
    // The bank card.
    auto *bankName =
        new AppText(adopt.bank ? bankDisplayName(l10n, *adopt.bank) : l10n.tr(texts::chooseBank), TextRole::bodyStrong);
    if (!adopt.bank) bankName->setColorRole(&AppColors::muted);
    // The two widgets have different types, so both sides are cast to QWidget for the conditional
    // to compile.
    QWidget *logo = adopt.bank ? static_cast<QWidget *>(new BankLogo(*adopt.bank, kPickLogo))
                               : static_cast<QWidget *>(new IconBox(u"account_balance"_s, kPickLogo));
    auto *pick = bankSheetCard(
        rowWidget(Space::m, {logo, grow(bankName), new AppIcon(u"unfold_more"_s, kSheetIcon, &AppColors::muted)}),
        adopt.saving ? std::function<void()>{} : [this] { pickBank_(); }, false);
    pick->setObjectName(u"bank-pick"_s);
    pick->setEnabled(!adopt.saving);
    items.push_back(colWidget(Space::s, {new AppText(l10n.tr(texts::bank).toUpper(), TextRole::caps), pick}));
    return colWidget(Space::m, items);
}

// Opens the picker on the draft's bank. Closing it without a choice gives an empty optional, and
// the draft then keeps the bank it had.
void BankAccountSheetBody::pickBank_() {
    const std::optional<QString> current = flow_->draft().bank;
    afterSheet(this, showBankPicker(this, context_, current), [this](const std::optional<QString> &bank) {
        if (!bank) return;
        flow_->edit([&bank](BankDraft &d) { d.bank = *bank; });
        screen_->renderNow();
    });
}

void BankAccountSheetBody::leave() {
    leaveSheetForm(this, flow_.notifier());
}

// The task works on copies of what it needs and does not capture this, so it does not reach into
// the body while it runs. The scope is a plain pointer and has to outlive the save.
void BankAccountSheetBody::save_() {
    auto flow = flow_.notifier();
    // The button is disabled in these cases too; the check here also covers a second call that
    // arrives before the next render.
    if (flow->state().busy || !bankDraftValid(flow->draft())) return;
    Scope *scope = &context_.scope();
    const std::optional<BankAccount> existing = existing_;
    // A retry from the same sheet passes this same value again. Making a new one per attempt would
    // break the rule of one key for each opening.
    const FormCreate<BankAccount> create = create_;
    const QString done = context_.texts().tr(texts::accountSaved);
    startAction(
        this, [scope, flow, existing, create] { return saveBankSheet(*scope, flow, existing, create); },
        {.busy = [flow](bool on) { flow->setBusy(on); },
         .busyButton = saveButton_,
         .onFailure = formFailure(this, flow)},
        [this, done](const std::optional<std::optional<std::vector<BankAccount>>> &saved) {
            if (!saved) return;  // failed: the toast said why, the sheet stays with what was typed
            AppToast::of(this).success(done);
            // An edit that changed nothing closes with no result: the page keeps the list it shows.
            if (*saved)
                closeSheet(this, **saved);
            else
                dismissSheet(this);
        });
    // Shows at once what startAction has already set on the flow, such as the busy state.
    screen_->renderNow();
}

QCoro::Task<std::optional<std::vector<BankAccount>>> showBankAccountSheet(QWidget *over, ScreenContext context,
                                                                          bool firstAccount,
                                                                          std::optional<BankAccount> existing) {
    const AppLocalizations &l10n = context.texts();
    const QString title = l10n.tr(existing ? texts::editAccount : texts::addAnAccount);
    const QString subtitle = existing ? QString() : l10n.tr(texts::whereTransfer);
    // Captures by value because the function is moved into showAppSheet and has to stand on its
    // own. Closing goes through leave, so unsaved changes are asked about; body is a plain pointer
    // there and is valid while the sheet holds it as its child.
    auto build = [context, firstAccount, existing, title, subtitle]() -> QWidget * {
        auto *body = new BankAccountSheetBody(context, firstAccount, existing);
        return new AppSheet({.icon = u"account_balance"_s,
                             .title = title,
                             .titleKey = u"bank-sheet-title"_s,
                             .subtitle = subtitle,
                             .child = body,
                             .actions = {body->saveButton()},
                             .onClose = [body] { body->leave(); }});
    };
    QCoro::Task<std::optional<std::vector<BankAccount>>> sheet =
        showAppSheet<std::vector<BankAccount>>(over, std::move(build));
    co_return co_await std::move(sheet);
}

// Lists the banks of transferBanks in their order and gives back the name as stored, while the
// card shows the translated display name. Callers must not treat the result as a text for the
// screen.
QCoro::Task<std::optional<QString>> showBankPicker(QWidget *over, ScreenContext context,
                                                   std::optional<QString> current) {
    const AppLocalizations &l10n = context.texts();
    const QString title = l10n.tr(texts::chooseBank);
    auto build = [context, current, title]() -> QWidget * {
        const AppLocalizations &words = context.texts();
        auto *list = new QWidget;
        std::vector<LayoutItem> cards;
        for (const QString &name : transferBanks()) {
            // An empty optional equals no name, so nothing is marked when the draft has no bank
            // yet.
            const bool chosen = current == name;
            std::vector<LayoutItem> parts{new BankLogo(name, kPickLogo),
                                          grow(new AppText(bankDisplayName(words, name), TextRole::bodyStrong))};
            if (chosen) parts.push_back(new AppIcon(u"check"_s, kSheetIcon, &AppColors::accent));
            // A tap reaches a card of the list, so the list is there to close its sheet.
            auto *card = bankSheetCard(
                rowWidget(Space::m, parts), [list, name] { closeSheet(list, name); }, chosen);
            card->setObjectName(u"bank-option-"_s + name);
            cards.push_back(card);
        }
        list->setLayout(col(Space::s, cards, {.margins = Space::hv(Space::xxl, Space::m)}));
        return new AppSheet({.icon = u"account_balance"_s,
                             .title = title,
                             .child = list,
                             .maxHeightFactor = 0.9,
                             .compactHeader = true});
    };
    QCoro::Task<std::optional<QString>> sheet = showAppSheet<QString>(over, std::move(build));
    co_return co_await std::move(sheet);
}

}  // namespace ovra

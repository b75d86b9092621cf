/*
 * Shows the business's transfer accounts, with a menu for each and a preview of how they appear at
 * checkout and on the customer's screen. render_ turns the current list into Row and Preview
 * values, and the two sections build their widgets from those. Menu choices go through run_, which
 * lets one change run at a time, while adding and editing open the account sheet. Saved changes
 * are not written into this form: they come back through bankAccountsLatestProvider, which the
 * watcher follows and accounts prefers over the loaded snapshot.
 */
#include "features/settings_staff/bank_accounts_page.h"

#include "core/async/detach.h"
#include "core/state/session_context.h"
#include "core/state/settings/business_setup.h"
#include "core/theme/spacing.h"
#include "core/ui_rules/bank_rules.h"
#include "features/checkout/bank_choice_card.h"
#include "widgets/kit/wrap_row.h"
#include "features/settings_staff/bank_account_sheet.h"
#include "features/settings_staff/settings_staff_fields.h"
#include "features/settings_staff/settings_staff_texts.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_text.h"
#include "widgets/base/layout_tools.h"
#include "widgets/cards/cards.h"
#include "widgets/kit/bank_views.h"
#include "widgets/lists/list_section.h"
#include "widgets/overlay/app_toast.h"
#include "widgets/overlay/pos_menu.h"
#include "widgets/overlay/run_action.h"

#include <QGraphicsOpacityEffect>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = settings_staff_texts;

namespace {
constexpr int kAccountLogo = 52;  // the bank's logo at the start of a row
constexpr int kEmptyBankBadge = 72;
constexpr double kTurnedOffOpacity = 0.55;
constexpr double kCustomerCardScale = 0.6;

// Turning an account off is the one entry marked destructive. The switch has no default, so a
// compiler that warns about unhandled enum values can point out a new BankMenu entry; the empty
// item at the end is for a value outside the enum.
PosMenuItem<BankMenu> bankMenuItem(const AppLocalizations &l10n, BankMenu value) {
    switch (value) {
        case BankMenu::edit:
            return {.value = value, .label = l10n.tr(texts::edit), .icon = u"edit"_s};
        case BankMenu::makeDefault:
            return {.value = value, .label = l10n.tr(texts::makeDefault), .icon = u"check"_s};
        case BankMenu::up:
            return {.value = value, .label = l10n.tr(texts::moveUp), .icon = u"arrow_upward"_s};
        case BankMenu::down:
            return {.value = value, .label = l10n.tr(texts::moveDown), .icon = u"arrow_downward"_s};
        case BankMenu::off:
            return {.value = value, .label = l10n.tr(texts::turnOff), .icon = u"pause"_s, .destructive = true};
        case BankMenu::on:
            return {.value = value, .label = l10n.tr(texts::turnOn), .icon = u"play_arrow"_s};
    }
    return {};
}
}  // namespace

// The widgets are made with empty texts and render_ fills them in. The watcher has to start last,
// since render_ uses the pill, the labels, the list and the preview made above it.
BankAccountsForm::BankAccountsForm(ScreenContext context, BusinessSetupSnapshot<std::vector<BankAccount>> snapshot,
                                   QWidget *parent)
    : SettingsScreen(context, parent), context_(context), snapshot_(std::move(snapshot)) {
    setObjectName(u"bank-accounts-page"_s);
    pill_ = new StatusPill(QString(), StatusTone::neutral, u"account_balance"_s);
    pill_->setObjectName(u"bank-status"_s);
    setOwnStatus(pill_);
    // The accounts are all there once the page opens (its loader waited for them): the list has rows or is empty.
    emptyTitle_ = new AppText(QString(), TextRole::itemTitle);
    emptyTitle_->setAlignment(Qt::AlignHCenter);
    emptyText_ = new AppText(QString(), TextRole::secondary);
    emptyText_->setMaxLines(0);
    emptyText_->setAlignment(Qt::AlignHCenter);
    auto *empty = colWidget(Space::s, {aligned(new IconBox(u"account_balance"_s, kEmptyBankBadge), Qt::AlignHCenter),
                                       emptyTitle_, emptyText_});
    empty->setObjectName(u"bank-empty"_s);
    // The empty block is handed over as a face of the list, so render_ sets its texts on each run
    // and does not decide itself whether it is visible.
    rows_ = new ListSection<Row>({.row = [this](const Row &row) { return buildRow_(row); }},
                                 {.faces = {.empty = empty}, .rowSpacing = Space::m});
    rows_->setObjectName(u"bank-rows"_s);
    listCaption_ = new AppText(QString(), TextRole::caps);
    cards()->addWidget(colWidget(Space::s, {listCaption_, new AppCard(rows_, Space::hv(Space::l, Space::m))}));
    preview_ = new KeyedSection<Preview>([this](const Preview &preview) { return buildPreview_(preview); });
    preview_->setObjectName(u"bank-preview"_s);
    setPreview(preview_);
    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    // These are the three things render_ reads from providers: whether a save is running, the
    // latest list, and the session with its permissions. A new provider read in render_ needs a
    // watch here too, or the page can show old data.
    screen_->watch(bankPageFlowProvider);
    screen_->watch(bankAccountsLatestProvider);
    screen_->watch(posContextProvider);
    screen_->start();
}

// Puts a newly loaded snapshot into the same form instead of making another one. The list on
// screen may stay as it is, because accounts still prefers the latest list; whether the data came
// from the cache is read from the snapshot, so editing can open or close here.
void BankAccountsForm::setSnapshot(BusinessSetupSnapshot<std::vector<BankAccount>> snapshot) {
    snapshot_ = std::move(snapshot);
    screen_->renderNow();
}

// The latest list wins as soon as there is one, even an empty one: it must not fall back to the
// snapshot then, or accounts that are gone would come back. The caller gets a copy.
std::vector<BankAccount> BankAccountsForm::accounts() const {
    const std::optional<std::vector<BankAccount>> latest = context_.read(bankAccountsLatestProvider);
    return latest ? *latest : snapshot_.value;
}

std::shared_ptr<BankPageFlow> BankAccountsForm::flow_() const {
    return context_.read(bankPageFlowProvider.notifier());
}

// Editing needs a session, the settings permission and a snapshot that did not come from the
// cache. With no session the answer is no.
bool BankAccountsForm::editable_() const {
    const std::optional<PosContext> session = context_.read(posContextProvider.notifier())->current();
    return session && session->can(u"pos.settings"_s) && !snapshot_.fromCache;
}

void BankAccountsForm::render_() {
    const AppLocalizations &l10n = context_.texts();
    const std::optional<PosContext> session = context_.read(posContextProvider.notifier())->current();
    // Kept apart from editable because the notice needs both reasons separately: a missing
    // permission and data from the cache.
    const bool canEdit = session && session->can(u"pos.settings"_s);
    const bool editable = editable_();
    const bool busy = context_.read(bankPageFlowProvider).saving;
    const std::vector<BankAccount> all = accounts();
    const std::vector<BankAccount> active = activeAccounts(all);

    header()->setTitle(l10n.tr(texts::banksTitle));
    header()->setSubtitle(l10n.tr(texts::banksSubtitle));
    // The label goes by the full list and the tone by the active accounts. With three accounts of
    // which one is active, the pill counts 1 in the success tone; with all three turned off it
    // counts 0 and turns neutral; the text for no accounts needs an empty list.
    pill_->setLabel(all.empty() ? l10n.tr(texts::noAccountsPill)
                                : l10n.tr(texts::activeAccounts, static_cast<long long>(active.size())));
    pill_->setTone(active.empty() ? StatusTone::neutral : StatusTone::success);
    notice()->setNotice(settingsNotice(l10n, canEdit, snapshot_.fromCache));
    listCaption_->setText(l10n.tr(texts::yourAccounts).toUpper());
    emptyTitle_->setText(l10n.tr(texts::noAccountsTitle));
    emptyText_->setText(l10n.tr(texts::noAccountsText));
    std::vector<Row> rows;
    rows.reserve(all.size());
    // The position and the enabled state travel inside the Row because buildRow_ sees nothing else
    // of the list. A single account is both first and last.
    for (std::size_t i = 0; i < all.size(); ++i)
        rows.push_back(
            Row{.account = all[i], .first = i == 0, .last = i + 1 == all.size(), .enabled = editable && !busy});
    rows_->setRows(AsyncValue<std::vector<Row>>::data(std::move(rows)));
    preview_->show(Preview{.active = active, .language = l10n.localeName()});
    // Without the right to edit, the button gets an empty function instead of one that opens the
    // sheet. Being busy is passed separately, so a running save does not look like a missing
    // permission.
    setButton(l10n.tr(texts::addAccount), editable ? [this] { openSheet_(std::nullopt); } : std::function<void()>{},
              busy);
    button()->setObjectName(u"bank-add"_s);
}

// Builds one account's row from the Row value. The pills point out what differs from a plain
// account: the default, one hidden from customers, one turned off. An account can have several of
// them.
QWidget *BankAccountsForm::buildRow_(const Row &shown) {
    const AppLocalizations &l10n = context_.texts();
    const BankAccount &account = shown.account;
    auto *name = new AppText(bankDisplayName(l10n, account.bankName), TextRole::itemTitle);
    auto *detail = new AppText(bankKindLabel(l10n, wire(account.kind)) + u" · ···"_s + last4Of(account.accountNumber),
                               TextRole::moneySmall);
    detail->setColorRole(&AppColors::muted);
    auto *pills = new WrapRow(Space::s, Space::xs, Qt::AlignLeft);
    if (account.isDefault) pills->add(new StatusPill(l10n.tr(texts::defaultPill), StatusTone::success, u"check"_s));
    if (!account.showToCustomer)
        pills->add(new StatusPill(l10n.tr(texts::notShown), StatusTone::neutral, u"visibility_off"_s));
    if (!account.active) pills->add(new StatusPill(l10n.tr(texts::accountOff), StatusTone::warning, u"pause"_s));
    std::vector<LayoutItem> lines{name, detail};
    // The wrap row has no parent yet. If it stays empty it is not laid out, so nothing would take
    // ownership and it has to be deleted here.
    if (!pills->items().empty())
        lines.push_back(pills);
    else
        delete pills;
    auto *menu = new AppButton(u"more_vert"_s, QString(), kTextButton.withSquare(ButtonHeight::small));
    menu->setObjectName(u"bank-menu-"_s + account.id);
    menu->setAccessibleName(l10n.tr(texts::accountOptions));
    menu->setToolTip(l10n.tr(texts::accountOptions));
    menu->setEnabled(shown.enabled);
    std::vector<PosMenuItem<BankMenu>> entries;
    // The entries depend on the account and on whether it stands at either end of the list, so a
    // row has to be built again after a move.
    for (BankMenu value : bankMenuOf(account, shown.first, shown.last)) entries.push_back(bankMenuItem(l10n, value));
    // The account is copied because shown may be gone by the time an entry is picked. That copy is
    // as old as the row; menu_ uses its id for the quick changes and the whole account just for
    // the edit sheet.
    bindPosMenu<BankMenu>(menu, entries, [this, account](BankMenu value) { menu_(value, account); });
    auto *row = rowWidget(Space::m, {new BankLogo(account.bankName, kAccountLogo), grow(colWidget(Space::xxs, lines)),
                                     aligned(menu, Qt::AlignTop)});
    row->setObjectName(u"bank-row-"_s + account.id);
    // Dims the whole row, menu button included, but leaves the button working, since shown.enabled
    // does not depend on the account being active. Otherwise a turned-off account could not be
    // turned on again from here. The row takes ownership of the effect.
    if (!account.active) {
        auto *dim = new QGraphicsOpacityEffect(row);
        dim->setOpacity(kTurnedOffOpacity);
        row->setGraphicsEffect(dim);
    }
    if (shown.first) return row;
    return colWidget(Space::m, {new Hairline, row});  // a line between two accounts
}

// Both halves start from the active accounts alone, so one that is turned off shows up in neither.
// They pick separately: the account preselected at checkout need not be the one on the customer's
// screen.
QWidget *BankAccountsForm::buildPreview_(const Preview &preview) {
    const AppLocalizations &l10n = context_.texts();
    QWidget *checkout = nullptr;
    if (preview.active.empty()) {
        auto *text = new AppText(l10n.tr(texts::atCheckoutEmpty), TextRole::secondary);
        text->setMaxLines(0);
        checkout = text;
    } else {
        const std::optional<BankAccount> preselected = resolveBankAccount(preview.active);
        auto *wrap = new WrapRow(Space::s, Space::s, Qt::AlignLeft);
        for (const BankAccount &a : preview.active)
            wrap->add(makeBankChoiceCard(l10n, a, preselected && preselected->id == a.id, {}));
        checkout = wrap;
    }
    QWidget *customer = nullptr;
    // This can be empty even when there are active accounts, and then the text saying that none is
    // shown takes the card's place.
    if (const std::optional<BankAccount> shown = customerScreenAccount(preview.active)) {
        // The currency is a fixed text here and is not read from the account.
        customer = new BankTransferCard(l10n, BankTransferInfo{.bankName = shown->bankName,
                                                               .kind = wire(shown->kind),
                                                               .accountNumber = shown->accountNumber,
                                                               .holderName = shown->holderName,
                                                               .holderTaxId = shown->holderTaxId,
                                                               .currency = u"DOP"_s,
                                                               .scale = kCustomerCardScale});
        customer->setObjectName(u"bank-preview-customer"_s);
    } else {
        auto *text = new AppText(l10n.tr(texts::noneShown), TextRole::secondary);
        text->setMaxLines(0);
        customer = new AppCard(text, Space::all(Space::l));
        customer->setObjectName(u"bank-preview-none"_s);
    }
    return colWidget(Space::s,
                     {new SectionLabel(l10n.tr(texts::atCheckout)), new AppCard(checkout, Space::all(Space::l)),
                      gap(Space::m), new SectionLabel(l10n.tr(texts::onCustomerScreen)), customer});
}

// The quick changes send just the one field they touch, so the account's other values, possibly
// older in this copy, are not written back. The tasks capture the scope and the id, not this; the
// scope has to outlive them.
void BankAccountsForm::menu_(BankMenu value, const BankAccount &account) {
    Scope *scope = &context_.scope();
    const QString id = account.id;
    switch (value) {
        case BankMenu::edit:
            openSheet_(account);
            return;
        case BankMenu::makeDefault:
            run_([scope, id] { return saveBankAccount(*scope, id, Json{{"is_default", true}}); });
            return;
        case BankMenu::off:
            run_([scope, id] { return saveBankAccount(*scope, id, Json{{"active", false}}); });
            return;
        case BankMenu::on:
            run_([scope, id] { return saveBankAccount(*scope, id, Json{{"active", true}}); });
            return;
        case BankMenu::up:
        case BankMenu::down: {
            // Works on the list as it is now, not on the position the row had when it was built.
            // Up asks for a step of -1 and down for +1; when movedIds gives no order back, nothing
            // is sent.
            const std::optional<std::vector<QString>> ids = movedIds(accounts(), id, value == BankMenu::up ? -1 : 1);
            if (!ids) return;
            run_([scope, order = *ids] { return reorderBankAccounts(*scope, order); });
            return;
        }
    }
}

// The single way for menu changes to reach the services. A call made while another change is
// saving is dropped, not queued, so two orders or flags cannot be sent over each other from this
// page. The flow is captured as a shared pointer, which keeps it alive until the busy state is
// cleared.
void BankAccountsForm::run_(std::function<QCoro::Task<std::vector<BankAccount>>()> action) {
    auto flow = flow_();
    if (flow->state().saving) return;
    const QString done = context_.texts().tr(texts::accountSaved);
    startAction(this, std::move(action),
                {.busy = [flow](bool on) { flow->setSaving(on); },
                 .onSuccess = [this, done] { AppToast::of(this).success(done); }});
    // Disables the row menus and marks the add button busy right away, if startAction has already
    // set the saving flag.
    screen_->renderNow();
}

void BankAccountsForm::openSheet_(const std::optional<BankAccount> &account) {
    // The list the sheet gives back is already the page's (the services keep bankAccountsLatestProvider).
    const bool first = !account && activeAccounts(accounts()).empty();
    // The sheet is passed as a parameter and not captured: a coroutine keeps its parameters in its
    // own frame, while the captures would live in this temporary lambda, which is gone at the end
    // of the statement, long before the sheet closes.
    detach(
        [](QCoro::Task<std::optional<std::vector<BankAccount>>> sheet) -> QCoro::Task<> {
            co_await std::move(sheet);
        }(showBankAccountSheet(this, context_, first, account)),
        u"Bank account sheet"_s);
}

// The first function makes the form from a loaded snapshot, and the second passes later snapshots
// to that form, so it is not built again. The cast gives null for content of another type, which
// is then left alone.
QWidget *makeBankAccountsSettingsPage(ScreenContext context) {
    return new SetupLoader<std::vector<BankAccount>>(
        context, bankAccountsProvider,
        [](const ScreenContext &c, const BusinessSetupSnapshot<std::vector<BankAccount>> &snapshot) -> QWidget * {
            return new BankAccountsForm(c, snapshot);
        },
        [](QWidget *content, const BusinessSetupSnapshot<std::vector<BankAccount>> &snapshot) {
            if (auto *form = qobject_cast<BankAccountsForm *>(content)) form->setSnapshot(snapshot);
        });
}

}  // namespace ovra

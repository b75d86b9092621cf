/*
 * Shows the credit defaults as an editable form with a live preview, and saves them. The
 * constructor opens the flow on the loaded snapshot, builds the widgets once and then starts a
 * watcher on the flow's state and the session. From then on data goes round in one direction: a
 * switch or field writes to the flow's draft, and render_ reads the draft back and sets the texts,
 * values, errors and locks of the widgets. The widgets therefore hold no state of their own that
 * the save depends on. Saving goes through save_, which hands the flow to the shared settings form
 * helper.
 */
#include "features/settings_staff/credit_settings_page.h"

#include "core/money/money.h"
#include "core/state/session_context.h"
#include "core/state/settings/business_setup.h"
#include "core/theme/spacing.h"
#include "features/settings/settings_form.h"
#include "features/settings_staff/settings_staff_fields.h"
#include "features/settings_staff/settings_staff_texts.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_text.h"
#include "widgets/base/layout_tools.h"
#include "widgets/cards/cards.h"
#include "widgets/kit/amount_keypad.h"
#include "widgets/kit/selection_controls.h"
#include "widgets/overlay/app_toast.h"
#include "widgets/overlay/run_action.h"

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = settings_staff_texts;

namespace {
constexpr int kPreviewIconBox = 36;  // the icon box before each line of the preview

// The caller makes the text and keeps its pointer, so render_ can change the sentence later while
// the icon and the row stay as built here.
QWidget *creditPreviewLine(const QString &icon, AppText *text) {
    text->setMaxLines(0);
    return rowWidget(Space::m, {new IconBox(icon, kPreviewIconBox), grow(text)});
}
}  // namespace

CreditSettingsForm::CreditSettingsForm(ScreenContext context, BusinessSetupSnapshot<CreditSettings> snapshot,
                                       QWidget *parent)
    : SettingsScreen(context, parent),
      context_(context),
      snapshot_(std::move(snapshot)),
      opening_(context.openFlow(creditFlowProvider)) {
    setObjectName(u"credit-settings-page"_s);
    // The draft needs its starting values before the first render, because render_ reads both the
    // draft and the baseline from the flow.
    flow()->open(context_.scope(), snapshot_.value);

    enabled_ = new SettingsSwitchRow;
    enabled_->setObjectName(u"credit-enabled"_s);
    // The render follows the edit at once because this one flag also decides whether the other two
    // cards are enabled, whether their fields can be edited, and which half of the preview shows.
    enabled_->setOnChanged([this](bool on) {
        flow()->edit([on](CreditForm &f) { f.draft.enabled = on; });
        screen_->renderNow();
    });
    enabledCard_ = new SettingsCard(enabled_);
    // Makes the change handler of a text field from a pointer to the draft member it writes, so
    // edit(&CreditDraft::terms) gives a handler that sets draft.terms. The returned handler holds
    // copies of the form pointer and the member pointer, so it stays valid after this local helper
    // is gone.
    auto edit = [this](QString CreditDraft::*field) {
        return [this, field](const QString &text) {
            flow()->edit([field, &text](CreditForm &f) { f.draft.*field = text; });
            screen_->renderNow();
        };
    };
    limit_ = new PadFieldBox(context_, 2, QString(), edit(&CreditDraft::limit));
    limit_->setObjectName(u"credit-limit"_s);
    limitHelp_ = new AppText(QString(), TextRole::caption);
    limitHelp_->setMaxLines(0);
    terms_ = new PadFieldBox(context_, 0, QString(), edit(&CreditDraft::terms));
    terms_->setObjectName(u"credit-terms"_s);
    accountCard_ = new SettingsCard(colWidget(Space::m, {limit_, limitHelp_, terms_}));
    block_ = new SettingsSwitchRow;
    block_->setObjectName(u"credit-block"_s);
    // Only the flag changes here. The text in draft.blockDays is left alone, so switching the
    // block off and on again brings back the number of days that was typed.
    block_->setOnChanged([this](bool on) {
        flow()->edit([on](CreditForm &f) { f.draft.block = on; });
        screen_->renderNow();
    });
    blockDays_ = new PadFieldBox(context_, 0, QString(), edit(&CreditDraft::blockDays));
    blockDays_->setObjectName(u"credit-block-days"_s);
    overdueCard_ = new SettingsCard(colWidget(Space::m, {block_, blockDays_}));
    cards()->addWidget(enabledCard_);
    cards()->addWidget(accountCard_);
    cards()->addWidget(overdueCard_);

    // The "credit is off" sentence and the three lines are both built up front in the same card;
    // render_ shows exactly one of the two, depending on the previewed settings.
    previewLabel_ = new AppText(QString(), TextRole::caps);
    previewOff_ = new AppText(QString(), TextRole::body);
    previewOff_->setMaxLines(0);
    previewOff_->setObjectName(u"credit-preview-off"_s);
    previewLimit_ = new AppText(QString(), TextRole::body);
    previewLimit_->setObjectName(u"credit-preview-limit"_s);
    previewTerms_ = new AppText(QString(), TextRole::body);
    previewTerms_->setObjectName(u"credit-preview-terms"_s);
    previewBlock_ = new AppText(QString(), TextRole::body);
    previewBlock_->setObjectName(u"credit-preview-block"_s);
    previewLines_ = colWidget(Space::m, {creditPreviewLine(u"account_balance_wallet"_s, previewLimit_),
                                         creditPreviewLine(u"calendar_month"_s, previewTerms_),
                                         creditPreviewLine(u"block"_s, previewBlock_)});
    auto *preview = colWidget(Space::s, {previewLabel_, new AppCard(colWidget(Space::m, {previewOff_, previewLines_}),
                                                                    Space::all(Space::l))});
    preview->setObjectName(u"credit-preview"_s);
    setPreview(preview);

    bindSettingsFormLeave<CreditForm>(this, [this] { return flow(); });
    // The watcher comes after the widgets because render_ writes to them through the member
    // pointers, which must all be set by then. The change handlers above use screen_ too, but they
    // look it up through the form when they run.
    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    screen_->watch(opening_.cell());
    screen_->watch(posContextProvider);
    screen_->start();
}

// Can run any number of times: it creates no widgets of its own and derives each value again from
// the flow, the session and the snapshot.
void CreditSettingsForm::render_() {
    const AppLocalizations &l10n = context_.texts();
    const std::optional<PosContext> session = context_.read(posContextProvider.notifier())->current();
    // The state is kept in a local value because draft and baseline below are references into it
    // and are used until the end of the method.
    const FormState<CreditForm> state = opening_.state();
    const CreditDraft &draft = state.draft.draft;
    const CreditSettings &baseline = state.draft.baseline;
    // Permission and fresh data are kept apart because the notice is given each of them
    // separately, while editing needs both. A user with the permission who sees a cached snapshot
    // has canEdit true and editable false.
    const bool canEdit = session && session->can(u"pos.settings"_s);
    const bool editable = canEdit && !snapshot_.fromCache;
    // Covers the limit, the days to pay and both overdue controls. With credit off they are locked
    // even for a user who may edit.
    const bool fieldsEditable = editable && draft.enabled && !state.busy;
    const QString currency = session ? session->bootstrap.business.currencyCode : u"DOP"_s;
    const std::map<QString, QString> errors = creditErrors(l10n, draft);
    // Looks up a field's sentence by its key, such as "limit" or "blockDays". A field without an
    // error gets an empty string, which also clears the sentence an earlier render may have set.
    auto errorOf = [&errors](const QString &key) {
        const auto found = errors.find(key);
        return found == errors.end() ? QString() : found->second;
    };

    header()->setTitle(l10n.tr(texts::creditTitle));
    header()->setSubtitle(l10n.tr(texts::creditSubtitle));
    notice()->setNotice(settingsNotice(l10n, canEdit, snapshot_.fromCache));

    enabledCard_->setLabel(l10n.tr(texts::sellOnCredit));
    enabled_->setTexts(l10n.tr(texts::sellOnCredit), l10n.tr(texts::sellOnCreditText));
    enabled_->setValue(draft.enabled);
    // Uses editable rather than fieldsEditable: that one is false while credit is off, and this
    // switch would then be locked in the off position with no way to turn credit on.
    enabled_->switchButton()->setEnabled(editable && !state.busy);

    accountCard_->setLabel(l10n.tr(texts::newAccount));
    accountCard_->setCardEnabled(draft.enabled);
    limit_->setLabel(l10n.tr(texts::defaultLimit));
    limit_->setPlaceholder(formatMoney(0, currency));
    limit_->setText(draft.limit);
    limit_->setError(errorOf(u"limit"_s));
    limit_->setEditable(fieldsEditable);
    limitHelp_->setText(l10n.tr(texts::limitHelp));
    terms_->setLabel(l10n.tr(texts::timeToPay));
    terms_->field()->setSuffix(l10n.tr(texts::days));
    terms_->setText(draft.terms);
    terms_->setError(errorOf(u"terms"_s));
    terms_->setEditable(fieldsEditable);

    overdueCard_->setLabel(l10n.tr(texts::overdue));
    overdueCard_->setCardEnabled(draft.enabled);
    block_->setTexts(l10n.tr(texts::blockWhenOverdue), l10n.tr(texts::blockText));
    block_->setValue(draft.block);
    block_->switchButton()->setEnabled(fieldsEditable);
    // The field is hidden, not emptied, when the block is off; it still receives the draft's text
    // below.
    blockDays_->setVisible(draft.block);
    blockDays_->setLabel(l10n.tr(texts::blockDays));
    blockDays_->field()->setSuffix(l10n.tr(texts::days));
    blockDays_->setText(draft.blockDays);
    blockDays_->setError(errorOf(u"blockDays"_s));
    blockDays_->setEditable(fieldsEditable);

    // The preview is worked out from the unsaved draft together with the baseline, so it follows
    // each edit before anything is saved.
    const CreditSettings preview = creditPreviewOf(draft, baseline);
    previewLabel_->setText(l10n.tr(texts::howNewAccountOpens).toUpper());
    previewOff_->setVisible(!preview.creditEnabled);
    previewOff_->setText(l10n.tr(texts::creditOff));
    previewLines_->setVisible(preview.creditEnabled);
    previewLimit_->setText(l10n.tr(texts::canOwe).arg(formatMoney(preview.creditDefaultLimitMinor, currency)));
    previewTerms_->setText(l10n.tr(texts::daysToPay, static_cast<long long>(preview.creditDefaultTermsDays)));
    // The block days are optional: a value of 15 is put into the "blocked after" sentence, and no
    // value gives the "never blocked" sentence. The optional must be tested before it is read.
    previewBlock_->setText(preview.creditOverdueBlockDays
                               ? l10n.tr(texts::blockedAfter, static_cast<long long>(*preview.creditOverdueBlockDays))
                               : l10n.tr(texts::neverBlocked));

    // A value that does not read is a change the page holds ("Unsaved changes" over its sentence), never one to save.
    renderSettingsForm(this, state, canEdit, editable && errors.empty(), l10n.tr(texts::saveCredit),
                       [this] { save_(); });
    button()->setObjectName(u"credit-save"_s);
}

// The success text is looked up before the save starts. The render right after shows whatever
// state the helper has put in the flow by then, without waiting for the watcher.
void CreditSettingsForm::save_() {
    saveSettingsForm(this, flow(), context_.texts().tr(texts::creditSaved));
    screen_->renderNow();
}

// The form is built only when the loader has a snapshot to give, and it takes its own copy, so it
// does not depend on the loader's reference staying valid.
QWidget *makeCreditSettingsPage(ScreenContext context) {
    return new SetupLoader<CreditSettings>(
        context, creditSettingsProvider,
        [](const ScreenContext &c, const BusinessSetupSnapshot<CreditSettings> &snapshot) -> QWidget * {
            return new CreditSettingsForm(c, snapshot);
        });
}

}  // namespace ovra

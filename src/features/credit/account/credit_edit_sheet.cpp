/*
 * Drives the sheet on which a credit account's limit and days to pay are set, approved and saved.
 * Key presses and term choices go into the CreditEditFlow, and render_ copies the flow's state
 * back onto the widgets. Saving takes two steps: save() asks for the approval, then send_() stores
 * the account with the approval's token, and both report busy and failure through that same flow.
 * A successful send_ closes the sheet with the saved account, which becomes the answer of
 * showCreditEditSheet.
 */
#include "features/credit/account/credit_edit_sheet.h"

#include "core/money/money.h"
#include "core/state/session_context.h"
#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "features/approval/approval.h"
#include "features/credit/account/credit_edit_flow.h"
#include "features/credit/account/credit_texts.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_icon.h"
#include "widgets/base/app_text.h"
#include "widgets/base/layout_tools.h"
#include "widgets/kit/amount_keypad.h"
#include "widgets/kit/selection_controls.h"
#include "widgets/navigation/root_navigator.h"
#include "widgets/navigation/screen_watcher.h"
#include "widgets/overlay/app_sheet.h"
#include "widgets/overlay/app_toast.h"
#include "widgets/overlay/run_action.h"

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = credit_texts;

namespace {
constexpr double kCreditSheetKey = 48;  // the limit keypad's keys
constexpr int kCreditTermsHeight = 52;  // the days-to-pay control
constexpr int kCreditErrorIcon = 20;    // beside the sheet's failure line
// Handed to AppSheet as maxHeightFactor, so it is a share, not a pixel count like the sizes above.
constexpr double kCreditSheetHeight = 0.96;
}  // namespace

CreditEditBody::CreditEditBody(ScreenContext context, CreditClient client, std::optional<CreditAccount> existing,
                               QWidget *parent)
    : QWidget(parent),
      context_(context),
      client_(std::move(client)),
      existing_(std::move(existing)),
      opening_(context.openFlow(creditEditFlowProvider)) {
    setObjectName(u"credit-edit-sheet"_s);
    // Reads the member, because the `existing` parameter was already moved from in the initialiser
    // list. The flow is filled before the watcher starts below, so the first render has a state to
    // show.
    flow_()->begin(existing_, context_.read(posContextProvider.notifier())->current());

    limitCaption_ = new AppText(QString(), PosType::caps(), &AppColors::muted);
    limit_ = new AppText(QString(), PosType::money(TypeSize::display, 800), &AppColors::money);
    limit_->setObjectName(u"credit-limit"_s);
    limit_->setFit(TextFit::shrink);
    auto *pad = new AmountKeypad(AmountKeypadOptions{.allowDecimal = false}, kCreditSheetKey);
    pad->setObjectName(u"credit-limit-pad"_s);
    // The flow takes the key first and renderNow draws from it afterwards; the other way round,
    // the limit on screen would lag one key behind.
    connect(pad, &AmountKeypad::keyPressed, this, [this](const QString &key) {
        flow_()->limitKey(key);
        screen_->renderNow();
    });
    termsCaption_ = new AppText(QString(), PosType::caps(), &AppColors::muted);
    terms_ = new PosSegmented<std::int64_t>;
    terms_->setObjectName(u"credit-terms"_s);
    terms_->setControlHeight(kCreditTermsHeight);
    terms_->onChanged = [this](const std::int64_t &days) {
        flow_()->setTerms(days);
        screen_->renderNow();
    };
    error_ = new AppText(QString(), PosType::text(TypeSize::caption, 600), &AppColors::danger);
    error_->setObjectName(u"credit-edit-error"_s);
    error_->setMaxLines(0);
    errorRow_ = rowWidget(Space::s, {new AppIcon(u"error"_s, kCreditErrorIcon, &AppColors::danger), grow(error_)});

    setLayout(col(Space::m, {limitCaption_, limit_, pad, gap(Space::xs), termsCaption_, terms_, errorRow_},
                  {.margins = Space::hv(Space::xxl, Space::m)}));

    // Not part of the layout above: showCreditEditSheet fetches it through saveButton() and places
    // it among the sheet's actions.
    save_ = new AppButton(QString(), kFilledButton);
    save_->setObjectName(u"credit-edit-save"_s);
    connect(save_, &QAbstractButton::clicked, this, [this] { save(); });

    // Created after all the widgets, because render_ writes to the captions, the error row and the
    // save button without checking them for null.
    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    screen_->watch(opening_.cell());
    screen_->start();
    // This callback reaches save() without passing through the button, so a disabled button does
    // not hold it back; the busy check at the top of save() does.
    pad->takeKeyboard([this] { save(); });
}

std::shared_ptr<CreditEditFlow> CreditEditBody::flow_() const {
    return opening_.notifier();
}

void CreditEditBody::render_() {
    const AppLocalizations &l10n = context_.texts();
    const CreditEditState state = flow_()->state();
    const std::optional<PosContext> session = context_.read(posContextProvider.notifier())->current();
    // Without a session the amounts are written in DOP. save() falls back the same way, so the
    // approval names the currency the sheet shows.
    const QString currency = session ? session->bootstrap.business.currencyCode : u"DOP"_s;
    limitCaption_->setText(l10n.tr(texts::creditLimit).toUpper());
    limit_->setText(formatMoney(state.limitMinor, currency));
    termsCaption_->setText(l10n.tr(texts::timeToPay).toUpper());
    std::vector<PosSegment<std::int64_t>> segments;
    // The options are asked for again with the current days on each render, and the segments go in
    // before setValue so that the value refers to the new list. An option of 30 is labelled "30
    // days".
    for (std::int64_t days : creditTermOptions(state.termsDays))
        segments.push_back({.value = days, .label = l10n.tr(texts::days).arg(days)});
    terms_->setSegments(std::move(segments));
    terms_->setValue(state.termsDays);
    errorRow_->setVisible(state.error.has_value());
    // With no error the text is emptied as the row hides, so an earlier failure does not linger in
    // it.
    error_->setText(state.error.value_or(QString()));
    save_->setText(l10n.tr(existing_ ? texts::saveChanges : texts::openAccount));
    save_->setEnabled(!state.busy);
}

// The approval first (when the person cannot manage credit); the save follows while the sheet is still there.
void CreditEditBody::save() {
    auto flow = flow_();
    // A second press while an approval or a save is marked busy ends here, before another request
    // starts.
    if (flow->state().busy) return;
    const ScreenContext context = context_;
    const std::optional<PosContext> session = context_.read(posContextProvider.notifier())->current();
    const QString currency = session ? session->bootstrap.business.currencyCode : u"DOP"_s;
    // Takes the limit as it stands at this press; the approval request describes that amount.
    const ApprovalContext info =
        ApprovalDetails::creditAccount(context_.texts(), client_.name, currency, flow->state().limitMinor);
    startAction(
        this,
        [screen = this, context, info] {
            return authorize(screen, context, ApprovalAction::creditManage, info, u"pos.credit.manage"_s);
        },
        {.busy = [flow](bool on) { flow->setBusy(on); },
         .busyButton = save_,
         .onFailure = [flow](const ActionFailure &failure) { flow->setError(failure.message); }},
        [this](const Authorization &auth) {
            if (!auth.granted) return;  // no approval: the sheet stays as it was
            // A grant without an approval sends no token; a grant with one passes its token on to
            // the save.
            send_(auth.approval ? std::optional<QString>(auth.approval->approvalToken) : std::nullopt);
        });
    screen_->renderNow();
}

void CreditEditBody::send_(const std::optional<QString> &approvalToken) {
    auto flow = flow_();
    const QString updated = context_.texts().tr(texts::accountUpdated);
    // The work holds its own copies of client, account and token, plus a shared pointer to the
    // flow, so it reads nothing through the widget while it runs.
    startAction(
        this,
        [flow, client = client_, existing = existing_, approvalToken] {
            return flow->save(client, existing, approvalToken);
        },
        {.busy = [flow](bool on) { flow->setBusy(on); },
         .busyButton = save_,
         .onFailure = [flow](const ActionFailure &failure) { flow->setError(failure.message); }},
        [this, updated](const CreditAccount &saved) {
            // The toast is asked of the navigator, not of this body, which belongs to the sheet
            // closed on the next line.
            AppToast::of(&context_.navigator()).success(updated);
            closeSheet(this, saved);
        });
}

QCoro::Task<std::optional<CreditAccount>> showCreditEditSheet(QWidget *over, ScreenContext context, CreditClient client,
                                                              std::optional<CreditAccount> existing) {
    const AppLocalizations &l10n = context.texts();
    const bool opening = !existing.has_value();
    const QString title = l10n.tr(opening ? texts::openTitle : texts::editTitle);
    const QString subtitle = l10n.tr(opening ? texts::openSubtitle : texts::editSubtitle).arg(client.name);
    // Captures by value, so the builder depends on no local of this coroutine. A client named Ana
    // with an account gets the subtitle "What Ana can owe and how many days they have to pay."
    std::function<QWidget *()> build = [context, client, existing, title, subtitle]() -> QWidget * {
        auto *body = new CreditEditBody(context, client, existing);
        return new AppSheet({.icon = u"menu_book"_s,
                             .title = title,
                             .titleKey = u"credit-edit-title"_s,
                             .subtitle = subtitle,
                             .child = body,
                             .actions = {body->saveButton()},
                             .maxHeightFactor = kCreditSheetHeight});
    };
    QCoro::Task<std::optional<CreditAccount>> sheet = showAppSheet<CreditAccount>(over, std::move(build));
    // Waits until the sheet closes; the result is empty unless send_ closed it with an account.
    std::optional<CreditAccount> saved = co_await std::move(sheet);
    co_return saved;
}

}  // namespace ovra

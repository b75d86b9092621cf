/*
 * Shows the payout form on a full-screen sheet and answers whether a payout was recorded.
 * showPayoutPage builds a PayoutForm and hands its two buttons to the sheet; the answer comes back
 * through closeSheet. What the person types or picks goes to the notifier behind
 * payoutFormProvider, and render_ derives the widgets from that state, the session and the open
 * shift. save_clicked_ works out the method and the check again before it starts the flow's save.
 * The flow needs its starting amount from begin before the amount field reads it.
 */
#include "features/reports/payout_page.h"

#include "core/api/api_error.h"
#include "core/async/failure_as.h"
#include "core/money/money.h"
#include "core/state/session_context.h"
#include "core/state/shift_controller.h"
#include "core/ui_rules/calendar_rules.h"
#include "features/reports/reports_flow.h"
#include "features/reports/reports_rules.h"
#include "features/reports/reports_texts.h"
#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "l10n/app_localizations.h"
#include "widgets/navigation/root_navigator.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_icon.h"
#include "widgets/base/app_text.h"
#include "widgets/base/layout_tools.h"
#include "widgets/cards/cards.h"
#include "widgets/cards/pos_text_field.h"
#include "widgets/kit/amount_keypad.h"
#include "widgets/kit/kit_sheets.h"
#include "widgets/navigation/screen_watcher.h"
#include "widgets/overlay/app_sheet.h"
#include "widgets/overlay/app_toast.h"
#include "widgets/overlay/run_action.h"

#include <QBoxLayout>
#include <QLineEdit>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = reports_texts;

namespace {

constexpr int kPayoutIcon = 20;
// PayoutFormFlow::setNote cuts the note at 200 as well, so a new limit has to be set in both
// places.
constexpr int kNoteLength = 200;

// The POS_PAYOUT_OVERLAP refusal with both dates in its details, in the form's own words.
std::optional<QString> payoutRefusalText(const std::exception_ptr &error, const AppLocalizations &l10n) {
    const ApiException *api = failureAs<ApiException>(error);
    // Any other error gives nullopt, which leaves the wording to whoever asked for this text.
    if (!api || api->code() != u"POS_PAYOUT_OVERLAP"_s) return std::nullopt;
    const Json from = api->detail("period_from");
    const Json to = api->detail("period_to");
    // The types are checked first because get<std::string>() throws on a JSON value that is not a
    // string, and that would hide the refusal itself.
    if (!from.is_string() || !to.is_string()) return std::nullopt;
    return l10n.tr(texts::payoutOverlap)
        .arg(QString::fromStdString(from.get<std::string>()), QString::fromStdString(to.get<std::string>()));
}

// One payment option drawn as a radio card. The form keeps no pointer to it: render_ throws the
// cards away and builds new ones when the selection changes, so the selected look is fixed here at
// construction.
QWidget *methodCard(const QString &label, const QString &text, bool selected, bool saving, PayoutMethod method,
                    const std::function<void(PayoutMethod)> &choose) {
    auto *title = new AppText(label, TextRole::bodyStrong);
    auto *line = new AppText(text, TextRole::caption);
    line->setMaxLines(2);
    auto *body = rowWidget(Space::m, {new AppIcon(selected ? u"radio_button_checked"_s : u"radio_button_unchecked"_s,
                                                  kPayoutIcon, selected ? &AppColors::accent : &AppColors::muted),
                                      grow(colWidget(Space::xxs, {title, line}))});
    // An empty handler takes the tap away while the form is locked. render_ passes its locked flag
    // as saving, so this also covers an unknown outcome.
    AppCardOptions options{.onTap = saving ? std::function<void()>() : [choose, method] { choose(method); }};
    if (selected) {
        options.color = &AppColors::accentSoft;
        options.borderColor = &AppColors::accent;
    }
    auto *card = new AppCard(body, Space::all(Space::m), options);
    card->setObjectName(u"payout-method-"_s + wire(method));
    card->setProperty("selected", selected);
    card->setAccessibleName(label);
    return card;
}

}  // namespace

QCoro::Task<bool> showPayoutPage(QWidget *over, ScreenContext context, ReportRange range, StaffReportRow row) {
    const AppLocalizations &l10n = context.texts();
    const QDate today = context.clock().now().date();
    // Both values go into one arg call, so a name that happens to contain "%2" is not filled in by
    // the second value.
    const QString subtitle =
        l10n.tr(texts::payoutSubtitle)
            .arg(row.name, reportRangeText(l10n, range.from, range.to, range.preset == ReportPreset::yesterday, today));
    const QString title = l10n.tr(texts::markAsPaid);
    // The builder captures copies, so the form it makes does not depend on this coroutine's
    // locals.
    auto build = [context, range, row, subtitle, title]() -> QWidget * {
        // The form comes first because it creates the two buttons that the sheet then lists as its
        // actions.
        auto *form = new PayoutForm(context, range, row);
        return new AppSheet({.icon = u"price_check"_s,
                             .title = title,
                             .titleKey = u"payout-title"_s,
                             .subtitle = subtitle,
                             .child = form,
                             .actions = {form->saveButton(), form->notYetButton()},
                             .maxHeightFactor = 0.94});
    };
    QCoro::Task<std::optional<bool>> showing = showAppFullScreen<bool>(over, std::move(build));
    const std::optional<bool> recorded = co_await std::move(showing);
    // A sheet closed without an answer gives nullopt, which counts as no payout recorded. The form
    // itself answers true after a recorded payout and false from "not yet".
    co_return recorded.value_or(false);
}

PayoutForm::PayoutForm(ScreenContext context, ReportRange range, StaffReportRow row, QWidget *parent)
    : QWidget(parent), context_(context), range_(range), row_(std::move(row)) {
    setObjectName(u"payout-form"_s);
    // Puts the starting amount into the shared state; the amount field reads it back a few lines
    // below, so this has to come first.
    context_.read(payoutFormProvider.notifier())->begin(row_.pendingMinor);
    const AppLocalizations &l10n = context_.texts();
    amount_ = new AmountPadField;
    amount_->setLabel(l10n.tr(texts::amountYouPay));
    amount_->setPlaceholder(formatMoney(0, reportsCurrency(context_.read(posContextProvider))));
    amount_->setMaxDecimals(2);
    amount_->setObjectName(u"payout-amount"_s);
    // Filled in before changed is connected, so the starting value cannot travel back to the flow
    // as if it had been typed.
    amount_->setText(context_.read(payoutFormProvider).amountText);
    openAmountPadOnTap(amount_, context_);
    connect(amount_, &AmountPadField::changed, this,
            [this] { context_.read(payoutFormProvider.notifier())->setAmount(amount_->text()); });
    amountError_ = new AppText(QString(), TextRole::caption);
    amountError_->setColorRole(&AppColors::danger);
    amountError_->setObjectName(u"payout-amount-error"_s);
    pending_ = new AppText(QString(), TextRole::caption);
    pending_->setObjectName(u"payout-pending"_s);
    methodsLabel_ = new AppText(QString(), PosType::caps(), &AppColors::muted);
    auto *methodsBox = new QWidget;
    methods_ = col(Space::s, {});
    methodsBox->setLayout(methods_);
    noteLabel_ = new AppText(QString(), PosType::caps(), &AppColors::muted);
    noteLabel_->setObjectName(u"payout-note-label"_s);
    note_ = new PosTextField(
        {.onChanged = [this](const QString &t) { context_.read(payoutFormProvider.notifier())->setNote(t); },
         .maxLength = kNoteLength});
    note_->setObjectName(u"payout-note"_s);
    noteError_ = new AppText(QString(), TextRole::caption);
    noteError_->setColorRole(&AppColors::danger);
    noteError_->setObjectName(u"payout-note-error"_s);
    unknown_ = new AppText(QString(), TextRole::label);
    unknown_->setObjectName(u"payout-unknown"_s);
    // render_ shows this text once a save ends without a known outcome; it starts hidden.
    unknown_->setMaxLines(0);
    unknown_->setColorRole(&AppColors::danger);
    unknown_->setVisible(false);
    auto *consequencesBox = new QWidget;
    consequences_ = col(Space::s, {});
    consequencesBox->setLayout(consequences_);
    setLayout(col(Space::m, {amount_, amountError_, pending_, gap(Space::s), methodsLabel_, methodsBox, gap(Space::s),
                             noteLabel_, note_, noteError_, gap(Space::s), consequencesBox, unknown_}));

    // The two buttons are not in the form's layout, since showPayoutPage gives them to the sheet.
    // The form keeps the pointers because render_ sets their labels and enabled state; the save
    // button has no label until then.
    save_ = new AppButton(QString(), kFilledButton);
    save_->setObjectName(u"payout-save"_s);
    connect(save_, &QAbstractButton::clicked, this, [this] { save_clicked_(); });
    notYet_ = new AppButton(l10n.tr(texts::notYet), kTextButton);
    notYet_->setObjectName(u"payout-not-yet"_s);
    connect(notYet_, &QAbstractButton::clicked, this, [this] { closeSheet(this, false); });

    // The watcher is set up last because render_ writes to the widgets and buttons created above.
    // The three watched providers are the ones render_ reads, so a new source read there needs its
    // own watch here.
    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    screen_->watch(payoutFormProvider);
    screen_->watch(posContextProvider);
    screen_->watch(shiftProvider);
    screen_->start();
}

// Brings the form in line with the current state. It derives what it shows from the providers and
// row_, so it can run again at any time; only the cards and consequences are skipped when nothing
// in them changed.
void PayoutForm::render_() {
    const AppLocalizations &l10n = context_.texts();
    const PayoutFormState form = context_.read(payoutFormProvider);
    const PosContextValue pos = context_.read(posContextProvider);
    const QString currency = reportsCurrency(pos);
    const std::optional<Shift> shift = context_.read(shiftProvider);
    const bool mayUseRegister = canDo(pos, u"pos.cash.manage"_s);
    // form.chosen is only the person's pick. The method in force also depends on the open shift
    // and the cash right, and save_clicked_ makes the same call, so what is sent follows the same
    // rule as what is shown.
    const PayoutMethod method = payoutMethodOf(form.chosen, shift.has_value(), mayUseRegister);
    const PayoutCheck check = checkPayout(form.amountText, form.note, row_.pendingMinor, method, shift.has_value());
    const QString amountText = formatMoney(check.amountMinor, currency);

    // A negative balance means the professional owes money: the sign is turned before formatting,
    // so -1250 minor units appear as an owed 1250, not as a minus amount.
    pending_->setText(row_.pendingMinor < 0
                          ? l10n.tr(texts::owesAmount).arg(formatMoney(-row_.pendingMinor, currency))
                          : l10n.tr(texts::stillPending).arg(formatMoney(row_.pendingMinor, currency)));
    methodsLabel_->setText(l10n.tr(texts::howYouPay).toUpper());
    // One field serves two purposes: an optional note up to the pending amount, and a reason above
    // it. Only the label, the hint and the error below change; the typed text stays.
    noteLabel_->setText(l10n.tr(check.overPending ? texts::reasonLabel : texts::noteLabel).toUpper());
    note_->lineEdit()->setPlaceholderText(l10n.tr(check.overPending ? texts::reasonHint : texts::noteHint));
    amountError_->setVisible(check.unreadable);
    amountError_->setText(l10n.tr(texts::amountUnreadable));
    noteError_->setVisible(check.reasonMissing);
    noteError_->setText(l10n.tr(texts::reasonMissing));
    // While the outcome is unknown the payout sent is the only one that can go: the inputs are locked.
    const bool locked = form.saving || form.unknown;
    amount_->setEnabled(!locked);
    note_->setEnabled(!locked);
    // Leaving is blocked only while the request runs. After an unknown outcome the person can
    // still close the form, although the inputs stay locked.
    notYet_->setEnabled(!form.saving);
    unknown_->setVisible(form.unknown);
    unknown_->setText(l10n.tr(texts::payoutMayBeRecorded));
    // After an unknown outcome the same button repeats the payout with the locked values, so its
    // label changes from the amount to a retry.
    save_->setText(form.unknown ? l10n.tr(texts::tryAgain) : l10n.tr(texts::markAsPaidAmount).arg(amountText));
    save_->setEnabled(!form.saving && check.canSave());

    // The options and the consequences, built again only when what they show changed.
    const QString key = QStringList{l10n.localeName(),
                                    QString::number(static_cast<int>(method)),
                                    QString::number(shift ? shift->number : -1),
                                    QString::number(mayUseRegister),
                                    QString::number(locked),
                                    amountText}
                            .join(u'|');
    if (key == shownOptions_) return;
    shownOptions_ = key;
    clearLayout(methods_);
    // The pick is stored in the flow and the form rendered at once, which builds the cards again
    // with the new selection.
    auto choose = [this](PayoutMethod m) {
        context_.read(payoutFormProvider.notifier())->choose(m);
        screen_->renderNow();
    };
    // Without the cash right the register option is left out altogether. With it the card appears
    // even when no shift is open, and its text says so.
    if (mayUseRegister) {
        const QString text =
            shift ? l10n.tr(texts::registerWithShift).arg(shift->number) : l10n.tr(texts::registerNoShift);
        addTo(methods_, {methodCard(payoutMethodLabel(l10n, PayoutMethod::cashRegister), text,
                                    method == PayoutMethod::cashRegister, locked, PayoutMethod::cashRegister, choose)});
    }
    addTo(methods_, {methodCard(payoutMethodLabel(l10n, PayoutMethod::cash), l10n.tr(texts::cashOption),
                                method == PayoutMethod::cash, locked, PayoutMethod::cash, choose),
                     methodCard(payoutMethodLabel(l10n, PayoutMethod::transfer), l10n.tr(texts::transferOption),
                                method == PayoutMethod::transfer, locked, PayoutMethod::transfer, choose),
                     methodCard(payoutMethodLabel(l10n, PayoutMethod::other), l10n.tr(texts::otherOption),
                                method == PayoutMethod::other, locked, PayoutMethod::other, choose)});
    clearLayout(consequences_);
    auto consequence = [](const QString &icon, const QString &text) {
        auto *line = new AppText(text, TextRole::label);
        line->setMaxLines(2);
        return rowWidget(Space::s, {new AppIcon(icon, kPayoutIcon, &AppColors::muted), grow(line)});
    };
    addTo(consequences_, {consequence(u"receipt_long"_s, l10n.tr(texts::consequenceRecorded).arg(amountText))});
    // The drawer line needs both the register method and an open shift, because only then does the
    // form announce cash leaving the drawer.
    if (method == PayoutMethod::cashRegister && shift) {
        QWidget *drawer = consequence(u"point_of_sale"_s, l10n.tr(texts::consequenceDrawer).arg(amountText));
        drawer->setObjectName(u"payout-drawer"_s);
        addTo(consequences_, {drawer});
    }
    addTo(consequences_, {consequence(u"undo"_s, l10n.tr(texts::consequenceVoid))});
}

// Reads the state afresh instead of relying on the last render, so a click that arrives while a
// save runs, or after the shift has changed, is judged by the current values.
void PayoutForm::save_clicked_() {
    auto flow = context_.read(payoutFormProvider.notifier());
    const PayoutFormState form = flow->state();
    if (form.saving) return;
    const PosContextValue pos = context_.read(posContextProvider);
    const std::optional<Shift> shift = context_.read(shiftProvider);
    const PayoutMethod method = payoutMethodOf(form.chosen, shift.has_value(), canDo(pos, u"pos.cash.manage"_s));
    const PayoutCheck check = checkPayout(form.amountText, form.note, row_.pendingMinor, method, shift.has_value());
    if (!check.canSave()) return;
    // The action below captures these copies and the flow, not the form, so its arguments stay as
    // they were at the click.
    Scope *scope = &context_.scope();
    const ReportRange range = range_;
    const QString staffId = row_.id;
    const std::int64_t pending = row_.pendingMinor;
    const QString name = row_.name;
    // Said on the window: the sheet closes first.
    const AppToast window = AppToast::of(&context_.navigator());
    // The flow's save reports failure by throwing. An overlap refusal gets its wording from
    // payoutRefusalText, and other failures are shown with the message startAction supplies,
    // except the unknown outcome, which render_ puts on the form.
    startAction(
        this,
        [flow, scope, pending, method, range, staffId] { return flow->save(*scope, pending, method, range, staffId); },
        {.busyButton = save_,
         .describe = payoutRefusalText,
         .onFailure =
             [this](const ActionFailure &f) {
                 const auto *api = f.as<ApiException>();
                 // An unknown outcome is said on the form itself, above its buttons.
                 if (!api || api->code() != QLatin1String(kWriteOutcomeUnknown))
                     detail::showActionFailure(this, f.message);
             }},
        [this, name, window](const std::optional<StaffPayout> &payout) {
            // Without a payout there is nothing to announce, and the sheet stays open.
            if (!payout) return;
            // The text is prepared before the sheet closes because it needs context_, a member of
            // this form.
            const QString done = context_.texts().tr(texts::payoutDone).arg(name);
            closeSheet(this, true);
            window.success(done);
        });
    screen_->renderNow();
}

}  // namespace ovra

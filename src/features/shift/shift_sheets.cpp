/*
 * Builds the two modal sheets of an open shift: one records a cash movement, the other shows and
 * prints the X report. In the cash sheet, keys, chips and typing all go into the CashMovementFlow.
 * The ScreenWatcher then calls render_, which copies the flow's state back into the widgets, so
 * the widgets hold no figures of their own. Saving goes through startAction, refreshes the shift
 * summary and closes the sheet. The report sheet works from the shift and summary handed to it and
 * stays open after printing. Both show functions are coroutines that finish when their sheet
 * closes.
 */
#include "features/shift/shift_sheets.h"

#include "core/hardware/printer/printer_service.h"
#include "core/money/money.h"
#include "core/state/shift_controller.h"
#include "core/state/shift_summary.h"
#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "features/shift/shift_flows.h"
#include "features/shift/shift_rules.h"
#include "features/shift/shift_texts.h"
#include "features/shift/shift_views.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_button.h"
#include "widgets/cards/pos_text_field.h"
#include "widgets/kit/amount_keypad.h"
#include "widgets/kit/receipt_paper.h"
#include "widgets/navigation/root_navigator.h"
#include "widgets/navigation/screen_watcher.h"
#include "widgets/overlay/app_sheet.h"
#include "widgets/overlay/app_toast.h"
#include "widgets/overlay/run_action.h"

#include <QBoxLayout>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = shift_texts;

namespace {

// Passed as maxHeightFactor for the cash movement sheet. It is larger than the 0.84 of the report
// because amount, chips, reason field and keypad are stacked in one column.
constexpr double kKeypadSheet = 0.94;

// A chip that fills the reason field: the secondary button, small, round-ended and as wide as its label.
constexpr ButtonStyle kChip = kSecondaryButton.withHeight(ButtonHeight::small)
                                  .withPadding(Space::l)
                                  .withRadius(ButtonHeight::small / 2.0)
                                  .withExpand(false);

}  // namespace

// The kind is compared with "in" wherever wording is chosen, and it is also handed to the flow on
// saving. The currency only formats the amount; it takes no part in what is saved.
CashMovementBody::CashMovementBody(ScreenContext context, QString currency, QString kind, QWidget *parent)
    : QWidget(parent), context_(context), currency_(std::move(currency)), kind_(std::move(kind)) {
    setObjectName(u"cash-movement"_s);
    const AppLocalizations &l10n = context_.texts();
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(Space::xxl, Space::m, Space::xxl, Space::m);
    v->setSpacing(Space::m);
    amount_ = shiftText(PosType::money(TypeSize::pageTitle, 800), &AppColors::ink, u"cash-movement-amount"_s);
    amount_->setAlignment(Qt::AlignCenter);
    v->addWidget(amount_);
    amountError_ =
        shiftText(PosType::text(TypeSize::caption, 600), &AppColors::danger, u"cash-movement-amount-error"_s);
    amountError_->setAlignment(Qt::AlignCenter);
    // The sentence is set once here and the label starts hidden; render_ afterwards switches only
    // its visibility, following amountUnclean().
    amountError_->setText(l10n.tr(texts::amountUnclean));
    amountError_->setVisible(false);
    v->addWidget(amountError_);

    auto *chips = new QHBoxLayout;
    chips->setSpacing(Space::s);
    int index = 0;
    // Each chip captures its text by value, since the loop variable is a reference that ends with
    // its pass. A click replaces the whole reason in the flow, and the field follows through
    // render_. Object names count from 0: cash-movement-chip-0, cash-movement-chip-1 and so on.
    for (const QString &text : movementReasons(kind_, l10n)) {
        auto *chip = new AppButton(text, kChip);
        chip->setObjectName(u"cash-movement-chip-%1"_s.arg(index++));
        connect(chip, &QAbstractButton::clicked, this, [this, text] { flow_()->setReason(text); });
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    v->addLayout(chips);

    // Typing goes to the flow on each change, so the field and the chips write to the same place
    // and the last one wins. Enter in the field saves, just as Enter on the keypad does.
    reason_ =
        new PosTextField(PosTextFieldOptions{.label = l10n.tr(texts::reason),
                                             .onChanged = [this](const QString &text) { flow_()->setReason(text); },
                                             .onSubmitted = [this](const QString &) { saveMovement_(); },
                                             .maxLength = 120});
    reason_->setObjectName(u"cash-movement-reason"_s);
    v->addWidget(reason_);

    // The keypad reports keys and keeps no link to the amount label: a key goes through pressKey
    // to the flow, and the label changes on the next render_.
    keypad_ = new AmountKeypad(AmountKeypadOptions{}, 50);
    keypad_->setObjectName(u"cash-movement-keypad"_s);
    connect(keypad_, &AmountKeypad::keyPressed, this, [this](const QString &key) { pressKey(key); });
    // The keyboard types the amount while the reason field does not have it; Enter saves.
    keypad_->takeKeyboard([this] { saveMovement_(); });
    v->addWidget(keypad_);

    // The button is made here because render_ sets its label and enabled state, but it is not
    // added to this layout. showCashMovementSheet fetches it with saveButton() and places it among
    // the sheet's actions, outside the body's column.
    save_ = new AppButton(QString(), kFilledButton);
    save_->setObjectName(u"cash-movement-save"_s);
    connect(save_, &QAbstractButton::clicked, this, [this] { saveMovement_(); });

    // Started last on purpose: render_ dereferences amount_, amountError_, reason_ and save_, so
    // all four must exist before the watcher can call it. A new widget that render_ touches has to
    // be created above this point.
    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    screen_->watch(cashMovementFlowProvider);
    screen_->start();
}

// Looked up on each call instead of being kept in a member. The shared pointer lets a caller such
// as saveMovement_ hold the flow beyond the call.
std::shared_ptr<CashMovementFlow> CashMovementBody::flow_() const {
    return context_.read(cashMovementFlowProvider.notifier());
}

// Reads the current state at the time of the call, in minor units: in a currency with two
// decimals, 250.00 is 25000.
std::int64_t CashMovementBody::amountMinor() const {
    return context_.read(cashMovementFlowProvider).amountMinor();
}

QString CashMovementBody::reason() const {
    return context_.read(cashMovementFlowProvider).reason;
}

// Keypad presses come through here too, so calling it from outside has the same effect as a press.
void CashMovementBody::pressKey(const QString &key) {
    flow_()->pressKey(key);
}

// Copies one snapshot of the state into the widgets, so the label, the error, the button text and
// the enabled state agree with each other. The amount is formatted once and appears both in the
// large label and on the button.
void CashMovementBody::render_() {
    const AppLocalizations &l10n = context_.texts();
    const CashMovementState state = context_.read(cashMovementFlowProvider);
    const QString amount = formatMoney(state.amountMinor(), currency_);
    amount_->setText(amount);
    amountError_->setVisible(state.amountUnclean());
    if (reason_->text() != state.reason) reason_->setText(state.reason);  // a chip's reason; typing is already there
    // Only the exact kind "in" gives the adding wording; any other value reads as taking cash out.
    // showCashMovementSheet makes the same comparison for the title and icon, so the two must
    // change together.
    save_->setText(l10n.tr(kind_ == u"in"_s ? texts::addAmount : texts::takeOutAmount).arg(amount));
    save_->setEnabled(state.canSave());
}

// Three routes lead here: the button, Enter in the reason field and Enter taken by the keypad. The
// last two do not pass through the button, so its disabled state cannot stop them and canSave() is
// checked again.
void CashMovementBody::saveMovement_() {
    const auto flow = flow_();
    if (!flow->state().canSave()) return;
    // The save and busy callbacks work on copies of the flow pointer and the kind, so neither has
    // to reach back into this widget while the save runs.
    const QString kind = kind_;
    Scope *scope = &context_.scope();
    startAction(
        this, [flow, kind] { return flow->save(kind); },
        {.busy = [flow](bool on) { flow->setBusy(on); },
         .busyButton = save_,
         // Without an open shift nothing was queued: that is no saved movement.
         .describe = [](const std::exception_ptr &error, const AppLocalizations &l10n) -> std::optional<QString> {
             // Two failures get their own sentence: an incomplete form and a missing open shift.
             // Any other error returns nullopt, meaning this callback has no wording for it.
             if (failureAs<FormNotReady>(error)) return l10n.tr(texts::movementNotReady);
             if (failureAs<StateError>(error)) return l10n.tr(texts::movementNoShift);
             return std::nullopt;
         },
         .onSuccess =
             [this, scope] {
                 // The summary was computed before this movement, so it is invalidated here to
                 // make its readers fetch figures that include it.
                 scope->invalidate(shiftSummaryProvider);
                 // The text and the toast target are taken before closeSheet, because both come
                 // from the body's context and the body belongs to the sheet being closed. After
                 // the close only these locals are used.
                 const QString saved = context_.texts().tr(texts::movementSaved);
                 // Said on the window: the sheet closes first.
                 const AppToast window = AppToast::of(&context_.navigator());
                 closeSheet(this, true);
                 window.success(saved);
             }});
}

// Context, currency and kind are taken by value, so the coroutine keeps its own copies while it is
// suspended and the caller's strings may go away meanwhile.
QCoro::Task<> showCashMovementSheet(QWidget *over, ScreenContext context, QString currency, QString kind) {
    const AppLocalizations &l10n = context.texts();
    const bool in = kind == u"in"_s;
    const QString title = l10n.tr(in ? texts::cashIn : texts::cashOut);
    QCoro::Task<std::optional<bool>> sheet =
        showAppSheet<bool>(over, [context, currency, kind, title, in]() -> QWidget * {
            auto *body = new CashMovementBody(context, currency, kind);
            // The save button is taken out of the body and given to the sheet as its action, while
            // the body still drives its label and state.
            AppButton *save = body->saveButton();
            return new AppSheet({.icon = in ? u"add"_s : u"remove"_s,
                                 .title = title,
                                 .titleKey = u"cash-movement-title"_s,
                                 .child = body,
                                 .actions = {save},
                                 .maxHeightFactor = kKeypadSheet,
                                 // The badge beside the title: on the smallest window the keypad's last row
                                 // then fits above the button without scrolling.
                                 .compactHeader = true});
        });
    co_await std::move(sheet);
}

namespace {

// Turns one report row into a widget. A divider returns before any text is read and a heading uses
// only its label. For the rest, a count of 12 prints as "12", while the other kinds treat the
// number as minor units and format it as money.
QWidget *reportRow(const ReportRow &row, const QString &currency) {
    if (row.kind == ReportRow::Kind::divider) {
        auto *holder = new QWidget;
        auto *h = new QVBoxLayout(holder);
        h->setContentsMargins(0, Space::s, 0, Space::s);
        h->addWidget(new DashedDivider);
        return holder;
    }
    if (row.kind == ReportRow::Kind::heading) return new AppText(row.label, PosType::caps(), &AppColors::muted);
    auto *line = new QWidget;
    auto *h = new QHBoxLayout(line);
    h->setContentsMargins(0, Space::xxs, 0, Space::xxs);
    h->setSpacing(Space::m);
    const int weight = row.strong ? 800 : 500;
    auto *label = new AppText(row.label, PosType::text(TypeSize::label, weight), &AppColors::ink);
    h->addWidget(label, 1);
    const QString amount =
        row.kind == ReportRow::Kind::count ? QString::number(row.amount) : formatMoney(row.amount, currency);
    auto *value = new AppText(amount, PosType::money(TypeSize::label, row.strong ? 800 : 600), &AppColors::ink);
    value->setObjectName(u"x-report-amount"_s);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    h->addWidget(value);
    line->setObjectName(u"x-report-row"_s);
    // The label and the amount are separate texts on screen; joining them gives assistive tools
    // one phrase for the line, such as "Cash sales: " followed by the amount.
    line->setAccessibleName(row.label + u": "_s + amount);
    return line;
}

}  // namespace

// Shift and summary are copies, so the sheet is a snapshot: sales made while it is open do not
// change the rows.
QCoro::Task<> showShiftReportSheet(QWidget *over, ScreenContext context, Shift shift, ShiftSummary summary) {
    const AppLocalizations &l10n = context.texts();
    const QString currency = currencyOf(context.read(posContextProvider));
    QCoro::Task<std::optional<bool>> sheet =
        showAppSheet<bool>(over, [context, shift, summary, currency, &l10n]() -> QWidget * {
            auto *content = new QWidget;
            content->setObjectName(u"x-report"_s);
            auto *v = new QVBoxLayout(content);
            v->setContentsMargins(0, 0, 0, 0);
            v->setSpacing(0);
            for (const ReportRow &row : shiftReportRows(summary, l10n)) v->addWidget(reportRow(row, currency));
            auto *paper = new ReceiptPaper(content);
            auto *print = new AppButton(u"print"_s, l10n.tr(texts::print), kFilledButton);
            print->setObjectName(u"x-report-print"_s);
            auto printer = context.read(printerServiceProvider);
            // The click handler holds the same shift and summary that filled the rows, so the
            // paper carries the figures shown on screen. The button is also the connection's
            // context object, which ends the connection when the button is destroyed.
            QObject::connect(print, &QAbstractButton::clicked, print, [context, printer, shift, summary, print] {
                // A second click while a print is running is dropped, so one report is not sent
                // twice.
                if (print->isBusy()) return;
                startAction(
                    print, [printer, shift, summary] { return printer->printShiftReport(shift, summary, false); },
                    {.busyButton = print},
                    [context, print](PrintOutcome outcome) {
                        const AppLocalizations &words = context.texts();
                        const AppToast toast = AppToast::of(print);
                        // A missing printer is reported as information and a failed print as an
                        // error. None of the outcomes closes the sheet, so the user can try again.
                        switch (outcome) {
                            case PrintOutcome::ok:
                                toast.success(words.tr(texts::printed));
                                break;
                            case PrintOutcome::notConfigured:
                                toast.info(words.tr(texts::noPrinter));
                                break;
                            case PrintOutcome::failed:
                                toast.error(words.tr(texts::printFailed));
                                break;
                        }
                    });
            });
            return new AppSheet({.icon = u"receipt_long"_s,
                                 .title = l10n.tr(texts::xReport),
                                 .titleKey = u"x-report-title"_s,
                                 .subtitle = l10n.tr(texts::shiftNumber).arg(shift.number),
                                 .child = paper,
                                 .actions = {print},
                                 .maxHeightFactor = 0.84});
        });
    co_await std::move(sheet);
}

}  // namespace ovra

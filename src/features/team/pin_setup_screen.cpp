/*
 * Shows the two rounds of choosing a PIN full screen and completes with the confirmed PIN. Pad
 * taps and keyboard keys go to the same flow, and render_ then redraws texts, dots and buttons
 * from the flow's state. The widgets therefore keep no copy of the digits, and the rules about
 * length, easy PINs and matching stay in the flow.
 */
#include "features/team/pin_setup_screen.h"

#include "core/async/clock.h"
#include "core/theme/spacing.h"
#include "features/team/pin_setup_flow.h"
#include "features/team/team_texts.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_text.h"
#include "widgets/base/layout_tools.h"
#include "widgets/base/typing_target.h"
#include "widgets/cards/cards.h"
#include "widgets/kit/pin_pad.h"
#include "widgets/navigation/screen_watcher.h"
#include "widgets/overlay/app_sheet.h"

#include <QKeyEvent>
#include <QPainter>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = team_texts;

namespace {
constexpr int kPinMainWidth = 420;   // the main button's widest
constexpr int kPinProblemSlot = 44;  // two lines of the problem text, kept even when empty so nothing moves
}  // namespace

QCoro::Task<std::optional<QString>> showPinSetup(QWidget *over, ScreenContext context, QString personName) {
    auto build = [context, personName]() -> QWidget * { return new PinSetupScreen(context, personName); };
    auto showing = showAppFullScreen<QString>(over, std::move(build));
    co_return co_await std::move(showing);
}

PinSetupScreen::PinSetupScreen(ScreenContext context, QString personName, QWidget *parent)
    : QWidget(parent),
      context_(context),
      opening_(context.openFlow(pinSetupFlowProvider)),
      name_(std::move(personName)) {
    setObjectName(u"team-pin-setup"_s);
    // Clicking or tabbing can bring the keyboard back to the screen after a button has taken it.
    setFocusPolicy(Qt::StrongFocus);
    markTakesTyping(this);
    auto *close = new CloseCircleButton([this] { dismissSheet(this); });
    close->setObjectName(u"team-pin-close"_s);
    small_ = new AppText(QString(), TextRole::label);
    small_->setAlignment(Qt::AlignCenter);
    heading_ = new AppText(QString(), TextRole::heading);
    heading_->setAlignment(Qt::AlignCenter);
    hint_ = new AppText(QString(), TextRole::secondary);
    hint_->setAlignment(Qt::AlignCenter);
    dots_ = new PinDots;
    dots_->setObjectName(u"team-pin-dots"_s);
    problem_ = new AppText(QString(), textRoleStyle(TextRole::label), &AppColors::danger);
    problem_->setObjectName(u"team-pin-problem"_s);
    problem_->setAlignment(Qt::AlignCenter);
    problem_->setMaxLines(2);
    problem_->setFixedHeight(kPinProblemSlot);
    // The handlers use screen_, which is assigned further down; that works because they run on a
    // tap, after the constructor has ended.
    pad_ = new PinPad(PinPad::Config{.onDigit =
                                         [this](const QString &d) {
                                             flow()->digit(d);
                                             screen_->renderNow();
                                         },
                                     .onErase =
                                         [this] {
                                             flow()->erase();
                                             screen_->renderNow();
                                         },
                                     .onSubmit = [this] { submit_(); }});
    pad_->setObjectName(u"team-pin-pad"_s);
    main_ = new AppButton(QString(), kFilledButton);
    main_->setObjectName(u"team-pin-main"_s);
    main_->setMaximumWidth(kPinMainWidth);
    connect(main_, &QAbstractButton::clicked, this, [this] { submit_(); });

    setLayout(col(Space::m,
                  {aligned(close, Qt::AlignLeft), small_, heading_, hint_, gap(Space::s),
                   aligned(dots_, Qt::AlignCenter), problem_, grow(pad_), aligned(main_, Qt::AlignHCenter)},
                  {.margins = Space::all(Space::xxl)}));
    // The watcher comes after all the widgets because render_ writes to each of them, and their
    // texts stay empty until it runs.
    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    screen_->watch(opening_.cell());
    screen_->start();
}

std::shared_ptr<PinSetupFlow> PinSetupScreen::flow() const {
    return opening_.notifier();
}

void PinSetupScreen::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), AppColors::paper());
}

void PinSetupScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The screen is the PIN's field: it has the keyboard from the moment it shows.
    setFocus(Qt::OtherFocusReason);
}

// Digits typed on a keyboard work as the pad's keys.
void PinSetupScreen::keyPressEvent(QKeyEvent *event) {
    // text() gives the character typed, so the top row and the numeric keypad both arrive here as
    // the same digits.
    const QString text = event->text();
    if (text.size() == 1 && text.front() >= u'0' && text.front() <= u'9') {
        flow()->digit(text);
    } else if (event->key() == Qt::Key_Backspace) {
        flow()->erase();
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter gets here even while the main button is disabled; the flow's own length check
        // stops a short entry. submit_ renders or closes by itself, so the shared render below is
        // skipped.
        submit_();
        return;
    } else {
        QWidget::keyPressEvent(event);
        return;
    }
    screen_->renderNow();
}

void PinSetupScreen::render_() {
    const AppLocalizations &l10n = context_.texts();
    const PinSetupState state = flow()->state();
    small_->setText(l10n.tr(texts::pinOf).arg(name_));
    heading_->setText(l10n.tr(state.confirming ? texts::pinTypeAgain : texts::pinTypeNew));
    hint_->setText(l10n.tr(state.confirming ? texts::pinHintSecond : texts::pinHintFirst));
    // After a refusal the entry is empty and the problem still set, so the dots get a length of 0
    // with the problem flag until the next digit clears it.
    dots_->setState(static_cast<int>(state.entry.size()), state.problem != PinProblem::none, std::nullopt);
    problem_->setText(state.problem == PinProblem::easy       ? l10n.tr(texts::pinEasy)
                      : state.problem == PinProblem::mismatch ? l10n.tr(texts::pinMismatch)
                                                              : QString());
    // With 12 typed, canSubmit is false and the entry is not empty; from the fourth digit on both
    // flags are true.
    pad_->setState(true, flow()->canSubmit(), !state.entry.isEmpty());
    main_->setText(l10n.tr(state.confirming ? texts::pinUse : texts::pinContinue));
    main_->setEnabled(flow()->canSubmit());
}

// Closes only on a confirmed PIN. Without one, the flow has moved to the second round, set a
// problem or ignored a short entry, and one render covers all three. The date is read at each
// submit, so a screen left open over New Year checks against the new year.
void PinSetupScreen::submit_() {
    if (const auto pin = flow()->submit(context_.clock().now().date())) {
        closeSheet(this, *pin);
        return;
    }
    screen_->renderNow();
}

}  // namespace ovra

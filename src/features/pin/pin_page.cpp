/*
 * Turns the state of PinFlow into widgets and sends it the keys. The pad and the keyboard share
 * typeDigit, erase and submit, which change the flow and then redraw without waiting for the
 * watcher; the watcher redraws when the flow or the roster changes. A refused sign-in returns
 * through the failure callback of submit, which updates the flow, redraws and then shakes the
 * dots. PIN, busy flag and problem live in the flow alone, so render_ can run at any time and
 * reads them afresh.
 */
#include "features/pin/pin_page.h"

#include "core/router/router_nav.h"
#include "core/state/admin/admin_cells.h"
#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "core/ui_rules/initials.h"
#include "features/pin/pin_flow.h"
#include "features/pin/pin_texts.h"
#include "widgets/base/app_icon.h"
#include "widgets/base/layout_tools.h"
#include "widgets/cards/cards.h"
#include "widgets/kit/avatars.h"
#include "widgets/kit/kit_paint.h"
#include "widgets/kit/pin_pad.h"
#include "widgets/navigation/root_navigator.h"
#include "widgets/navigation/screen_watcher.h"
#include "widgets/overlay/run_action.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>
#include <numbers>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = pin_texts;

namespace {
constexpr int kShakeMs = 420;
constexpr int kPinBackSide = 48;            // the back circle
constexpr int kPinDotsHeight = 24;          // the dots and their shake
// 204 for the dots plus 40 spare, which leaves 20 on each side for a shake that swings less than
// 10 either way.
constexpr int kPinDotsWidth = 6 * 34 + 40;  // six dots and the room they shake in
constexpr int kPinStatusIcon = 18;          // as high as the status line
constexpr int kPinAvatar = 72;
}  // namespace

PinPage::PinPage(ScreenContext context, QString employeeId, std::optional<RosterEntry> entry, QWidget *parent)
    : QWidget(parent), context_(context), employeeId_(std::move(employeeId)) {
    setObjectName(QStringLiteral("pin-page"));
    // The page itself takes the keyboard. The back button and the pad are set to NoFocus so that
    // clicking them does not take the keys away from keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);

    auto *backButton = new CloseCircleButton([this] { back(); }, kPinBackSide);
    backButton->setObjectName(QStringLiteral("pin-back"));
    backButton->setFocusPolicy(Qt::NoFocus);
    back_ = backButton;

    halves_ = new QBoxLayout(QBoxLayout::TopToBottom);
    halves_->setSpacing(Space::l);
    setLayout(col(Space::s, {row(Space::none, {backButton, stretch()}), grow(halves_)},
                  {.margins = QMargins(Space::xxl, Space::xl, Space::xxl, Space::xxl)}));

    identity_ = colWidget(Space::s, {});

    // The dots sit in a plain holder without a layout: placeDots_ moves them by hand, and a layout
    // would pull them back during the shake.
    dotsHolder_ = new QWidget;
    dots_ = new PinDots(dotsHolder_);
    dotsHolder_->setFixedHeight(kPinDotsHeight);
    dotsHolder_->setMinimumWidth(kPinDotsWidth);

    statusIcon_ = new AppIcon(QStringLiteral("lock_clock"), kPinStatusIcon, [] { return AppColors::danger(); });
    status_ = new AppText;
    status_->setObjectName(QStringLiteral("pin-status"));
    status_->setAlignment(Qt::AlignCenter);
    auto *statusRow = rowWidget(Space::xs, {statusIcon_, status_});
    auto *left =
        colWidget(Space::l, {stretch(), aligned(identity_, Qt::AlignHCenter), aligned(dotsHolder_, Qt::AlignHCenter),
                             aligned(statusRow, Qt::AlignHCenter), stretch()});
    // The identity half must be added before the pad: resizeEvent sets the stretches by index, 0
    // for this half and 1 for the pad.
    halves_->addWidget(left, 2);

    pad_ = new PinPad(PinPad::Config{.onDigit = [this](const QString &d) { typeDigit(d); },
                                     .onErase = [this] { erase(); },
                                     .onSubmit = [this] { submit(); }});
    pad_->setFocusPolicy(Qt::NoFocus);
    halves_->addWidget(colWidget(Space::none, {pad_}, {.margins = Space::all(Space::xxl)}), 3);

    shake_ = new QVariantAnimation(this);
    shake_->setDuration(kShakeMs);
    shake_->setStartValue(0.0);
    shake_->setEndValue(1.0);
    connect(shake_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        const double t = v.toDouble();
        // A fading sine: 6π over the run makes three full swings, and the factor (1 - t) shrinks
        // them to nothing. At t = 1/12 the sine is 1, so the offset is 10 * 11/12, about 9 pixels
        // to the right; at t = 1 it is 0, so the dots end centred.
        placeDots_(std::sin(6 * std::numbers::pi * t) * 10 * (1 - t));
    });

    // Comes before the watcher starts, so a lock brought by the route is already in the state it
    // renders. The watcher in turn comes after all widgets, because render_ touches them without
    // null checks.
    flow()->open(std::move(entry));
    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    screen_->watch(pinFlowProvider(employeeId_));
    screen_->watch(rosterProvider);
    screen_->start();
}

std::shared_ptr<PinFlow> PinPage::flow() const {
    return context_.read(pinFlowProvider(employeeId_).notifier());
}

const QString &PinPage::pin() const {
    return flow()->state().pin;
}

bool PinPage::busy() const {
    return flow()->state().busy;
}

std::optional<PinProblem> PinPage::problem() const {
    return flow()->state().problem;
}

void PinPage::typeDigit(const QString &digit) {
    const bool full = flow()->typeDigit(digit);
    screen_->renderNow();  // the key shows in the dots at once
    if (full) submit();
}

void PinPage::erase() {
    flow()->erase();
    screen_->renderNow();
}

void PinPage::submit() {
    auto flow = this->flow();
    // A short PIN, a running request or a block ends here quietly, before any action starts; Enter
    // on the keyboard reaches this point whatever the pad shows.
    if (!flow->canSubmit()) return;
    // The refusal is said in the status line, never as a toast; success leaves the page busy until the router
    // takes it away.
    startAction(this, [flow] { return flow->signIn(); }, {.onFailure = [this, flow](const ActionFailure &failure) {
                    // The order matters: refused empties the PIN and stores the problem, the
                    // redraw shows that and centres the dots, and only then does the shake move
                    // them.
                    flow->refused(failure.error, context_.texts());
                    screen_->renderNow();
                    // start() does nothing on a running animation, so it is stopped first to let a
                    // quick second refusal shake from the beginning.
                    shake_->stop();
                    shake_->start();
                    setFocus(Qt::OtherFocusReason);  // the keyboard types the next try
                }});
    screen_->renderNow();
}

void PinPage::back() {
    context_.back(u"/roster"_s);
}

void PinPage::render_() {
    const AppLocalizations &l10n = context_.texts();
    const PinState state = flow()->state();
    const std::optional<RosterEntry> entry = flow()->entry();
    back_->setToolTip(l10n.tr(texts::back));
    back_->setAccessibleName(l10n.tr(texts::back));
    renderIdentity_(entry, l10n);
    const bool wrong = state.problem && std::holds_alternative<PinWrong>(*state.problem);
    // Stays empty when the roster gives no length, although pinLengthFor would answer 6: the dots
    // are told that the length is unknown instead of a guess.
    const std::optional<int> length =
        entry && entry->pinLength ? std::optional<int>(pinLengthFor(entry)) : std::nullopt;
    dots_->setState(int(state.pin.size()), wrong, length);
    // The new state may have changed the width of the dots, so they are centred again. During a
    // shake the next animation step sets the offset anew.
    placeDots_(0);
    const bool blocked = pinInputBlocked(state.problem);
    // The 4 repeats the minimum in PinFlow::canSubmit. Change both together, or the pad and submit
    // disagree on when a PIN is long enough.
    pad_->setState(!state.busy && !blocked, state.pin.size() >= 4, !state.pin.isEmpty());
    statusIcon_->setVisible(state.problem && std::holds_alternative<PinLocked>(*state.problem));
    status_->setText(pinStatusText(state.problem, state.busy, l10n));
    if (state.problem)
        status_->setStyle(PosType::text(TypeSize::body, 600), &AppColors::danger);
    else
        status_->setStyle(PosType::text(TypeSize::body, 400), &AppColors::muted);
}

void PinPage::placeDots_(double offset) {
    const int x = (dotsHolder_->width() - dots_->width()) / 2 + int(std::lround(offset));
    dots_->move(x, (dotsHolder_->height() - dots_->height()) / 2);
}

void PinPage::renderIdentity_(const std::optional<RosterEntry> &entry, const AppLocalizations &l10n) {
    const IdentityShown now{entry, l10n.localeName()};
    // Each key press renders, so without this check the avatar and the labels would be rebuilt per
    // digit. The language is part of the comparison because the greeting is translated.
    if (identityShown_ == now) return;
    identityShown_ = now;
    auto *layout = static_cast<QVBoxLayout *>(identity_->layout());
    // takeAt hands over the layout item but not its widget, so both are released here: the item at
    // once, the widget through deleteLater, which is sound even if one of its own events led to
    // this render.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    layout->setSpacing(Space::s);
    if (!entry) {
        auto *headline = new AppText;
        headline->setObjectName(u"pin-greeting"_s);
        headline->setText(l10n.tr(texts::enterYourPin));
        headline->setStyle(AppTextTheme::headlineMedium(), &AppColors::ink);
        headline->setAlignment(Qt::AlignCenter);
        layout->addWidget(headline, 0, Qt::AlignHCenter);
        return;
    }
    const QColor colour = roleColor(entry->role.color.value_or(QString()), AppColors::accent());
    layout->addWidget(new PersonAvatar(entry->name, kPinAvatar, colour, entry->photoUrl.value_or(QString())), 0,
                      Qt::AlignHCenter);
    auto *hello = new AppText;
    hello->setObjectName(u"pin-greeting"_s);
    hello->setText(l10n.tr(texts::hi).arg(entry->name));
    hello->setStyle(AppTextTheme::headlineMedium(), &AppColors::ink);
    hello->setAlignment(Qt::AlignCenter);
    layout->addWidget(hello, 0, Qt::AlignHCenter);
    if (!entry->role.name.isEmpty())
        layout->addWidget(new StatusPill(entry->role.name, StatusTone::accent), 0, Qt::AlignHCenter);
}

void PinPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), AppColors::paper());
}

void PinPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
    placeDots_(0);
}

void PinPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Side by side needs both a landscape shape and 700 pixels: 1000 x 700 gives two equal halves,
    // while 650 x 500 stays stacked at 2 to 3 in height.
    const bool wide = width() > height() && width() >= 700;
    halves_->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    halves_->setStretch(0, wide ? 1 : 2);
    halves_->setStretch(1, wide ? 1 : 3);
    placeDots_(0);
}

void PinPage::keyPressEvent(QKeyEvent *event) {
    // A held key counts once; otherwise holding a digit would fill the PIN and submit it.
    if (event->isAutoRepeat()) {
        event->ignore();
        return;
    }
    const QString text = event->text();
    // QChar::isDigit also accepts the digits of other scripts, so the ASCII bound keeps the PIN to
    // 0-9.
    if (text.size() == 1 && text.at(0).unicode() < 128 && text.at(0).isDigit()) {
        typeDigit(text);
    } else if (event->key() == Qt::Key_Backspace) {
        erase();
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        submit();
    } else {
        // Ignored keys go on to the parent widget, so shortcuts handled further up still work.
        event->ignore();
        return;
    }
    event->accept();
}

}  // namespace ovra

/*
 * Shows the starting cash and opens the register with it, or, without the right to manage cash,
 * shows a notice with a button to change the cashier. Keypad keys go to OpenShiftFlow, and render_
 * reads the flow's state and the staff context back into the widgets. The button and the Enter key
 * both end in open_, which tests the conditions itself before it runs the flow's open. The flow
 * stays busy after a success and is freed after a failure.
 */
#include "features/shift/open_shift_page.h"

#include "core/money/money.h"
#include "core/state/auth_cells.h"
#include "core/state/session_context.h"
#include "core/theme/type_scale.h"
#include "features/shift/shift_flows.h"
#include "features/shift/shift_texts.h"
#include "features/shift/shift_views.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_button.h"
#include "widgets/cards/cards.h"
#include "widgets/cards/states.h"
#include "widgets/kit/amount_keypad.h"
#include "widgets/navigation/screen_watcher.h"
#include "widgets/overlay/run_action.h"

#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QPainter>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = shift_texts;

namespace {
constexpr int kOpenColumn = 520;

// Whether the business sells only with an open shift (then the route table keeps a cashier on this page).
bool shiftRequired(const PosContextValue &pos) {
    // The outer optional is the cell's value, the inner one the context itself. If either is empty
    // the answer is false, so the back button shows as long as the setting is unknown.
    const std::optional<std::optional<PosContext>> &context = pos.value();
    return context && *context && (*context)->bootstrap.settings.requireOpenShift;
}
}  // namespace

OpenShiftPage::OpenShiftPage(ScreenContext context, QWidget *parent) : QWidget(parent), context_(context) {
    setObjectName(u"open-shift-page"_s);
    // Lets the page take the focus by click or Tab, so that keys arrive in keyPressEvent when no
    // child has the focus.
    setFocusPolicy(Qt::StrongFocus);
    QVBoxLayout *v = scrolledColumn(this, kOpenColumn, Space::hv(Space::xxl, Space::x3));
    // The way back, for a business that sells without a shift (one that requires it keeps the cashier here).
    back_ = new CloseCircleButton([this] { context_.back(u"/shift"_s); }, 44, {}, &AppColors::ink, this);
    back_->setObjectName(u"open-shift-back"_s);
    back_->setShortcutHint(u"Esc"_s);
    // Stays hidden until render_ has read the setting, so it does not appear for a moment on a
    // page the cashier may not leave.
    back_->hide();
    title_ = shiftText(PosType::title(TypeSize::total, 800), &AppColors::ink, u"open-shift-title"_s);
    v->addWidget(title_);
    v->addSpacing(Space::s);
    subtitle_ = shiftText(PosType::text(TypeSize::body, 400), &AppColors::muted, u"open-shift-subtitle"_s);
    subtitle_->setMaxLines(2);
    v->addWidget(subtitle_);
    v->addSpacing(Space::xxl);

    form_ = new QWidget;
    auto *f = new QVBoxLayout(form_);
    f->setContentsMargins(0, 0, 0, 0);
    f->setSpacing(Space::l);
    auto *cardBody = new QWidget;
    auto *c = new QVBoxLayout(cardBody);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(Space::xs);
    caption_ = shiftText(PosType::caps(), &AppColors::muted);
    c->addWidget(caption_);
    amount_ = shiftText(PosType::money(TypeSize::pageTitle, 800), &AppColors::ink, u"open-shift-amount"_s);
    c->addWidget(amount_);
    hint_ = shiftText(PosType::text(TypeSize::caption, 500), &AppColors::muted, u"open-shift-hint"_s);
    c->addWidget(hint_);
    f->addWidget(new AppCard(cardBody, Space::all(Space::xl)));
    keypad_ = new AmountKeypad(AmountKeypadOptions{}, 60);
    keypad_->setObjectName(u"open-shift-keypad"_s);
    // The typed text is kept in the flow, not in the keypad; the amount on the card and on the
    // button is drawn from there.
    connect(keypad_, &AmountKeypad::keyPressed, this, [this](const QString &key) {
        flow_()->pressKey(key);
        screen_->renderNow();
    });
    // The keyboard types on the keypad: digits, the decimal point, Backspace, Delete; Enter opens.
    keypad_->takeKeyboard([this] { open_(); });
    f->addWidget(keypad_);
    openButton_ = new AppButton(u"lock_open"_s, QString(), kFilledButton);
    openButton_->setObjectName(u"open-shift-submit"_s);
    connect(openButton_, &QAbstractButton::clicked, this, [this] { open_(); });
    f->addWidget(openButton_);
    v->addWidget(form_);

    changeCashierButton_ = new AppButton(u"swap_horiz"_s, QString(), kSecondaryButton);
    changeCashierButton_->setObjectName(u"open-shift-change-cashier"_s);
    changeCashierButton_->setExpand(false);
    connect(changeCashierButton_, &QAbstractButton::clicked, this, [this] { changeCashier_(); });
    locked_ = new EmptyState(u"admin_panel_settings"_s, QString(), QString(), changeCashierButton_);
    locked_->setObjectName(u"open-shift-locked"_s);
    locked_->setMinimumHeight(360);
    v->addWidget(locked_);
    v->addStretch(1);

    // Started after the widgets exist, because render_ sets nearly all of them.
    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    screen_->watch(openShiftFlowProvider);
    screen_->watch(posContextProvider);
    screen_->start();
    setFocus();
}

std::shared_ptr<OpenShiftFlow> OpenShiftPage::flow_() const {
    return context_.read(openShiftFlowProvider.notifier());
}

void OpenShiftPage::render_() {
    const AppLocalizations &l10n = context_.texts();
    const OpenShiftState state = context_.read(openShiftFlowProvider);
    const PosContextValue pos = context_.read(posContextProvider);
    // This one right chooses between the form and the locked notice, and open_ asks for it again.
    const bool may = canDo(pos, QString::fromLatin1(perm::kCashManage));
    const QString currency = currencyOf(pos);
    const QString amount = formatMoney(state.floatMinor(), currency);

    back_->setVisible(!shiftRequired(pos));
    title_->setText(l10n.tr(texts::openTitle));
    subtitle_->setText(l10n.tr(may ? texts::openSubtitle : texts::askSupervisor));
    form_->setVisible(may);
    locked_->setVisible(!may);
    caption_->setText(l10n.tr(texts::startingCash).toUpper());
    amount_->setText(amount);
    hint_->setText(l10n.tr(state.floatUnclean() ? texts::amountUnclean : texts::lastCountHint));
    hint_->setColorRole(state.floatUnclean() ? &AppColors::danger : &AppColors::muted);
    // With a suggestion and nothing typed, the line says where the amount comes from. The first
    // key gives typed a value and hides it, and it stays hidden when the text is deleted again,
    // because an empty string still counts as typed. An unclean amount brings the line back as a
    // warning.
    hint_->setVisible(state.floatUnclean() || (state.suggested.has_value() && !state.typed.has_value()));
    openButton_->setText(l10n.tr(texts::openWith).arg(amount));
    openButton_->setEnabled(!state.busy && !state.floatUnclean());
    locked_->titleText()->setText(l10n.tr(texts::supervisorOpensTitle));
    locked_->messageText()->setText(l10n.tr(texts::askSupervisor));
    changeCashierButton_->setText(l10n.tr(texts::changeCashier));
}

// Enter comes here from the keypad without passing the button, so a disabled button does not stop
// it. Busy, an unclean amount and a missing right are therefore tested again.
void OpenShiftPage::open_() {
    auto flow = flow_();
    if (flow->state().busy || flow->state().floatUnclean()) return;
    if (!canDo(context_.read(posContextProvider), QString::fromLatin1(perm::kCashManage))) return;
    // After a successful open the flow stays busy: the route table moves on to the sell screen.
    startAction(this, [flow] { return flow->open(); },
                {.busy =
                     [flow](bool on) {
                         // A call with false is ignored, so the flag outlasts a success and a
                         // second Enter cannot open the shift twice.
                         if (on) flow->setBusy(true);
                     },
                 .busyButton = openButton_,
                 .onFailure =
                     [this, flow](const ActionFailure &failure) {
                         // The failure path is the one place here that clears the flag; without it
                         // neither the button nor Enter would work again.
                         flow->setBusy(false);
                         detail::showActionFailure(this, failure.message);
                     }});
    screen_->renderNow();
}

// Ends the staff session with the same call CountCashFlow uses to sign out. The action holds the
// auth notifier and not the page.
void OpenShiftPage::changeCashier_() {
    const auto auth = context_.read(authProvider.notifier());
    startAction(this, [auth] { return auth->controller().endShift(); }, {.busyButton = changeCashierButton_});
}

void OpenShiftPage::keyPressEvent(QKeyEvent *event) {
    // isHidden tells whether render_ has hidden the button, so Escape leaves the page under the
    // same rule as a click. When a shift is required, the key goes on to the keypad instead.
    if (event->key() == Qt::Key_Escape && !back_->isHidden()) {
        back_->click();
        return;
    }
    // A key sent to the page itself rather than to the focused widget reaches the keypad the same way.
    if (keypad_->takeKey(event)) return;
    QWidget::keyPressEvent(event);
}

void OpenShiftPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The keyboard comes to the page (typing the float, Escape) unless something of the page already has it.
    const QWidget *focused = QApplication::focusWidget();
    // isAncestorOf is false for the page itself, so a page that already has the focus merely asks
    // for it again. A focused child keeps it.
    if (!focused || !isAncestorOf(focused)) setFocus(Qt::OtherFocusReason);
}

// The back button is a child of the page but in no layout, so its position is set by hand. raise
// keeps it above the scrolled column, which covers the same area.
void OpenShiftPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    back_->move(Space::xl, Space::l);  // over the page's top left corner, as on the other pages above the shell
    back_->raise();
}

void OpenShiftPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), AppColors::paper());
}

}  // namespace ovra

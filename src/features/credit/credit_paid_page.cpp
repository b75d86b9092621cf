/*
 * Turns a finished credit payment into a page with a receipt, and offers printing, sharing and
 * leaving. The constructor builds the widgets once from the stored outcome; after that only the
 * print state changes, and render_() copies it from receiptPrint_ to the buttons and the failure
 * row. The automatic print is queued, so it starts after the constructor has returned. The
 * entrance is a single value from 0 to 1 that showReceiptEntrance() turns into the positions of
 * receipt and stamp; it starts at the first show and is cut to its end when the page is hidden. An
 * event filter on the receipt keeps the stamp at its corner.
 */
#include "features/credit/credit_paid_page.h"

#include "core/async/detach.h"
#include "core/money/money.h"
#include "core/router/router_nav.h"
#include "core/state/session_context.h"
#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "core/theme/motion.h"
#include "widgets/kit/receipt_entrance.h"
#include "features/credit/account/credit_display.h"
#include "features/credit/account/credit_share.h"
#include "features/credit/account/credit_texts.h"
#include "features/sale_actions/reprint.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_icon.h"
#include "widgets/base/app_text.h"
#include "widgets/base/layout_tools.h"
#include "widgets/base/page_frame.h"
#include "widgets/cards/cards.h"
#include "widgets/kit/receipt_paper.h"

#include <QKeyEvent>
#include <QApplication>
#include <QBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QVariantAnimation>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = credit_texts;

namespace {
// The printer is held until the print has answered.
QCoro::Task<PrintOutcome> printPayment(std::shared_ptr<PrinterService> printer,
                                       std::shared_ptr<const CreditPaymentReceipt> receipt) {
    // The co_await matters: the shared pointer passed by value lives in this coroutine's frame
    // until the print ends. Returning the printer's own task instead would let go of it as soon as
    // this function returned.
    co_return co_await printer->printCreditPayment(std::move(receipt));
}

constexpr int kPaidColumn = 560;    // the receipt and the buttons, centred
constexpr int kPaidLineIcon = 18;   // before a receipt line
constexpr int kPaidStampRoom = 92;  // kept free at the receipt's top right for the stamp
constexpr double kPaidStamp = 88;
constexpr int kPaidStampInset = 12;  // the stamp's distance from the receipt's top and right edges
constexpr int kPaidFailedIcon = 20;

// Reads the session as it is at the call, without watching it. Without a session the amounts are
// still written, as Dominican pesos.
QString currencyOfPaid(const ScreenContext &context) {
    const std::optional<PosContext> session = context.read(posContextProvider.notifier())->current();
    return session ? session->bootstrap.business.currencyCode : u"DOP"_s;
}

// The text comes back without a parent, so the caller must put it in a layout or it leaks. Two
// lines at most is the default; the large amounts set it back to one. A key becomes the object
// name, and an empty key leaves the name unset.
AppText *paidText(const QString &text, const TextStyle &style, ColorRole color, const QString &key = {}) {
    auto *t = new AppText(text, style, color);
    t->setMaxLines(2);
    if (!key.isEmpty()) t->setObjectName(key);
    return t;
}

// One receipt line: an optional icon, a label and an amount.
QWidget *paidLine(const QString &icon, const QString &label, const QString &amount, ColorRole amountColor,
                  const QString &key) {
    auto *amountText = paidText(amount, PosType::money(TypeSize::body, 500), amountColor, key);
    return rowWidget(Space::s,
                     {icon.isEmpty() ? nullptr : new AppIcon(icon, kPaidLineIcon, &AppColors::muted),
                      grow(paidText(label, PosType::text(TypeSize::body, 500), &AppColors::ink)), amountText});
}
}  // namespace

// The switch has no default, so a compiler that warns about unhandled enumerators can point at a
// method added later. The return after it answers for a value outside the enumeration.
PayMethod receiptMethodOf(CreditPayMethod method) {
    switch (method) {
        case CreditPayMethod::cash:
            return PayMethod::cash;
        case CreditPayMethod::card:
            return PayMethod::card;
        case CreditPayMethod::transfer:
            return PayMethod::transfer;
        case CreditPayMethod::ovraPay:
            return PayMethod::ovraPay;
        case CreditPayMethod::returned:
            return PayMethod::other;
    }
    return PayMethod::other;
}

// An unknown balance is handed on as unknown, while the thank-you message writes it as 0. The time
// is passed as stored; only the page converts it to local time for display.
CreditPaymentReceipt creditPaymentReceipt(const CreditPaymentOutcome &outcome) {
    return CreditPaymentReceipt{.customerName = outcome.clientName,
                                .amountMinor = outcome.payment.amountMinor,
                                .method = receiptMethodOf(outcome.payment.method),
                                .receivedMinor = outcome.payment.cashReceivedMinor,
                                .changeMinor = outcome.payment.changeMinor,
                                .newBalanceMinor = outcome.balanceAfterMinor,
                                .paidAt = outcome.payment.createdAt};
}

QString creditThanksMessage(const CreditPaymentOutcome &outcome, const QString &currency,
                            const AppLocalizations &l10n) {
    // The three values go into one arg() call, which fills the places in a single pass. With
    // chained calls, a client name containing "%2" would be taken for a place to fill.
    QString message = l10n.tr(texts::thanksMessage)
                          .arg(outcome.clientName, formatMoney(outcome.payment.amountMinor, currency),
                               formatMoney(outcome.balanceAfterMinor.value_or(0), currency));
    if (outcome.account && outcome.account->statementUrl && !outcome.account->statementUrl->isEmpty())
        message += u" "_s + *outcome.account->statementUrl;
    return message;
}

// The print callback reads context_ and outcome_, which are declared before receiptPrint_ and so
// are ready first. The second callback runs render_(), which touches buttons created further down;
// nothing may start a print before they exist.
CreditPaidPage::CreditPaidPage(ScreenContext context, CreditPaymentOutcome outcome, QWidget *parent)
    : QWidget(parent),
      context_(context),
      outcome_(std::move(outcome)),
      receiptPrint_(
          this, context_,
          [this] {
              // Each print gets its own receipt, built from the outcome at that moment and shared
              // with the coroutine, so a running print holds no pointer into the page.
              return printPayment(context_.read(printerServiceProvider),
                                  std::make_shared<const CreditPaymentReceipt>(creditPaymentReceipt(outcome_)));
          },
          [this] { render_(); }) {
    setObjectName(u"credit-paid-page"_s);
    const AppLocalizations &l10n = context_.texts();
    setAccessibleName(l10n.tr(texts::paymentRecorded));
    const QString currency = currencyOfPaid(context_);
    const std::optional<PosContext> session = context_.read(posContextProvider.notifier())->current();
    const CreditPayment &payment = outcome_.payment;

    auto *frame = new PageFrame({.maxWidth = kPaidColumn, .onBack = [this] { context_.nav().pop(); }});
    QVBoxLayout *column = frame->column();

    // The receipt.
    auto *business =
        paidText(session ? session->bootstrap.business.name.toUpper() : QString(), PosType::caps(), &AppColors::ink);
    const QString time = l10n.locale().toString(payment.createdAt.toLocalTime().time(), QLocale::ShortFormat);
    auto *kind = paidText(l10n.tr(texts::paymentCaps) + u" · "_s + time, PosType::text(TypeSize::small, 500),
                          &AppColors::muted, u"credit-paid-kind"_s);
    auto *client =
        paidText(outcome_.clientName, PosType::text(TypeSize::caption, 600), &AppColors::ink, u"credit-paid-client"_s);
    // The heading keeps clear of the stamp over the receipt's top right corner.
    auto *head =
        colWidget(Space::xxs, {business, kind, client, stretch()}, {.margins = QMargins(0, 0, kPaidStampRoom, 0)});
    // A client name on one line could leave the heading shorter than the 88 px stamp. The minimum
    // height keeps the rows below from moving up under it, and the stretch at the end of the
    // heading takes the spare space.
    head->setMinimumHeight(kPaidStampRoom);

    auto *paper = new QWidget;
    auto *pv =
        col(Space::s, {head, new DashedDivider,
                       paidLine(creditMethodIcon(payment.method), creditMethodLabel(l10n, payment.method),
                                formatMoney(payment.amountMinor, currency), &AppColors::ink, u"credit-paid-amount"_s)});
    if (payment.changeMinor >= 1)
        pv->addWidget(paidLine(QString(), l10n.tr(texts::change), formatMoney(payment.changeMinor, currency),
                               &AppColors::money, u"credit-paid-change-line"_s));
    pv->addWidget(new DashedDivider);
    pv->addWidget(paidText(l10n.tr(texts::newBalance).toUpper(), PosType::caps(), &AppColors::muted));
    // An unknown balance gets no figure, so a zero shown here really is a balance of zero.
    if (outcome_.balanceAfterMinor) {
        auto *balance = paidText(formatMoney(*outcome_.balanceAfterMinor, currency),
                                 PosType::money(TypeSize::display, 800), &AppColors::money, u"credit-paid-balance"_s);
        // A long amount shrinks to fit rather than breaking over the two lines paidText() allows.
        balance->setMaxLines(1);
        balance->setFit(TextFit::shrink);
        pv->addWidget(balance);
    }
    paper->setLayout(pv);
    // The printer slot, and under it the receipt at 84 % of the column, centred.
    auto *slot = new PrinterSlot;
    slot->setObjectName(u"credit-paid-slot"_s);
    column->addWidget(slot);
    auto *receipt = new ReceiptPaper(paper);
    receipt->setObjectName(u"credit-paid-receipt"_s);
    auto *receiptHolder = rowWidget(Space::none, {stretch(8), grow(receipt, 84), stretch(8)});
    column->addWidget(receiptHolder);
    // The stamp is a sibling over the receipt's corner rather than its child: the receipt's slide does not carry
    // it, and it lands once the receipt is in place.
    auto *stamp = new PaidStamp(
        PaidStampOptions{.label = l10n.tr(texts::paymentStamp), .size = kPaidStamp, .color = &AppColors::success});
    stamp->setObjectName(u"credit-paid-stamp"_s);
    // The stamp is in no layout, so nothing sizes or places it by itself: adjustSize() gives it
    // its size here, eventFilter() its position, and raise() puts it above the receipt.
    stamp->setParent(receiptHolder);
    stamp->adjustSize();
    stamp->raise();
    receipt_ = receipt;
    stamp_ = stamp;
    // Installed after receipt_ and stamp_ are set, because the filter uses both, and before the
    // first layout, so that the receipt's first move already places the stamp.
    receipt->installEventFilter(this);
    receiptEffect_ = new EntranceEffect;
    // The widget takes ownership of its effect. The page keeps a plain pointer, valid as long as
    // the receipt has this effect; the same goes for the stamp below.
    receipt->setGraphicsEffect(receiptEffect_);
    stampEffect_ = new EntranceEffect;
    stamp->setGraphicsEffect(stampEffect_);
    enter_ = new QVariantAnimation(this);
    enter_->setObjectName(u"credit-paid-enter"_s);
    enter_->setStartValue(0.0);
    enter_->setEndValue(1.0);
    connect(enter_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        showReceiptEntrance(v.toDouble(), receipt_, receiptEffect_, stamp_, stampEffect_);
    });
    // Puts both at the start of the entrance now, so the first paint does not show the receipt
    // already in place.
    showReceiptEntrance(0, receipt_, receiptEffect_, stamp_, stampEffect_);

    if (outcome_.queued) {
        auto *pill = new StatusPill(l10n.tr(texts::soldOffline), StatusTone::warning, u"cloud_off"_s);
        pill->setObjectName(u"credit-paid-offline"_s);
        auto *note = paidText(l10n.tr(texts::offlineNote), PosType::text(TypeSize::caption, 500), &AppColors::muted);
        note->setAlignment(Qt::AlignCenter);
        column->addWidget(colWidget(Space::s, {aligned(pill, Qt::AlignHCenter), note}));
    }
    // The same change as on the receipt line, repeated large for the cashier who hands it over.
    // Exact cash and the other methods without change show neither.
    if (payment.changeMinor > 0) {
        auto *changeCaption = paidText(l10n.tr(texts::change).toUpper(), PosType::caps(), &AppColors::muted);
        auto *change = paidText(formatMoney(payment.changeMinor, currency), PosType::money(TypeSize::hero, 800),
                                &AppColors::money, u"credit-paid-change"_s);
        change->setMaxLines(1);
        change->setFit(TextFit::shrink);
        change->setAlignment(Qt::AlignCenter);
        changeCaption->setAlignment(Qt::AlignCenter);
        column->addWidget(colWidget(Space::xs, {changeCaption, change}));
    }

    // Created without a label; render_() writes it.
    retry_ = new AppButton(QString(), kTextButton);
    retry_->setObjectName(u"credit-paid-print-retry"_s);
    connect(retry_, &QAbstractButton::clicked, this, [this] { receiptPrint_.print(); });
    // The row is built in advance and stays in the column; render_() shows it only while the last
    // print counts as failed.
    printFailed_ = rowWidget(
        Space::s,
        {new AppIcon(u"print_disabled"_s, kPaidFailedIcon, &AppColors::danger),
         grow(paidText(l10n.tr(texts::couldNotPrint), PosType::text(TypeSize::label, 600), &AppColors::ink)), retry_});
    printFailed_->setObjectName(u"credit-paid-print-failed"_s);
    column->addWidget(printFailed_);
    column->addStretch(1);

    // The bottom block.
    done_ = new AppButton(l10n.tr(texts::done), kFilledButton.withHeight(ButtonHeight::primary));
    done_->setObjectName(u"credit-paid-done"_s);
    connect(done_, &QAbstractButton::clicked, this, [this] { context_.nav().pop(); });
    print_ = new AppButton(u"print"_s, l10n.tr(texts::print), kSecondaryButton);
    print_->setObjectName(u"credit-paid-print"_s);
    connect(print_, &QAbstractButton::clicked, this, [this] { receiptPrint_.printPressed(); });
    share_ = new AppButton(u"send"_s, l10n.tr(texts::sendByWhatsApp), kSecondaryButton);
    share_->setObjectName(u"credit-paid-whatsapp"_s);
    connect(share_, &QAbstractButton::clicked, this, [this] { whatsapp_(); });
    auto *pair = rowWidget(Space::s, {grow(print_, 2), grow(share_, 3)});
    auto *bottom = colWidget(Space::s, {done_, pair}, {.margins = QMargins(Space::xl, Space::s, Space::xl, Space::m)});

    // The buttons sit next to the frame in the outer layout, not in its column, and are centred at
    // the same 560 px so that they line up with the receipt.
    setLayout(col(Space::none, {grow(frame), centredColumn(bottom, kPaidColumn)}));

    // Queued on the page: a page gone before the next turn drops the call with it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The flag is true for cash alone, whether or not there is change to give.
            receiptPrint_.arrived(outcome_.payment.method == CreditPayMethod::cash, u"Credit payment receipt"_s);
        },
        Qt::QueuedConnection);
    // Sets the retry label and hides the failure row before the page is first shown.
    render_();
}

// Builds an account for sharing even when the outcome carries none. The order counts: the row is
// copied first, then the client's id, name and phone from the payment go over it, so they are
// filled in both cases.
void CreditPaidPage::whatsapp_() {
    const AppLocalizations &l10n = context_.texts();
    CreditAccount account;
    if (outcome_.account) account.row = outcome_.account->row;
    account.row.client.id = outcome_.payment.clientId;
    account.row.client.name = outcome_.clientName;
    account.row.client.phone = outcome_.clientPhone;
    if (outcome_.account) account.statementUrl = outcome_.account->statementUrl;
    // The text of the outcome's account is not copied over; the thank-you takes its place.
    account.whatsappText = creditThanksMessage(outcome_, currencyOfPaid(context_), l10n);
    detach(shareCreditWhatsApp(this, context_, account), u"WhatsApp"_s);
}

void CreditPaidPage::render_() {
    const AppLocalizations &l10n = context_.texts();
    // Both print buttons are off while a print runs, so a second press cannot start another.
    print_->setEnabled(!receiptPrint_.printing());
    retry_->setEnabled(!receiptPrint_.printing());
    retry_->setText(l10n.tr(texts::tryAgain));
    // The outcome is optional, and an empty one never equals failed, so the row stays hidden until
    // a print has really failed.
    printFailed_->setVisible(receiptPrint_.outcome() == PrintOutcome::failed);
}

// Gives the animation's value while it runs, for example 0.4. Otherwise it is 1 once the page has
// been shown, also with reduced motion where the animation never starts, and 0 before the first
// show.
double CreditPaidPage::entranceProgress() const {
    return enter_->state() == QAbstractAnimation::Running ? enter_->currentValue().toDouble() : entered_ ? 1.0 : 0.0;
}

void CreditPaidPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The page takes the keyboard unless something in it has it, so Enter is "Done" at once.
    const QWidget *focused = QApplication::focusWidget();
    // Runs at each show, unlike the entrance below, so the keyboard comes back to the page when it
    // is shown again.
    if (!focused || !isAncestorOf(focused)) setFocus(Qt::OtherFocusReason);
    if (entered_) return;
    // Set before the duration is looked at, so both ways count as entered and coming back to the
    // page does not replay the entrance.
    entered_ = true;
    // Reduced motion: the receipt and the stamp are in place at once (and a desktop has no haptic to give).
    const int duration = motionDuration(1000);
    if (duration <= 0) {
        showReceiptEntrance(1, receipt_, receiptEffect_, stamp_, stampEffect_);
        return;
    }
    enter_->setDuration(duration);
    enter_->start();
}

void CreditPaidPage::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    // Nothing animates behind another page: the entrance ends where it would have.
    if (enter_->state() == QAbstractAnimation::Running) {
        // Stopping leaves the animation at its last frame and sends no final value, so the end
        // position has to be applied by hand.
        enter_->stop();
        showReceiptEntrance(1, receipt_, receiptEffect_, stamp_, stampEffect_);
    }
}

void CreditPaidPage::keyPressEvent(QKeyEvent *event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // A repeat is left out so that an Enter still held down from the page before does not close
    // this one. The keypad's Enter carries the keypad modifier, which is masked away; with Ctrl,
    // Shift or Alt the key goes to the base class.
    if (enter && !event->isAutoRepeat() && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        done_->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool CreditPaidPage::eventFilter(QObject *watched, QEvent *event) {
    // Receipt and stamp share a parent, so their coordinates can be mixed. QRect's right() is x +
    // width - 1, hence the + 1: a receipt at x 40 and 420 wide ends at 460, and a stamp 88 wide
    // goes to 460 - 88 - 12 = 360. The event is only observed, and still reaches the receipt.
    if (watched == receipt_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        stamp_->move(receipt_->geometry().right() + 1 - stamp_->width() - kPaidStampInset,
                     receipt_->y() + kPaidStampInset);
    return QWidget::eventFilter(watched, event);
}

void CreditPaidPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // The colour is asked for at each paint rather than stored, so a repaint uses the current one.
    p.fillRect(rect(), AppColors::paper());
}

}  // namespace ovra

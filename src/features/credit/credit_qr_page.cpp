/*
 * Binds the QR flow to the screen: the flow holds the state, and this page only draws it and
 * navigates. The constructor begins the wait and starts the watcher, whose callback is render_.
 * The frame's four buttons all end in cancelCharge_, which asks the flow to cancel and never
 * closes the page itself. Leaving happens in render_ alone, once the state holds a paid outcome or
 * an answer, so a payment found by a poll and a cancel that succeeds take the same way out.
 */
#include "features/credit/credit_qr_page.h"

#include "core/api/api_error.h"
#include "core/money/money.h"
#include "core/router/router_nav.h"
#include "core/router/routes.h"
#include "core/state/session_context.h"
#include "features/checkout/qr_wait.h"
#include "features/credit/account/credit_texts.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_text.h"
#include "widgets/cards/cards.h"
#include "widgets/navigation/screen_watcher.h"
#include "widgets/overlay/app_sheet.h"
#include "widgets/overlay/run_action.h"

#include <QPainter>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = credit_texts;

CreditOvraPayPage::CreditOvraPayPage(ScreenContext context, CreditQrArgs args, std::chrono::milliseconds pollEvery,
                                     QWidget *parent)
    : QWidget(parent), context_(context), args_(std::move(args)) {
    setObjectName(u"credit-qr-page"_s);
    const std::optional<PosContext> session = context_.read(posContextProvider.notifier())->current();
    // Without a session there is no business currency to read, so the amount is formatted as DOP.
    const QString currency = session ? session->bootstrap.business.currencyCode : u"DOP"_s;

    // Close asks for confirmation only while the charge can still be paid; `expired` is read when
    // the button is pressed, not when the frame is built. Cancel always asks. Another QR and
    // change method go straight to the server, and only the former answers "retry".
    frame_ = QrWaitFrame::build(this, u"credit-qr"_s, formatMoney(args_.outcome.payment.amountMinor, currency),
                                args_.outcome.ovraPay ? args_.outcome.ovraPay->paymentUrl : QString(),
                                {.close = [this] { cancelCharge_(u"cancelled"_s, !flow_()->state().expired); },
                                 .cancel = [this] { cancelCharge_(u"cancelled"_s, true); },
                                 .another = [this] { cancelCharge_(u"retry"_s, false); },
                                 .changeMethod = [this] { cancelCharge_(u"cancelled"_s, false); }});
    frame_.title->setObjectName(u"credit-qr-title"_s);

    // The watch is registered before begin and start comes last, so the watcher starts on a flow
    // that already holds this payment. The provider is AutoDispose, hence the watch for as long as
    // the page needs the flow.
    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    screen_->watch(creditQrFlowProvider);
    flow_()->begin(args_.outcome, pollEvery);
    screen_->start();
}

CreditOvraPayPage::~CreditOvraPayPage() {
    args_.result.complete(std::nullopt);  // nothing, unless an answer was given already
}

std::shared_ptr<CreditQrFlow> CreditOvraPayPage::flow_() const {
    return context_.read(creditQrFlowProvider.notifier());
}

// Checked here so that no confirmation opens for a wait that is over or already cancelling. The
// flow checks again when the action runs, because a poll can settle the payment while the sheet is
// open; it then returns false and nothing is cancelled.
void CreditOvraPayPage::cancelCharge_(const QString &answer, bool ask) {
    auto flow = flow_();
    if (flow->state().over() || flow->state().cancelling) return;
    const AppLocalizations &l10n = context_.texts();
    std::optional<ConfirmFirst> confirm;
    if (ask)
        confirm = ConfirmFirst{.title = l10n.tr(texts::cancelTitle),
                               .confirmLabel = l10n.tr(texts::cancelCharge),
                               .cancelLabel = l10n.tr(texts::keepWaiting),
                               .icon = u"qr_code_2"_s,
                               .sheet = ConfirmSheetOptions{.body = l10n.tr(texts::cancelBody), .destructive = true}};
    // The action holds its own copies of the flow pointer and the answer, since `answer` is a
    // reference that may be gone before the cashier confirms.
    startAction(
        this, [flow, answer] { return flow->cancelCharge(answer); },
        {.confirm = std::move(confirm),
         .describe = [](const std::exception_ptr &error, const AppLocalizations &words) -> std::optional<QString> {
             // The charge stays open and the polls go on: a payment that comes now still counts.
             return words.tr(texts::cancelFailedStillWaiting).arg(describeError(error, words));
         }});
}

// Works on a copy of the state, so the paid outcome stays valid while pages are popped. `leaving_`
// is set before the result is completed or a page popped: a render caused by either must not
// navigate a second time.
void CreditOvraPayPage::render_() {
    const CreditQrState state = flow_()->state();
    if (!leaving_ && state.paid) {
        leaving_ = true;
        args_.result.complete(std::nullopt);
        // This page and the pay page under it give their place to the paid page: the payment is over, so "Done"
        // goes back to where it was started, not to a pay page still holding the amount and the QR method.
        const QString clientId =
            state.paid->payment.clientId.isEmpty() ? args_.outcome.payment.clientId : state.paid->payment.clientId;
        // With customer, pay and QR pages stacked, both pops run and the paid page lands directly
        // on the customer page. When `payPageBelow` is false only the QR page goes, and whatever
        // was under it stays.
        RouterNav &nav = context_.nav();
        nav.pop();
        if (args_.payPageBelow && nav.canPop()) nav.pop();
        nav.push(Routes::creditPaidFor(clientId), *state.paid);
        return;
    }
    // The answer is completed before the pop because the destructor completes the same result with
    // nothing; the other order could lose "retry" or "cancelled".
    if (!leaving_ && state.answer) {
        leaving_ = true;
        args_.result.complete(*state.answer);
        context_.nav().pop();
        return;
    }
    const AppLocalizations &l10n = context_.texts();
    // A missing charge and a charge with an empty URL are treated alike: the frame was built with
    // an empty URL in both cases and gets the no-charge text here.
    const bool hasCharge = args_.outcome.ovraPay && !args_.outcome.ovraPay->paymentUrl.isEmpty();
    frame_.title->setText(l10n.tr(texts::qrTitle));
    frame_.render({.secondsLeft = state.secondsLeft(),
                   .expired = state.expired,
                   .cancelling = state.cancelling,
                   .hasCharge = hasCharge},
                  {.waiting = l10n.tr(texts::waitingForPayment),
                   .cancel = l10n.tr(texts::cancelCharge),
                   .expired = l10n.tr(texts::chargeExpired),
                   .another = l10n.tr(texts::anotherQr),
                   .changeMethod = l10n.tr(texts::changeMethod),
                   .noCharge = l10n.tr(texts::noQrCharge)});
}

void CreditOvraPayPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), AppColors::paper());
}

void CreditOvraPayPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    frame_.fit(size());
}

}  // namespace ovra

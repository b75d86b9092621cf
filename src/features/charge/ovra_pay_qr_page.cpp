/*
 * Shows the QR of one sale and turns the end of the wait into a navigation. The buttons do not
 * leave the page themselves: they go through cancelCharge_, which has the flow cancel on the
 * server, and render_ leaves once the flow's state holds a payment or an answer. A payment goes to
 * the sale done page, an answer goes back through args_.result. The customer display is told when
 * the wait starts and when the page is destroyed.
 */
#include "features/charge/ovra_pay_qr_page.h"

#include "core/api/api_error.h"
#include "core/async/failure_as.h"
#include "core/money/money.h"
#include "core/router/router_nav.h"
#include "core/router/routes.h"
#include "core/state/checkout/keyed_write.h"
#include "features/charge/charge_seams.h"
#include "features/charge/charge_texts.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_text.h"
#include "widgets/cards/cards.h"
#include "widgets/overlay/app_sheet.h"
#include "widgets/overlay/app_toast.h"
#include "widgets/overlay/run_action.h"
#include "widgets/navigation/screen_watcher.h"

#include <QPainter>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = charge_texts;

OvraPayQrPage::OvraPayQrPage(ScreenContext context, QrPageArgs args, std::chrono::milliseconds pollEvery,
                             QWidget *parent)
    : QWidget(parent), context_(context), args_(std::move(args)) {
    setObjectName(u"qr-page"_s);
    const Sale &sale = args_.outcome.sale;

    // The flag passed along decides whether to ask first. Closing asks while the QR can still be
    // paid and stops asking after expiry, which is checked at the press and not when the page is
    // built. Only "another" answers "retry"; the rest answer "cancelled".
    frame_ = QrWaitFrame::build(this, u"qr"_s, formatMoney(sale.totalMinor, sale.currencyCode),
                                sale.ovraPay ? sale.ovraPay->paymentUrl : QString(),
                                {.close = [this] { cancelCharge_(u"cancelled"_s, !expired()); },
                                 .cancel = [this] { cancelCharge_(u"cancelled"_s, true); },
                                 .another = [this] { cancelCharge_(u"retry"_s, false); },
                                 .changeMethod = [this] { cancelCharge_(u"cancelled"_s, false); }});
    frame_.title->setText(u"Ovra Pay"_s);

    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    screen_->watch(qrPayFlowProvider);
    flow_()->begin(args_.outcome, pollEvery);

    // Queued on the page: a page gone before the next turn drops the call with it.
    QMetaObject::invokeMethod(
        this, [this] { context_.read(chargeDisplayProvider).awaitPayment(args_.outcome.sale); }, Qt::QueuedConnection);
    screen_->start();
}

OvraPayQrPage::~OvraPayQrPage() {
    args_.result.complete(std::nullopt);  // nothing, unless an answer was given already
    // The display is read here and captured by value because the page is gone when the queued call
    // runs. For the same reason the call is posted to the application object: posted to the page,
    // it would be dropped.
    const ChargeDisplay display = context_.read(chargeDisplayProvider);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [display] { display.endAwaitPayment(); }, Qt::QueuedConnection);
}

std::shared_ptr<QrPayFlow> OvraPayQrPage::flow_() const {
    return context_.read(qrPayFlowProvider.notifier());
}

void OvraPayQrPage::cancelCharge_(const QString &answer, bool ask) {
    auto flow = flow_();
    // A second press does nothing while a cancel is on its way, and nor does a press after the
    // wait has ended. Checking before the sheet opens spares the cashier a pointless question.
    if (flow->state().over() || flow->state().cancelling) return;
    const AppLocalizations &l10n = context_.texts();
    std::optional<ConfirmFirst> confirm;
    if (ask)
        confirm = ConfirmFirst{.title = l10n.tr(texts::cancelTitle),
                               .confirmLabel = l10n.tr(texts::cancelCharge),
                               .cancelLabel = l10n.tr(texts::keepWaiting),
                               .icon = u"qr_code_2"_s,
                               .sheet = ConfirmSheetOptions{.body = l10n.tr(texts::cancelBody), .destructive = true}};
    // Kept as it was handed to the page, since cashToGiveBack falls back on its payments when the
    // cancelled sale lists no cash.
    const Sale given = args_.outcome.sale;
    startAction(
        this, [flow, answer] { return flow->cancelCharge(answer); },
        {.confirm = std::move(confirm),
         .describe = [](const std::exception_ptr &error, const AppLocalizations &words) -> std::optional<QString> {
             // The answer to the cancel was lost twice: it may be cancelled. The polls go on and tell which.
             const auto *api = failureAs<ApiException>(error);
             if (api && api->code() == QLatin1String(kWriteOutcomeUnknown)) return describeError(error, words);
             // The charge stays open and the polls go on: a payment that comes now still completes the sale.
             return words.tr(texts::cancelFailedStillWaiting).arg(describeError(error, words));
         }},
        [this, given](const std::optional<Sale> &cancelled) {
            // No sale means the wait was already over, for instance because the customer paid
            // during the cancel, so there is no cash to return.
            if (!cancelled) return;
            const std::int64_t cash = QrPayFlow::cashToGiveBack(*cancelled, given);
            if (cash > 0)
                AppToast::of(this).info(
                    context_.texts().tr(texts::giveBack).arg(formatMoney(cash, given.currencyCode)));
            // Comes after the toast because it can lead straight to finish_, which pops this page.
            screen_->renderNow();
        });
}

void OvraPayQrPage::finish_(const QString &answer) {
    // Set before the result is completed and the page popped, so that a render_ caused by either
    // does not leave a second time.
    leaving_ = true;
    args_.result.complete(answer);
    context_.nav().pop();
}

void OvraPayQrPage::render_() {
    const QrPayState state = flow_()->state();
    // Payment is checked before the answer, so a paid sale always goes to its done page.
    // args_.result is not completed on this path; the destructor does it with nothing.
    if (!leaving_ && state.paid) {
        leaving_ = true;
        context_.nav().go(Routes::doneFor(state.paid->sale.id), *state.paid);
        return;
    }
    if (!leaving_ && state.answer) {
        finish_(*state.answer);
        return;
    }
    const AppLocalizations &l10n = context_.texts();
    const bool hasCharge = args_.outcome.sale.ovraPay && !args_.outcome.sale.ovraPay->paymentUrl.isEmpty();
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

void OvraPayQrPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), AppColors::paper());
}

void OvraPayQrPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    frame_.fit(size());
}

}  // namespace ovra

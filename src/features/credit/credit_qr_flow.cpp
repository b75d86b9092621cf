#include "features/credit/credit_qr_flow.h"

#include "core/api/api_error.h"
#include "core/async/detach.h"
#include "core/audio/pos_sounds.h"
#include "core/data/pos_repository.h"
#include "core/state/checkout/keyed_write.h"
#include "core/state/providers.h"
#include "core/state/sync_links.h"

#include <QDebug>

namespace ovra {

CreditQrStatus creditQrStatusOf(const CreditPayment &payment) {
    const QString status = payment.statusText.value_or(QString());
    if (status == u"captured") return CreditQrStatus::captured;
    if (status == u"cancelled") return CreditQrStatus::cancelled;
    return CreditQrStatus::waiting;
}

std::optional<QDateTime> CreditQrFlow::expiryOf_(const CreditPaymentOutcome &outcome) const {
    if (!outcome.ovraPay) return std::nullopt;
    return outcome.ovraPay->expiresAt;
}

QCoro::Task<CreditPayment> CreditQrFlow::askStatus_(const CreditPaymentOutcome &outcome) {
    auto api = ref().read(posApiProvider);
    QCoro::Task<CreditPayment> asking = api->creditPayment(outcome.payment.id);
    co_return co_await std::move(asking);
}

QrWaitVerdict CreditQrFlow::verdictOf_(const CreditPayment &payment) const {
    switch (creditQrStatusOf(payment)) {
        case CreditQrStatus::captured:
            return QrWaitVerdict::paid;
        case CreditQrStatus::cancelled:
            return QrWaitVerdict::closed;
        case CreditQrStatus::waiting:
            break;
    }
    return QrWaitVerdict::waiting;
}

QCoro::Task<> CreditQrFlow::settlePaid_(State next, CreditPayment payment) {
    setState(std::move(next));
    QCoro::Task<> finishing = finishPaid_(std::move(payment));
    co_await std::move(finishing);
}

QCoro::Task<> CreditQrFlow::finishPaid_(CreditPayment payment) {
    auto self = shared_from_this();
    timers_.stopPolling();
    // Captured: the account after it, when the server gives it; the payment stands either way, so any failure to
    // read the account (a refusal, or an answer the reader cannot read) only leaves the balance unknown.
    const QString clientId = payment.clientId.isEmpty() ? state().outcome.payment.clientId : payment.clientId;
    auto api = ref().read(posApiProvider);
    std::optional<CreditAccount> account;
    QCoro::Task<std::optional<CreditAccount>> reading = api->creditAccount(clientId);
    try {
        account = co_await std::move(reading);
    } catch (const ApiException &) {
        account.reset();
    } catch (const std::exception &e) {
        qWarning().noquote() << "Credit account after a QR payment:" << e.what();
        account.reset();
    }
    if (!mounted()) co_return;
    CreditQrState next = state();
    if (next.over()) co_return;
    invalidateCredit(ref(), clientId);
    ovra::detach(PosSounds::play(PosSound::charged), QStringLiteral("Charged sound"));
    next.paid = CreditPaymentOutcome{
        .payment = std::move(payment),
        .clientName = next.outcome.clientName,
        .clientPhone = next.outcome.clientPhone,
        .balanceAfterMinor = account ? std::optional<std::int64_t>(account->row.balanceMinor) : std::nullopt,
        .queued = false,
        .ovraPay = std::nullopt,
        .account = account};
    next.cancelling = false;
    setState(std::move(next));
}

QCoro::Task<bool> CreditQrFlow::cancelCharge(QString answer) {
    if (!mounted() || state().over() || state().cancelling) co_return false;
    auto self = shared_from_this();
    CreditQrState s = state();
    s.cancelling = true;
    setState(s);
    auto api = ref().read(posApiProvider);
    const QString paymentId = s.outcome.payment.id;
    // A payment is cancelled once: the cancel's key follows from the payment, so a lost answer is asked again at
    // once under it, and "ALREADY_EXISTS" (an earlier cancel was carried out) reads the payment as it now is.
    KeyedWrite<CreditPayment> write(
        {.recorded = [api, paymentId](const ApiException &) { return api->creditPayment(paymentId); }},
        QStringLiteral("cancel-credit-payment-") + paymentId);
    KeyedWrite<CreditPayment>::Write cancelling = [api, paymentId](QString key) {
        return api->cancelCreditPayment(paymentId, std::move(key));
    };
    QCoro::Task<WriteOutcome<CreditPayment>> sending =
        write.send(Json{{"payment_id", paymentId.toStdString()}}, std::move(cancelling));
    std::optional<CreditPayment> answered;
    std::exception_ptr failure;
    try {
        const WriteOutcome<CreditPayment> outcome = co_await std::move(sending);
        answered = recordOrThrow(outcome);  // none: cancelled before, the payment could not be read now
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && mounted() && !state().over()) {
        // A refused cancel may mean the customer paid meanwhile, and a lost answer may hide a cancel the server
        // made: the payment's own status says.
        QCoro::Task<CreditPayment> asking = api->creditPayment(paymentId);
        try {
            const CreditPayment now = co_await std::move(asking);
            const CreditQrStatus status = creditQrStatusOf(now);
            if (status == CreditQrStatus::captured) answered = now;
            if (status == CreditQrStatus::cancelled) {
                answered = now;
                failure = nullptr;  // cancelled, whatever became of the answer
            }
        } catch (...) {
            // Not known now: the cancel's own failure is what the cashier reads, and the wait goes on.
        }
    }
    if (!mounted()) co_return false;
    if (answered && creditQrStatusOf(*answered) == CreditQrStatus::captured) {
        // The server had taken the payment before the cancel reached it: the payment stands, and the paid page
        // shows it with the account as the server has it now.
        if (state().over()) co_return false;
        QCoro::Task<> finishing = finishPaid_(*answered);
        co_await std::move(finishing);
        co_return false;
    }
    if (failure) {
        CreditQrState back = state();
        back.cancelling = false;
        setState(std::move(back));
        std::rethrow_exception(failure);
    }
    CreditQrState next = state();
    next.cancelling = false;
    if (next.over()) {
        setState(std::move(next));
        co_return false;
    }
    timers_.stopPolling();
    next.answer = std::move(answer);
    setState(std::move(next));
    co_return true;
}

const NotifierCell<CreditQrFlow> creditQrFlowProvider{QStringLiteral("creditQrFlowProvider"), Life::AutoDispose};

}  // namespace ovra

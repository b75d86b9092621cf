#include "features/credit/credit_qr_flow.h"

#include "core/api/api_error.h"
#include "core/async/detach.h"
#include "core/audio/pos_sounds.h"
#include "core/data/pos_repository.h"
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

CreditQrFlow::~CreditQrFlow() {
    timers_.stop();
}

void CreditQrFlow::begin(CreditPaymentOutcome outcome, std::chrono::milliseconds pollEvery) {
    Clock *clock = ref().read(clockProvider);
    CreditQrState s;
    s.now = clock->now();
    s.expiresAt = outcome.ovraPay ? outcome.ovraPay->expiresAt : s.now.addSecs(600);
    s.expired = s.now >= s.expiresAt;
    s.outcome = std::move(outcome);
    setState(std::move(s));
    timers_.start(
        clock, weak_from_this(), pollEvery, [this] { tick(); }, [this] { poll(); });
}

void CreditQrFlow::tick() {
    if (!mounted()) return;
    CreditQrState s = state();
    s.now = ref().read(clockProvider)->now();
    s.expired = s.now >= s.expiresAt;
    setState(std::move(s));
}

void CreditQrFlow::poll() {
    if (!mounted() || state().over() || state().polling) return;
    ovra::detach(check_(), QStringLiteral("Credit QR payment status"));
}

QCoro::Task<> CreditQrFlow::check_() {
    auto self = shared_from_this();
    CreditQrState s = state();
    s.polling = true;
    ++s.pollsStarted;
    setState(s);
    auto api = ref().read(posApiProvider);
    std::optional<CreditPayment> payment;
    QCoro::Task<CreditPayment> asking = api->creditPayment(s.outcome.payment.id);
    try {
        payment = co_await std::move(asking);
    } catch (const ApiException &) {
        // Asked again at the next tick.
    } catch (const std::exception &e) {
        qWarning().noquote() << "Credit QR payment status:" << e.what();
    }
    if (!mounted()) co_return;
    CreditQrState next = state();
    next.polling = false;
    const CreditQrStatus status = payment ? creditQrStatusOf(*payment) : CreditQrStatus::waiting;
    if (!payment || next.over() || status == CreditQrStatus::waiting) {
        next.now = ref().read(clockProvider)->now();
        setState(std::move(next));
        co_return;
    }
    timers_.stopPolling();
    if (status == CreditQrStatus::cancelled) {
        next.answer = QStringLiteral("cancelled");
        setState(std::move(next));
        co_return;
    }
    setState(std::move(next));
    QCoro::Task<> finishing = finishPaid_(*payment);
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
    QCoro::Task<CreditPayment> cancelling = api->cancelCreditPayment(s.outcome.payment.id);
    std::optional<CreditPayment> answered;
    std::exception_ptr failure;
    try {
        answered = co_await std::move(cancelling);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && mounted() && !state().over()) {
        // A refused cancel may mean the customer paid meanwhile: the payment's own status says.
        QCoro::Task<CreditPayment> asking = api->creditPayment(s.outcome.payment.id);
        try {
            const CreditPayment now = co_await std::move(asking);
            if (creditQrStatusOf(now) == CreditQrStatus::captured) answered = now;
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

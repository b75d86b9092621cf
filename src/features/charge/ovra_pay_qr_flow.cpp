#include "features/charge/ovra_pay_qr_flow.h"

#include "core/api/api_error.h"
#include "core/async/detach.h"
#include "core/audio/pos_sounds.h"
#include "core/state/sales/qr_charge.h"
#include "core/state/sync_links.h"
#include "core/ticket/ticket_controller.h"

#include <QDebug>

namespace ovra {

QrPayFlow::~QrPayFlow() {
    timers_.stop();
}

void QrPayFlow::begin(SaleOutcome outcome, std::chrono::milliseconds pollEvery) {
    Clock *clock = ref().read(clockProvider);
    QrPayState s;
    s.now = clock->now();
    s.expiresAt = outcome.sale.ovraPay ? outcome.sale.ovraPay->expiresAt : s.now.addSecs(600);
    s.expired = s.now >= s.expiresAt;
    s.outcome = std::move(outcome);
    setState(std::move(s));
    timers_.start(
        clock, weak_from_this(), pollEvery, [this] { tick(); }, [this] { poll(); });
}

void QrPayFlow::tick() {
    if (!mounted()) return;
    QrPayState s = state();
    s.now = ref().read(clockProvider)->now();
    s.expired = s.now >= s.expiresAt;
    setState(std::move(s));
}

void QrPayFlow::poll() {
    // Against a slow server the polls never pile up: a tick is skipped while one is on its way.
    if (!mounted() || state().over() || state().polling) return;
    ovra::detach(check_(), QStringLiteral("QR payment status"));
}

QCoro::Task<> QrPayFlow::check_() {
    auto self = shared_from_this();
    QrPayState s = state();
    s.polling = true;
    ++s.pollsStarted;
    setState(s);
    auto service = ref().read(qrChargeServiceProvider);
    std::optional<QrPaymentStatus> status;
    QCoro::Task<QrPaymentStatus> asking = service->status(s.outcome.sale.id);
    try {
        status = co_await asking;
    } catch (const ApiException &) {
        // Asked again at the next tick.
    } catch (const std::exception &e) {
        qWarning().noquote() << "QR payment status:" << e.what();
    }
    if (!mounted()) co_return;
    QrPayState next = state();
    next.polling = false;
    if (!status || next.over()) {
        next.now = ref().read(clockProvider)->now();
        setState(std::move(next));
        co_return;
    }
    if (status->completed) {
        timers_.stopPolling();
        ref().read(ticketProvider.notifier())->clear();
        ovra::detach(PosSounds::play(PosSound::charged), QStringLiteral("Charged sound"));
        next.paid = SaleOutcome{.sale = status->sale,
                                .queued = false,
                                .changeMinor = status->sale.changeMinor,
                                .customerPhone = next.outcome.customerPhone};
    } else if (status->closed) {
        timers_.stopPolling();
        next.answer = QStringLiteral("cancelled");
    }
    // Awaiting payment, refunded, or a status this register does not know: keep waiting.
    setState(std::move(next));
}

std::int64_t QrPayFlow::cashToGiveBack(const Sale &cancelled, const Sale &given) {
    auto cashOf = [](const Sale &s) {
        std::int64_t sum = 0;
        for (const auto &p : s.payments)
            if (p.method == PayMethod::cash) sum += p.amountMinor;
        return sum;
    };
    const std::int64_t cash = cashOf(cancelled);
    return cash > 0 ? cash : cashOf(given);
}

QCoro::Task<std::optional<Sale>> QrPayFlow::cancelCharge(QString answer) {
    if (!mounted() || state().over() || state().cancelling) co_return std::nullopt;
    auto self = shared_from_this();
    QrPayState s = state();
    s.cancelling = true;
    setState(s);
    auto service = ref().read(qrChargeServiceProvider);
    QCoro::Task<Sale> cancelling = service->cancel(s.outcome.sale.id);
    std::optional<Sale> cancelled;
    std::exception_ptr failure;
    try {
        cancelled = co_await cancelling;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The charge stays open and the polls go on: a payment that comes now still completes the sale.
        if (mounted()) {
            QrPayState back = state();
            back.cancelling = false;
            setState(std::move(back));
        }
        std::rethrow_exception(failure);
    }
    if (!mounted()) co_return std::nullopt;
    QrPayState next = state();
    next.cancelling = false;
    if (next.over()) {
        // Paid or closed while the cancel was on its way: that answer stands.
        setState(std::move(next));
        co_return std::nullopt;
    }
    timers_.stopPolling();
    next.answer = std::move(answer);
    setState(std::move(next));
    co_return cancelled;
}

const NotifierCell<QrPayFlow> qrPayFlowProvider{QStringLiteral("qrPayFlowProvider"), Life::AutoDispose};

}  // namespace ovra

/*
 * Pays one sale through the shared QR wait by supplying the parts that differ: when the charge
 * expires, how its status is asked, what a status means and what happens once it is paid.
 * Cancelling works on the same state as the status requests, and that state can change while the
 * server is answering. cancelCharge therefore reads it again after the wait and lets a payment
 * that got there first win.
 */
#include "features/charge/ovra_pay_qr_flow.h"

#include "core/api/api_error.h"
#include "core/async/detach.h"
#include "core/audio/pos_sounds.h"
#include "core/state/sync_links.h"
#include "core/ticket/ticket_controller.h"

#include <QDebug>

namespace ovra {

std::optional<QDateTime> QrPayFlow::expiryOf_(const SaleOutcome &outcome) const {
    if (!outcome.sale.ovraPay) return std::nullopt;
    return outcome.sale.ovraPay->expiresAt;
}

QCoro::Task<QrPaymentStatus> QrPayFlow::askStatus_(const SaleOutcome &outcome) {
    auto service = ref().read(qrChargeServiceProvider);
    QCoro::Task<QrPaymentStatus> asking = service->status(outcome.sale.id);
    co_return co_await std::move(asking);
}

// Only the explicit status "completed" completes the sale; refunded or unknown statuses keep waiting.
QrWaitVerdict QrPayFlow::verdictOf_(const QrPaymentStatus &status) const {
    // Tested before closed, so a status carrying both flags counts as paid.
    if (status.completed) return QrWaitVerdict::paid;
    if (status.closed) return QrWaitVerdict::closed;
    return QrWaitVerdict::waiting;
}

// The ticket is emptied before setState publishes the paid sale, because the page leaves as soon
// as it sees it. The phone is carried over from the outcome the wait began with.
QCoro::Task<> QrPayFlow::settlePaid_(State next, QrPaymentStatus status) {
    ref().read(ticketProvider.notifier())->clear();
    ovra::detach(PosSounds::play(PosSound::charged), QStringLiteral("Charged sound"));
    next.paid = SaleOutcome{.sale = status.sale,
                            .queued = false,
                            .changeMinor = status.sale.changeMinor,
                            .customerPhone = next.outcome.customerPhone};
    setState(std::move(next));
    co_return;
}

// Amounts are in minor units. The cancelled sale's own cash wins: 50000 there gives 50000. If it
// lists no cash, the sale as given is summed instead, and 0 means neither had any.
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
    // Keeps the flow alive across the await, since its provider is auto-disposed and the page may
    // close meanwhile.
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
    // Read afresh: s dates from before the await and would undo whatever the polls changed since.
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

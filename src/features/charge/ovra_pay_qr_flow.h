#pragma once

// The QR payment wait of one sale, as a flow the QR page renders: the countdown to the charge's expiry, a status
// request every few seconds (also after expiry: a late payment still counts), and the cancellation of the charge
// on the server. Its timers run on the scope's clock, so tests drive it with the fake one.
//
//   begin ──> waiting ──(status "completed")──> paid: ticket cleared, sound; the page goes on to the sale done page
//                     ──(status "cancelled"/"voided")──> answer "cancelled"
//                     ──(cancel on the server: ok)──> answer as asked ("cancelled" or "retry")
//                     ──(cancel fails)──> still waiting: a payment that comes now still completes the sale
//
// Only the explicit status "completed" completes the sale; a missing or unknown status keeps waiting. A poll is
// skipped while the previous one is still on its way.

#include "core/async/clock.h"
#include "core/models/sale.h"
#include "core/state/cells/cells.h"
#include "core/state/sales/sale_service.h"
#include "features/checkout/qr_wait_timers.h"

#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

namespace ovra {

struct QrPayState {
    SaleOutcome outcome{};  // the sale that waits, as the charge page handed it
    QDateTime now{};
    QDateTime expiresAt{};
    bool expired = false;
    bool polling = false;     // a status request is on its way
    bool cancelling = false;  // the charge is being cancelled on the server
    int pollsStarted = 0;
    std::optional<SaleOutcome> paid{};  // the customer paid: the sale done page shows this
    std::optional<QString> answer{};    // the wait ended without a payment: "cancelled" or "retry"

    [[nodiscard]] bool over() const { return paid.has_value() || answer.has_value(); }
    [[nodiscard]] qint64 secondsLeft() const { return now.secsTo(expiresAt); }
    bool operator==(const QrPayState &) const = default;
};

class QrPayFlow final : public Notifier<QrPayState> {
public:
    ~QrPayFlow() override;

    // Starts the wait for `outcome`'s sale: the countdown every second, a status request every `pollEvery`.
    void begin(SaleOutcome outcome, std::chrono::milliseconds pollEvery);
    // Cancels the charge on the server; the sale as cancelled, or none when the wait is over already. The wait
    // ends with `answer` once the server agreed; a failure reaches the caller and the wait goes on.
    QCoro::Task<std::optional<Sale>> cancelCharge(QString answer);
    // The cash of the split to give back once the charge was cancelled (0 without cash).
    [[nodiscard]] static std::int64_t cashToGiveBack(const Sale &cancelled, const Sale &given);

    void tick();
    void poll();

private:
    QCoro::Task<> check_();

    QrWaitTimers timers_;
};

// One per QR page.
extern const NotifierCell<QrPayFlow> qrPayFlowProvider;

}  // namespace ovra

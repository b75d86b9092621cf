#pragma once

// The QR wait of one credit payment, as a flow the credit QR page renders: the countdown to the charge's expiry,
// a status request every few seconds (also after expiry: a late payment still counts), and the cancellation of
// the charge on the server. Its timers run on the scope's clock.
//
//   begin ──> waiting ──(status "captured")──> paid: the account read again, the paid page shows it
//                     ──(status "cancelled")──> answer "cancelled"
//                     ──(cancel on the server: ok)──> answer as asked ("cancelled" or "retry")
//                     ──(cancel meets a captured payment)──> paid, with the account as the server has it
//                     ──(cancel fails)──> still waiting: a payment that comes now still counts
//
// Only the status "captured" completes the payment; "pending", a missing or an unknown status keeps waiting. A
// poll is skipped while the previous one is on its way.

#include "core/async/clock.h"
#include "core/state/cells/cells.h"
#include "core/state/customers/credit.h"
#include "features/checkout/qr_wait_timers.h"

#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

namespace ovra {

// What a status answer means for the wait.
enum class CreditQrStatus { waiting, captured, cancelled };
[[nodiscard]] CreditQrStatus creditQrStatusOf(const CreditPayment &payment);

struct CreditQrState {
    CreditPaymentOutcome outcome{};
    QDateTime now{};
    QDateTime expiresAt{};
    bool expired = false;
    bool polling = false;
    bool cancelling = false;
    int pollsStarted = 0;
    std::optional<CreditPaymentOutcome> paid{};  // the paid page shows this
    std::optional<QString> answer{};             // "cancelled" or "retry"

    [[nodiscard]] bool over() const { return paid.has_value() || answer.has_value(); }
    [[nodiscard]] qint64 secondsLeft() const { return now.secsTo(expiresAt); }
    bool operator==(const CreditQrState &) const = default;
};

class CreditQrFlow final : public Notifier<CreditQrState> {
public:
    ~CreditQrFlow() override;

    void begin(CreditPaymentOutcome outcome, std::chrono::milliseconds pollEvery);
    // Cancels the charge on the server; true once it agreed. The wait ends with `answer`; a failure reaches the
    // caller and the wait goes on. A cancel that meets a payment the server had already captured (its answer says
    // so, or it refused and the payment's status says so) ends the wait as paid instead, and gives false.
    QCoro::Task<bool> cancelCharge(QString answer);

    void tick();
    void poll();

private:
    QCoro::Task<> check_();
    // The payment was captured: the account is read again and the wait ends as paid.
    QCoro::Task<> finishPaid_(CreditPayment payment);

    QrWaitTimers timers_;
};

// One per credit QR page.
extern const NotifierCell<CreditQrFlow> creditQrFlowProvider;

}  // namespace ovra

#pragma once

// The QR wait of one credit payment, as a flow the credit QR page renders: the shared QR wait (features/checkout/
// qr_wait_flow.h: the countdown, the status requests) paying a credit account, and the cancellation of the charge
// on the server.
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
#include "features/checkout/qr_wait_flow.h"

#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

namespace ovra {

// What a status answer means for the wait.
enum class CreditQrStatus { waiting, captured, cancelled };
[[nodiscard]] CreditQrStatus creditQrStatusOf(const CreditPayment &payment);

using CreditQrState = QrWaitState<CreditPaymentOutcome>;

class CreditQrFlow final : public QrWaitFlow<CreditPaymentOutcome, CreditPayment> {
public:
    CreditQrFlow() : QrWaitFlow(QStringLiteral("Credit QR payment status")) {}

    // Cancels the charge on the server; true once it agreed. The wait ends with `answer`; a failure reaches the
    // caller and the wait goes on. A cancel that meets a payment the server had already captured (its answer says
    // so, or it refused and the payment's status says so) ends the wait as paid instead, and gives false.
    QCoro::Task<bool> cancelCharge(QString answer);

private:
    [[nodiscard]] std::optional<QDateTime> expiryOf_(const CreditPaymentOutcome &outcome) const override;
    QCoro::Task<CreditPayment> askStatus_(const CreditPaymentOutcome &outcome) override;
    [[nodiscard]] QrWaitVerdict verdictOf_(const CreditPayment &payment) const override;
    QCoro::Task<> settlePaid_(State next, CreditPayment payment) override;
    // The payment was captured: the account is read again and the wait ends as paid.
    QCoro::Task<> finishPaid_(CreditPayment payment);
};

// One per credit QR page.
extern const NotifierCell<CreditQrFlow> creditQrFlowProvider;

}  // namespace ovra

#pragma once

// The QR payment wait of one sale, as a flow the QR page renders: the shared QR wait (features/checkout/
// qr_wait_flow.h: the countdown, the status requests) paying a sale, and the cancellation of the charge on the
// server.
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
#include "core/state/sales/qr_charge.h"
#include "features/checkout/qr_wait_flow.h"

#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

namespace ovra {

using QrPayState = QrWaitState<SaleOutcome>;

class QrPayFlow final : public QrWaitFlow<SaleOutcome, QrPaymentStatus> {
public:
    QrPayFlow() : QrWaitFlow(QStringLiteral("QR payment status")) {}

    // Cancels the charge on the server; the sale as cancelled, or none when the wait is over already. The wait
    // ends with `answer` once the server agreed; a failure reaches the caller and the wait goes on.
    QCoro::Task<std::optional<Sale>> cancelCharge(QString answer);
    // The cash of the split to give back once the charge was cancelled (0 without cash).
    [[nodiscard]] static std::int64_t cashToGiveBack(const Sale &cancelled, const Sale &given);

private:
    [[nodiscard]] std::optional<QDateTime> expiryOf_(const SaleOutcome &outcome) const override;
    QCoro::Task<QrPaymentStatus> askStatus_(const SaleOutcome &outcome) override;
    [[nodiscard]] QrWaitVerdict verdictOf_(const QrPaymentStatus &status) const override;
    QCoro::Task<> settlePaid_(State next, QrPaymentStatus status) override;
};

// One per QR page.
extern const NotifierCell<QrPayFlow> qrPayFlowProvider;

}  // namespace ovra

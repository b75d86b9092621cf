#pragma once

// The status of a sale that waits for its QR payment, and the cancellation of its charge. The waiting page asks
// through here so that it can tell an explicit "completed" from a status text the register does not know: the
// sale reader counts an unknown text as completed, which must never end a wait.

#include "core/models/sale.h"
#include "core/state/cells/cells.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace ovra {

struct QrPaymentStatus {
    Sale sale;
    bool completed = false;  // the server said "completed" in so many words
    bool closed = false;     // the server said "cancelled" or "voided"

    bool operator==(const QrPaymentStatus &) const = default;
};

// What one status answer means for the wait, from the answer's "status" text.
[[nodiscard]] QrPaymentStatus readQrPaymentStatus(const Json &saleJson);

class QrChargeService final {
public:
    explicit QrChargeService(Ref &ref) : ref_(&ref) {}

    // GET "/pos/sales/<id>". Fails with the API's ApiException.
    QCoro::Task<QrPaymentStatus> status(QString saleId);
    // POST "/pos/sales/<id>/cancel-payment": the cancelled sale.
    QCoro::Task<Sale> cancel(QString saleId);

private:
    Ref *ref_;
};

extern const Cell<std::shared_ptr<QrChargeService>> qrChargeServiceProvider;

}  // namespace ovra

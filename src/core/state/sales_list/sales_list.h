#pragma once

// The sales of the current shift as the sales page lists them: the sale copies kept on this register (sent, waiting
// in the outbox, or refused by the server) merged with the shift's sales that only the server knows.

#include "core/models/json_fwd.h"
#include "core/models/sale.h"
#include "core/state/cells/cells.h"

#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace ovra {

class PosDatabase;

struct SaleRow {
    bool hasProof = false;    // a payment carries a transfer proof
    bool tipsReview = false;  // the sale carries the review flag "tips_review"
    QString id;               // the client sale id for a local copy
    QString code;             // the local code when there is one, else the server's code ("" when neither)
    QDateTime soldAt;         // local time
    std::int64_t totalMinor = 0;
    SaleStatus status = SaleStatus::completed;
    std::optional<QString> employeeName;
    std::vector<PayMethod> methods;    // in payment order
    bool pendingSync = false;          // the local copy waits in the outbox
    std::optional<QString> syncError;  // the error code of the sale's refused outbox item
    bool discarded = false;            // a refused sale someone gave up: kept on this register, never sent

    bool operator==(const SaleRow &) const = default;
};

// Whether a stored local copy is a refused sale that was given up (its outbox item discarded).
[[nodiscard]] bool isDiscardedCopy(const Json &json);
// The row of a stored local copy. Throws when the copy cannot be read as a sale.
[[nodiscard]] SaleRow rowFromLocal(const Json &json);
// The row of a sale the server listed.
[[nodiscard]] SaleRow rowFromSummary(const SaleSummary &summary);

// One list from the local and the server rows: a sale the server knows shows the server's values in the place of
// its local copy; a sale whose outbox item was refused carries that item's error code (`failed`: sale id to code).
// Refused sales first, then those waiting to be sent, then the rest (discarded ones among them); newest first
// within each group.
[[nodiscard]] std::vector<SaleRow> mergeSales(const std::map<QString, QString> &failed,
                                              const std::vector<SaleRow> &local, const std::vector<SaleRow> &server);

// A sent sale's local copy after a return or a void recorded for it: it takes the sale's status, its refunded
// amount and its lines' returned units, so that the list, which shows the copies when no shift is open, says what
// the server holds.
void followSale(Json &copy, const Sale &sale);
// followSale on the store's copy of `sale`, when it keeps one. A store that cannot write is logged, not thrown:
// the server has the change, and the list reads it from the server whenever it can.
QCoro::Task<> followSaleOnCopy(std::shared_ptr<PosDatabase> db, Sale sale);

// The search text of the sales page.
extern const StateCell<QString> salesSearchProvider;
// The current shift's sales (every local copy when no shift is open), filtered by the search text.
extern const AsyncCell<std::vector<SaleRow>> salesListProvider;

}  // namespace ovra

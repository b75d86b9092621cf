#pragma once

// Turns a charged ticket into a recorded sale. Online the sale goes to the server at once; offline, or when the
// server cannot be reached, it gets a local code, waits in the outbox and keeps a local copy marked as pending.
// Besides the sale, one submission keeps three local things in step: the local copy of the sale (the sales list
// and the shift summary read it), the attachment of a transfer proof that could not be uploaded at once, and the
// cached credit row of a customer who bought on credit.

#include "core/models/catalog.h"
#include "core/models/sale.h"
#include "core/models/staff_report.h"
#include "core/money/pos_totals.h"
#include "core/state/cells/cells.h"
#include "core/state/sales/proof_store.h"
#include "core/ticket/charge_plan.h"
#include "core/ticket/ticket_state.h"

#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace ovra {

// What one submission gave the charge screen.
struct SaleOutcome {
    Sale sale;  // the server's sale, or the local copy read back when it was queued
    bool queued = false;
    std::int64_t changeMinor = 0;          // the plan's change; 0 on the QR road
    std::optional<QString> customerPhone;  // for the messaging share of the receipt

    bool operator==(const SaleOutcome &) const = default;
};

// One attempt to record a charged ticket.
struct SaleSubmission {
    std::vector<QString> approvalTokens{};  // SaleService::approvalTokensFor(ticket)
    QString clientSaleId{};                 // the sale's idempotent id: the same on every attempt of one charge
    NcfType ncfType = NcfType::none;
    ChargePlan plan{};
    QString receiptToken{};  // generateReceiptToken()
    TicketState ticket{};
    std::vector<TipEntry> tips{};       // as chosen; sent in the body
    std::vector<TipEntry> splitTips{};  // spread over the professionals (explainTips); shown by the local copy
    PosTotals totals{};
    // The sale's time. One charge fixes it once, so every attempt under its idempotency key sends the same body;
    // none takes the clock's time now.
    std::optional<QDateTime> soldAt{};
};

class SaleService final {
public:
    // `ref` is the Ref of the service's own cell, which lives as long as the scope.
    explicit SaleService(Ref &ref) : ref_(&ref) {}

    // Records the sale. Fails with StateError "Sin contexto del POS" when nobody is signed in; with ApiException
    // "OVRA_PAY_UNAVAILABLE" (409) for a QR payment while offline and "CREDIT_OFFLINE_LIMIT" (409) for an offline
    // credit sale the cached account cannot carry. A refusal of the server reaches the caller and nothing is
    // stored; a transient failure (no connection, 429, 5xx) queues the sale instead, unless it is a QR sale.
    QCoro::Task<SaleOutcome> submit(SaleSubmission submission);

    // The tokens of the ticket's approvals that have not expired, in approval-key order, each once, at most the
    // last five.
    [[nodiscard]] std::vector<QString> approvalTokensFor(const TicketState &ticket) const;

private:
    struct Charge;  // one submission with everything both roads read

    // The sale goes to the server now. Nothing when the server could not be reached: the sale then takes the
    // offline road. A refusal, and any failure of the QR road, reaches the caller.
    QCoro::Task<std::optional<SaleOutcome>> submitOnline_(const Charge &charge);
    // The sale gets a local code and waits in the outbox beside its pending local copy.
    QCoro::Task<SaleOutcome> submitOffline_(const Charge &charge);

    Ref *ref_;
};

// The sale service; kept for the life of the process.
extern const Cell<std::shared_ptr<SaleService>> saleServiceProvider;

}  // namespace ovra

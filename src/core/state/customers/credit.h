#pragma once

// Customer credit accounts on the register: the cells that show one account and the receivables totals, the
// device's cache of each account's summary row (offline checks, plausible balances while offline), the rule
// that decides whether a sale on credit may go ahead, and the service that records a payment on an account,
// online or through the outbox.
//
// Cached rows live in the key-value entries, one per customer: "credit_row:<client id>" holding the row's JSON.

#include "core/api/api_error.h"
#include "core/db/pos_database.h"
#include "core/models/credit.h"
#include "core/models/json_fwd.h"
#include "core/state/cells/cells.h"

#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

namespace ovra {

template <typename T>
class KeyedWrite;

struct PosContext;

// ---- Cached account rows ----

// The cached row of the client, or none.
QCoro::Task<std::optional<CreditAccountRow>> loadCreditRow(PosDatabase &database, QString clientId);
// Writes the row under its client's id, replacing what was there. A row without a client id is not stored.
QCoro::Task<> saveCreditRow(PosDatabase &database, CreditAccountRow row);
// After a sale on credit: available goes down and balance up by the amount. None (and nothing written) when the
// client has no cached row.
QCoro::Task<std::optional<CreditAccountRow>> applyCreditToCache(PosDatabase &database, QString clientId,
                                                                std::int64_t amountMinor);
// After a queued payment: balance goes down by the amount (never below 0), available up by it (not capped at the
// limit). None (and nothing written) when the client has no cached row.
QCoro::Task<std::optional<CreditAccountRow>> applyPaymentToCache(PosDatabase &database, QString clientId,
                                                                 std::int64_t amountMinor);

// ---- The credit check ----

enum class CreditCheck {
    ok,
    noAccount,
    blocked,
    exceeds,
    overdueNeedsApproval,
    offlineNoAccount,
    offlineOpensAccount,
    offlineOverLimit
};

struct CreditAssessment {
    CreditCheck check = CreditCheck::ok;
    std::int64_t excessMinor = 0;  // how far the amount passes the available credit (exceeds, offlineOverLimit)
    bool operator==(const CreditAssessment &) const = default;
};

// Whether `amountMinor` may be sold on credit to the account of `row` (the cached or fetched row, or none).
// `canManage`: the person may manage credit ("pos.credit.manage"), which lets a sale open an account offline
// up to the business's default limit.
[[nodiscard]] CreditAssessment assessCredit(const std::optional<CreditAccountRow> &row, bool canManage,
                                            std::int64_t amountMinor, std::int64_t defaultLimitMinor, bool online);

// Whether credit is offered at all: the business turned it on and the person may sell on credit.
[[nodiscard]] bool creditAvailable(const std::optional<PosContext> &context);

// ---- Small helpers of the credit screens ----

struct CreditShortcuts {
    std::int64_t fullMinor = 0;                  // the whole balance
    std::int64_t halfMinor = 0;                  // half, rounded up to whole pesos, never above the balance
    std::optional<std::int64_t> overdueMinor{};  // the overdue part when it is above 0 and below the balance
    bool operator==(const CreditShortcuts &) const = default;
};
[[nodiscard]] CreditShortcuts creditShortcuts(const CreditAccountRow &row);

enum class CreditUsageTone { ok, warn, danger };
[[nodiscard]] CreditUsageTone usageTone(const CreditAccountRow &row);

// Whole days between the local calendar dates of the two times; 0 when `to` is on an earlier date.
[[nodiscard]] std::int64_t daysSince(const QDateTime &from, const QDateTime &to);

// The request body of a credit payment, keys in the server's order.
[[nodiscard]] Json buildCreditPaymentBody(std::int64_t amountMinor, std::optional<std::int64_t> cashReceivedMinor,
                                          const QString &clientId, const QDateTime &now, const QString &id,
                                          CreditPayMethod method, const std::optional<QString> &reference);

// ---- Payments ----

struct CreditPaymentOutcome {
    CreditPayment payment{};  // the server's, or the one made here when queued
    QString clientName{};
    std::optional<QString> clientPhone{};
    std::optional<std::int64_t> balanceAfterMinor{};  // none when the account could not be read after a QR payment
    bool queued = false;                              // the payment waits in the outbox
    std::optional<CreditOvraPay> ovraPay{};           // the QR charge to show (QR method only)
    std::optional<CreditAccount> account{};           // the server's updated account (online only)
    bool operator==(const CreditPaymentOutcome &) const = default;
};

// One payment of one opening of the pay page, a keyed write (core/state/checkout/keyed_write.h): its key is the
// payment id.
using CreditPaymentWrite = std::shared_ptr<KeyedWrite<CreditPaymentResult>>;
[[nodiscard]] CreditPaymentWrite newCreditPaymentWrite();            // under a new key
[[nodiscard]] CreditPaymentWrite newCreditPaymentWrite(QString id);  // under `id`

class CreditPaymentService final {
public:
    // `ref` is the Ref of the service's own cell, which lives as long as the scope.
    explicit CreditPaymentService(Ref &ref) : ref_(&ref) {}

    // Records a payment of `amountMinor` on `account` through `write` (keyed_write.h), whose key is the payment id,
    // the idempotency key and the outbox item id. Online it is sent at once, and a lost answer is asked again at
    // once under the key; offline, or when the server still cannot be reached (the outcome unknown, or a transient
    // refusal), it is queued ("credit_payment.create") under the same key with the same body, so it reaches the
    // server once. The QR method needs the server: offline it fails with "OVRA_PAY_UNAVAILABLE" (409), and an
    // unknown outcome fails "WRITE_OUTCOME_UNKNOWN" with the write locked to its inputs; nothing is queued. A
    // refusal by the server rises to the caller. The same key sent again carries the time of its first sending.
    QCoro::Task<CreditPaymentOutcome> submit(CreditAccountRow account, std::int64_t amountMinor,
                                             std::optional<std::int64_t> cashReceivedMinor, CreditPaymentWrite write,
                                             CreditPayMethod method, std::optional<QString> reference);
    // The same, for a payment of its own under `id`.
    QCoro::Task<CreditPaymentOutcome> submit(CreditAccountRow account, std::int64_t amountMinor,
                                             std::optional<std::int64_t> cashReceivedMinor, QString id,
                                             CreditPayMethod method, std::optional<QString> reference);

private:
    Ref *ref_;
    // The time each payment id was first sent with: a payment sent again under its id carries the same body, so
    // the server (which keeps the first body of a key) takes the repeat as the same payment. Shared with the sends
    // on their way, which may outlive the service.
    std::shared_ptr<std::map<QString, QDateTime>> firstSentAt_ = std::make_shared<std::map<QString, QDateTime>>();
};

// ---- Cells ----

// The account of one client; none when the client has no account. Offline, or when the server cannot be reached,
// it is built from the cached row (and fails with "OFFLINE" without one).
extern const Family<QString, AsyncCell<std::optional<CreditAccount>>> creditAccountProvider;
// The receivables of the accounts that owe; no offline fallback.
extern const AsyncCell<CreditTotals> creditTotalsProvider;
extern const Cell<std::shared_ptr<CreditPaymentService>> creditPaymentServiceProvider;

// Makes every cell that shows customers or credit of the client fetch again.
void invalidateCredit(Ref &ref, const QString &clientId);
void invalidateCredit(Scope &scope, const QString &clientId);

}  // namespace ovra

#pragma once

// Sends the outbox to the server, one item after the other in queue order, and decides for every answer whether
// the item is done, failed for good, moved to the back of the queue, or whether the flush has to stop and wait.
// After each accepted item a sent hook brings the local store in line with the server's answer, in the same
// transaction that marks the item done. Those transactions run while the next items are sent; items accepted while
// the store is still busy with the last one are committed together in the next.

#include "core/data/pos_repository.h"
#include "core/db/pos_database.h"
#include "core/models/json.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ovra {

// Why a flush ended.
enum class FlushStop {
    none,     // every pending item was worked through
    session,  // the server refused the staff session (401 or "SESSION_EXPIRED")
    network   // the server could not be reached, or answered 429 or 5xx
};

struct FlushResult {
    std::int64_t sent = 0;    // accepted by the server, including writes it already had
    std::int64_t failed = 0;  // marked failed in this flush
    FlushStop stop = FlushStop::none;
    // Something was sent, nothing was refused, nothing is left pending and the flush ran to its end.
    bool allSent = false;
    // A network stop on a 429 or 503 that said when to come back (its Retry-After).
    std::optional<std::chrono::seconds> retryAfter{};

    bool operator==(const FlushResult &) const = default;
};

// The wait before the next try after a network stop: 2 << min(max(attempts, 0), 6) seconds, at most 120.
[[nodiscard]] std::chrono::seconds backoffFor(std::int64_t attempts);
// The wait before the next try when the server said how long to wait: what it said, from 2 seconds (the
// shortest back-off) to 300 seconds, so a server's mistake can neither hammer it nor park the queue for hours.
[[nodiscard]] std::chrono::seconds retryAfterDelay(std::chrono::seconds asked);

// What the store is to write for a sent item; empty when nothing.
using SentWrites = std::function<void(SqlConnection &)>;
// Runs on the engine's thread after an item was accepted, with the server's answer, and gives the writes that bring
// the store in line with it; they commit in the transaction that marks the item done (after a crash, both are there
// or neither is). It may run again for the same item (after a crash, the server answers the re-sent item with what
// it already has). A hook that throws leaves the item done and its writes owed.
using SentHook = std::function<SentWrites(const OutboxItem &item, const Json &answer)>;

class SyncEngine final {
public:
    SyncEngine(PosApi &api, PosDatabase &db, SentHook hook = {});
    SyncEngine(const SyncEngine &) = delete;
    SyncEngine &operator=(const SyncEngine &) = delete;

    // Sends the pending items. A call while a flush of this engine runs gets the empty result at once.
    // Database errors while reading the queue or recording an outcome reach the caller.
    QCoro::Task<FlushResult> flush();
    // The wait before the next flush after a network stop: 2 s with an empty queue, else the back-off of the first
    // pending item's attempts.
    QCoro::Task<std::chrono::seconds> nextDelay();

    [[nodiscard]] bool busy() const { return *busy_; }
    // Items the server accepted whose local bookkeeping (marking done, the sent hook) failed and is still owed.
    [[nodiscard]] std::size_t owedBookkeeping() const { return owed_->size(); }
    // A write the server accepted outside the queue (an online sale, `item` standing for it) whose local
    // bookkeeping failed: the sent hook runs for it again at the start of every flush until it succeeds.
    void owe(const OutboxItem &item, const Json &answer);

private:
    struct Owed {
        OutboxItem item;
        Json answer;
        bool markedDone = false;
        bool hookDone = false;
    };
    // The local steps of the items sent in one flush: at most one transaction at a time is with the store.
    struct Bookkeeping {
        std::vector<Owed> waiting;  // sent, not handed to the store yet
        std::vector<Owed> inFlight;
        std::vector<Owed> unbuilt;                // sent, but the hook failed: settled on their own
        std::optional<QCoro::Task<>> committing;  // the transaction of `inFlight`
    };

    // Hands the local steps of the items sent since to the store, once it is done with the last ones. While it is
    // busy, items sent wait in `waiting` and go together in the next transaction.
    QCoro::Task<> commitNext_(Bookkeeping &books);
    void commit_(Bookkeeping &books);
    // Waits for the transaction with the store; when it failed, its items are settled one by one.
    QCoro::Task<> collect_(Bookkeeping &books);
    // Everything sent so far is recorded (or owed).
    QCoro::Task<> drain_(Bookkeeping &books);
    // Runs the local steps of one accepted send on their own; a failure is logged and kept to be tried again.
    QCoro::Task<> settle_(const Owed &given);
    QCoro::Task<> retryOwed_();

    PosApi &api_;
    PosDatabase &db_;
    SentHook hook_;
    // Shared so a running flush keeps them even if the engine goes away under it.
    std::shared_ptr<bool> busy_ = std::make_shared<bool>(false);
    std::shared_ptr<std::vector<Owed>> owed_ = std::make_shared<std::vector<Owed>>();
};

// The sent hook of the app: a sent sale's local copy becomes the server's sale (and its transfer proof is queued
// for upload); a shift opened offline becomes the server's shift.
[[nodiscard]] SentHook storeSentHook(PosDatabase &db, std::function<QDateTime()> now);

// A sale's transfer proof that still has to be attached once the sale is on the server: the stored file, its type,
// and where its payment sits among the sale's payments (the nth payment of its method, else its position). A sale
// queued offline carries it in its body under "_proof".
[[nodiscard]] Json pendingProofJson(const QString &file, const QString &mime, int paymentIndex, int paymentNth);
// The outbox id of the "proof.attach" item that follows the sale kept under `saleItemId`.
[[nodiscard]] QString proofAttachItemId(const QString &saleItemId);
// The payload of that "proof.attach" item once `sale` is the server's copy of the sale: the item's id, the sale's id,
// the id of the proof's payment, the file and its type. Nothing when the sale or that payment has no id. The sale
// service (a sale recorded online whose proof could not be uploaded) and the sync engine (a queued sale once sent)
// both build it here.
[[nodiscard]] std::optional<Json> proofAttachPayload(const QString &saleItemId, const Json &pendingProof,
                                                     const Json &sale);

// The facts of a sale charged offline, besides its request body, that its local copy shows.
struct LocalSaleFacts {
    std::int64_t changeMinor = 0;
    std::optional<Json> credit{};
    QString currencyCode = QStringLiteral("DOP");
    std::optional<QString> customerId{};
    std::optional<QString> customerName{};
    std::optional<QString> customerTaxId{};
    std::optional<QString> customerPhone{};
    QString sellerName;
    std::int64_t grossMinor = 0;
    std::int64_t lineDiscountsMinor = 0;
    std::int64_t ticketDiscountMinor = 0;
    std::int64_t subtotalMinor = 0;
    std::int64_t taxMinor = 0;
    std::int64_t totalMinor = 0;
    Json lines = Json::array();
    std::optional<QString> ncfType{};
    std::optional<QString> receiptUrl{};  // none while the receipt pages' address is not set
};

// The local JSON image of a sale queued offline, kept until the server's sale replaces it.
[[nodiscard]] Json localSaleJson(const Json &body, const LocalSaleFacts &facts);

}  // namespace ovra

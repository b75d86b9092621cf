/*
 * Keeps customer credit working with and without a connection. Account rows fetched from the
 * server are cached per client in the local database; offline, the credit check and the account
 * cell work from such a row, and queued payments adjust it. CreditPaymentService::submit() tries
 * the server first when online, and falls back to the outbox under the same key when the answer is
 * lost or the refusal is transient, except for ovraPay, which needs the server. The cells at the
 * end refetch when the count of pending sync work changes, and invalidateCredit() refreshes what
 * depends on one client.
 */
#include "core/state/customers/credit.h"

#include "core/models/json.h"
#include "core/platform/online_state.h"
#include "core/state/checkout/keyed_write.h"
#include "core/state/customers/customers.h"
#include "core/state/providers.h"
#include "core/state/session_context.h"
#include "core/state/shift_controller.h"
#include "core/state/sync_controller.h"
#include "core/state/sync_links.h"
#include "core/state/customers/offline.h"

#include <algorithm>
#include <limits>

namespace ovra {

namespace {

// Upper bound for the amounts passed through holdBalance_(): 2^40, or 1,099,511,627,776 minor
// units.
constexpr std::int64_t kBalanceCeilingMinor = std::int64_t{1} << 40;

// Loading, saving and both cache adjustments build their key here; they must agree on it to find
// the same row.
QString rowKey_(const QString &clientId) {
    return QStringLiteral("credit_row:") + clientId;
}

// Amounts come from the server, the cache and the keypad: sums that would leave the 64-bit range stop at its edge.
std::int64_t addClamped_(std::int64_t a, std::int64_t b) {
    // A sum overflows only when both operands have the same sign, so the sign of b tells which
    // edge was crossed: the maximum plus 1 stays the maximum.
    std::int64_t out = 0;
    if (!__builtin_add_overflow(a, b, &out)) return out;
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}
std::int64_t subClamped_(std::int64_t a, std::int64_t b) {
    // Subtracting a negative number moves upwards, so the edges are swapped compared with
    // addition: 0 minus the minimum gives the maximum.
    std::int64_t out = 0;
    if (!__builtin_sub_overflow(a, b, &out)) return out;
    return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}
// Overpaying leaves nothing owed: 300 less a payment of 500 is held at 0, not -200.
std::int64_t holdBalance_(std::int64_t value) {
    return std::clamp<std::int64_t>(value, 0, kBalanceCeilingMinor);
}

// Rounded towards positive infinity, for either sign.
std::int64_t ceilDiv_(std::int64_t value, std::int64_t by) {
    // Integer division cuts towards zero, which is already the ceiling for negative values. With a
    // divisor of 200, 2550 gives 12 and a remainder, hence 13, while -250 stays at -1. The divisor
    // must be positive.
    const std::int64_t q = value / by;
    return (value % by != 0 && value > 0) ? q + 1 : q;
}

using customers_detail::throwOffline;
[[noreturn]] void throwOvraPayUnavailable_() {
    throw ApiException(QStringLiteral("OVRA_PAY_UNAVAILABLE"), QString(), 409);
}

// The row to cache for an account fetched for `clientId`: a reply that names no holder still belongs to that client.
CreditAccountRow rowOf_(const CreditAccount &account, const CreditClient &holder) {
    CreditAccountRow row = account.row;
    // saveCreditRow() skips a row without a client id, so an unnamed reply would otherwise not be
    // cached.
    if (row.client.id.isEmpty()) row.client = holder;
    return row;
}

// The account as far as the cached row tells it; the detail the server keeps is left at its defaults.
CreditAccount accountFromRow_(const CreditAccountRow &row) {
    CreditAccount account;
    account.row = row;
    account.termsDays = 15;
    return account;
}

// Asks the server when online and refreshes the cached row from its answer. Offline, or after a
// transient failure, the account is rebuilt from that row.
QCoro::Task<std::optional<CreditAccount>> loadAccount_(std::shared_ptr<PosDatabase> db, std::shared_ptr<PosApi> api,
                                                       QString clientId, bool online) {
    if (online) {
        std::optional<CreditAccount> account;
        bool transient = false;
        try {
            account = co_await api->creditAccount(clientId);
        } catch (const ApiException &error) {
            // A lasting refusal reaches the caller instead of being hidden behind a cached row. A
            // transient one only sets the flag, because the database read that follows cannot be
            // awaited inside the handler.
            if (!error.isTransient()) throw;
            transient = true;
        }
        if (!transient) {
            // The server's answer is final even when it holds no account: the cached row is not
            // used in its place.
            if (account) {
                CreditClient client{.id = clientId};
                CreditAccountRow row = rowOf_(*account, client);
                co_await saveCreditRow(*db, std::move(row));
            }
            co_return account;
        }
    }
    const auto row = co_await loadCreditRow(*db, clientId);
    // Also reached while online, when the request failed transiently and no row was ever cached
    // for this client.
    if (!row) throwOffline();
    co_return accountFromRow_(*row);
}

QCoro::Task<CreditTotals> loadTotals_(std::shared_ptr<PosApi> api) {
    const auto page = co_await api->creditAccounts(QStringLiteral("owing"));
    co_return page.totals;
}

}  // namespace

// ---- Cached account rows ----

QCoro::Task<std::optional<CreditAccountRow>> loadCreditRow(PosDatabase &database, QString clientId) {
    const auto stored = co_await database.getJson(rowKey_(clientId));
    if (!stored) co_return std::nullopt;
    co_return CreditAccountRow::fromJson(*stored);
}

QCoro::Task<> saveCreditRow(PosDatabase &database, CreditAccountRow row) {
    // Without an id, rows of different holders would share one key and overwrite each other.
    if (row.client.id.isEmpty()) co_return;
    co_await database.setJson(rowKey_(row.client.id), row.toJson());
}

// Moves a credit sale from available to owed: available 1000 and balance 200 become 700 and 500
// after a sale of 300. Available may drop below zero. A client without a cached row stays without
// one, as there are no figures to start from.
QCoro::Task<std::optional<CreditAccountRow>> applyCreditToCache(PosDatabase &database, QString clientId,
                                                                std::int64_t amountMinor) {
    const auto row = co_await loadCreditRow(database, clientId);
    if (!row) co_return std::nullopt;
    const auto next =
        row->copyWith(subClamped_(row->availableMinor, amountMinor), addClamped_(row->balanceMinor, amountMinor));
    co_await database.setJson(rowKey_(clientId), next.toJson());
    co_return next;
}

// The reverse of a credit sale: available 700 and balance 500 become 900 and 300 after a payment
// of 200. The balance is held at zero or above.
QCoro::Task<std::optional<CreditAccountRow>> applyPaymentToCache(PosDatabase &database, QString clientId,
                                                                 std::int64_t amountMinor) {
    const auto row = co_await loadCreditRow(database, clientId);
    if (!row) co_return std::nullopt;
    const auto next = row->copyWith(addClamped_(row->availableMinor, amountMinor),
                                    holdBalance_(subClamped_(row->balanceMinor, amountMinor)));
    co_await database.setJson(rowKey_(clientId), next.toJson());
    co_return next;
}

// ---- The credit check ----

CreditAssessment assessCredit(const std::optional<CreditAccountRow> &row, bool canManage, std::int64_t amountMinor,
                              std::int64_t defaultLimitMinor, bool online) {
    // Without a row, online means the client has no account. Offline, a cashier who may manage
    // credit can still sell up to the default limit, that amount included.
    if (!row) {
        if (online) return {CreditCheck::noAccount, 0};
        if (canManage && amountMinor <= defaultLimitMinor) return {CreditCheck::offlineOpensAccount, 0};
        return {CreditCheck::offlineNoAccount, 0};
    }
    // An overdue block is set apart because it can still lead to an approval; any other block ends
    // the check before the amount is looked at.
    const bool overdueBlock = row->blocked && row->blockReason == CreditBlockReason::overdue;
    if (row->blocked && !overdueBlock) return {CreditCheck::blocked, 0};
    // Amount 1500 with 1200 available is 300 over; an amount equal to what is available passes. A
    // negative available adds to the excess: 500 against -100 gives 600.
    const std::int64_t excess = subClamped_(amountMinor, row->availableMinor);
    if (excess > 0) return {online ? CreditCheck::exceeds : CreditCheck::offlineOverLimit, excess};
    if (!row->blocked) return {CreditCheck::ok, 0};
    // Here the amount fits and only the overdue block remains. Online that asks for approval;
    // offline it is reported as over the limit with an excess of 0.
    return {online ? CreditCheck::overdueNeedsApproval : CreditCheck::offlineOverLimit, 0};
}

bool creditAvailable(const std::optional<PosContext> &context) {
    // Both the business setting and the user's permission are required; no context counts as not
    // available.
    if (!context || !context->bootstrap.settings.creditEnabled) return false;
    return context->can(QStringLiteral("pos.credit.sell"));
}

// ---- Small helpers ----

CreditShortcuts creditShortcuts(const CreditAccountRow &row) {
    CreditShortcuts s;
    s.fullMinor = row.balanceMinor;
    // Half is rounded up to a whole hundred minor units and capped at the balance: 2550 gives
    // 1300, while 50 would give 100 and is cut back to 50.
    s.halfMinor = std::min(ceilDiv_(row.balanceMinor, 200) * 100, row.balanceMinor);
    // Offered only when it differs from paying in full: an overdue amount equal to the balance
    // would repeat the first shortcut.
    if (row.overdueMinor > 0 && row.overdueMinor < row.balanceMinor) s.overdueMinor = row.overdueMinor;
    return s;
}

CreditUsageTone usageTone(const CreditAccountRow &row) {
    // Tested first, so overdue debt shows as danger however little of the limit is used, and so
    // does a balance with a limit of 0.
    if (row.overdueMinor >= 1 || row.balanceMinor > row.limitMinor) return CreditUsageTone::danger;
    // The limit test also keeps the division away from zero. A balance of 800 on a limit of 1000
    // is exactly 0.8 and already warns.
    if (row.limitMinor > 0 && static_cast<double>(row.balanceMinor) / static_cast<double>(row.limitMinor) >= 0.8)
        return CreditUsageTone::warn;
    return CreditUsageTone::ok;
}

std::int64_t daysSince(const QDateTime &from, const QDateTime &to) {
    // Counts calendar days in local time, not spans of 24 hours: 23:50 to 00:10 the next day is 1.
    // A `from` later than `to` gives 0.
    const auto days = from.toLocalTime().date().daysTo(to.toLocalTime().date());
    return std::max<std::int64_t>(days, 0);
}

Json buildCreditPaymentBody(std::int64_t amountMinor, std::optional<std::int64_t> cashReceivedMinor,
                            const QString &clientId, const QDateTime &now, const QString &id, CreditPayMethod method,
                            const std::optional<QString> &reference) {
    Json body = Json::object();
    body["id"] = toJson(id);
    body["client_id"] = toJson(clientId);
    body["amount_minor"] = amountMinor;
    body["method"] = toJson(wire(method));
    // The amount handed over is sent for cash alone, even if the caller passes one with another
    // method.
    if (method == CreditPayMethod::cash && cashReceivedMinor) body["cash_received_minor"] = *cashReceivedMinor;
    if (reference) {
        const QString trimmed = reference->trimmed();
        // A reference of blanks is left out of the body instead of being sent empty.
        if (!trimmed.isEmpty()) body["reference"] = toJson(trimmed);
    }
    body["created_at"] = timeToJson(now);
    return body;
}

// ---- Payments ----

CreditPaymentWrite newCreditPaymentWrite() {
    return std::make_shared<KeyedWrite<CreditPaymentResult>>();
}

CreditPaymentWrite newCreditPaymentWrite(QString id) {
    return std::make_shared<KeyedWrite<CreditPaymentResult>>(WriteRules<CreditPaymentResult>{}, std::move(id));
}

QCoro::Task<CreditPaymentOutcome> CreditPaymentService::submit(CreditAccountRow account, std::int64_t amountMinor,
                                                               std::optional<std::int64_t> cashReceivedMinor,
                                                               QString id, CreditPayMethod method,
                                                               std::optional<QString> reference) {
    return submit(std::move(account), amountMinor, cashReceivedMinor, newCreditPaymentWrite(std::move(id)), method,
                  std::move(reference));
}

QCoro::Task<CreditPaymentOutcome> CreditPaymentService::submit(CreditAccountRow account, std::int64_t amountMinor,
                                                               std::optional<std::int64_t> cashReceivedMinor,
                                                               CreditPaymentWrite write, CreditPayMethod method,
                                                               std::optional<QString> reference) {
    // Everything the call needs is taken now: the service's cell may go away with its scope while it waits.
    const auto db = ref_->read(databaseProvider);
    const auto api = ref_->read(posApiProvider);
    const bool online = ref_->read(onlineProvider);
    const auto onlineState = ref_->read(onlineProvider.notifier());
    const std::optional<Shift> shift = ref_->read(shiftProvider);
    const QDateTime now = ref_->read(clockProvider)->now();
    // A shared handle on the service's map: times recorded in this call are found by later calls,
    // and the map survives the service while this one waits.
    const std::shared_ptr<std::map<QString, QDateTime>> firstSentAt = firstSentAt_;
    const QString clientId = account.client.id;

    // The body under a key: a key sent again carries the time of its first sending.
    auto bodyUnder = [firstSentAt, now, amountMinor, cashReceivedMinor, clientId, method, reference,
                      shift](const QString &key) {
        // emplace leaves an existing entry alone, so a key first sent at 10:00 and again at 10:05
        // still carries 10:00.
        const QDateTime sentAt = firstSentAt->emplace(key, now).first->second;
        Json body = buildCreditPaymentBody(amountMinor, cashReceivedMinor, clientId, sentAt, key, method, reference);
        if (shift) body["shift_id"] = toJson(shift->id);
        return body;
    };
    // What the cashier chose, without the key and the time: the inputs locked to the key while its outcome is unknown.
    Json inputs = buildCreditPaymentBody(amountMinor, cashReceivedMinor, clientId, now, QString(), method, reference);
    // Were the time left in, the same payment tried a minute later would look like different
    // inputs.
    inputs.erase("id");
    inputs.erase("created_at");
    KeyedWrite<CreditPaymentResult>::Write paying = [api, bodyUnder](QString key) {
        return api->createCreditPayment(bodyUnder(key));
    };
    // Cash of 2000 for 1550 gives 450 back; receiving less than the amount gives 0, not a negative
    // change. Used for the queued result, where no server payment is at hand.
    const std::int64_t changeMinor = (method == CreditPayMethod::cash && cashReceivedMinor)
                                         ? holdBalance_(subClamped_(*cashReceivedMinor, amountMinor))
                                         : 0;
    // Holds the account by reference, which is valid because the parameter lives in this
    // coroutine's frame and the lambda does not leave it.
    auto outcomeOf = [&account](const CreditPaymentResult &result, bool qr) {
        return CreditPaymentOutcome{.payment = result.payment,
                                    .clientName = account.client.name,
                                    .clientPhone = account.client.phone,
                                    .balanceAfterMinor = result.account.row.balanceMinor,
                                    .queued = false,
                                    .ovraPay = qr ? result.ovraPay : std::nullopt,
                                    .account = result.account};
    };

    // This method never reaches the outbox below: the branch returns the server's result or
    // throws.
    if (method == CreditPayMethod::ovraPay) {
        if (!online) throwOvraPayUnavailable_();
        QCoro::Task<std::optional<WriteOutcome<CreditPaymentResult>>> sending = write->run(inputs, paying);
        const std::optional<WriteOutcome<CreditPaymentResult>> outcome = co_await std::move(sending);
        const std::optional<CreditPaymentResult> result = recordOrThrow(*outcome);
        // A write can be done without a record, and then there is no server data to build the
        // outcome from.
        if (!result) throw ApiException(QStringLiteral("INVALID_RESPONSE"), QString(), 200);
        co_return outcomeOf(*result, true);
    }

    if (online) {
        QCoro::Task<std::optional<WriteOutcome<CreditPaymentResult>>> sending = write->run(inputs, paying);
        const std::optional<WriteOutcome<CreditPaymentResult>> outcome = co_await std::move(sending);
        const auto *done = std::get_if<WriteDone<CreditPaymentResult>>(&*outcome);
        if (done && done->record) {
            // The cached row takes the server's figures, so a later offline check starts from the
            // balance after this payment.
            co_await saveCreditRow(*db, rowOf_(done->record->account, account.client));
            onlineState->reportReachable();
            co_return outcomeOf(*done->record, false);
        }
        // Still no answer, or a refusal that can wait (429, 5xx): the outbox sends the same payment later.
        const auto *failed = std::get_if<WriteRefused>(&*outcome);
        // Two cases may wait: an unknown outcome, and a refusal marked transient. Queueing a
        // lasting refusal would only repeat it later.
        const bool waits = std::holds_alternative<WriteUnknown>(*outcome) ||
                           (failed && failed->refusal && failed->refusal->isTransient());
        if (!waits) (void)recordOrThrow(*outcome);
        onlineState->reportUnreachable();
    }

    // Queued: the same body under the same key, so a payment whose online reply was lost reaches the server once.
    Json queuedBody = bodyUnder(write->key());
    queuedBody["offline"] = true;
    // Queued before the cached balance is lowered: if storing the payment throws, the balance does
    // not show a payment that was never kept.
    co_await db->enqueue(write->key(), toWire(OutboxKind::creditPaymentCreate), queuedBody);
    const auto adjusted = co_await applyPaymentToCache(*db, account.client.id, amountMinor);

    // Built from local values, since no server record is available; its id is the key, the same
    // one the queued body carries.
    CreditPayment payment;
    payment.id = write->key();
    payment.clientId = account.client.id;
    payment.method = method;
    payment.amountMinor = amountMinor;
    payment.cashReceivedMinor = cashReceivedMinor;
    payment.changeMinor = changeMinor;
    payment.status = CreditPayStatus::captured;
    // The entry exists because bodyUnder() was called with this key for the queued body; at()
    // would throw otherwise.
    payment.createdAt = firstSentAt->at(write->key());
    // Without a cached row the balance is worked out from the account the caller passed in: 500
    // owed less 200 gives 300.
    const std::int64_t balanceAfter =
        adjusted ? adjusted->balanceMinor : holdBalance_(subClamped_(account.balanceMinor, amountMinor));
    co_return CreditPaymentOutcome{.payment = payment,
                                   .clientName = account.client.name,
                                   .clientPhone = account.client.phone,
                                   .balanceAfterMinor = balanceAfter,
                                   .queued = true,
                                   .ovraPay = std::nullopt,
                                   .account = std::nullopt};
}

// ---- Cells ----

const Family<QString, AsyncCell<std::optional<CreditAccount>>> creditAccountProvider{
    QStringLiteral("creditAccountProvider"),
    [](Ref &ref, const QString &clientId) -> QCoro::Task<std::optional<CreditAccount>> {
        // The database, the pending count and the connection are watched, so the account is loaded
        // again when queued work is sent or the device comes back online.
        auto db = ref.watch(databaseProvider);
        (void)ref.watch(syncControllerProvider, [](const SyncState &s) { return s.pending; });
        const bool online = ref.watch(onlineProvider);
        return loadAccount_(std::move(db), ref.read(posApiProvider), clientId, online);
    },
    Life::AutoDispose};

// Has no cached fallback, unlike the account cell: a failed request becomes the cell's error.
const AsyncCell<CreditTotals> creditTotalsProvider{QStringLiteral("creditTotalsProvider"),
                                                   [](Ref &ref) -> QCoro::Task<CreditTotals> {
                                                       (void)ref.watch(syncControllerProvider,
                                                                       [](const SyncState &s) { return s.pending; });
                                                       return loadTotals_(ref.watch(posApiProvider));
                                                   },
                                                   Life::AutoDispose};

// The service keeps the ref and reads the api, database, shift and clock at each submit(), so it
// picks up their current values.
const Cell<std::shared_ptr<CreditPaymentService>> creditPaymentServiceProvider{
    QStringLiteral("creditPaymentServiceProvider"),
    [](Ref &ref) { return std::make_shared<CreditPaymentService>(ref); }};

namespace {
// One list of cells for both handle types. A new cell that shows a client's balance belongs here,
// or it keeps old figures after a payment.
template <typename Handle>
void invalidateCreditOf_(Handle &handle, const QString &clientId) {
    handle.invalidate(customerListProvider);
    handle.invalidate(creditTotalsProvider);
    handle.invalidate(creditAccountProvider(clientId));
    handle.invalidate(customerProvider(clientId));
}
}  // namespace

void invalidateCredit(Ref &ref, const QString &clientId) {
    invalidateCreditOf_(ref, clientId);
}
void invalidateCredit(Scope &scope, const QString &clientId) {
    invalidateCreditOf_(scope, clientId);
}

}  // namespace ovra

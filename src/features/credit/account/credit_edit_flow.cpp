/*
 * Holds what the credit account sheet edits and sends it to the server. begin fills the state, the
 * keypad and terms setters change it, and save builds the request body from it and caches the row
 * that comes back. save touches neither busy nor error; those are set through setBusy and
 * setError. saveCreditAccountOf takes the same path with a ready body and no flow, and also
 * invalidates the client's credit.
 */
#include "features/credit/account/credit_edit_flow.h"

#include "core/data/pos_repository.h"
#include "core/models/json.h"
#include "core/state/customers/credit.h"
#include "core/state/providers.h"
#include "core/ui_rules/amount_keys.h"

#include <algorithm>

namespace ovra {

namespace {
constexpr int kCreditLimitDigits = 9;
constexpr std::int64_t kCreditLimitFallbackMinor = 200000;
constexpr std::int64_t kCreditTermsFallbackDays = 15;
}  // namespace

Json creditAccountBody(std::int64_t limitMinor, std::int64_t termsDays, bool blocked,
                       const std::optional<QString> &note, const std::optional<QString> &approvalToken) {
    Json body = Json::object();
    body["limit_minor"] = limitMinor;
    body["terms_days"] = termsDays;
    body["blocked"] = blocked;
    // A missing note is sent as an explicit null, while a missing approval leaves its key out
    // altogether.
    body["note"] = note ? toJson(*note) : Json(nullptr);
    if (approvalToken) body["approval_token"] = toJson(*approvalToken);
    return body;
}

std::vector<std::int64_t> creditTermOptions(std::int64_t current) {
    std::vector<std::int64_t> options{7, 15, 30, 60};
    // A current value of 45 gives 7, 15, 30, 45, 60; a current 30 adds nothing.
    if (std::find(options.begin(), options.end(), current) == options.end()) options.push_back(current);
    std::sort(options.begin(), options.end());
    return options;
}

void CreditEditFlow::begin(const std::optional<CreditAccount> &existing, const std::optional<PosContext> &context) {
    CreditEditState s;
    if (existing) {
        s.limitMinor = existing->row.limitMinor;
        s.termsDays = existing->termsDays;
    } else if (context) {
        s.limitMinor = context->bootstrap.settings.creditDefaultLimitMinor;
        s.termsDays = context->bootstrap.settings.creditDefaultTermsDays;
    } else {
        s.limitMinor = kCreditLimitFallbackMinor;
        s.termsDays = kCreditTermsFallbackDays;
    }
    // The text drops the cents but limitMinor keeps them: 150050 shows as 1500 and is still saved
    // as 150050 unless a key is accepted. A negative limit shows as 0.
    s.limitText = QString::number(std::max<std::int64_t>(s.limitMinor, 0) / 100);
    setState(std::move(s));
}

void CreditEditFlow::limitKey(const QString &key) {
    CreditEditState s = state();
    if (s.busy) return;
    QString next = applyAmountKey(s.limitText, key, 0);
    while (next.size() > 1 && next.startsWith(QLatin1Char('0'))) next.remove(0, 1);
    // Leading zeros are gone by now, so they do not count towards the length. A tenth digit is
    // ignored and the state stays as it was.
    if (next.size() > kCreditLimitDigits) return;
    if (next == u"0") next.clear();
    s.limitText = next;
    // Nine digits times 100 stay far below the 64-bit maximum, so this cannot overflow.
    s.limitMinor = next.isEmpty() ? 0 : next.toLongLong() * 100;
    setState(std::move(s));
}

void CreditEditFlow::setTerms(std::int64_t days) {
    CreditEditState s = state();
    if (s.busy) return;
    s.termsDays = days;
    setState(std::move(s));
}

void CreditEditFlow::setBusy(bool busy) {
    CreditEditState s = state();
    s.busy = busy;
    // Starting a new attempt clears the last failure. Ending one keeps it, so setError may come
    // before or after setBusy(false).
    if (busy) s.error.reset();
    setState(std::move(s));
}

void CreditEditFlow::setError(std::optional<QString> error) {
    CreditEditState s = state();
    s.error = std::move(error);
    setState(std::move(s));
}

QCoro::Task<CreditAccount> CreditEditFlow::save(CreditClient client, std::optional<CreditAccount> existing,
                                                std::optional<QString> approvalToken) {
    auto api = ref().read(posApiProvider);
    auto db = ref().read(databaseProvider);
    // Copied before the first co_await, so the body holds one consistent set of values.
    const CreditEditState s = state();
    // The flow edits just the limit and the days, so the block and the note go back as the account
    // had them; a new account starts unblocked and without a note.
    const Json body = creditAccountBody(s.limitMinor, s.termsDays, existing ? existing->row.blocked : false,
                                        existing ? existing->note : std::nullopt, approvalToken);
    CreditAccount account = co_await api->saveCreditAccount(client.id, body);
    // An answer without a client id gets the client that was asked for, so the cached row can be
    // matched to it.
    if (account.row.client.id.isEmpty()) account.row.client = client;
    co_await saveCreditRow(*db, account.row);
    co_return account;
}

QCoro::Task<CreditAccount> saveCreditAccountOf(Scope &scope, CreditClient client, Json body) {
    auto api = scope.read(posApiProvider);
    auto db = scope.read(databaseProvider);
    // The scope is used again after the awaits, so it must outlive this task.
    Scope *owner = &scope;
    CreditAccount account = co_await api->saveCreditAccount(client.id, std::move(body));
    if (account.row.client.id.isEmpty()) account.row.client = client;
    co_await saveCreditRow(*db, account.row);
    // Comes after the cache write; an exception from the request or the write skips it.
    invalidateCredit(*owner, client.id);
    co_return account;
}

const Family<QString, NotifierCell<CreditEditFlow>> creditEditFlowProvider{
    QStringLiteral("creditEditFlowProvider"), [](Ref &, const QString &) { return std::make_shared<CreditEditFlow>(); },
    Life::AutoDispose};

}  // namespace ovra

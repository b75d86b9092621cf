/*
 * Loads and saves the owner's business settings: profile, bank accounts, cash denominations,
 * credit and NCF sequences. The loading cells that go through load_ show the session context's
 * values when the server fails for a moment, and mark them as such. The saves send the change
 * first and only then pass the server's answer to the session context, so a refused change leaves
 * the local data alone. Bank changes also keep the newest list in bankAccountsLatestProvider,
 * which later changes fall back on when the accounts cannot be read again.
 */
#include "core/state/settings/business_setup.h"

#include "core/api/api_error.h"
#include "core/state/checkout/keyed_write.h"
#include "core/state/providers.h"

#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace ovra {

namespace {

// One area's snapshot: the server's value, or on a transient failure with a context, what the context holds.
template <typename T>
QCoro::Task<BusinessSetupSnapshot<T>> load_(Ref &ref, std::function<QCoro::Task<T>(PosApi &)> fetch,
                                            std::function<T(const PosContext &)> pick) {
    // Context and API are taken before the wait, since the Ref may be gone after it; a fallback
    // thus shows the context as it was when the load began. Both functions are taken by value so
    // that they live in the coroutine, as the callers' temporaries are gone by the time the answer
    // comes.
    const std::optional<PosContext> context = ref.read(posContextProvider.notifier())->current();
    const std::shared_ptr<PosApi> api = ref.read(posApiProvider);
    std::exception_ptr failure;
    bool transient = false;
    try {
        T value = co_await fetch(*api);
        co_return BusinessSetupSnapshot<T>{std::move(value), false};
    } catch (const ApiException &e) {
        // Only API errors are looked at; any other exception goes straight to the caller, without
        // a fallback.
        transient = e.isTransient();
        failure = std::current_exception();
    }
    if (!transient || !context) std::rethrow_exception(failure);
    // The true marks a value that came from the context and not from the server.
    co_return BusinessSetupSnapshot<T>{pick(*context), true};
}

// The list the settings screens last had, with the account the server saved put in: it replaces the one with its
// id, or comes last; when it is the default, no other one is.
std::vector<BankAccount> withSaved(std::vector<BankAccount> list, const BankAccount &saved) {
    bool placed = false;
    for (auto &account : list) {
        if (account.id == saved.id) {
            account = saved;
            placed = true;
        } else if (saved.isDefault) {
            // Reached only when the saved account is the default; otherwise the other accounts
            // keep their flags.
            account.isDefault = false;
        }
    }
    if (!placed) list.push_back(saved);
    return list;
}

// Goes from newest to oldest source: the list after the last bank change, the list the settings
// screen loaded, then the context's. Each cell is asked for with contains() first, so that looking
// for a list does not itself create the cell and set off a fetch.
std::vector<BankAccount> knownAccounts(Scope &scope) {
    if (scope.contains(bankAccountsLatestProvider)) {
        if (auto latest = scope.read(bankAccountsLatestProvider)) return *latest;
    }
    if (scope.contains(bankAccountsProvider)) {
        const auto current = scope.read(bankAccountsProvider);
        if (current.hasValue()) return current.value()->value;
    }
    const auto context = scope.read(posContextProvider.notifier())->current();
    return context ? context->bootstrap.bankAccounts : std::vector<BankAccount>{};
}

// After a bank change that the server carried out: the fresh list goes to the context and the adoptable accounts
// are fetched again next time. When the fresh list cannot be read the change still stands (the server has it): the
// caller gets the list it knew with the saved account in it, and the context catches up at its next load.
QCoro::Task<std::vector<BankAccount>> afterBankChange_(Scope &scope, std::optional<BankAccount> saved) {
    const auto api = scope.read(posApiProvider);
    std::optional<std::vector<BankAccount>> fresh;
    try {
        fresh = co_await api->bankAccounts();
    } catch (const ApiException &) {
        fresh.reset();
    }
    // Done before the branch, because the change stands whether or not the fresh list could be
    // read.
    scope.invalidate(adoptableBankAccountsProvider);
    if (!fresh) {
        std::vector<BankAccount> known = knownAccounts(scope);
        // A record without an id could not be matched to a listed account, so it is not merged.
        if (saved && !saved->id.isEmpty()) known = withSaved(std::move(known), *saved);
        // Kept as the latest list so that changes add up: if a second save also fails to read the
        // accounts, knownAccounts() starts from this list, which already has the first one in it.
        scope.set(bankAccountsLatestProvider, std::optional<std::vector<BankAccount>>(known));
        co_return known;
    }
    scope.set(bankAccountsLatestProvider, fresh);
    // The context keeps only the active accounts, while the caller gets the server's full list.
    co_await scope.read(posContextProvider.notifier())->applyBankAccounts(*fresh);
    co_return *fresh;
}

}  // namespace

// Copied field by field, so a credit setting added to both types has to be added here too, or the
// fallback shows its default.
CreditSettings creditSettingsOf(const PosSettings &settings) {
    CreditSettings credit;
    credit.creditEnabled = settings.creditEnabled;
    credit.creditDefaultLimitMinor = settings.creditDefaultLimitMinor;
    credit.creditDefaultTermsDays = settings.creditDefaultTermsDays;
    credit.creditOverdueBlockDays = settings.creditOverdueBlockDays;
    return credit;
}

// Stands in for the server's overview when it cannot be reached: only the default type comes from
// the settings, and no sequences are filled in. It is for display and must not go to applyNcf,
// which would find no usable sequence and empty the available types.
NcfOverview ncfOverviewOf(const PosSettings &settings) {
    NcfOverview overview;
    overview.defaultNcfType = settings.defaultNcfType;
    overview.lowRemainingThreshold = 50;
    return overview;
}

const AsyncCell<BusinessSetupSnapshot<BusinessInfo>> businessInfoProvider{
    QStringLiteral("businessInfoProvider"),
    [](Ref &ref) {
        return load_<BusinessInfo>(
            ref, [](PosApi &api) { return api.business(); }, [](const PosContext &c) { return c.bootstrap.business; });
    },
    Life::AutoDispose};

const AsyncCell<BusinessSetupSnapshot<std::vector<BankAccount>>> bankAccountsProvider{
    QStringLiteral("bankAccountsProvider"),
    [](Ref &ref) {
        return load_<std::vector<BankAccount>>(
            ref, [](PosApi &api) { return api.bankAccounts(); },
            [](const PosContext &c) { return c.bootstrap.bankAccounts; });
    },
    Life::AutoDispose};

const AsyncCell<BusinessSetupSnapshot<std::vector<std::int64_t>>> cashDenominationsProvider{
    QStringLiteral("cashDenominationsProvider"),
    [](Ref &ref) {
        return load_<std::vector<std::int64_t>>(
            ref, [](PosApi &api) { return api.cashDenominations(); },
            [](const PosContext &c) { return c.bootstrap.settings.denominations; });
    },
    Life::AutoDispose};

const AsyncCell<BusinessSetupSnapshot<CreditSettings>> creditSettingsProvider{
    QStringLiteral("creditSettingsProvider"),
    [](Ref &ref) {
        return load_<CreditSettings>(
            ref, [](PosApi &api) { return api.creditSettings(); },
            [](const PosContext &c) { return creditSettingsOf(c.bootstrap.settings); });
    },
    Life::AutoDispose};

const AsyncCell<BusinessSetupSnapshot<NcfOverview>> ncfOverviewProvider{
    QStringLiteral("ncfOverviewProvider"),
    [](Ref &ref) {
        return load_<NcfOverview>(
            ref, [](PosApi &api) { return api.ncfSequences(); },
            [](const PosContext &c) { return ncfOverviewOf(c.bootstrap.settings); });
    },
    Life::AutoDispose};

const AsyncCell<std::vector<AdoptableAccount>> adoptableBankAccountsProvider{
    QStringLiteral("adoptableBankAccountsProvider"),
    [](Ref &ref) -> QCoro::Task<std::vector<AdoptableAccount>> {
        // There is no fallback to the context here, so a transient failure reaches the watcher
        // like any other.
        const auto api = ref.read(posApiProvider);
        co_return co_await api->adoptableBankAccounts();
    },
    Life::AutoDispose};

// None means no bank change has given a list yet; an empty list is a known result, and
// knownAccounts() returns it as such.
const StateCell<std::optional<std::vector<BankAccount>>> bankAccountsLatestProvider{
    QStringLiteral("bankAccountsLatestProvider"), std::optional<std::vector<BankAccount>>{}, Life::AutoDispose};

QCoro::Task<std::vector<BankAccount>> createBankAccount(Scope &scope, Json body, FormCreate<BankAccount> create) {
    const auto api = scope.read(posApiProvider);
    // A keyed write: a lost answer is asked again at once under the form's key; "ALREADY_EXISTS" (an earlier save
    // from the same form was carried out, only its answer was lost) is done, and the accounts are read again.
    if (!create) create = newFormCreate<BankAccount>();
    // Captures the API and the body by value, so a repeated attempt sends the same body whatever
    // has become of the caller's.
    KeyedWrite<BankAccount>::Write creating = [api, body](QString key) {
        return api->createBankAccount(body, std::move(key));
    };
    QCoro::Task<WriteOutcome<BankAccount>> sending = create->send(body, std::move(creating));
    const WriteOutcome<BankAccount> outcome = co_await std::move(sending);
    // Throws on a failed create, before any list is touched. An outcome without a record leaves
    // this empty, and if the accounts then cannot be read either, the known list comes back
    // without the new account.
    std::optional<BankAccount> saved = recordOrThrow(outcome);
    co_return co_await afterBankChange_(scope, std::move(saved));
}

// A failed update throws here, so the lists change only after the server has accepted it.
QCoro::Task<std::vector<BankAccount>> saveBankAccount(Scope &scope, QString accountId, Json changes) {
    const auto api = scope.read(posApiProvider);
    BankAccount saved = co_await api->updateBankAccount(std::move(accountId), std::move(changes));
    co_return co_await afterBankChange_(scope, std::move(saved));
}

QCoro::Task<std::vector<BankAccount>> reorderBankAccounts(Scope &scope, std::vector<QString> ids) {
    const auto api = scope.read(posApiProvider);
    // The server answers with the reordered list itself, so no second read is needed and
    // afterBankChange_ is not used.
    std::vector<BankAccount> list = co_await api->reorderBankAccounts(std::move(ids));
    scope.set(bankAccountsLatestProvider, std::optional<std::vector<BankAccount>>(list));
    co_await scope.read(posContextProvider.notifier())->applyBankAccounts(list);
    scope.invalidate(adoptableBankAccountsProvider);
    co_return list;
}

QCoro::Task<BusinessInfo> saveBusiness(Scope &scope, BusinessChanges changes, std::optional<QByteArray> logoJpeg) {
    const auto api = scope.read(posApiProvider);
    BusinessChanges body = changes;
    if (logoJpeg) {
        // The upload comes first because the business update carries the address it gives back; a
        // failed upload ends the save before any business change is sent. The new address replaces
        // one already in the changes.
        const QString url = co_await api->uploadBusinessLogo(std::move(*logoJpeg));
        body.logoUrl = url;
    }
    BusinessInfo info = co_await api->updateBusiness(std::move(body));
    co_await scope.read(posContextProvider.notifier())->applyBusiness(info);
    co_return info;
}

QCoro::Task<std::vector<std::int64_t>> saveDenominations(Scope &scope, std::vector<std::int64_t> denominations) {
    const auto api = scope.read(posApiProvider);
    std::vector<std::int64_t> saved = co_await api->updateCashDenominations(std::move(denominations));
    // The context gets the list the server answered with, not the one that was sent, so it follows
    // any adjustment made there.
    co_await scope.read(posContextProvider.notifier())->applyDenominations(saved);
    co_return saved;
}

QCoro::Task<CreditSettings> saveCreditSettings(Scope &scope, CreditSettingsChanges changes) {
    const auto api = scope.read(posApiProvider);
    CreditSettings saved = co_await api->updateCreditSettings(std::move(changes));
    co_await scope.read(posContextProvider.notifier())->applyCredit(saved);
    co_return saved;
}

QCoro::Task<NcfOverview> saveNcf(Scope &scope, NcfType type, bool active, std::optional<QDate> expiresOn,
                                 std::optional<std::int64_t> max, std::int64_t next, bool setExpiry,
                                 std::optional<QString> prefix) {
    const auto api = scope.read(posApiProvider);
    // The answer is the overview of the sequences, from which applyNcf works out the available
    // types again: switching off the last usable sequence of a type takes that type out of the
    // context.
    NcfOverview overview = co_await api->saveNcfSequence(type, active, expiresOn, max, next, setExpiry, prefix);
    co_await scope.read(posContextProvider.notifier())->applyNcf(overview);
    co_return overview;
}

}  // namespace ovra

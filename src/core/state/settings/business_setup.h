#pragma once

// The owner's business set-up for the settings screens: the business profile, the transfer bank accounts, the
// cash denominations, the credit policy and the fiscal (NCF) sequences. Each area loads from the server and falls
// back to the session context's copy while the server cannot be reached; each save writes through the API first
// and only then brings the session context up to date, so selling, charging and printing use the new values at
// once.

#include "core/models/bank.h"
#include "core/models/bootstrap.h"
#include "core/models/fiscal.h"
#include "core/models/requests.h"
#include "core/state/cells/cells.h"
#include "core/state/checkout/keyed_write.h"
#include "core/state/session_context.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace ovra {

// One area's value and whether it was taken from the session context because the server could not be reached.
template <typename T>
struct BusinessSetupSnapshot {
    T value{};
    bool fromCache = false;

    bool operator==(const BusinessSetupSnapshot &) const = default;
};

// All are fetched once each time a screen starts watching and disposed when none does. The five snapshot cells
// fall back to the context on a transient failure (no connection, 429, 5xx) when there is a context; any other
// failure is the cell's error.
extern const AsyncCell<BusinessSetupSnapshot<BusinessInfo>> businessInfoProvider;
extern const AsyncCell<BusinessSetupSnapshot<std::vector<BankAccount>>> bankAccountsProvider;
extern const AsyncCell<BusinessSetupSnapshot<std::vector<std::int64_t>>> cashDenominationsProvider;
extern const AsyncCell<BusinessSetupSnapshot<CreditSettings>> creditSettingsProvider;
extern const AsyncCell<BusinessSetupSnapshot<NcfOverview>> ncfOverviewProvider;
// Existing book accounts that a new transfer account can be created on; no fallback.
extern const AsyncCell<std::vector<AdoptableAccount>> adoptableBankAccountsProvider;
// The business's accounts (turned-off ones included) as the last bank-account change left them; none until a change
// is made while a screen watches it. The transfer accounts page shows it over the list it loaded, so every change,
// from its rows or from the account sheet, shows at once and a sheet that changed nothing puts nothing back.
extern const StateCell<std::optional<std::vector<BankAccount>>> bankAccountsLatestProvider;

// What the context holds for each area while the server cannot be reached.
[[nodiscard]] CreditSettings creditSettingsOf(const PosSettings &settings);
[[nodiscard]] NcfOverview ncfOverviewOf(const PosSettings &settings);

// Creates a transfer account and gives the business's accounts afterwards. `create` is made once when the account
// form opens, so a save repeated from that form (after a lost answer) creates no second account; a repeat the
// server already carried out counts as done, and changed inputs after a refusal take a new key.
QCoro::Task<std::vector<BankAccount>> createBankAccount(Scope &scope, Json body, FormCreate<BankAccount> create);
// Changes one account and gives the business's accounts afterwards.
QCoro::Task<std::vector<BankAccount>> saveBankAccount(Scope &scope, QString accountId, Json changes);
// Puts the accounts in the given order and gives them.
QCoro::Task<std::vector<BankAccount>> reorderBankAccounts(Scope &scope, std::vector<QString> ids);
// Uploads the logo first when bytes are given (its address goes into the changes as the logo), then saves the
// profile. A failed upload sends nothing further.
QCoro::Task<BusinessInfo> saveBusiness(Scope &scope, BusinessChanges changes, std::optional<QByteArray> logoJpeg);
QCoro::Task<std::vector<std::int64_t>> saveDenominations(Scope &scope, std::vector<std::int64_t> denominations);
QCoro::Task<CreditSettings> saveCreditSettings(Scope &scope, CreditSettingsChanges changes);
// Saves the B01 or B02 sequence; `setExpiry` sends the expiry (none clears it), otherwise the stored one stays.
// A `prefix`, when given, becomes the sequence's prefix.
QCoro::Task<NcfOverview> saveNcf(Scope &scope, NcfType type, bool active, std::optional<QDate> expiresOn,
                                 std::optional<std::int64_t> max, std::int64_t next, bool setExpiry,
                                 std::optional<QString> prefix = std::nullopt);

}  // namespace ovra

#pragma once

// What the register knows about the business while a staff member is signed in: the start-up data, who is
// signed in and what that person may do, and whether it all came from the device's cache because the server
// could not be reached. Loaded when a shift sign-in brings a new staff session, kept in the key-value entry
// "bootstrap" for offline sign-ins, and updated in place by the owner's later settings changes.

#include "core/models/bank.h"
#include "core/models/bootstrap.h"
#include "core/models/credit.h"
#include "core/models/fiscal.h"
#include "core/state/cells/cells.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace ovra {

struct PosContext {
    bool isOwner = false;
    Bootstrap bootstrap;
    std::set<QString> permissions;  // from the staff session, never from the start-up data
    QString employeeId;
    QString employeeName;
    bool fromCache = false;  // the start-up data came from the device's cache

    // Exact, case-sensitive.
    [[nodiscard]] bool can(const QString &permission) const { return permissions.count(permission) > 0; }
    bool operator==(const PosContext &) const = default;
};

using PosContextValue = AsyncValue<std::optional<PosContext>>;

// The cached form of the start-up data. It never holds permissions (always an empty list) or the server time.
[[nodiscard]] Json bootstrapCacheJson(const Bootstrap &bootstrap);

class PosContextController final : public Notifier<PosContextValue> {
public:
    PosContextController();
    // Starts following the sign-in state; called by the cell with its Ref.
    void start(Ref &ref);

    // Loads the start-up data for the signed-in staff member (from the cache when the server is unreachable).
    QCoro::Task<> load();

    QCoro::Task<> applySettings(PosSettingsSnapshot snapshot);
    QCoro::Task<> applyStaffSettings(std::optional<bool> requireStaffOnServices, std::vector<std::int64_t> tipPresetsBp,
                                     std::optional<bool> tipsEnabled);
    QCoro::Task<> applyBankAccounts(std::vector<BankAccount> accounts);
    QCoro::Task<> markServicesEnabled();
    QCoro::Task<> applyBusiness(BusinessInfo profile);
    QCoro::Task<> applyDenominations(std::vector<std::int64_t> denominations);
    QCoro::Task<> applyCredit(CreditSettings credit);
    QCoro::Task<> applyNcf(NcfOverview overview);

    // The context now: the data, or what a load or an error keeps; none when signed out.
    [[nodiscard]] std::optional<PosContext> current() const;

private:
    struct Changes {
        std::optional<BusinessInfo> business;
        std::optional<PosSettings> settings;
        std::optional<std::set<NcfType>> ncfTypes;
        std::optional<std::vector<BankAccount>> bankAccounts;
        std::optional<bool> servicesEnabled;
    };
    QCoro::Task<> commit_(Changes changes);
    [[nodiscard]] bool loadIsCurrent_(std::uint64_t generation, const QString &token) const;

    Ref *ref_ = nullptr;
    std::uint64_t loads_ = 0;
};

extern const NotifierCell<PosContextController> posContextProvider;

// For screens: whether the signed-in person may do `permission`; false while there is no context.
[[nodiscard]] bool canDo(const PosContextValue &value, const QString &permission);

}  // namespace ovra

#pragma once

// What the register needs to know about its business before it can sell: the business profile and tax rate, this
// device's register, the POS settings, the open shift, the catalog version, the fiscal receipt types, the transfer
// accounts and the signed-in person's permissions. The start-up data is cached on the device from the toJson forms
// below, and reading that cache back gives the same values.

#include "core/models/bank.h"
#include "core/models/json_fwd.h"
#include "core/models/ncf_type.h"
#include "core/models/shift.h"
#include "core/money/denominations.h"

#include <QDateTime>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace ovra {

struct BusinessInfo {
    QString id;
    QString name;
    std::optional<QString> logoUrl;
    std::optional<QString> rnc;  // the business's tax id
    std::optional<QString> address;
    std::optional<QString> phone;
    QString currencyCode = QStringLiteral("DOP");
    double itbisRate = 18;  // ITBIS in percent, 0 to 100; anything else (even a numeric text) reads as 18

    static BusinessInfo fromJson(const Json &j);
    [[nodiscard]] Json toJson() const;
    // The rnc is replaced only when one is given.
    [[nodiscard]] BusinessInfo copyWith(double itbisRate, std::optional<QString> rnc = std::nullopt) const;
    // Keeps id, currency and rate; takes the profile's name unless empty, and its logo, rnc, address and phone as
    // they are (nothing included).
    [[nodiscard]] BusinessInfo withProfile(const BusinessInfo &profile) const;
    bool operator==(const BusinessInfo &) const = default;
};

struct RegisterInfo {
    QString id;
    QString name;
    QString code = QStringLiteral("C1");  // starts the local codes of sales made offline

    static RegisterInfo fromJson(const Json &j);
    [[nodiscard]] Json toJson() const;
    bool operator==(const RegisterInfo &) const = default;
};

// The business's credit rules.
struct CreditSettings {
    bool creditEnabled = false;
    std::int64_t creditDefaultLimitMinor = 200000;
    std::int64_t creditDefaultTermsDays = 15;
    std::optional<std::int64_t> creditOverdueBlockDays;

    // Reads from the object under "settings" when there is one, else from `j` itself.
    static CreditSettings fromJson(const Json &j);
    [[nodiscard]] Json toJson() const;
    bool operator==(const CreditSettings &) const = default;
};
[[nodiscard]] std::size_t qHash(const CreditSettings &settings, std::size_t seed = 0) noexcept;

// The business's POS settings. Default-constructed, they are the settings of an empty object.
struct PosSettings {
    bool pricesIncludeTax = true;
    NcfType defaultNcfType = NcfType::none;
    double maxDiscountPercent = 10;  // percent, 0 to 100; anything else reads as 10
    bool requireOpenShift = true;
    bool autoPrint = true;
    bool openDrawerOnCash = true;
    std::optional<QString> receiptHeader;
    std::optional<QString> receiptFooter;
    bool showLogoOnReceipt = true;
    std::vector<std::int64_t> denominations = defaultDenominations();  // highest first
    bool allowOfflineSales = true;
    bool creditEnabled = false;
    std::int64_t creditDefaultLimitMinor = 200000;
    std::int64_t creditDefaultTermsDays = 15;
    std::optional<std::int64_t> creditOverdueBlockDays = 30;  // 30 only when the key is absent; null is nothing
    bool tipsEnabled = false;
    std::vector<std::int64_t> tipPresetsBp = {1000, 1500, 2000};
    bool requireStaffOnServices = true;

    static PosSettings fromJson(const Json &j);
    // All eighteen keys, so that nothing in "credit_overdue_block_days" reads back as nothing.
    [[nodiscard]] Json toJson() const;

    // The settings after a settings reply; denominations and credit come from the reply only when it carried
    // denominations.
    [[nodiscard]] PosSettings mergeSnapshot(const PosSettings &snapshotSettings, bool hasDenominations) const;
    [[nodiscard]] PosSettings withStaff(std::vector<std::int64_t> tipPresetsBp,
                                        std::optional<bool> tipsEnabled = std::nullopt,
                                        std::optional<bool> requireStaffOnServices = std::nullopt) const;
    [[nodiscard]] PosSettings withDenominations(const std::optional<std::vector<std::int64_t>> &list) const;
    [[nodiscard]] PosSettings withCredit(const CreditSettings &credit) const;
    bool operator==(const PosSettings &) const = default;
};

// The reply of the settings endpoints (and the optional settings part of a catalog refresh).
struct PosSettingsSnapshot {
    std::optional<std::vector<BankAccount>> bankAccounts;  // only when the reply held a list
    PosSettings settings;
    double itbisRate = 18;  // here a numeric text is read as its number; out of 0 to 100, 18
    std::optional<QString> rnc;
    bool hasB02 = false;                   // the business has a B02 sequence
    std::optional<BusinessInfo> business;  // only when the business object has "name"
    bool hasDenominations = false;         // the settings object has the key "denominations"
    std::optional<std::set<NcfType>> ncfTypesAvailable;
    bool offline = false;  // built from the cached start-up data while the server cannot be reached

    static PosSettingsSnapshot fromJson(const Json &j);
    [[nodiscard]] Json toJson() const;
    bool operator==(const PosSettingsSnapshot &) const = default;
};

// The start-up reply.
struct Bootstrap {
    bool isOwner = false;
    bool servicesEnabled = false;  // the business sells services
    std::optional<QString> servicesVersion;
    std::vector<BankAccount> bankAccounts;
    BusinessInfo business;
    RegisterInfo registerInfo;  // "register"
    PosSettings settings;
    std::optional<Shift> openShift;
    std::int64_t catalogVersion = 0;
    bool ovraPayAvailable = false;
    std::set<NcfType> ncfTypes;  // none is never in it
    std::set<QString> permissions;
    QString employeeId;
    QString employeeName;
    std::optional<QDateTime> serverTime;

    static Bootstrap fromJson(const Json &j);
    bool operator==(const Bootstrap &) const = default;
};

}  // namespace ovra

#pragma once

// Who may work on a register and how a device is paired: the roster on the PIN screen, the staff session that a PIN
// sign-in opens, the pairing replies, and the professionals of a service business with their pay plans.

#include "core/models/json_fwd.h"

#include <QDateTime>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace ovra {

// The dotted permission keys held by StaffMe, RosterEntry and the team roles.
namespace perm {
inline constexpr const char *kSell = "pos.sell";
inline constexpr const char *kDiscount = "pos.discount";
inline constexpr const char *kDiscountUnlimited = "pos.discount.unlimited";
inline constexpr const char *kPriceOverride = "pos.price.override";
inline constexpr const char *kCashManage = "pos.cash.manage";
inline constexpr const char *kVoid = "pos.void";
inline constexpr const char *kRefund = "pos.refund";
inline constexpr const char *kInvoice = "pos.invoice";
inline constexpr const char *kReports = "pos.reports";
inline constexpr const char *kStock = "pos.stock";
inline constexpr const char *kProducts = "pos.products";
inline constexpr const char *kCreditSell = "pos.credit.sell";
inline constexpr const char *kCreditCollect = "pos.credit.collect";
inline constexpr const char *kCreditManage = "pos.credit.manage";
inline constexpr const char *kCreditOverride = "pos.credit.override";
inline constexpr const char *kCustomersView = "pos.customers.view";
inline constexpr const char *kCustomersManage = "pos.customers.manage";
inline constexpr const char *kLoyaltyView = "loyalty.view";
inline constexpr const char *kLoyaltyEarn = "loyalty.earn";
inline constexpr const char *kLoyaltyRedeem = "loyalty.redeem";
inline constexpr const char *kLoyaltyAdjust = "loyalty.adjust";
inline constexpr const char *kSettings = "pos.settings";
inline constexpr const char *kTeam = "pos.team";
inline constexpr const char *kStaff = "pos.staff";
inline constexpr const char *kDeviceManage = "device.manage";
// All of the above, in this order.
[[nodiscard]] const std::vector<QString> &allKeys();
}  // namespace perm

// The role label of a staff member.
struct StaffRole {
    QString name;
    std::optional<QString> color;  // hexadecimal RGB, for the roster tiles

    static StaffRole fromJson(const Json &j);
    bool operator==(const StaffRole &) const = default;
};

// The paired device as the server describes it.
struct StaffDevice {
    QString name;
    std::int64_t idleTimeoutMin = 15;  // the idle lock's inactivity limit

    static StaffDevice fromJson(const Json &j);
    bool operator==(const StaffDevice &) const = default;
};

// One staff member who may sign in on this register.
struct RosterEntry {
    QString id;
    QString name;
    std::optional<QString> photoUrl;
    StaffRole role;
    std::optional<std::int64_t> pinLength;
    std::optional<QDateTime> lockedUntil;
    // Nothing when the roster did not say (the approval sheet then lets this person authorise anything); a present
    // set, even an empty one, is tested key by key.
    std::optional<std::set<QString>> permissions;

    static RosterEntry fromJson(const Json &j);
    [[nodiscard]] bool isLocked(const QDateTime &now) const;
    bool operator==(const RosterEntry &) const = default;
};

// The reply of the roster endpoint.
struct Roster {
    std::vector<RosterEntry> staff;

    static Roster fromJson(const Json &j);
    bool operator==(const Roster &) const = default;
};

// The person signed in by a staff session (the session's "me" object).
struct StaffMe {
    bool isOwner = false;
    QString id;  // the employee's id
    QString name;
    std::set<QString> permissions;
    StaffDevice device;

    static StaffMe fromJson(const Json &j);
    bool operator==(const StaffMe &) const = default;
};

// The reply of a PIN sign-in.
struct StaffSession {
    QString token;
    StaffMe me;

    static StaffSession fromJson(const Json &j);
    bool operator==(const StaffSession &) const = default;
};

// The reply of pairing a device, by code or with the owner's account.
struct PairResult {
    QString deviceSecret;
    QString businessName;
    QString currencyCode = QStringLiteral("DOP");
    std::optional<QString> registerId;
    std::optional<QString> registerName;

    static PairResult fromJson(const Json &j);
    bool operator==(const PairResult &) const = default;
};

// A register offered when pairing with the owner's account.
struct PairRegister {
    QString id;
    QString name;
    std::optional<QString> deviceId;  // set when a device is already paired to it
    std::optional<QString> deviceName;

    static PairRegister fromJson(const Json &j);
    bool operator==(const PairRegister &) const = default;
};

// A business offered when pairing with the owner's account.
struct PairBusiness {
    QString id;
    QString name;
    std::optional<QString> logoUrl;
    std::vector<PairRegister> registers;

    static PairBusiness fromJson(const Json &j);
    bool operator==(const PairBusiness &) const = default;
};

// How a professional is paid.
enum class PayModel { commission, chairRent, salaryCommission };
[[nodiscard]] QString wire(PayModel model);
[[nodiscard]] PayModel payModelFromWire(const std::optional<QString> &text);  // unknown or nothing: commission

// The period of a fixed amount.
enum class FixedPeriod { weekly, biweekly, monthly };
[[nodiscard]] QString wire(FixedPeriod period);
[[nodiscard]] FixedPeriod fixedPeriodFromWire(const std::optional<QString> &text);  // unknown or nothing: monthly

// A professional's pay plan. The default plan (commission, 0, 0, 0, monthly) stands wherever a plan is missing.
struct StaffPlan {
    PayModel payModel = PayModel::commission;
    std::int64_t serviceShareBp = 0;
    std::int64_t productShareBp = 0;
    std::int64_t fixedAmountMinor = 0;
    FixedPeriod fixedPeriod = FixedPeriod::monthly;

    static StaffPlan fromJson(const Json &j);
    // The plan under `key` when that is an object, else the default plan.
    static StaffPlan fromField(const Json &j, const char *key);
    // The fixed amount is written as 0 under a commission plan.
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] StaffPlan copyWith(std::optional<PayModel> payModel = std::nullopt,
                                     std::optional<std::int64_t> serviceShareBp = std::nullopt,
                                     std::optional<std::int64_t> productShareBp = std::nullopt,
                                     std::optional<std::int64_t> fixedAmountMinor = std::nullopt,
                                     std::optional<FixedPeriod> fixedPeriod = std::nullopt) const;
    bool operator==(const StaffPlan &) const = default;
};
[[nodiscard]] std::size_t qHash(const StaffPlan &plan, std::size_t seed = 0) noexcept;

// A professional in the owner's staff directory.
struct StaffMember {
    QString id;
    QString name;
    std::optional<QString> photoUrl;
    bool active = true;
    std::int64_t position = 0;
    std::optional<QString> employeeId;  // the linked register employee
    std::optional<QString> employeeName;
    bool takesAppointments = true;
    StaffPlan plan;

    static StaffMember fromJson(const Json &j);
    bool operator==(const StaffMember &) const = default;
};

// An employee that a professional can be linked to.
struct LinkableEmployee {
    QString id;
    QString name;

    static LinkableEmployee fromJson(const Json &j);
    bool operator==(const LinkableEmployee &) const = default;
};

// The reply of the staff directory endpoint.
struct StaffDirectory {
    std::vector<StaffMember> staff;
    std::vector<LinkableEmployee> employees;

    static StaffDirectory fromJson(const Json &j);
    bool operator==(const StaffDirectory &) const = default;
};

}  // namespace ovra

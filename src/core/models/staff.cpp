/*
 * Reads the server's JSON about the people who work on a register into records, and maps pay
 * models and fixed periods to and from their wire texts. A Roster lists the RosterEntry records, a
 * StaffSession pairs a token with a StaffMe, and the pairing replies stand on their own.
 * StaffDirectory lists the professionals, each with a StaffPlan, which is the one record here that
 * is also written back. Several readers look at fields whose values they then drop, so a record
 * can hold less than the reply did.
 */
#include "core/models/staff.h"

#include "core/models/json.h"

#include <QHashFunctions>

namespace ovra {

using namespace rules;

namespace {

// Repeated texts collapse into one and the server's order is lost, so two records with the same
// permissions compare equal however they were listed.
std::set<QString> toSet(const std::vector<QString> &texts) {
    return {texts.begin(), texts.end()};
}

}  // namespace

const std::vector<QString> &perm::allKeys() {
    // Built once, on the first call, and alive until the program ends, so callers may hold on to
    // the reference. A new key constant has to be added here by hand as well, or it will be
    // missing from the full list.
    static const std::vector<QString> kKeys = {
        kSell,
        kDiscount,
        kDiscountUnlimited,
        kPriceOverride,
        kCashManage,
        kVoid,
        kRefund,
        kInvoice,
        kReports,
        kStock,
        kProducts,
        kCreditSell,
        kCreditCollect,
        kCreditManage,
        kCreditOverride,
        kCustomersView,
        kCustomersManage,
        kLoyaltyView,
        kLoyaltyEarn,
        kLoyaltyRedeem,
        kLoyaltyAdjust,
        kSettings,
        kTeam,
        kStaff,
        kDeviceManage,
    };
    return kKeys;
}

StaffRole StaffRole::fromJson(const Json &j) {
    (void)strictOptionalText(j, "id");
    StaffRole r;
    r.name = textOrEmpty(j, "name");
    r.color = strictOptionalText(j, "color");
    return r;
}

StaffDevice StaffDevice::fromJson(const Json &j) {
    (void)strictOptionalText(j, "id");
    StaffDevice d;
    d.name = textOrEmpty(j, "name");
    // The 15 repeats the member's default in StaffDevice; change both together.
    d.idleTimeoutMin = integer(j, "idle_timeout_min", 15);
    return d;
}

RosterEntry RosterEntry::fromJson(const Json &j) {
    RosterEntry e;
    e.id = requiredText(j, "id");
    e.name = textOrEmpty(j, "name");
    e.photoUrl = strictOptionalText(j, "photo_url");
    e.role = nested<StaffRole>(j, "role");
    e.pinLength = integerOrNothing(j, "pin_length");
    e.lockedUntil = timeOrNothing(j, "locked_until");
    // Only an array fills the set. A missing key leaves nothing, while [] gives an empty set, and
    // callers treat the two differently, so do not merge the cases.
    if (field(j, "permissions").is_array()) e.permissions = toSet(textList(j, "permissions"));
    return e;
}

// The comparison is strict: a lock until 10:05:00 still holds at 10:04:59 and is over at 10:05:00.
// Without a lock time the entry is not locked. The caller passes the time, so one moment can be
// used for a whole roster.
bool RosterEntry::isLocked(const QDateTime &now) const {
    return lockedUntil && *lockedUntil > now;
}

Roster Roster::fromJson(const Json &j) {
    (void)nested<StaffDevice>(j, "device");
    return Roster{recordList<RosterEntry>(j, "staff")};
}

// Gathers one person from two levels of the reply: the id and name come from "employee", the
// permissions and device from the top level, and the owner flag from either.
StaffMe StaffMe::fromJson(const Json &j) {
    const Json &employee = objectOrEmpty(j, "employee");
    const Json &business = objectOrEmpty(j, "business");
    (void)strictOptionalText(employee, "photo_url");
    (void)optionalNested<StaffRole>(j, "role");
    (void)strictOptionalText(business, "name");
    (void)strictOptionalText(business, "currency_code");

    StaffMe me;
    // The type is tested first because get<bool> throws on anything but a boolean. As a result 1
    // or "true" does not make someone an owner.
    const auto isTrue = [](const Json &v) { return v.is_boolean() && v.get<bool>(); };
    // One true flag is enough, even when the other place says false.
    me.isOwner = isTrue(field(j, "is_owner")) || isTrue(field(employee, "is_owner"));
    me.id = textOrEmpty(employee, "id");
    me.name = textOrEmpty(employee, "name");
    me.permissions = toSet(textList(j, "permissions"));
    me.device = nested<StaffDevice>(j, "device");
    return me;
}

StaffSession StaffSession::fromJson(const Json &j) {
    StaffSession s;
    s.token = requiredText(j, "token");
    s.me = nested<StaffMe>(j, "me");
    return s;
}

PairResult PairResult::fromJson(const Json &j) {
    const Json &business = objectOrEmpty(j, "business");
    const Json &reg = objectOrEmpty(j, "register");
    PairResult p;
    p.deviceSecret = requiredText(j, "device_secret");
    p.businessName = textOrEmpty(business, "name");
    // value_or assigns in every case, so the struct's own default would not survive a reply
    // without a currency; the fallback has to be repeated here.
    p.currencyCode = strictOptionalText(business, "currency_code").value_or(QStringLiteral("DOP"));
    p.registerId = strictOptionalText(reg, "id");
    p.registerName = strictOptionalText(reg, "name");
    (void)strictOptionalText(business, "id");
    (void)nested<StaffDevice>(j, "device");
    return p;
}

PairRegister PairRegister::fromJson(const Json &j) {
    PairRegister r;
    r.id = requiredText(j, "id");
    r.name = textOrEmpty(j, "name");
    r.deviceId = strictOptionalText(j, "device_id");
    r.deviceName = strictOptionalText(j, "device_name");
    return r;
}

PairBusiness PairBusiness::fromJson(const Json &j) {
    PairBusiness b;
    b.id = requiredText(j, "id");
    b.name = textOrEmpty(j, "name");
    b.logoUrl = strictOptionalText(j, "logo_url");
    b.registers = recordList<PairRegister>(j, "registers");
    return b;
}

// Commission leaves the switch and shares the final return, which also gives the function a result
// for a value outside the enum. With no default label, compilers can warn when a new model is not
// handled.
QString wire(PayModel model) {
    switch (model) {
        case PayModel::chairRent:
            return QStringLiteral("chair_rent");
        case PayModel::salaryCommission:
            return QStringLiteral("salary_commission");
        case PayModel::commission:
            break;
    }
    return QStringLiteral("commission");
}

// An empty optional compares unequal to any text, so nothing needs no test of its own and ends at
// commission. The match is exact and case-sensitive. A model added to wire must be added here too,
// or it will be read back as commission.
PayModel payModelFromWire(const std::optional<QString> &text) {
    if (text == QLatin1String("chair_rent")) return PayModel::chairRent;
    if (text == QLatin1String("salary_commission")) return PayModel::salaryCommission;
    return PayModel::commission;
}

QString wire(FixedPeriod period) {
    switch (period) {
        case FixedPeriod::weekly:
            return QStringLiteral("weekly");
        case FixedPeriod::biweekly:
            return QStringLiteral("biweekly");
        case FixedPeriod::monthly:
            break;
    }
    return QStringLiteral("monthly");
}

// Must accept the same texts that wire(FixedPeriod) writes; a period left out here would be read
// back as monthly.
FixedPeriod fixedPeriodFromWire(const std::optional<QString> &text) {
    if (text == QLatin1String("weekly")) return FixedPeriod::weekly;
    if (text == QLatin1String("biweekly")) return FixedPeriod::biweekly;
    return FixedPeriod::monthly;
}

StaffPlan StaffPlan::fromJson(const Json &j) {
    StaffPlan p;
    p.payModel = payModelFromWire(strictOptionalText(j, "pay_model"));
    p.serviceShareBp = integer(j, "service_share_bp");
    p.productShareBp = integer(j, "product_share_bp");
    // Kept as sent even under a commission plan; the amount is only dropped on writing.
    p.fixedAmountMinor = integer(j, "fixed_amount_minor");
    p.fixedPeriod = fixedPeriodFromWire(strictOptionalText(j, "fixed_period"));
    return p;
}

StaffPlan StaffPlan::fromField(const Json &j, const char *key) {
    return optionalNested<StaffPlan>(j, key).value_or(StaffPlan{});
}

Json StaffPlan::toJson() const {
    Json j = Json::object();
    j["pay_model"] = ovra::toJson(wire(payModel));
    j["service_share_bp"] = serviceShareBp;
    j["product_share_bp"] = productShareBp;
    // A commission plan holding 50000 writes 0, while a chair rent plan writes 50000. The member
    // itself stays unchanged, so such a commission plan does not compare equal to itself after
    // being written and read back.
    j["fixed_amount_minor"] = payModel == PayModel::commission ? std::int64_t{0} : fixedAmountMinor;
    j["fixed_period"] = ovra::toJson(wire(fixedPeriod));
    return j;
}

// The parameters hide the members of the same name, so a bare name is the argument and p reaches
// the copy. Nothing keeps the current value, while 0 is a real value: passing 0 as the service
// share sets it to 0.
StaffPlan StaffPlan::copyWith(std::optional<PayModel> payModel, std::optional<std::int64_t> serviceShareBp,
                              std::optional<std::int64_t> productShareBp, std::optional<std::int64_t> fixedAmountMinor,
                              std::optional<FixedPeriod> fixedPeriod) const {
    StaffPlan p = *this;
    if (payModel) p.payModel = *payModel;
    if (serviceShareBp) p.serviceShareBp = *serviceShareBp;
    if (productShareBp) p.productShareBp = *productShareBp;
    if (fixedAmountMinor) p.fixedAmountMinor = *fixedAmountMinor;
    if (fixedPeriod) p.fixedPeriod = *fixedPeriod;
    return p;
}

// Covers the same five fields that operator== compares, so equal plans hash alike, as QHash and
// QSet require.
std::size_t qHash(const StaffPlan &plan, std::size_t seed) noexcept {
    return qHashMulti(seed, static_cast<int>(plan.payModel), plan.serviceShareBp, plan.productShareBp,
                      plan.fixedAmountMinor, static_cast<int>(plan.fixedPeriod));
}

StaffMember StaffMember::fromJson(const Json &j) {
    StaffMember m;
    m.id = idText(j, "id");
    m.name = textOrEmpty(j, "name");
    m.photoUrl = optionalText(j, "photo_url");
    m.active = flagTrueUnlessFalse(j, "active");
    m.position = integer(j, "position");
    m.employeeId = optionalText(j, "employee_id");
    m.employeeName = optionalText(j, "employee_name");
    m.takesAppointments = flagTrueUnlessFalse(j, "takes_appointments");
    // A member without a plan gets the default one and can no longer be told from a member whose
    // plan was sent with those same values.
    m.plan = StaffPlan::fromField(j, "plan");
    return m;
}

LinkableEmployee LinkableEmployee::fromJson(const Json &j) {
    return LinkableEmployee{idText(j, "id"), textOrEmpty(j, "name")};
}

// The two lists are filled independently; a member's employeeId is not looked up among the
// employees here.
StaffDirectory StaffDirectory::fromJson(const Json &j) {
    StaffDirectory d;
    d.staff = recordList<StaffMember>(j, "staff");
    d.employees = recordList<LinkableEmployee>(j, "employees");
    return d;
}

}  // namespace ovra

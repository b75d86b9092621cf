/*
 * Turns the start-up reply and later settings replies into typed records, and writes the settings,
 * profile and register parts back as JSON. Bootstrap::fromJson and PosSettingsSnapshot::fromJson
 * share the reader of PosSettings, so both follow the same defaults. Because that reader fills in
 * absent keys, its result cannot show what was really sent; the snapshot records this separately,
 * and mergeSnapshot relies on it. The copyWith, with and merge methods leave their object as it
 * was and return a changed copy.
 */
#include "core/models/bootstrap.h"

#include "core/models/json.h"

#include <QHashFunctions>

#include <cmath>

namespace ovra {

using namespace rules;

namespace {

Json intList(const std::vector<std::int64_t> &values) {
    Json out = Json::array();
    for (const auto v : values) out.push_back(v);
    return out;
}

// Texts that ncfTypeFromWire maps to none are dropped, which keeps none out of the set, and
// repeated types collapse into one.
std::set<NcfType> ncfSet(const std::vector<QString> &texts) {
    std::set<NcfType> out;
    for (const auto &t : texts) {
        const NcfType type = ncfTypeFromWire(t);
        if (type != NcfType::none) out.insert(type);
    }
    return out;
}

}  // namespace

BusinessInfo BusinessInfo::fromJson(const Json &j) {
    BusinessInfo b;
    b.id = textOrEmpty(j, "id");
    b.name = textOrEmpty(j, "name");
    b.logoUrl = optionalText(j, "logo_url");
    b.rnc = optionalText(j, "rnc");
    b.address = optionalText(j, "address");
    b.phone = optionalText(j, "phone");
    b.currencyCode = strictOptionalText(j, "currency_code").value_or(QStringLiteral("DOP"));
    // This reader takes no numeric text, unlike the one in PosSettingsSnapshot: "16" as text gives
    // 18 here and 16 there.
    b.itbisRate = percentOrNothing(j, "itbis_rate").value_or(18);
    return b;
}

Json BusinessInfo::toJson() const {
    Json j = Json::object();
    j["id"] = ovra::toJson(id);
    j["name"] = ovra::toJson(name);
    j["logo_url"] = ovra::toJson(logoUrl);
    j["rnc"] = ovra::toJson(rnc);
    j["address"] = ovra::toJson(address);
    j["phone"] = ovra::toJson(phone);
    j["currency_code"] = ovra::toJson(currencyCode);
    j["itbis_rate"] = itbisRate;
    return j;
}

BusinessInfo BusinessInfo::copyWith(double newRate, std::optional<QString> newRnc) const {
    BusinessInfo b = *this;
    b.itbisRate = newRate;
    // Nothing means "keep", so this method cannot clear the rnc; withProfile can, because it
    // copies the profile's rnc even when that is nothing.
    if (newRnc) b.rnc = std::move(newRnc);
    return b;
}

// Currency and rate are left alone because a profile read from a reply without them carries the
// reader's defaults, DOP and 18, which would replace the known values.
BusinessInfo BusinessInfo::withProfile(const BusinessInfo &profile) const {
    BusinessInfo b = *this;
    if (!profile.name.isEmpty()) b.name = profile.name;
    b.logoUrl = profile.logoUrl;
    b.rnc = profile.rnc;
    b.address = profile.address;
    b.phone = profile.phone;
    return b;
}

RegisterInfo RegisterInfo::fromJson(const Json &j) {
    RegisterInfo r;
    r.id = textOrEmpty(j, "id");
    r.name = textOrEmpty(j, "name");
    r.code = strictOptionalText(j, "code").value_or(QStringLiteral("C1"));
    return r;
}

Json RegisterInfo::toJson() const {
    Json j = Json::object();
    j["id"] = ovra::toJson(id);
    j["name"] = ovra::toJson(name);
    j["code"] = ovra::toJson(code);
    return j;
}

CreditSettings CreditSettings::fromJson(const Json &j) {
    const Json &src = field(j, "settings").is_object() ? field(j, "settings") : j;
    CreditSettings c;
    c.creditEnabled = flagFalseUnlessTrue(src, "credit_enabled");
    c.creditDefaultLimitMinor = integer(src, "credit_default_limit_minor", 200000);
    c.creditDefaultTermsDays = integer(src, "credit_default_terms_days", 15);
    // There is no test for the key as in PosSettings::fromJson, so a missing key gives nothing
    // here and not 30.
    c.creditOverdueBlockDays = integerOrNothing(src, "credit_overdue_block_days");
    return c;
}

Json CreditSettings::toJson() const {
    Json j = Json::object();
    j["credit_enabled"] = creditEnabled;
    j["credit_default_limit_minor"] = creditDefaultLimitMinor;
    j["credit_default_terms_days"] = creditDefaultTermsDays;
    j["credit_overdue_block_days"] = ovra::toJson(creditOverdueBlockDays);
    return j;
}

std::size_t qHash(const CreditSettings &s, std::size_t seed) noexcept {
    // Covers the same four fields as operator==, so equal settings hash alike. has_value goes in
    // next to the number because value_or(0) alone would make nothing and 0 look the same.
    return qHashMulti(seed, s.creditEnabled, s.creditDefaultLimitMinor, s.creditDefaultTermsDays,
                      s.creditOverdueBlockDays.has_value(), s.creditOverdueBlockDays.value_or(0));
}

PosSettings PosSettings::fromJson(const Json &j) {
    PosSettings s;
    s.pricesIncludeTax = flagTrueUnlessFalse(j, "prices_include_tax");
    s.defaultNcfType = ncfTypeFromWire(strictOptionalText(j, "default_ncf_type"));
    s.maxDiscountPercent = percentOrNumericText(j, "max_discount_percent").value_or(10);
    s.requireOpenShift = flagTrueUnlessFalse(j, "require_open_shift");
    s.autoPrint = flagTrueUnlessFalse(j, "auto_print");
    s.openDrawerOnCash = flagTrueUnlessFalse(j, "open_drawer_on_cash");
    s.receiptHeader = optionalText(j, "receipt_header");
    s.receiptFooter = optionalText(j, "receipt_footer");
    s.showLogoOnReceipt = flagTrueUnlessFalse(j, "show_logo_on_receipt");
    // The optional tells denominationsOrDefault whether a list was sent: a missing or non-array
    // key passes nothing, while [] passes an empty list.
    std::optional<std::vector<std::int64_t>> denominations;
    if (const Json &list = field(j, "denominations"); list.is_array()) {
        denominations.emplace();
        for (const auto &item : list) denominations->push_back(readInt(item, 0));
    }
    s.denominations = denominationsOrDefault(denominations);
    s.allowOfflineSales = flagTrueUnlessFalse(j, "allow_offline_sales");
    s.creditEnabled = flagFalseUnlessTrue(j, "credit_enabled");
    s.creditDefaultLimitMinor = integer(j, "credit_default_limit_minor", 200000);
    s.creditDefaultTermsDays = integer(j, "credit_default_terms_days", 15);
    // Reading without this test would turn an absent key into nothing and lose the initial 30.
    if (j.is_object() && j.contains("credit_overdue_block_days")) {
        s.creditOverdueBlockDays = integerOrNothing(j, "credit_overdue_block_days");
    }
    s.tipsEnabled = flagFalseUnlessTrue(j, "tips_enabled");
    if (const Json &presets = field(j, "tip_presets_bp"); presets.is_array()) {
        // Cleared only once an array was found: without one the initial 1000, 1500 and 2000 stay,
        // and an empty array leaves no presets.
        s.tipPresetsBp.clear();
        // From [1000, 0, "1500", 20000, 10000] the presets become 1000 and 10000; the zero, the
        // text and the value above the limit are skipped, and the order is kept.
        for (const auto &item : presets) {
            // A tip of more than the whole ticket (10000 basis points) is no preset.
            if (!item.is_number() || item.get<double>() <= 0 || item.get<double>() > 10000) continue;
            if (const auto n = readIntOrNull(item)) s.tipPresetsBp.push_back(*n);
        }
    }
    s.requireStaffOnServices = flagTrueUnlessFalse(j, "require_staff_on_services");
    return s;
}

Json PosSettings::toJson() const {
    Json j = Json::object();
    j["prices_include_tax"] = pricesIncludeTax;
    j["default_ncf_type"] = ncfTypeToJson(defaultNcfType);
    j["max_discount_percent"] = maxDiscountPercent;
    j["require_open_shift"] = requireOpenShift;
    j["auto_print"] = autoPrint;
    j["open_drawer_on_cash"] = openDrawerOnCash;
    j["receipt_header"] = ovra::toJson(receiptHeader);
    j["receipt_footer"] = ovra::toJson(receiptFooter);
    j["show_logo_on_receipt"] = showLogoOnReceipt;
    j["denominations"] = intList(denominations);
    j["allow_offline_sales"] = allowOfflineSales;
    j["credit_enabled"] = creditEnabled;
    j["credit_default_limit_minor"] = creditDefaultLimitMinor;
    j["credit_default_terms_days"] = creditDefaultTermsDays;
    // Written even when it is nothing, since a dropped key would read back as 30.
    j["credit_overdue_block_days"] = ovra::toJson(creditOverdueBlockDays);
    j["tips_enabled"] = tipsEnabled;
    j["tip_presets_bp"] = intList(tipPresetsBp);
    j["require_staff_on_services"] = requireStaffOnServices;
    return j;
}

// Copies field by field, so a field added to PosSettings keeps this object's value until it is
// listed here.
PosSettings PosSettings::mergeSnapshot(const PosSettings &r, bool hasDenominations) const {
    PosSettings s = *this;
    s.pricesIncludeTax = r.pricesIncludeTax;
    s.defaultNcfType = r.defaultNcfType;
    s.maxDiscountPercent = r.maxDiscountPercent;
    s.requireOpenShift = r.requireOpenShift;
    s.autoPrint = r.autoPrint;
    s.openDrawerOnCash = r.openDrawerOnCash;
    s.receiptHeader = r.receiptHeader;
    s.receiptFooter = r.receiptFooter;
    s.showLogoOnReceipt = r.showLogoOnReceipt;
    s.allowOfflineSales = r.allowOfflineSales;
    s.tipsEnabled = r.tipsEnabled;
    s.tipPresetsBp = r.tipPresetsBp;
    s.requireStaffOnServices = r.requireStaffOnServices;
    // A reply without these keys was read with defaults, and copying those would undo known
    // settings: credit that is on would turn off. The denominations key stands for the whole
    // group, so credit keys sent without it are not taken over.
    if (hasDenominations) {
        s.denominations = r.denominations;
        s.creditEnabled = r.creditEnabled;
        s.creditDefaultLimitMinor = r.creditDefaultLimitMinor;
        s.creditDefaultTermsDays = r.creditDefaultTermsDays;
        s.creditOverdueBlockDays = r.creditOverdueBlockDays;
    }
    return s;
}

PosSettings PosSettings::withStaff(std::vector<std::int64_t> presets, std::optional<bool> tips,
                                   std::optional<bool> requireStaff) const {
    PosSettings s = *this;
    // The presets are replaced in every case, so an empty list removes them, whereas the two flags
    // stay as they are when nothing is passed.
    s.tipPresetsBp = std::move(presets);
    if (tips) s.tipsEnabled = *tips;
    if (requireStaff) s.requireStaffOnServices = *requireStaff;
    return s;
}

PosSettings PosSettings::withDenominations(const std::optional<std::vector<std::int64_t>> &list) const {
    PosSettings s = *this;
    // Uses the same function as fromJson, so a list set here follows the same rules as one that
    // was read.
    s.denominations = denominationsOrDefault(list);
    return s;
}

PosSettings PosSettings::withCredit(const CreditSettings &credit) const {
    PosSettings s = *this;
    s.creditEnabled = credit.creditEnabled;
    s.creditDefaultLimitMinor = credit.creditDefaultLimitMinor;
    s.creditDefaultTermsDays = credit.creditDefaultTermsDays;
    // The four credit fields move as one group, so nothing in this one replaces an earlier number
    // of days.
    s.creditOverdueBlockDays = credit.creditOverdueBlockDays;
    return s;
}

PosSettingsSnapshot PosSettingsSnapshot::fromJson(const Json &j) {
    // An empty object stands in for a missing business, so the reads below need no tests of their
    // own and give 18, no rnc and no B02.
    const Json &business = objectOrEmpty(j, "business");
    PosSettingsSnapshot s;
    // The test separates a reply that says there are no accounts, an empty list, from one that
    // does not mention them, which leaves nothing.
    if (field(j, "bank_accounts").is_array()) s.bankAccounts = recordList<BankAccount>(j, "bank_accounts");
    s.settings = nested<PosSettings>(j, "settings");
    s.itbisRate = percentOrNumericText(business, "itbis_rate").value_or(18);
    s.rnc = optionalText(business, "rnc");
    s.hasB02 = flagFalseUnlessTrue(business, "has_b02");
    // A partial business object, such as the one toJson writes below, has no name and must not
    // pass for a full profile with blank fields.
    if (business.contains("name")) s.business = BusinessInfo::fromJson(business);
    const Json &settings = field(j, "settings");
    // Looks at the raw JSON because the settings read above already hold a denominations list
    // whether or not one was sent. A key that holds null counts as present.
    s.hasDenominations = settings.is_object() && settings.contains("denominations");
    if (field(j, "ncf_types_available").is_array()) s.ncfTypesAvailable = ncfSet(textList(j, "ncf_types_available"));
    return s;
}

// Writes a reduced form: denominations, credit, tips and staff settings are left out, as are the
// bank accounts and the receipt types. Read back, it has hasDenominations false, so mergeSnapshot
// leaves denominations and credit untouched.
Json PosSettingsSnapshot::toJson() const {
    const Json all = settings.toJson();
    Json out = Json::object();
    Json &settingsOut = out["settings"] = Json::object();
    for (const char *key :
         {"prices_include_tax", "default_ncf_type", "max_discount_percent", "require_open_shift", "auto_print",
          "open_drawer_on_cash", "receipt_header", "receipt_footer", "show_logo_on_receipt", "allow_offline_sales"}) {
        // Values come from PosSettings::toJson so that both forms encode them alike; at throws if
        // a listed key is no longer written there.
        settingsOut[key] = all.at(key);
    }
    Json &businessOut = out["business"] = Json::object();
    businessOut["itbis_rate"] = itbisRate;
    businessOut["rnc"] = ovra::toJson(rnc);
    businessOut["has_b02"] = hasB02;
    return out;
}

Bootstrap Bootstrap::fromJson(const Json &j) {
    // With services or employee missing, the empty object makes services read as disabled and the
    // employee's id and name as empty text.
    const Json &services = objectOrEmpty(j, "services");
    const Json &employee = objectOrEmpty(j, "employee");
    Bootstrap b;
    b.isOwner = flagFalseUnlessTrue(j, "is_owner");
    b.servicesEnabled = flagFalseUnlessTrue(services, "enabled");
    // A missing or null version stays nothing and does not go through idText, so it remains
    // distinct from any text.
    if (!field(services, "version").is_null()) b.servicesVersion = idText(services, "version");
    b.bankAccounts = recordList<BankAccount>(j, "bank_accounts");
    b.business = nested<BusinessInfo>(j, "business");
    b.registerInfo = nested<RegisterInfo>(j, "register");
    b.settings = nested<PosSettings>(j, "settings");
    b.openShift = optionalNested<Shift>(j, "open_shift");
    b.catalogVersion = integer(j, "catalog_version");
    b.ovraPayAvailable = flagFalseUnlessTrue(j, "ovra_pay_available");
    b.ncfTypes = ncfSet(textList(j, "ncf_types_available"));
    const auto permissions = textList(j, "permissions");
    // Building a set drops repeated permissions and makes the order in the reply irrelevant when
    // two start-up records are compared.
    b.permissions = {permissions.begin(), permissions.end()};
    b.employeeId = textOrEmpty(employee, "id");
    b.employeeName = textOrEmpty(employee, "name");
    b.serverTime = timeOrNothing(j, "server_time");
    return b;
}

}  // namespace ovra

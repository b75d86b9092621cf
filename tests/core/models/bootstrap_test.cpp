/*
 * Checks the data a register starts with: business, register, settings, the later settings
 * snapshot and the whole start-up reply. Most tests parse a small JSON object and pin what each
 * field becomes when it is absent, null, of the wrong type or out of range. Others write records
 * out and read them back, or merge a newer snapshot or profile into the current values. The same
 * key can follow different rules in different readers, so several tests set two readers side by
 * side.
 */
#include "core/models/bootstrap.h"
#include "core/models/catalog.h"
#include "core/models/services_catalog.h"
#include "model_json.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace ovra {
namespace {

using test::parse;

TEST(PosSettings, EmptyObjectGivesTheDefaults) {
    const auto s = PosSettings::fromJson(Json::object());
    EXPECT_TRUE(s.pricesIncludeTax);
    EXPECT_EQ(s.defaultNcfType, NcfType::none);
    EXPECT_EQ(s.maxDiscountPercent, 10);
    EXPECT_TRUE(s.requireOpenShift);
    EXPECT_TRUE(s.autoPrint);
    EXPECT_TRUE(s.openDrawerOnCash);
    EXPECT_TRUE(s.showLogoOnReceipt);
    EXPECT_TRUE(s.allowOfflineSales);
    EXPECT_FALSE(s.creditEnabled);
    EXPECT_EQ(s.creditDefaultLimitMinor, 200000);
    EXPECT_EQ(s.creditDefaultTermsDays, 15);
    EXPECT_EQ(s.creditOverdueBlockDays, 30);
    EXPECT_FALSE(s.tipsEnabled);
    EXPECT_EQ(s.tipPresetsBp, (std::vector<std::int64_t>{1000, 1500, 2000}));
    EXPECT_TRUE(s.requireStaffOnServices);
    EXPECT_EQ(s.denominations, defaultDenominations());
    EXPECT_EQ(s.denominations.size(), 10u);
    // The reader's fallbacks and the struct's own initial values are two sets of defaults, and
    // they must stay equal. A default changed in one place only fails here.
    EXPECT_EQ(s, PosSettings{});
}

// Each row: the settings object and what one field reads as.
struct SettingsCase {
    // The check is a function, because the rows look at fields of different types.
    const char *name;
    const char *json;
    std::function<void(const PosSettings &)> check;
};
class SettingsField : public ::testing::TestWithParam<SettingsCase> {};
TEST_P(SettingsField, Reads) {
    GetParam().check(PosSettings::fromJson(parse(GetParam().json)));
}
using V = std::vector<std::int64_t>;
// A discount may come as a number or as numeric text; "abc", null and "NaN" all fall back to 10.
// For the overdue days null has a meaning of its own: it reads as nothing, while an absent key
// gives 30.
INSTANTIATE_TEST_SUITE_P(
    PosSettings, SettingsField,
    ::testing::Values(SettingsCase{"discount_text_real", R"({"max_discount_percent": "12.5"})",
                                   [](const auto &s) { EXPECT_EQ(s.maxDiscountPercent, 12.5); }},
                      SettingsCase{"discount_word", R"({"max_discount_percent": "abc"})",
                                   [](const auto &s) { EXPECT_EQ(s.maxDiscountPercent, 10); }},
                      SettingsCase{"discount_null", R"({"max_discount_percent": null})",
                                   [](const auto &s) { EXPECT_EQ(s.maxDiscountPercent, 10); }},
                      SettingsCase{"discount_nan_text", R"({"max_discount_percent": "NaN"})",
                                   [](const auto &s) { EXPECT_EQ(s.maxDiscountPercent, 10); }},
                      SettingsCase{"discount_number", R"({"max_discount_percent": 15})",
                                   [](const auto &s) { EXPECT_EQ(s.maxDiscountPercent, 15); }},
                      SettingsCase{"overdue_null", R"({"credit_overdue_block_days": null})",
                                   [](const auto &s) { EXPECT_EQ(s.creditOverdueBlockDays, std::nullopt); }},
                      SettingsCase{"overdue_45", R"({"credit_overdue_block_days": 45})",
                                   [](const auto &s) { EXPECT_EQ(s.creditOverdueBlockDays, 45); }},
                      SettingsCase{"presets_filtered", R"({"tip_presets_bp": [1000, 0, -5, "1500", 2500.7, 1e30]})",
                                   [](const auto &s) {
                                       // 0 and -5 are not positive, "1500" is text, and 1e30 is
                                       // far too large, so all four are dropped. 2500.7 loses its
                                       // fraction and stays as 2500.
                                       EXPECT_EQ(s.tipPresetsBp, (V{1000, 2500}));
                                   }},
                      SettingsCase{"presets_empty", R"({"tip_presets_bp": []})",
                                   [](const auto &s) { EXPECT_TRUE(s.tipPresetsBp.empty()); }},
                      SettingsCase{"presets_not_list", R"({"tip_presets_bp": "1000"})",
                                   [](const auto &s) {
                                       // Only something that is not a list brings the defaults
                                       // back. An empty list is respected and means no presets.
                                       EXPECT_EQ(s.tipPresetsBp, (V{1000, 1500, 2000}));
                                   }},
                      SettingsCase{"denominations_mixed", R"({"denominations": [100, "500", "x", 20000]})",
                                   [](const auto &s) {
                                       // Denominations are read more loosely than presets: the
                                       // text "500" counts, "x" becomes 0 instead of being
                                       // dropped, and the result is sorted from the largest down.
                                       // An empty list gives the defaults here.
                                       EXPECT_EQ(s.denominations, (V{20000, 500, 100, 0}));
                                   }},
                      SettingsCase{"denominations_empty", R"({"denominations": []})",
                                   [](const auto &s) { EXPECT_EQ(s.denominations, defaultDenominations()); }},
                      SettingsCase{"ncf_b02", R"({"default_ncf_type": "B02"})",
                                   [](const auto &s) { EXPECT_EQ(s.defaultNcfType, NcfType::b02); }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CreditSettings, ReadsFromSettingsObjectAndTreatsNullAndAbsentAlike) {
    // When there is a settings object its values win over the same keys outside it, so the outer
    // false is ignored.
    const auto nested = CreditSettings::fromJson(parse(R"({"settings": {"credit_enabled": true,
        "credit_default_limit_minor": 5000}, "credit_enabled": false})"));
    EXPECT_TRUE(nested.creditEnabled);
    EXPECT_EQ(nested.creditDefaultLimitMinor, 5000);
    // The key is absent here and still reads as nothing, whereas PosSettings would give 30 for it.
    EXPECT_EQ(nested.creditOverdueBlockDays, std::nullopt);
    EXPECT_EQ(CreditSettings::fromJson(parse(R"({"credit_overdue_block_days": null})")).creditOverdueBlockDays,
              std::nullopt);
    const CreditSettings c{true, 100, 7, 20};
    EXPECT_EQ(CreditSettings::fromJson(c.toJson()), c);
    // Equal values must have equal hashes, or a QHash or QSet would miss an entry it holds.
    EXPECT_EQ(qHash(c), qHash(CreditSettings::fromJson(c.toJson())));
}

TEST(BusinessRecords, RoundTripThroughTheirWrittenForms) {
    // The missing address is written as null, not left out, and the rate is a double, so 16 is
    // written as 16.0. Both show in the exact text below.
    BusinessInfo business{"b1",  "Colmado", QString("https://logo"), QString("101"), std::nullopt, QString("809"),
                          "DOP", 16};
    EXPECT_EQ(business.toJson().dump(),
              R"({"id":"b1","name":"Colmado","logo_url":"https://logo","rnc":"101","address":null,"phone":"809",)"
              R"("currency_code":"DOP","itbis_rate":16.0})");
    EXPECT_EQ(BusinessInfo::fromJson(business.toJson()), business);

    const RegisterInfo reg{"r1", "Caja 1", "C2"};
    EXPECT_EQ(RegisterInfo::fromJson(reg.toJson()), reg);

    // The denominations are given in rising order, but the reader sorts them from the largest
    // down. The comparison at the end can hold only if withDenominations puts them in that order
    // too.
    PosSettings settings = PosSettings{}.withDenominations(V{500, 2000}).withStaff(V{500}, true, false);
    settings.defaultNcfType = NcfType::b01;
    settings.maxDiscountPercent = 12.5;
    settings.receiptFooter = "Gracias";
    settings.creditOverdueBlockDays = std::nullopt;  // written as null, so it reads back as nothing, not 30
    // Counts the written keys, so a setting added to or dropped from toJson has to be changed here
    // as well.
    EXPECT_EQ(settings.toJson().size(), 18u);
    EXPECT_EQ(PosSettings::fromJson(settings.toJson()), settings);
}

TEST(BusinessInfo, RateIsNumberOnlyWhileTheSnapshotReadsText) {
    // BusinessInfo does not accept the text "16" and falls back to 18, while the snapshot reads
    // the same text as 16.
    EXPECT_EQ(BusinessInfo::fromJson(parse(R"({"itbis_rate": "16"})")).itbisRate, 18);
    const auto snap = PosSettingsSnapshot::fromJson(parse(R"({"business": {"itbis_rate": "16"}})"));
    EXPECT_EQ(snap.itbisRate, 16);
    EXPECT_EQ(snap.business, std::nullopt);  // no "name"
}

// A rate or percentage outside 0 to 100 is no rate: each reader takes it as it takes an unreadable value, so no
// page casts 1e300 and no ticket meets a negative rate.
struct RateCase {
    const char *name;
    double (*read)(const Json &);
    const char *json;
    double expected;
};
class ServerRate : public ::testing::TestWithParam<RateCase> {};
TEST_P(ServerRate, ReadsOnlyFromZeroToAHundred) {
    EXPECT_EQ(GetParam().read(parse(GetParam().json)), GetParam().expected);
}
double businessRate(const Json &j) {
    return BusinessInfo::fromJson(j).itbisRate;
}
double snapshotRate(const Json &j) {
    return PosSettingsSnapshot::fromJson(j).itbisRate;
}
double discountCap(const Json &j) {
    return PosSettings::fromJson(j).maxDiscountPercent;
}
// The -1 cannot be mistaken for a rate that was read, since negative rates are refused.
double serviceRate(const Json &j) {
    return PosService::fromJson(j).taxRate.value_or(-1);  // -1: nothing
}
// Both ends belong to the range: 0 and 100 are kept, 100.01 is not. A refused value becomes the
// reader's own fallback: 18 for the business and the snapshot, 10 for the discount and nothing for
// a service. The limit applies to the parsed number, so the text "1.6e1" passes as 16. For a
// service, 0 has to stay apart from nothing.
INSTANTIATE_TEST_SUITE_P(
    Rates, ServerRate,
    ::testing::Values(RateCase{"business_huge", businessRate, R"({"itbis_rate": 1e300})", 18},
                      RateCase{"business_negative", businessRate, R"({"itbis_rate": -1})", 18},
                      RateCase{"business_hundred", businessRate, R"({"itbis_rate": 100})", 100},
                      RateCase{"business_zero", businessRate, R"({"itbis_rate": 0})", 0},
                      RateCase{"snapshot_huge_text", snapshotRate, R"({"business": {"itbis_rate": "1e30"}})", 18},
                      RateCase{"snapshot_negative_text", snapshotRate, R"({"business": {"itbis_rate": "-0.5"}})", 18},
                      RateCase{"snapshot_above", snapshotRate, R"({"business": {"itbis_rate": 100.01}})", 18},
                      RateCase{"snapshot_exponent_in_range", snapshotRate, R"({"business": {"itbis_rate": "1.6e1"}})",
                               16},
                      RateCase{"discount_huge", discountCap, R"({"max_discount_percent": 1e300})", 10},
                      RateCase{"discount_huge_text", discountCap, R"({"max_discount_percent": "1e30"})", 10},
                      RateCase{"discount_negative", discountCap, R"({"max_discount_percent": -3})", 10},
                      RateCase{"discount_hundred", discountCap, R"({"max_discount_percent": "100"})", 100},
                      RateCase{"service_huge", serviceRate, R"({"tax_rate": 1e300})", -1},
                      RateCase{"service_negative", serviceRate, R"({"tax_rate": -18})", -1},
                      RateCase{"service_exempt", serviceRate, R"({"tax_rate": 0})", 0}),
    [](const auto &info) { return std::string(info.param.name); });

// The catalog reply does not put 18 in place of the bad rate as the readers above do: it gives up
// its settings altogether, even though a settings object was sent.
TEST(ServerRate, ACatalogReplyWithARateOutOfRangeCarriesNoSettings) {
    EXPECT_EQ(CatalogDelta::fromJson(parse(R"({"settings": {}, "business": {"itbis_rate": 1e300}})")).settings,
              std::nullopt);
    EXPECT_EQ(CatalogDelta::fromJson(parse(R"({"settings": {}, "business": {"itbis_rate": -1}})")).settings,
              std::nullopt);
}

TEST(PosSettings, TipPresetsAboveTheWholeTicketAreDropped) {
    // Presets are in hundredths of a percent, so 10000 is 100 percent and is the last one kept;
    // 10001 is already dropped.
    EXPECT_EQ(PosSettings::fromJson(parse(R"({"tip_presets_bp": [1000, 10000, 10001, 1e18]})")).tipPresetsBp,
              (V{1000, 10000}));
}

TEST(BusinessInfo, CopyWithAndWithProfile) {
    const BusinessInfo base{"b1", "Old", QString("logo"), QString("101"), QString("Calle"), QString("809"), "USD", 18};
    // With only a rate given, the tax number stays as it was; the second argument replaces it.
    const auto rated = base.copyWith(16);
    EXPECT_EQ(rated.itbisRate, 16);
    EXPECT_EQ(rated.rnc, QString("101"));
    EXPECT_EQ(base.copyWith(16, QString("202")).rnc, QString("202"));

    // The profile differs from the base in id, name and rate, so the checks show which side each
    // value came from.
    BusinessInfo profile;
    profile.id = "other";
    profile.name = "";
    profile.rnc = "303";
    profile.itbisRate = 0;
    // An empty name does not overwrite the old one, and id, currency and rate stay with the base
    // whatever the profile says. The optional fields are taken as they are, even when absent, so
    // the base's phone and logo are cleared.
    const auto merged = base.withProfile(profile);
    EXPECT_EQ(merged.name, "Old");
    EXPECT_EQ(merged.id, "b1");
    EXPECT_EQ(merged.currencyCode, "USD");
    EXPECT_EQ(merged.itbisRate, 18);
    EXPECT_EQ(merged.rnc, QString("303"));
    EXPECT_EQ(merged.phone, std::nullopt);
    EXPECT_EQ(merged.logoUrl, std::nullopt);
    profile.name = "New";
    EXPECT_EQ(base.withProfile(profile).name, "New");
}

TEST(PosSettings, MergeSnapshotTakesDenominationsAndCreditOnlyWhenSent) {
    // The current values differ from the snapshots below in denominations, credit flag and limit,
    // so a value wrongly taken or wrongly kept shows.
    PosSettings current = PosSettings{}.withDenominations(V{100});
    current.creditEnabled = true;
    const auto withoutKey = PosSettingsSnapshot::fromJson(parse(R"({"settings": {"auto_print": false,
        "credit_enabled": false, "credit_default_limit_minor": 1, "tips_enabled": true}})"));
    EXPECT_FALSE(withoutKey.hasDenominations);
    // Without a denominations key the credit values are held back too: the false and the limit of
    // 1 were sent, yet the current true and 200000 stay. Other settings, such as auto_print and
    // tips_enabled, are taken regardless.
    const auto kept = current.mergeSnapshot(withoutKey.settings, withoutKey.hasDenominations);
    EXPECT_FALSE(kept.autoPrint);
    EXPECT_TRUE(kept.tipsEnabled);
    EXPECT_EQ(kept.denominations, V{100});
    EXPECT_TRUE(kept.creditEnabled);
    EXPECT_EQ(kept.creditDefaultLimitMinor, 200000);

    const auto withKey = PosSettingsSnapshot::fromJson(parse(R"({"settings": {"denominations": [50],
        "credit_enabled": false, "credit_default_limit_minor": 1}})"));
    // The credit values are the same as before; only the denominations key is new, and it lets
    // both groups through.
    const auto taken = current.mergeSnapshot(withKey.settings, withKey.hasDenominations);
    EXPECT_EQ(taken.denominations, V{50});
    EXPECT_FALSE(taken.creditEnabled);
    EXPECT_EQ(taken.creditDefaultLimitMinor, 1);

    // Nothing for the overdue days replaces the default of 30; it does not mean "leave as it is".
    const auto credited = PosSettings{}.withCredit(CreditSettings{true, 9, 3, std::nullopt});
    EXPECT_TRUE(credited.creditEnabled);
    EXPECT_EQ(credited.creditOverdueBlockDays, std::nullopt);
}

TEST(PosSettingsSnapshot, ReadsAccountsTypesAndWritesItsShortForm) {
    const auto snap = PosSettingsSnapshot::fromJson(parse(R"({
        "bank_accounts": [{"id": "a1", "bank_name": "Banreservas"}],
        "settings": {"require_open_shift": false},
        "business": {"name": "Colmado", "itbis_rate": 18, "rnc": "101", "has_b02": true},
        "ncf_types_available": ["B01", "B03", "B01"]})"));
    ASSERT_TRUE(snap.bankAccounts.has_value());
    EXPECT_EQ(snap.bankAccounts->at(0).id, "a1");
    // The result is a set, so the repeated B01 counts once, and B03 adds no entry.
    EXPECT_EQ(snap.ncfTypesAvailable, (std::set<NcfType>{NcfType::b01}));
    EXPECT_TRUE(snap.hasB02);
    EXPECT_EQ(snap.business->name, "Colmado");
    EXPECT_FALSE(snap.offline);
    // No bank_accounts key leaves the field empty, so a caller can tell "not sent" from a list
    // that was sent.
    EXPECT_EQ(PosSettingsSnapshot::fromJson(Json::object()).bankAccounts, std::nullopt);

    const Json written = snap.toJson();
    // The short form has 10 settings, against the 18 that PosSettings writes. Its business part
    // carries no name, so reading it back gives the rate but no business record.
    EXPECT_EQ(written["settings"].size(), 10u);
    EXPECT_EQ(written["settings"]["require_open_shift"], false);
    EXPECT_EQ(written["business"].dump(), R"({"itbis_rate":18.0,"rnc":"101","has_b02":true})");
}

TEST(Bootstrap, ReadsTheStartUpReplyAndItsCachedForm) {
    BusinessInfo business{"b1", "Colmado", std::nullopt, QString("101"), std::nullopt, std::nullopt, "DOP", 18};
    const RegisterInfo reg{"r1", "Caja", "C3"};
    const auto settings = PosSettings{}.withStaff(V{700}, true);
    // The cached form is built from the records' own toJson, so this also checks that what they
    // write can be read back inside a whole reply.
    Json cached = Json::object();
    cached["is_owner"] = true;
    cached["business"] = business.toJson();
    cached["register"] = reg.toJson();
    cached["settings"] = settings.toJson();
    cached["open_shift"] = parse(R"({"id": "sh1", "number": 4})");
    cached["catalog_version"] = 31;
    cached["ncf_types_available"] = parse(R"(["B02", "none", "B02"])");
    cached["permissions"] = parse(R"(["pos.sell", "pos.void", "pos.sell"])");
    cached["employee"] = parse(R"({"id": "e1", "name": "Ana"})");
    // A null version does not switch services off: the flag is read by itself and the version
    // becomes nothing.
    cached["services"] = parse(R"({"enabled": true, "version": null})");
    cached["server_time"] = "2024-05-01T14:00:00.000Z";

    const auto boot = Bootstrap::fromJson(cached);
    EXPECT_TRUE(boot.isOwner);
    EXPECT_TRUE(boot.servicesEnabled);
    EXPECT_EQ(boot.servicesVersion, std::nullopt);
    EXPECT_EQ(boot.business, business);
    EXPECT_EQ(boot.registerInfo, reg);
    EXPECT_EQ(boot.settings, settings);
    EXPECT_EQ(boot.openShift->number, 4);
    EXPECT_EQ(boot.catalogVersion, 31);
    // The word "none" adds no entry although NcfType has such a value, and the doubled B02
    // collapses into one.
    EXPECT_EQ(boot.ncfTypes, (std::set<NcfType>{NcfType::b02}));
    EXPECT_EQ(boot.permissions, (std::set<QString>{"pos.sell", "pos.void"}));
    EXPECT_EQ(boot.employeeName, "Ana");
    EXPECT_TRUE(boot.serverTime.has_value());
}

TEST(Bootstrap, MissingPartsGiveDefaultBusinessRegisterAndSettings) {
    // An empty reply must not throw. It gives a complete set of defaults, with an empty business
    // id, register code C1 and no open shift.
    const auto boot = Bootstrap::fromJson(Json::object());
    EXPECT_EQ(boot.business.id, "");
    EXPECT_EQ(boot.business.currencyCode, "DOP");
    EXPECT_EQ(boot.business.itbisRate, 18);
    EXPECT_EQ(boot.registerInfo.code, "C1");
    EXPECT_EQ(boot.settings, PosSettings{});
    EXPECT_EQ(boot.openShift, std::nullopt);
}

}  // namespace
}  // namespace ovra

/*
 * Checks how the team page and the register, pairing and category records are read from JSON. The
 * first two tests read full answers and compare the fields, including the derived questions of
 * which roles are outdated and which template belongs to a key. A table of small checks then marks
 * the border between members that fall back to a default and members whose wrong type throws
 * JsonTypeError. Each table entry does its own reading, because the entries cover different record
 * types.
 */
#include "core/models/json.h"
#include "core/models/team.h"
#include "model_json.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace ovra {
namespace {

using test::parse;

TEST(TeamData, ReadsTheTeamPage) {
    // The four roles each test one condition for outdatedRoles. r1 has a template key, a missing
    // permission and a member, so it is listed. r2 has no members, r3 has no key, and r4 has no
    // missing permissions, so none of these three is.
    const auto team = TeamData::fromJson(parse(R"({
        "members": [{"id": "m1", "name": "Ana", "has_pin": true, "pin_length": 4, "locked_until": "2024-05-01T14:00:00Z",
                     "is_owner": true, "phone": "809", "role": {"id": "r1", "key": "cashier", "name": "Cajera"}}],
        "roles": [{"id": "r1", "key": "cashier", "name": "Cajera", "members": 1, "missing_permissions": ["pos.void"]},
                  {"id": "r2", "key": "manager", "members": 0, "missing_permissions": ["pos.team"]},
                  {"id": "r3", "name": "Propio", "members": 2, "missing_permissions": ["pos.void"]},
                  {"id": "r4", "key": "owner", "members": 3}],
        "templates": [{"key": "cashier", "name": "Cajero", "color": "#00f", "permissions": ["pos.sell"]}],
        "assignable_permissions": ["pos.sell", "pos.void"]})"));
    // Stops the test if the count is wrong, because the next line takes a reference to the first
    // element.
    ASSERT_EQ(team.members.size(), 1u);
    const TeamMember &ana = team.members[0];
    EXPECT_TRUE(ana.hasPin);
    EXPECT_EQ(ana.pinLength, 4);
    EXPECT_EQ(ana.lockedUntil, QDateTime::fromString("2024-05-01T14:00:00Z", Qt::ISODate));
    EXPECT_TRUE(ana.isOwner);
    // The input has no such member for Ana, and its absence reads as false.
    EXPECT_FALSE(ana.isYou);
    EXPECT_EQ(ana.role.key, "cashier");

    // A template role with missing permissions is outdated; only those with members need an upgrade notice.
    std::vector<QString> outdated;
    for (const auto &r : team.outdatedRoles()) outdated.push_back(r.id);
    EXPECT_EQ(outdated, (std::vector<QString>{"r1"}));
    // The role itself is outdated; it is the zero members that keep it off the list above.
    EXPECT_TRUE(team.roles[1].isOutdated());
    // Without a key the role is a custom one. Its missing pos.void therefore does not make it
    // outdated, since there is no template to catch up with.
    EXPECT_FALSE(team.roles[2].isTemplate());
    EXPECT_FALSE(team.roles[2].isOutdated());

    EXPECT_EQ(team.templateFor("cashier")->permissions, (std::vector<QString>{"pos.sell"}));
    // No template has this key, so the answer is nothing and not an error.
    EXPECT_EQ(team.templateFor("custom"), std::nullopt);
    EXPECT_EQ(team.assignablePermissions.size(), 2u);
}

TEST(RegisterRecords, ReadRegistersCodesAndCategories) {
    const auto reg = RegisterEntry::fromJson(parse(
        R"({"id": "r1", "name": "Caja 1", "is_current": true, "device": {"id": "d", "name": "iMac", "platform": 1},
            "open_shift": {"number": 12}, "code": "ABCD"})"));
    // Whole-record comparison: the open shift is reduced to its number 12, and the device's id and
    // its numeric platform play no part.
    EXPECT_EQ(reg, (RegisterEntry{"r1", "Caja 1", true, true, RegisterDevice{"iMac"}, 12}));

    const auto code = PairingCode::fromJson(parse(R"({"code": "AB12CD34", "expires_at": "2024-05-01T14:10:00Z",
                                                      "qr": "ovra://pair?code=AB12CD34", "register_id": "r1"})"));
    EXPECT_EQ(code.code, "AB12CD34");
    EXPECT_EQ(code.expiresAt, QDateTime::fromString("2024-05-01T14:10:00Z", Qt::ISODate));

    const auto categories = CategoriesData::fromJson(parse(R"({"categories": [{"id": "c", "name": "Bebidas",
        "position": 2, "product_count": "7", "color": ""}], "catalog_version": 9})"));
    // The product count arrives as the text "7" and is read as 7, while an empty colour becomes no
    // colour.
    EXPECT_EQ(categories.categories, (std::vector<CategoryEntry>{{"c", "Bebidas", 2, 7, std::nullopt}}));
    // The answer says nothing about colour support, and that silence counts as support.
    EXPECT_TRUE(categories.supportsColor);
}

// Carries a complete check instead of a JSON text, so one table can cover several record types and
// both results and exceptions.
struct TeamLenientCase {
    const char *name;
    std::function<void()> check;
};

class TeamLenientReading : public ::testing::TestWithParam<TeamLenientCase> {};

TEST_P(TeamLenientReading, TakesTheRuleOrFails) {
    GetParam().check();
}

// The border runs by kind of member. A number where a text such as a key, id, name or code belongs
// throws, and a bad key inside a member's role fails the whole member. A list where an object
// belongs does not throw: the role takes its defaults and the device becomes nothing. A PIN flag
// given as the text "yes" reads as no PIN.
INSTANTIATE_TEST_SUITE_P(
    Team, TeamLenientReading,
    ::testing::Values(
        TeamLenientCase{"role_without_key_is_custom",
                        [] {
                            const auto role = TeamRole::fromJson(parse(R"({"missing_permissions": ["pos.void"]})"));
                            // A missing key takes this default, whereas a number as the key throws
                            // in the next case.
                            EXPECT_EQ(role.key, "custom");
                            EXPECT_FALSE(role.isTemplate());
                            EXPECT_FALSE(role.isOutdated());
                        }},
        TeamLenientCase{"role_number_key_fails",
                        [] { EXPECT_THROW((void)TeamRole::fromJson(parse(R"({"key": 3})")), JsonTypeError); }},
        TeamLenientCase{
            "member_role_number_key_fails_the_member",
            [] { EXPECT_THROW((void)TeamMember::fromJson(parse(R"({"role": {"key": 3}})")), JsonTypeError); }},
        TeamLenientCase{"member_role_not_an_object_takes_defaults",
                        [] { EXPECT_EQ(TeamMember::fromJson(parse(R"({"role": []})")).role, TeamRole{}); }},
        TeamLenientCase{"has_pin_text_is_no_pin",
                        [] { EXPECT_FALSE(TeamMember::fromJson(parse(R"({"has_pin": "yes"})")).hasPin); }},
        TeamLenientCase{"number_for_member_id_fails",
                        [] { EXPECT_THROW((void)TeamMember::fromJson(parse(R"({"id": 1})")), JsonTypeError); }},
        TeamLenientCase{"template_number_name_fails",
                        [] { EXPECT_THROW((void)TeamTemplate::fromJson(parse(R"({"name": 1})")), JsonTypeError); }},
        TeamLenientCase{
            "open_shift_null_has_no_number",
            [] { EXPECT_EQ(RegisterEntry::fromJson(parse(R"({"open_shift": null})")).openShiftNumber, std::nullopt); }},
        TeamLenientCase{
            "open_shift_empty_has_no_number",
            [] { EXPECT_EQ(RegisterEntry::fromJson(parse(R"({"open_shift": {}})")).openShiftNumber, std::nullopt); }},
        TeamLenientCase{"device_list_is_no_device",
                        [] { EXPECT_EQ(RegisterEntry::fromJson(parse(R"({"device": []})")).device, std::nullopt); }},
        TeamLenientCase{"register_number_code_fails",
                        [] { EXPECT_THROW((void)RegisterEntry::fromJson(parse(R"({"code": 1234})")), JsonTypeError); }},
        TeamLenientCase{"pairing_code_without_expiry_lasts_ten_minutes",
                        [] {
                            const auto code = PairingCode::fromJson(parse(R"({"code": "AB12CD34"})"));
                            // The clock is read after the code was made, so the remaining time can
                            // be at most the full ten minutes, 600 seconds.
                            const qint64 secs = QDateTime::currentDateTime().secsTo(code.expiresAt);
                            // Five seconds of slack allow for a slow run between the reading and
                            // this clock call.
                            EXPECT_GE(secs, 595);
                            EXPECT_LE(secs, 600);
                        }},
        TeamLenientCase{
            "supports_color_null_offers_colours",
            [] { EXPECT_TRUE(CategoriesData::fromJson(parse(R"({"supports_color": null})")).supportsColor); }},
        TeamLenientCase{
            "supports_color_false_does_not",
            [] { EXPECT_FALSE(CategoriesData::fromJson(parse(R"({"supports_color": false})")).supportsColor); }},
        TeamLenientCase{"role_upgrade_checks_its_role",
                        [] {
                            // The number in "added" is tolerated, so what can fail here is the
                            // nested role.
                            EXPECT_NO_THROW(
                                (void)RoleUpgrade::fromJson(parse(R"({"role": {"key": "x"}, "added": [1]})")));
                            // A role name of the wrong type inside the upgrade fails the upgrade
                            // as a whole.
                            EXPECT_THROW((void)RoleUpgrade::fromJson(parse(R"({"role": {"name": 1}})")), JsonTypeError);
                        }}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ovra

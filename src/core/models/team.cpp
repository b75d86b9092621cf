/*
 * Turns the server's JSON replies about the team, registers, pairing codes and categories into
 * plain value structs, and answers two lookups on a loaded team. A reading fills a fresh struct
 * key by key through the shared readers, and the larger replies build their parts through nested
 * and recordList, which are given the part's type. Some values are read and then dropped, so the
 * only effect of reading them is the failure they can raise. No state is kept between calls.
 */
#include "core/models/team.h"

#include "core/models/json.h"

#include <algorithm>

namespace ovra {

using namespace rules;

namespace {
constexpr std::int64_t kPairingCodeLifetimeSecs = 600;
}  // namespace

TeamRole TeamRole::fromJson(const Json &j) {
    TeamRole r;
    r.id = textOrEmpty(j, "id");
    // A reply without a key is taken as "custom", so isTemplate() is false and the role cannot
    // count as outdated, even when missing_permissions lists something.
    r.key = strictOptionalText(j, "key").value_or(QStringLiteral("custom"));
    r.name = textOrEmpty(j, "name");
    r.color = optionalText(j, "color");
    r.permissions = textList(j, "permissions");
    r.members = integer(j, "members", 0);
    r.missingPermissions = textList(j, "missing_permissions");
    return r;
}

TeamTemplate TeamTemplate::fromJson(const Json &j) {
    TeamTemplate t;
    t.key = textOrEmpty(j, "key");
    t.color = optionalText(j, "color");
    t.permissions = textList(j, "permissions");
    (void)strictOptionalText(j, "name");  // not kept, but a value of the wrong kind fails the reading
    return t;
}

TeamMember TeamMember::fromJson(const Json &j) {
    TeamMember m;
    m.id = textOrEmpty(j, "id");
    m.name = textOrEmpty(j, "name");
    m.active = flagTrueUnlessFalse(j, "active");
    m.hasPin = flagFalseUnlessTrue(j, "has_pin");
    m.pinLength = integerOrNothing(j, "pin_length");
    m.lockedUntil = timeOrNothing(j, "locked_until");
    m.isOwner = flagFalseUnlessTrue(j, "is_owner");
    m.isYou = flagFalseUnlessTrue(j, "is_you");
    m.role = nested<TeamRole>(j, "role");
    return m;
}

TeamData TeamData::fromJson(const Json &j) {
    TeamData d;
    d.members = recordList<TeamMember>(j, "members");
    d.roles = recordList<TeamRole>(j, "roles");
    d.templates = recordList<TeamTemplate>(j, "templates");
    d.assignablePermissions = textList(j, "assignable_permissions");
    return d;
}

// Returns copies, so changing them leaves this TeamData as it was. A template role that lacks
// permissions but has 0 members is left out.
std::vector<TeamRole> TeamData::outdatedRoles() const {
    std::vector<TeamRole> out;
    std::copy_if(roles.begin(), roles.end(), std::back_inserter(out),
                 [](const TeamRole &r) { return r.isOutdated() && r.members > 0; });
    return out;
}

// Searches front to back with an exact, case-sensitive comparison and returns a copy, which stays
// valid after this TeamData is gone.
std::optional<TeamTemplate> TeamData::templateFor(const QString &key) const {
    const auto it = std::find_if(templates.begin(), templates.end(), [&key](const auto &t) { return t.key == key; });
    if (it == templates.end()) return std::nullopt;
    return *it;
}

RoleUpgrade RoleUpgrade::fromJson(const Json &j) {
    (void)nested<TeamRole>(j, "role");
    (void)textList(j, "added");
    return {};
}

RegisterDevice RegisterDevice::fromJson(const Json &j) {
    RegisterDevice d;
    d.name = textOrEmpty(j, "name");
    (void)strictOptionalText(j, "id");
    return d;
}

RegisterEntry RegisterEntry::fromJson(const Json &j) {
    RegisterEntry r;
    r.id = textOrEmpty(j, "id");
    r.name = textOrEmpty(j, "name");
    r.active = flagTrueUnlessFalse(j, "active");
    r.isCurrent = flagFalseUnlessTrue(j, "is_current");
    // An optional keeps a register without a device apart from one whose device has an empty name.
    r.device = optionalNested<RegisterDevice>(j, "device");
    const Json &openShift = field(j, "open_shift");
    // Only an object is looked into; with null or any other kind openShiftNumber stays empty.
    if (openShift.is_object()) r.openShiftNumber = integerOrNothing(openShift, "number");
    (void)strictOptionalText(j, "code");
    return r;
}

PairingCode PairingCode::fromJson(const Json &j) {
    PairingCode c;
    c.code = textOrEmpty(j, "code");
    // The fallback is counted from this device's clock at the moment of reading, so expiresAt is
    // filled in even when the reply gives no time.
    c.expiresAt =
        timeOrNothing(j, "expires_at").value_or(QDateTime::currentDateTime().addSecs(kPairingCodeLifetimeSecs));
    c.qr = textOrEmpty(j, "qr");
    (void)strictOptionalText(j, "register_id");
    return c;
}

CategoryEntry CategoryEntry::fromJson(const Json &j) {
    CategoryEntry c;
    c.id = textOrEmpty(j, "id");
    c.name = textOrEmpty(j, "name");
    c.position = integer(j, "position", 0);
    c.productCount = integer(j, "product_count", 0);
    c.color = optionalText(j, "color");
    return c;
}

CategoriesData CategoriesData::fromJson(const Json &j) {
    CategoriesData d;
    d.categories = recordList<CategoryEntry>(j, "categories");
    d.supportsColor = flagTrueUnlessFalse(j, "supports_color");
    return d;
}

// The reply is not looked at, so its content cannot make the reading fail.
CategoryDeleted CategoryDeleted::fromJson(const Json &) {
    return {};
}

}  // namespace ovra

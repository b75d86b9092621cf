#pragma once

// Administration from the register: the team (employees, roles and role templates), the registers and their
// paired devices, pairing codes for new devices, and the product categories.

#include "core/models/json_fwd.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace ovra {

// A role that groups permission keys.
struct TeamRole {
    QString id{};
    QString key = QStringLiteral("custom");  // the template it was made from; "custom" for the business's own
    QString name{};
    std::optional<QString> color{};
    std::vector<QString> permissions{};
    std::int64_t members = 0;
    std::vector<QString> missingPermissions{};  // of its template; an upgrade adds them

    static TeamRole fromJson(const Json &j);
    [[nodiscard]] bool isTemplate() const { return key != u"custom"; }
    [[nodiscard]] bool isOutdated() const { return isTemplate() && !missingPermissions.empty(); }
    bool operator==(const TeamRole &) const = default;
};

// A role template offered by the server.
struct TeamTemplate {
    QString key{};
    std::optional<QString> color{};
    std::vector<QString> permissions{};

    static TeamTemplate fromJson(const Json &j);
    bool operator==(const TeamTemplate &) const = default;
};

// One employee.
struct TeamMember {
    QString id{};
    QString name{};
    bool active = true;
    bool hasPin = false;
    std::optional<std::int64_t> pinLength{};
    std::optional<QDateTime> lockedUntil{};  // PIN sign-in locked until then
    bool isOwner = false;
    bool isYou = false;  // the signed-in person
    TeamRole role{};

    static TeamMember fromJson(const Json &j);
    bool operator==(const TeamMember &) const = default;
};

// The reply of the team page's endpoint.
struct TeamData {
    std::vector<TeamMember> members{};
    std::vector<TeamRole> roles{};
    std::vector<TeamTemplate> templates{};
    std::vector<QString> assignablePermissions{};  // the keys a custom role can be given

    static TeamData fromJson(const Json &j);
    // Outdated roles that have at least one member, in list order.
    [[nodiscard]] std::vector<TeamRole> outdatedRoles() const;
    // The first template with this key.
    [[nodiscard]] std::optional<TeamTemplate> templateFor(const QString &key) const;
    bool operator==(const TeamData &) const = default;
};

// The reply of upgrading a role; nothing is kept (the team page loads the team again).
struct RoleUpgrade {
    static RoleUpgrade fromJson(const Json &j);
    bool operator==(const RoleUpgrade &) const = default;
};

// The device paired to a register.
struct RegisterDevice {
    QString name{};

    static RegisterDevice fromJson(const Json &j);
    bool operator==(const RegisterDevice &) const = default;
};

// One register of the business.
struct RegisterEntry {
    QString id{};
    QString name{};
    bool active = true;
    bool isCurrent = false;  // this device's register
    std::optional<RegisterDevice> device{};
    std::optional<std::int64_t> openShiftNumber{};

    static RegisterEntry fromJson(const Json &j);
    bool operator==(const RegisterEntry &) const = default;
};

// A code issued to pair a new device with a register.
struct PairingCode {
    QString code{};
    QDateTime expiresAt{};  // 600 seconds after reading when the reply has none
    QString qr{};           // shown as a QR code for the new device's camera

    static PairingCode fromJson(const Json &j);
    bool operator==(const PairingCode &) const = default;
};

// One product category on the categories page.
struct CategoryEntry {
    QString id{};
    QString name{};
    std::int64_t position = 0;
    std::int64_t productCount = 0;
    std::optional<QString> color{};

    static CategoryEntry fromJson(const Json &j);
    bool operator==(const CategoryEntry &) const = default;
};

// The reply of listing or reordering categories.
struct CategoriesData {
    std::vector<CategoryEntry> categories{};
    bool supportsColor = true;  // the category sheet offers a colour only when true

    static CategoriesData fromJson(const Json &j);
    bool operator==(const CategoriesData &) const = default;
};

// The reply of deleting a category; nothing is kept.
struct CategoryDeleted {
    static CategoryDeleted fromJson(const Json &j);
    bool operator==(const CategoryDeleted &) const = default;
};

}  // namespace ovra

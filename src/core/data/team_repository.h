#pragma once

// The management endpoints an owner or manager uses from the register: team members and their PINs, the
// business's registers and pairing codes, and product categories. Every call sends the device and register
// headers. Ids placed in paths are percent-encoded.

#include "core/api/api_client.h"
#include "core/models/requests.h"
#include "core/models/team.h"

#include <qcoro/qcorotask.h>

#include <vector>

namespace ovra {

struct PinSet {
    TeamMember member;
    bool signedOut = false;  // the member's open sessions were ended
    bool operator==(const PinSet &) const = default;
};

class TeamApi {
public:
    virtual ~TeamApi() = default;
    virtual QCoro::Task<TeamData> team() = 0;
    // `idempotencyKey` (one per opening of the member form) goes out as "Idempotency-Key"; "ALREADY_EXISTS" under
    // it gives the member the refusal names, else the refusal is passed on.
    virtual QCoro::Task<TeamMember> createMember(NewTeamMember member,
                                                 std::optional<QString> idempotencyKey = std::nullopt) = 0;
    virtual QCoro::Task<TeamMember> updateMember(QString memberId, TeamMemberChanges changes) = 0;
    virtual QCoro::Task<PinSet> setPin(QString memberId, QString pin) = 0;
    virtual QCoro::Task<RoleUpgrade> upgradeRole(QString roleId) = 0;
    virtual QCoro::Task<std::vector<RegisterEntry>> registers() = 0;
    // `idempotencyKey` (one per opening of the new register sheet) goes out as "Idempotency-Key"; "ALREADY_EXISTS"
    // under it gives the register the refusal names, else the refusal is passed on.
    virtual QCoro::Task<RegisterEntry> createRegister(QString name,
                                                      std::optional<QString> idempotencyKey = std::nullopt) = 0;
    virtual QCoro::Task<RegisterEntry> updateRegister(QString registerId, Json changes) = 0;
    virtual QCoro::Task<RegisterEntry> unpairRegister(QString registerId) = 0;
    virtual QCoro::Task<PairingCode> pairingCode(QString registerId) = 0;
    virtual QCoro::Task<CategoriesData> categories() = 0;
    virtual QCoro::Task<CategoryEntry> updateCategory(QString categoryId, Json changes) = 0;
    virtual QCoro::Task<CategoryDeleted> deleteCategory(QString categoryId) = 0;
    virtual QCoro::Task<CategoriesData> reorderCategories(std::vector<QString> ids) = 0;
};

class TeamRepository final : public TeamApi {
public:
    explicit TeamRepository(ApiClient &client) : client_(client) {}

    QCoro::Task<TeamData> team() override;
    QCoro::Task<TeamMember> createMember(NewTeamMember member,
                                         std::optional<QString> idempotencyKey = std::nullopt) override;
    QCoro::Task<TeamMember> updateMember(QString memberId, TeamMemberChanges changes) override;
    QCoro::Task<PinSet> setPin(QString memberId, QString pin) override;
    QCoro::Task<RoleUpgrade> upgradeRole(QString roleId) override;
    QCoro::Task<std::vector<RegisterEntry>> registers() override;
    QCoro::Task<RegisterEntry> createRegister(QString name,
                                              std::optional<QString> idempotencyKey = std::nullopt) override;
    QCoro::Task<RegisterEntry> updateRegister(QString registerId, Json changes) override;
    QCoro::Task<RegisterEntry> unpairRegister(QString registerId) override;
    QCoro::Task<PairingCode> pairingCode(QString registerId) override;
    QCoro::Task<CategoriesData> categories() override;
    QCoro::Task<CategoryEntry> updateCategory(QString categoryId, Json changes) override;
    QCoro::Task<CategoryDeleted> deleteCategory(QString categoryId) override;
    QCoro::Task<CategoriesData> reorderCategories(std::vector<QString> ids) override;

private:
    ApiClient &client_;
};

}  // namespace ovra

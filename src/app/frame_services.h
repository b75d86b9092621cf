#pragma once

// The objects the register's frame runs on, made once at start and living as long as the main window: the roster,
// the outbox and connection status, the version check, the start-up readiness and the idle lock. The API client,
// repository, sign-in controller and local database are the root scope's own (one of each per process); the
// frame only holds on to them.
//
// The outbox status and the session-context inputs of the router are small stand-ins here until the sync
// controller and the session context exist: the counts come straight from the local database, the connection
// from the platform monitor, and no session context means no open-shift requirement.

#include "core/api/api_client.h"
#include "core/async/clock.h"
#include "core/auth/auth_controller.h"
#include "core/auth/idle_lock.h"
#include "core/data/pos_repository.h"
#include "core/data/secret_store.h"
#include "core/db/pos_database.h"
#include "core/platform/connectivity_watcher.h"
#include "core/state/providers.h"
#include "features/gate/app_gate.h"
#include "features/roster/roster_source.h"
#include "features/shell/sync_status.h"

#include <QObject>

#include <memory>
#include <optional>

namespace ovra {

struct FrameOptions {
    Clock *clock = nullptr;                       // the system clock unless a test gives one
    std::shared_ptr<ConnectivityWatcher> online;  // the scope's connectivity source unless a test gives one
    std::optional<QString> demoPairingCode;       // pair silently with this code when the device starts unpaired
    QString appVersion;                           // the installed version the update gate compares
};

// The outbox counts and the connection, read from the database and the platform monitor.
class LocalSyncStatus final : public SyncStatusSource {
    Q_OBJECT
public:
    LocalSyncStatus(PosDatabase &db, ConnectivityWatcher &online, QObject *parent = nullptr);
    [[nodiscard]] SyncSnapshot snapshot() const override { return snapshot_; }
    QCoro::Task<> flush() override;
    void ackSynced() override;
    QCoro::Task<std::vector<OutboxItem>> unfinished() override;
    // Reads the counts again.
    QCoro::Task<> reload();

private:
    void set_(SyncSnapshot next);
    PosDatabase &db_;
    SyncSnapshot snapshot_{.catalogReady = true};
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

// GET "/config" once per process, and again on request: an update is required while the installed version
// is below "min_supported_version_pos". Any failure counts as no update required.
class ApiUpdateCheck final : public UpdateCheck {
    Q_OBJECT
public:
    ApiUpdateCheck(ApiClient &client, QString installedVersion, QObject *parent = nullptr);
    [[nodiscard]] std::optional<bool> required() const override { return required_; }
    void recheck() override;

private:
    QCoro::Task<> run_();
    ApiClient &client_;
    QString installed_;
    std::optional<bool> required_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

// The start-up readiness over the sign-in phase and the outbox status.
class FrameReadiness final : public StartupReadiness {
    Q_OBJECT
public:
    FrameReadiness(AuthController &auth, SyncStatusSource &sync, QObject *parent = nullptr);
    [[nodiscard]] bool ready() const override;

private:
    void recompute_();
    AuthController &auth_;
    SyncStatusSource &sync_;
    bool ready_ = false;
};

class FrameServices final : public QObject {
    Q_OBJECT
public:
    // Takes the client, repository, sign-in controller and database from `scope`, which must outlive this object.
    // Reading the sign-in controller starts reading the stored pairing.
    FrameServices(Scope &scope, FrameOptions options, QObject *parent = nullptr);
    ~FrameServices() override;

    // Once the stored pairing is read: on an unpaired device with a demo code, pairs with it. Runs once.
    QCoro::Task<> start();

    [[nodiscard]] Scope &scope() const { return scope_; }
    [[nodiscard]] Clock &clock() const { return *clock_; }
    [[nodiscard]] ApiClient &client() { return *client_; }
    [[nodiscard]] PosRepository &repository() { return *repository_; }
    [[nodiscard]] AuthController &auth() { return auth_->controller(); }
    [[nodiscard]] RosterSource &roster() { return *roster_; }
    [[nodiscard]] LocalSyncStatus &sync() { return *sync_; }
    [[nodiscard]] UpdateCheck &updateCheck() { return *update_; }
    [[nodiscard]] StartupReadiness &readiness() { return *readiness_; }
    [[nodiscard]] IdleLockController &idleLock() { return *idle_; }
    [[nodiscard]] PosDatabase &database() { return *db_; }

    // The signed-in person's permission check; false without a session.
    [[nodiscard]] bool can(const QString &key) const;
    // No session context yet: the open-shift requirement is not known, so it does not hold.
    [[nodiscard]] bool needsShift() const { return false; }
    // The pairing success page is showing (pairCelebrationProvider holds a value).
    [[nodiscard]] bool celebrationPending() const;

signals:
    // The sign-in phase or the pairing celebration changed: the router runs its redirect again.
    void routingChanged();

private:
    QCoro::Task<> pairDemo_();

    Scope &scope_;
    FrameOptions options_;
    Clock *clock_;
    std::shared_ptr<ApiClient> client_;
    std::shared_ptr<PosRepository> repository_;
    std::shared_ptr<AuthNotifier> auth_;
    std::shared_ptr<PosDatabase> db_;
    bool started_ = false;      // start() was called
    bool demoChecked_ = false;  // the demo pairing was considered (at most once per process)
    std::shared_ptr<ConnectivityWatcher> online_;
    std::unique_ptr<RosterSource> roster_;
    std::unique_ptr<LocalSyncStatus> sync_;
    std::unique_ptr<ApiUpdateCheck> update_;
    std::unique_ptr<FrameReadiness> readiness_;
    std::unique_ptr<IdleLockController> idle_;
    CellWatcher *celebration_ = nullptr;
};

// Whether this process keeps the pairing secrets in memory only: for runs against the demo backend
// (OVRA_DEMO_BACKEND set, or a silent demo pairing code in OVRA_DEMO_PAIRING_CODE), which pair afresh on
// every start and must leave nothing in the system keychain.
[[nodiscard]] bool demoSecretsInMemory();

}  // namespace ovra

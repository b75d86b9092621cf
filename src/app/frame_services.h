#pragma once

// The objects the register's frame runs on, made once at start and living as long as the main window: the roster
// the roster and PIN pages follow and the idle lock. The API client, repository, sign-in controller and local
// database are the root scope's own (one of each per process); the frame only holds on to them. The outbox
// status, the start-up readiness and the version check are read from the scope by the root view.

#include "core/api/api_client.h"
#include "core/async/clock.h"
#include "core/auth/auth_controller.h"
#include "core/auth/idle_lock.h"
#include "core/data/pos_repository.h"
#include "core/data/secret_store.h"
#include "core/db/pos_database.h"
#include "core/state/providers.h"
#include "features/roster/roster_source.h"

#include <QObject>

#include <memory>
#include <optional>

namespace ovra {

struct FrameOptions {
    Clock *clock = nullptr;                  // the system clock unless a test gives one
    std::optional<QString> demoPairingCode;  // pair silently with this code when the device starts unpaired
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
    [[nodiscard]] IdleLockController &idleLock() { return *idle_; }
    [[nodiscard]] PosDatabase &database() { return *db_; }

    // The signed-in person's permission check; false without a session.
    [[nodiscard]] bool can(const QString &key) const;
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
    std::unique_ptr<RosterSource> roster_;
    std::unique_ptr<IdleLockController> idle_;
    CellWatcher *celebration_ = nullptr;
};

// Whether this process keeps the pairing secrets in memory only: for runs against the demo backend
// (OVRA_DEMO_BACKEND set, or a silent demo pairing code in OVRA_DEMO_PAIRING_CODE), which pair afresh on
// every start and must leave nothing in the system keychain.
[[nodiscard]] bool demoSecretsInMemory();

}  // namespace ovra

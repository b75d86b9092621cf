#pragma once

// What the register's frame runs beside its pages, made once at start and living as long as the main window: the
// idle lock, and on a demo run the silent pairing with the demo backend's code. Everything else (client,
// repository, sign-in, database, roster) belongs to the root scope's cells, which the pages watch themselves.

#include "core/auth/idle_lock.h"
#include "core/state/cells/cells.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace ovra {

struct FrameOptions {
    std::optional<QString> demoPairingCode;  // pair silently with this code when the device starts unpaired
};

class FrameServices final : public QObject {
    Q_OBJECT
public:
    // `scope` must outlive this object. Reading the sign-in cell starts reading the stored pairing; time comes from
    // the scope's clock.
    FrameServices(Scope &scope, FrameOptions options, QObject *parent = nullptr);
    ~FrameServices() override;

    // Once the stored pairing is read: on an unpaired device with a demo code, pairs with it. Runs once.
    QCoro::Task<> start();

    [[nodiscard]] Scope &scope() const { return scope_; }
    [[nodiscard]] IdleLockController &idleLock() { return *idle_; }

private:
    QCoro::Task<> pairDemo_();

    Scope &scope_;
    FrameOptions options_;
    bool started_ = false;      // start() was called
    bool demoChecked_ = false;  // the demo pairing was considered (at most once per process)
    std::unique_ptr<IdleLockController> idle_;
    CellWatcher *phase_ = nullptr;
};

// Whether this process keeps the pairing secrets in memory only: for runs against the demo backend
// (OVRA_DEMO_BACKEND set, or a silent demo pairing code in OVRA_DEMO_PAIRING_CODE), which pair afresh on
// every start and must leave nothing in the system keychain.
[[nodiscard]] bool demoSecretsInMemory();

}  // namespace ovra

#pragma once

// The frame's view of the outbox and the connection, over the root scope's sync controller and online state:
// the banner, the queue badge and the send-queue sheet show what the controller knows, and "send now" asks
// the controller to flush.

#include "core/db/pos_database.h"
#include "core/state/cells/cells.h"
#include "features/shell/sync_status.h"

#include <memory>

namespace ovra {

class CellWatcher;

class ControllerSyncStatus final : public SyncStatusSource {
    Q_OBJECT
public:
    // `scope` must outlive this object. Watching the controller creates it: from here on it syncs in the
    // background for as long as the scope lives.
    ControllerSyncStatus(Scope &scope, std::shared_ptr<PosDatabase> db, QObject *parent = nullptr);
    ~ControllerSyncStatus() override;

    [[nodiscard]] SyncSnapshot snapshot() const override { return snapshot_; }
    QCoro::Task<> flush() override;
    void ackSynced() override;
    QCoro::Task<std::vector<OutboxItem>> unfinished() override;

private:
    void set_(SyncSnapshot next);
    Scope &scope_;
    std::shared_ptr<PosDatabase> db_;
    CellWatcher *watcher_ = nullptr;
    SyncSnapshot snapshot_;
};

}  // namespace ovra

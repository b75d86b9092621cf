#pragma once

// What the shell shows of the outbox and the connection, as cells: the counts of writes waiting and failed,
// whether the catalog is ready, the one-shot "just synced" flag and whether the device is online (over the sync
// controller and the online state); the writes still to send; and the two things the shell asks of the sync
// controller (send now, acknowledge the synced announcement).

#include "core/db/pos_database.h"
#include "core/state/cells/cells.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <memory>
#include <vector>

namespace ovra {

struct SyncSnapshot {
    std::int64_t pending = 0;
    std::int64_t failed = 0;
    bool syncing = false;
    bool catalogReady = false;
    bool justSynced = false;
    bool online = true;

    bool operator==(const SyncSnapshot &) const = default;
};

// The sync controller's counts and flags with the online state.
extern const Cell<SyncSnapshot> syncSnapshotProvider;

// The writes still to send (pending or failed), in queue order; loaded again whenever the counts change.
extern const AsyncCell<std::vector<OutboxItem>> unsentItemsProvider;

// What the shell asks of the sync controller.
class SyncActions {
public:
    virtual ~SyncActions() = default;
    // Sends what is waiting now (one flush at a time).
    virtual QCoro::Task<> flush() = 0;
    // Clears the "just synced" flag after the announcement.
    virtual void ackSynced() = 0;
};
extern const Cell<std::shared_ptr<SyncActions>> syncActionsProvider;

}  // namespace ovra

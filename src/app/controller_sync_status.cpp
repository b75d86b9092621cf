/*
 * Mirrors two cells of the scope, the sync state and the online flag, into one snapshot for the
 * frame. Each watcher copies the current snapshot, overwrites only its own fields and hands it to
 * set_(), so neither undoes the other's values; flush() and ackSynced() pass straight to the
 * controller.
 */
#include "app/controller_sync_status.h"

#include "core/platform/online_state.h"
#include "core/state/cells/cell_watcher.h"
#include "core/state/sync_controller.h"

namespace ovra {

ControllerSyncStatus::ControllerSyncStatus(Scope &scope, std::shared_ptr<PosDatabase> db, QObject *parent)
    : SyncStatusSource(parent), scope_(scope), db_(std::move(db)), watcher_(new CellWatcher(this)) {
    watcher_->watch(scope_, syncControllerProvider, [this](const SyncState &state) {
        SyncSnapshot next = snapshot_;
        next.pending = state.pending;
        next.failed = state.failed;
        next.syncing = state.syncing;
        next.catalogReady = state.catalogReady;
        next.justSynced = state.justSynced;
        set_(next);
    });
    watcher_->watch(scope_, onlineProvider, [this](bool online) {
        SyncSnapshot next = snapshot_;
        next.online = online;
        set_(next);
    });
}

ControllerSyncStatus::~ControllerSyncStatus() = default;

QCoro::Task<> ControllerSyncStatus::flush() {
    const auto controller = scope_.read(syncControllerProvider.notifier());
    co_await controller->flush();
}

void ControllerSyncStatus::ackSynced() {
    scope_.read(syncControllerProvider.notifier())->ackSynced();
}

QCoro::Task<std::vector<OutboxItem>> ControllerSyncStatus::unfinished() {
    // The coroutine's own reference keeps the database alive if this object goes while the query
    // runs.
    const auto db = db_;
    co_return co_await db->unfinished();
}

void ControllerSyncStatus::set_(SyncSnapshot next) {
    // Equal snapshots emit nothing, so changed() means that a field differs.
    if (next == snapshot_) return;
    snapshot_ = next;
    emit changed();
}

}  // namespace ovra

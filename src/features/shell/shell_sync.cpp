/*
 * Connects the shell to the sync controller, the online state and the database through three
 * cells. One merges counts, flags and connection into a single snapshot; the second builds on that
 * snapshot to reload the list of unsent writes; the third hands out the two requests the shell may
 * make, behind a small interface.
 */
#include "features/shell/shell_sync.h"

#include "core/platform/online_state.h"
#include "core/state/providers.h"
#include "core/state/sync_controller.h"

namespace ovra {
using namespace Qt::StringLiterals;

namespace {

class ControllerSyncActions final : public SyncActions {
public:
    explicit ControllerSyncActions(std::shared_ptr<SyncController> controller) : controller_(std::move(controller)) {}
    QCoro::Task<> flush() override {
        // The local copy lives in the coroutine's frame, so the controller outlives the wait even
        // if this object is destroyed meanwhile.
        const auto controller = controller_;
        co_await controller->flush();
    }
    void ackSynced() override { controller_->ackSynced(); }

private:
    std::shared_ptr<SyncController> controller_;
};

}  // namespace

const Cell<SyncSnapshot> syncSnapshotProvider{u"syncSnapshotProvider"_s, [](Ref &ref) {
                                                  // Both sources are watched, so a change in either
                                                  // the controller's state or the connection yields a
                                                  // new snapshot.
                                                  const SyncState sync = ref.watch(syncControllerProvider);
                                                  return SyncSnapshot{.pending = sync.pending,
                                                                      .failed = sync.failed,
                                                                      .syncing = sync.syncing,
                                                                      .catalogReady = sync.catalogReady,
                                                                      .justSynced = sync.justSynced,
                                                                      .online = ref.watch(onlineProvider)};
                                              }};

const AsyncCell<std::vector<OutboxItem>> unsentItemsProvider{
    u"unsentItemsProvider"_s,
    [](Ref &ref) -> QCoro::Task<std::vector<OutboxItem>> {
        // Watched for the dependency alone; the value is unused. Narrowing to the two counts means
        // that a flip of syncing does not query the database again, while going from (2, 0) to (1,
        // 1) does.
        ref.watch(syncSnapshotProvider, [](const SyncSnapshot &s) { return std::pair(s.pending, s.failed); });
        const auto db = ref.read(databaseProvider);
        co_return co_await db->unfinished();
    },
    Life::AutoDispose};

const Cell<std::shared_ptr<SyncActions>> syncActionsProvider{
    u"syncActionsProvider"_s, [](Ref &ref) -> std::shared_ptr<SyncActions> {
        // Uses read() on the notifier, so changes in the controller's state do not create a new
        // actions object.
        return std::make_shared<ControllerSyncActions>(ref.read(syncControllerProvider.notifier()));
    }};

}  // namespace ovra

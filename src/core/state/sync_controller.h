#pragma once

// Decides when the register talks to the server in the background: it flushes the outbox and refreshes the
// catalog, stock and services on sign-in, when the connection returns, when the app comes back to the
// foreground and on fixed timers. While the server is believed unreachable it asks the server, after a growing
// delay, whether it answers again, and the answer brings the register back online (which flushes the queue).
// Every request of the API client tells the online state whether it got an answer.
// Its SyncState feeds the connection banner, the queue badge and sheet, and the cells that reload after queued
// writes reach the server.

#include "core/async/clock.h"
#include "core/db/pos_database.h"
#include "core/state/cells/cells.h"
#include "core/sync/catalog_sync.h"
#include "core/sync/sync_engine.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

namespace ovra {

struct SyncState {
    std::int64_t pending = 0;  // outbox items waiting, as the store counts them
    std::int64_t failed = 0;   // outbox items refused for good, counted after each flush, retry and discard
    bool syncing = false;      // a flush requested through the controller is running
    bool justSynced = false;   // the last flush sent everything and nothing sits refused; cleared by ackSynced
    FlushStop waitingFor = FlushStop::none;
    std::optional<std::int64_t> catalogVersion;
    bool catalogReady = false;       // a catalog is available locally
    bool catalogLocalError = false;  // the last catalog refresh failed on the device (not on the server)
    bool catalogLoading = false;     // a catalog refresh is running (asking, reading or storing)

    struct Changes {
        std::optional<std::int64_t> pending{};
        std::optional<std::int64_t> failed{};
        std::optional<bool> syncing{};
        std::optional<bool> justSynced{};
        std::optional<FlushStop> waitingFor{};
        std::optional<std::int64_t> catalogVersion{};
        std::optional<bool> catalogReady{};
        std::optional<bool> catalogLocalError{};
        std::optional<bool> catalogLoading{};
    };
    // Given fields replace, absent ones stay (so the catalog version never goes back to nothing).
    [[nodiscard]] SyncState copyWith(const Changes &changes) const;
    bool operator==(const SyncState &) const = default;
};

class SyncController final : public Notifier<SyncState> {
public:
    SyncController();
    ~SyncController() override;
    // Sets everything up through the cell's Ref: store, engine, listeners, timers, then the first look at the store.
    void start(Ref &ref);

    // Sends the outbox when a staff member is signed in and the register is online; the empty result otherwise.
    QCoro::Task<FlushResult> flush();
    // Sends the outbox because someone asked for it now: when the register believes the server unreachable it
    // first asks the server once and sends only if it answered (else the result stops for the network).
    QCoro::Task<FlushResult> sendNow();
    QCoro::Task<> retry(QString itemId);
    QCoro::Task<> discard(QString itemId, QString reason);
    void ackSynced();

    // Never raises.
    QCoro::Task<> refreshCatalog(bool force = false);
    QCoro::Task<> refreshStock();
    QCoro::Task<> refreshServices(bool force);

    // The app came back to the foreground.
    void appResumed();

private:
    [[nodiscard]] bool canTalk_() const;
    [[nodiscard]] bool online_() const;
    [[nodiscard]] bool paired_() const;
    QCoro::Task<> init_();
    // Asks the server whether it answers; on an answer the register is online again. False without an answer.
    QCoro::Task<bool> probe_();
    // The timed probe: a miss sets the next one, a little later each time.
    QCoro::Task<> probeOnTimer_();
    void scheduleProbe_(std::chrono::seconds delay);
    QCoro::Task<> refreshFailed_();
    void update_(const SyncState::Changes &changes);
    void dispose_();
    template <typename Task>
    void startDetached_(Task task, const char *label);

    Ref *ref_ = nullptr;
    std::shared_ptr<PosDatabase> db_;
    std::shared_ptr<SyncEngine> engine_;
    Clock *clock_ = nullptr;
    std::unique_ptr<QObject> context_;  // owns connections and watches; deleted on dispose
    TimerHandle catalogTimer_;
    TimerHandle stockTimer_;
    TimerHandle probeTimer_;        // set while the server is believed unreachable
    std::int64_t probeMisses_ = 0;  // probes in a row that got no answer
    int catalogRefreshes_ = 0;      // catalog refreshes running
};

// The one engine, with the sent hook that brings local copies in line with the server.
extern const Cell<std::shared_ptr<SyncEngine>> syncEngineProvider;
// The catalog refresh; catalog settings go to the session context at the moment they arrive.
extern const Cell<std::shared_ptr<CatalogSync>> catalogSyncProvider;
extern const Cell<std::shared_ptr<StockSync>> stockSyncProvider;
extern const NotifierCell<SyncController> syncControllerProvider;

}  // namespace ovra

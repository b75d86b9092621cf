#pragma once

// What the frame shows of the outbox and the connection: the counts of writes waiting and failed, whether the
// catalog is ready, the one-shot "just synced" flag, and whether the device is online; with the two actions
// the frame takes (send now, acknowledge the synced announcement) and the list of writes still to send.

#include "core/db/pos_database.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <cstdint>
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

class SyncStatusSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~SyncStatusSource() override = default;

    [[nodiscard]] virtual SyncSnapshot snapshot() const = 0;
    // Sends what is waiting now (one flush at a time).
    virtual QCoro::Task<> flush() = 0;
    // Clears the "just synced" flag after the announcement.
    virtual void ackSynced() = 0;
    // The writes still to send (pending or failed), in queue order.
    virtual QCoro::Task<std::vector<OutboxItem>> unfinished() = 0;

signals:
    void changed();
};

}  // namespace ovra

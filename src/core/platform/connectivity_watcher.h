#pragma once

// Whether the network link is up, as a boolean the app's online state follows.

#include "core/platform/connectivity.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace ovra {

// A source of the link state: the current answer, and a stream of the state after each change.
class ConnectivityWatcher : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~ConnectivityWatcher() override = default;

    // Whether there is a network link now. Never fails.
    virtual QCoro::Task<bool> isOnline() = 0;

Q_SIGNALS:
    // The link state after a change; never the same value twice in a row.
    void onChanged(bool online);
};

// The watcher over the platform's connectivity monitor.
class PlatformConnectivity final : public ConnectivityWatcher {
    Q_OBJECT

public:
    explicit PlatformConnectivity(std::shared_ptr<ConnectivityMonitor> monitor, QObject *parent = nullptr);

    // The monitor's current links mapped to a state; an error while asking counts as online.
    QCoro::Task<bool> isOnline() override;

private:
    // Online when at least one link is not `none`; no links at all is offline.
    [[nodiscard]] static bool online_(const QList<ConnectionType> &types);

    std::shared_ptr<ConnectivityMonitor> monitor_;
    std::optional<bool> lastChange_;
};

}  // namespace ovra

#include "core/platform/connectivity_watcher.h"

#include <algorithm>

namespace ovra {

PlatformConnectivity::PlatformConnectivity(std::shared_ptr<ConnectivityMonitor> monitor, QObject *parent)
    : ConnectivityWatcher(parent), monitor_(std::move(monitor)) {
    connect(monitor_.get(), &ConnectivityMonitor::connectivityChanged, this,
            [this](const QList<ConnectionType> &types) {
                const bool online = online_(types);
                if (lastChange_ == online) return;
                lastChange_ = online;
                Q_EMIT onChanged(online);
            });
    // Errors on the change stream are dropped: the state stays as it was.
}

bool PlatformConnectivity::online_(const QList<ConnectionType> &types) {
    return std::any_of(types.begin(), types.end(), [](ConnectionType type) { return type != ConnectionType::none; });
}

QCoro::Task<bool> PlatformConnectivity::isOnline() {
    auto monitor = monitor_;  // kept alive while the question is out
    try {
        const QList<ConnectionType> types = co_await monitor->checkConnectivity();
        co_return online_(types);
    } catch (...) {
        co_return true;
    }
}

}  // namespace ovra

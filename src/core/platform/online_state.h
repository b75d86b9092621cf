#pragma once

// The register's belief that the server is reachable: true at start, then the latest of the link's state (one
// question at start, then every change) and the reports of the services that talk to the server.

#include "core/platform/connectivity_watcher.h"
#include "core/state/cells/cells.h"

#include <QObject>

#include <memory>

namespace ovra {

class OnlineController final : public Notifier<bool> {
public:
    explicit OnlineController(std::shared_ptr<ConnectivityWatcher> watcher);
    ~OnlineController() override;

    // A request got through.
    void reportReachable();
    // A request failed for want of a connection.
    void reportUnreachable();
    // Stops following the link; reports and changes no longer count.
    void dispose();

private:
    void set_(bool online);

    std::shared_ptr<ConnectivityWatcher> watcher_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    QObject subscription_;  // context of the link connection: it ends with the controller or at dispose
};

// The connectivity source (the platform monitor).
extern const Cell<std::shared_ptr<ConnectivityWatcher>> connectivityProvider;
// The online value, kept for the life of the process once read.
extern const NotifierCell<OnlineController> onlineProvider;

}  // namespace ovra

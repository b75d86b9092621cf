/*
 * Folds three sources into one online flag: the watcher's changes, a single question asked at
 * construction, and the reports of services. They all go through set_(), where the latest one wins
 * until dispose() closes it. The cells at the end build the controller on the platform watcher and
 * tie dispose() to the cell's own disposal.
 */
#include "core/platform/online_state.h"

#include "core/async/detach.h"

namespace ovra {

namespace {

// The shared watcher keeps the question valid while it is out; the weak flag tells whether the raw
// controller pointer may still be used.
QCoro::Task<> askOnce(std::shared_ptr<ConnectivityWatcher> watcher, std::weak_ptr<bool> alive,
                      OnlineController *controller, std::function<void(OnlineController *, bool)> set) {
    const bool online = co_await watcher->isOnline();
    if (alive.expired()) co_return;  // the controller is gone
    set(controller, online);
}

}  // namespace

OnlineController::OnlineController(std::shared_ptr<ConnectivityWatcher> watcher)
    : Notifier<bool>(true), watcher_(std::move(watcher)) {
    // Connected before the question is asked, so no change in between is missed.
    QObject::connect(watcher_.get(), &ConnectivityWatcher::onChanged, &subscription_,
                     [this](bool online) { set_(online); });
    ovra::detach(askOnce(watcher_, alive_, this, [](OnlineController *self, bool online) { self->set_(online); }),
                 QStringLiteral("Connectivity check"));
}

OnlineController::~OnlineController() = default;

void OnlineController::set_(bool online) {
    // Also stops a startup answer that arrives after dispose().
    if (!*alive_) return;
    setState(online);
}

void OnlineController::reportReachable() {
    set_(true);
}

void OnlineController::reportUnreachable() {
    set_(false);
}

void OnlineController::dispose() {
    QObject::disconnect(watcher_.get(), nullptr, &subscription_, nullptr);
    *alive_ = false;
}

const Cell<std::shared_ptr<ConnectivityWatcher>> connectivityProvider{
    QStringLiteral("connectivityProvider"), [](Ref &) -> std::shared_ptr<ConnectivityWatcher> {
        return std::make_shared<PlatformConnectivity>(std::make_shared<SystemConnectivityMonitor>());
    }};

const NotifierCell<OnlineController> onlineProvider{
    QStringLiteral("onlineProvider"), [](Ref &ref) {
        auto controller = std::make_shared<OnlineController>(ref.watch(connectivityProvider));
        // Held weakly, so the dispose hook does not keep the controller alive.
        ref.onDispose([weak = std::weak_ptr<OnlineController>(controller)] {
            if (auto live = weak.lock()) live->dispose();
        });
        return controller;
    }};

}  // namespace ovra

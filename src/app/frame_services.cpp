#include "app/frame_services.h"

#include "core/async/detach.h"
#include "core/platform/online_state.h"
#include "core/platform_caps/platform_caps.h"
#include "features/pairing/pair_flow.h"

#include <QPointer>

namespace ovra {

LocalSyncStatus::LocalSyncStatus(PosDatabase &db, ConnectivityWatcher &online, QObject *parent)
    : SyncStatusSource(parent), db_(db) {
    connect(&online, &ConnectivityWatcher::onChanged, this, [this](bool isOnline) {
        SyncSnapshot next = snapshot_;
        next.online = isOnline;
        set_(next);
    });
    QPointer<ConnectivityWatcher> watcher = &online;
    detach(
        [](QPointer<ConnectivityWatcher> w, QPointer<LocalSyncStatus> self) -> QCoro::Task<> {
            if (!w) co_return;
            const bool isOnline = co_await w->isOnline();
            if (!self) co_return;
            SyncSnapshot next = self->snapshot_;
            next.online = isOnline;
            self->set_(next);
        }(watcher, this),
        QStringLiteral("Connectivity check"));
    detach(reload(), QStringLiteral("Outbox counts"));
}

QCoro::Task<> LocalSyncStatus::reload() {
    QPointer<LocalSyncStatus> self = this;
    const std::int64_t pending = co_await db_.pendingCount();
    if (!self) co_return;
    const auto failed = co_await db_.failed();
    if (!self) co_return;
    SyncSnapshot next = snapshot_;
    next.pending = pending;
    next.failed = std::int64_t(failed.size());
    set_(next);
}

QCoro::Task<> LocalSyncStatus::flush() {
    // Sending belongs to the sync controller; here the counts are only read again.
    co_await reload();
}

void LocalSyncStatus::ackSynced() {
    SyncSnapshot next = snapshot_;
    next.justSynced = false;
    set_(next);
}

QCoro::Task<std::vector<OutboxItem>> LocalSyncStatus::unfinished() {
    co_return co_await db_.unfinished();
}

void LocalSyncStatus::set_(SyncSnapshot next) {
    if (next == snapshot_) return;
    snapshot_ = next;
    emit changed();
}

ApiUpdateCheck::ApiUpdateCheck(ApiClient &client, QString installedVersion, QObject *parent)
    : UpdateCheck(parent), client_(client), installed_(std::move(installedVersion)) {
    recheck();
}

void ApiUpdateCheck::recheck() {
    detach(run_(), QStringLiteral("Version check"));
}

QCoro::Task<> ApiUpdateCheck::run_() {
    const std::weak_ptr<int> life = life_;
    bool required = false;
    try {
        GetOptions options;
        options.device = false;
        options.pos = false;
        const Json config = co_await client_.getMap(QStringLiteral("/config"), options);
        const auto it = config.find("min_supported_version_pos");
        if (it != config.end() && it->is_string())
            required = versionBelow(installed_, QString::fromStdString(it->get<std::string>()));
    } catch (...) {
        required = false;  // the check never blocks the app
    }
    if (life.expired()) co_return;
    if (required_ == required) {
        emit changed();
        co_return;
    }
    required_ = required;
    emit changed();
}

FrameReadiness::FrameReadiness(AuthController &auth, SyncStatusSource &sync, QObject *parent)
    : StartupReadiness(parent), auth_(auth), sync_(sync) {
    connect(&auth, &AuthController::stateChanged, this, [this] { recompute_(); });
    connect(&sync, &SyncStatusSource::changed, this, [this] { recompute_(); });
    recompute_();
}

bool FrameReadiness::ready() const {
    return ready_;
}

void FrameReadiness::recompute_() {
    // Without a session context to wait for, a signed-in shift counts as loaded.
    const bool next = startupReady(auth_.state().phase, ContextProgress::ready, sync_.snapshot().catalogReady);
    if (next == ready_) return;
    ready_ = next;
    emit changed();
}

FrameServices::FrameServices(Scope &scope, FrameOptions options, QObject *parent)
    : QObject(parent),
      scope_(scope),
      options_(std::move(options)),
      clock_(options_.clock ? options_.clock : &systemClock()),
      client_(scope.read(apiClientProvider)),
      repository_(scope.read(repositoryProvider)),
      auth_(scope.read(authProvider.notifier())),
      db_(scope.read(databaseProvider)) {
    AuthController &auth = auth_->controller();
    online_ = options_.online ? options_.online : scope.read(connectivityProvider);
    roster_ = std::make_unique<RosterSource>(
        [repository = repository_]() -> QCoro::Task<Roster> { return repository->roster(); });
    sync_ = std::make_unique<LocalSyncStatus>(*db_, *online_);
    update_ = std::make_unique<ApiUpdateCheck>(*client_, options_.appVersion);
    readiness_ = std::make_unique<FrameReadiness>(auth, *sync_);
    idle_ = std::make_unique<IdleLockController>(auth, *clock_);

    connect(&auth, &AuthController::phaseChanged, this, [this](AuthPhase, AuthPhase next) {
        // The roster belongs to the roster phase: leaving it drops what was fetched.
        if (next != AuthPhase::roster) roster_->clear();
        if (next == AuthPhase::shift) detach(sync_->reload(), QStringLiteral("Outbox counts"));
        if (started_ && !demoChecked_ && next != AuthPhase::loading)
            detach(pairDemo_(), QStringLiteral("Demo pairing"));
        emit routingChanged();
    });
    // While the pairing success page shows, the roster phase may stay on the pairing pages; when it ends, the
    // redirect runs again.
    celebration_ = new CellWatcher(this);
    celebration_->watch(scope_, pairCelebrationProvider,
                        [this](const std::optional<PairCelebration> &) { emit routingChanged(); });
}

bool FrameServices::celebrationPending() const {
    return scope_.read(pairCelebrationProvider).has_value();
}

bool demoSecretsInMemory() {
    return qEnvironmentVariableIsSet("OVRA_DEMO_BACKEND") ||
           !qEnvironmentVariable("OVRA_DEMO_PAIRING_CODE").trimmed().isEmpty();
}

// The sign-in controller belongs to the root scope, which disposes it when it ends.
FrameServices::~FrameServices() = default;

QCoro::Task<> FrameServices::start() {
    if (started_) co_return;
    started_ = true;
    // The stored pairing may already be read; otherwise the phase change that ends reading it pairs.
    if (auth().state().phase != AuthPhase::loading) co_await pairDemo_();
}

QCoro::Task<> FrameServices::pairDemo_() {
    if (demoChecked_) co_return;
    demoChecked_ = true;
    QPointer<FrameServices> self = this;
    if (auth().state().phase != AuthPhase::unpaired || !options_.demoPairingCode || options_.demoPairingCode->isEmpty())
        co_return;
    const QString code = *options_.demoPairingCode;
    const QString platform = PlatformCaps::label();
    const std::shared_ptr<PosRepository> repository = repository_;
    const std::shared_ptr<AuthNotifier> auth = auth_;
    QCoro::Task<PairResult> pairing = repository->pair(code, platform);
    PairResult result = co_await std::move(pairing);
    if (!self) co_return;
    QCoro::Task<> adopting = auth->controller().adopt(std::move(result));
    co_await std::move(adopting);
}

bool FrameServices::can(const QString &key) const {
    const auto &session = auth_->controller().state().session;
    return session && session->me.permissions.contains(key);
}

}  // namespace ovra

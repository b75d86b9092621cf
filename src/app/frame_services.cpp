#include "app/frame_services.h"

#include "core/async/detach.h"
#include "core/state/admin/admin_cells.h"
#include "core/platform_caps/platform_caps.h"
#include "features/pairing/pair_flow.h"

#include <QPointer>

namespace ovra {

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
    // Every fetch asks the scope's roster cell afresh; the source keeps the last roster while one runs.
    roster_ = std::make_unique<RosterSource>([scope = &scope_]() -> QCoro::Task<Roster> {
        scope->invalidate(rosterProvider);
        return scope->future(rosterProvider);
    });
    idle_ = std::make_unique<IdleLockController>(auth, *clock_);

    connect(&auth, &AuthController::phaseChanged, this, [this](AuthPhase, AuthPhase next) {
        // The roster belongs to the roster phase: leaving it drops what was fetched.
        if (next != AuthPhase::roster) roster_->clear();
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

#include "app/frame_services.h"

#include "core/async/detach.h"
#include "core/platform_caps/platform_caps.h"
#include "core/state/providers.h"
#include "core/state/sync_links.h"

#include <QPointer>

namespace ovra {

FrameServices::FrameServices(Scope &scope, FrameOptions options, QObject *parent)
    : QObject(parent), scope_(scope), options_(std::move(options)) {
    idle_ = std::make_unique<IdleLockController>(scope_.read(authProvider.notifier())->controller(),
                                                 *scope_.read(clockProvider));
    // The demo pairing waits for the stored pairing to be read.
    phase_ = new CellWatcher(this);
    phase_->watch(
        scope_, authProvider, [](const AuthState &state) { return state.phase; },
        [this](AuthPhase phase) {
            if (started_ && !demoChecked_ && phase != AuthPhase::loading)
                detach(pairDemo_(), QStringLiteral("Demo pairing"));
        });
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
    if (scope_.read(authProvider).phase != AuthPhase::loading) co_await pairDemo_();
}

QCoro::Task<> FrameServices::pairDemo_() {
    if (demoChecked_) co_return;
    demoChecked_ = true;
    QPointer<FrameServices> self = this;
    if (scope_.read(authProvider).phase != AuthPhase::unpaired || !options_.demoPairingCode ||
        options_.demoPairingCode->isEmpty())
        co_return;
    const QString code = *options_.demoPairingCode;
    const QString platform = PlatformCaps::label();
    const std::shared_ptr<PosRepository> repository = scope_.read(repositoryProvider);
    const std::shared_ptr<AuthNotifier> auth = scope_.read(authProvider.notifier());
    QCoro::Task<PairResult> pairing = repository->pair(code, platform);
    PairResult result = co_await std::move(pairing);
    if (!self) co_return;
    QCoro::Task<> adopting = auth->controller().adopt(std::move(result));
    co_await std::move(adopting);
}

}  // namespace ovra

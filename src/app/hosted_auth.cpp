/*
 * Finds out at start whether the owner can sign in, turning a failed initialisation into false.
 * startOwnerSignIn() takes the client from the scope, and startHostedAuth() runs its
 * initialisation and catches what it throws. The process-wide flag is separate: neither function
 * writes it, so the entry point has to pass the result on.
 */
#include "app/hosted_auth.h"

#include "core/owner_auth/owner_auth.h"
#include "core/state/providers.h"

#include <QDebug>

namespace ovra {
namespace {
bool available = false;

// Taking the pointer by value keeps the client alive in the coroutine frame while it is suspended.
QCoro::Task<> initialise(std::shared_ptr<HostedAuthClient> client) {
    co_await client->initialize();
}
}  // namespace

QCoro::Task<bool> startHostedAuth(AppConfig config, HostedAuthInit init) {
    if (!config.hasHostedAuth() || !init) co_return false;
    try {
        co_await init(config);
    } catch (const std::exception &e) {
        qWarning().noquote() << "Owner sign-in unavailable: " + QString::fromUtf8(e.what());
        co_return false;
    } catch (...) {
        // Covers thrown values that do not derive from std::exception.
        qWarning().noquote() << "Owner sign-in unavailable: unknown error";
        co_return false;
    }
    co_return true;
}

Override hostedAuthClientOverride() {
    return overrideWith(hostedAuthClientProvider, [](Ref &ref) {
        const AppConfig config = ref.watch(appConfigProvider);
        if (!config.hasHostedAuth()) return std::shared_ptr<HostedAuthClient>();
        return makeHostedAuthClient(config, ref.watch(secretStoreProvider));
    });
}

QCoro::Task<bool> startOwnerSignIn(Scope &scope) {
    const AppConfig config = scope.read(appConfigProvider);
    const std::shared_ptr<HostedAuthClient> client = scope.read(hostedAuthClientProvider);
    if (!client) co_return false;
    HostedAuthInit init = [client](const AppConfig &) { return initialise(client); };
    co_return co_await startHostedAuth(config, std::move(init));
}

bool ownerSignInAvailable() {
    return available;
}

void setOwnerSignInAvailable(bool value) {
    available = value;
}

}  // namespace ovra

#pragma once

// Start-up of the hosted owner sign-in. The register never depends on it: when it is not configured, or its
// initialisation fails, the owner sign-in reports itself unavailable and everything else starts as usual.

#include "core/config/app_config.h"
#include "core/state/cells/cells.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace ovra {

// Sets up the hosted authentication client with the address and anonymous key (PKCE flow).
using HostedAuthInit = std::function<QCoro::Task<>(const AppConfig &config)>;

// Runs `init` when the configuration has both hosted-auth settings; a failure is written to the console and
// swallowed. Gives whether the owner sign-in is available.
QCoro::Task<bool> startHostedAuth(AppConfig config, HostedAuthInit init);

// The root scope's hosted authentication client: made from the configuration when it has the service's address
// and client key (none otherwise), the owner's session kept in the scope's secret store.
[[nodiscard]] Override hostedAuthClientOverride();

// Sets up the scope's hosted authentication client, when there is one. Gives whether the owner sign-in is
// available; never throws.
QCoro::Task<bool> startOwnerSignIn(Scope &scope);

// Whether the owner sign-in can be offered in this process (set by the entry point).
[[nodiscard]] bool ownerSignInAvailable();
void setOwnerSignInAvailable(bool available);

}  // namespace ovra

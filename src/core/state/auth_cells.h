#pragma once

// The sign-in and the configuration as cells, for everything that only reads them (most pages): whether the device
// is paired and who is signed in (authProvider), and the app's configuration (appConfigProvider). The API client,
// the repository and the database they are built over are core/state/providers.h's, for the state layer.
//
//   ref.watch(authProvider).phase;  co_await ref.read(authProvider.notifier())->controller().endShift();

#include "core/auth/auth_controller.h"
#include "core/config/app_config.h"
#include "core/state/cells/cells.h"

#include <memory>

namespace ovra {

class ApiClient;
class PosRepository;
class SecretStore;

// The sign-in controller as a cell: its state is the controller's AuthState, kept in step with it.
class AuthNotifier final : public Notifier<AuthState> {
public:
    // Makes the controller over the three objects, which it keeps alive. The controller installs itself as
    // the client's auth-failure callback.
    AuthNotifier(std::shared_ptr<ApiClient> client, std::shared_ptr<PosRepository> repository,
                 std::shared_ptr<SecretStore> secrets);
    ~AuthNotifier() override;

    [[nodiscard]] AuthController &controller() const { return *controller_; }

private:
    // Declared first: the controller, which refers to them, goes before they do.
    std::shared_ptr<ApiClient> client_;
    std::shared_ptr<PosRepository> repository_;
    std::shared_ptr<SecretStore> secrets_;
    std::unique_ptr<AuthController> controller_;
};

// AppConfig::fromEnvironment(), unless the app entry gives its own.
extern const Cell<AppConfig> appConfigProvider;
// The sign-in controller over client, repository and keychain; building it starts reading the stored
// pairing without waiting, so the first readers see phase loading.
extern const NotifierCell<AuthNotifier> authProvider;

}  // namespace ovra

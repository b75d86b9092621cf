#pragma once

// The root cells through which the whole app reaches the staff API, the device's pairing secrets and the
// local database. All are kept for the process and built once, on first read, in dependency order; nothing
// rebuilds them (a new pairing or staff session changes the client's credentials, never the client).
//
// The app entry creates the root scope with four overrides:
//   sharedPreferencesProvider  the loaded device preferences        (no builder: reading fails without it)
//   appConfigProvider          its configuration                    (otherwise built here the same way)
//   printerServiceProvider     the configured printer service       (otherwise the no-printer service)
//   databaseProvider           the local database on its worker     (no builder: reading fails without it)
//
//   Scope scope({overrideWithValue(sharedPreferencesProvider, prefs), overrideWithValue(appConfigProvider, config),
//                overrideWith(printerServiceProvider, makePrinter), overrideWithValue(databaseProvider, db)});

#include "core/api/api_client.h"
#include "core/auth/auth_controller.h"
#include "core/config/app_config.h"
#include "core/data/pos_repository.h"
#include "core/data/secret_store.h"
#include "core/db/pos_database.h"
#include "core/state/cells/cells.h"

#include <memory>

namespace ovra {

// The sign-in controller as a cell: its state is the controller's AuthState, kept in step with it.
//   ref.watch(authProvider).phase;  co_await ref.read(authProvider.notifier())->controller().endShift();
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
// The one API client, made from the configuration alone.
extern const Cell<std::shared_ptr<ApiClient>> apiClientProvider;
// The one repository over the client.
extern const Cell<std::shared_ptr<PosRepository>> repositoryProvider;
// The same repository, seen as the PosApi interface (what services call).
extern const Cell<std::shared_ptr<PosApi>> posApiProvider;
// The system keychain.
extern const Cell<std::shared_ptr<SecretStore>> secretStoreProvider;
// The sign-in controller over client, repository and keychain; building it starts reading the stored
// pairing without waiting, so the first readers see phase loading.
extern const NotifierCell<AuthNotifier> authProvider;
// The local database. Only the app entry's override gives it: reading it without one fails with
// UnimplementedError "databaseProvider sin sobreescribir".
extern const Cell<std::shared_ptr<PosDatabase>> databaseProvider;

}  // namespace ovra

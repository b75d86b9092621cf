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
//
// A page that only reads the sign-in or the configuration includes core/state/auth_cells.h instead.

#include "core/api/api_client.h"
#include "core/data/pos_repository.h"
#include "core/data/secret_store.h"
#include "core/db/pos_database.h"
#include "core/state/auth_cells.h"  // IWYU pragma: export
#include "core/state/cells/cells.h"

#include <memory>

namespace ovra {

// The one API client, made from the configuration alone.
extern const Cell<std::shared_ptr<ApiClient>> apiClientProvider;
// The one repository over the client.
extern const Cell<std::shared_ptr<PosRepository>> repositoryProvider;
// The same repository, seen as the PosApi interface (what services call).
extern const Cell<std::shared_ptr<PosApi>> posApiProvider;
// The system keychain.
extern const Cell<std::shared_ptr<SecretStore>> secretStoreProvider;
// The local database. Only the app entry's override gives it: reading it without one fails with
// UnimplementedError "databaseProvider sin sobreescribir".
extern const Cell<std::shared_ptr<PosDatabase>> databaseProvider;

}  // namespace ovra

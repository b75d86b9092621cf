#include "app/root_scope.h"

#include "core/db/catalog_revision.h"
#include "core/db/pos_database.h"
#include "core/db/private_files.h"
#include "core/hardware/printer/configured_printer.h"
#include "core/state/preferences.h"
#include "core/state/providers.h"
#include "core/state/session_context.h"
#include "core/state/settings/app_version.h"
#include "core/ticket/catalog_cells.h"
#include "core/ticket/ticket_totals.h"
#include "features/catalog/product_form.h"
#include "features/scan/scan_handling.h"
#include "features/sell/sell_actions.h"

#include <QDir>
#include <QStandardPaths>

namespace ovra::app {

QString dataDirectory() {
    const QString given = qEnvironmentVariable("OVRA_DATA_DIR");
    if (!given.isEmpty()) return given;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

std::vector<Override> rootOverrides(RootInputs inputs) {
    // Owner-only, also when an older version left the folder and its files readable by every local account.
    makePrivateFolder(inputs.dataDirectory);
    tightenPrivateFolder(inputs.dataDirectory);
    auto db = std::make_shared<PosDatabase>(
        PosDatabase::Options{.path = QDir(inputs.dataDirectory).filePath(PosDatabase::fileName()),
                             .tempDirectory = QDir::tempPath(),
                             .now = std::move(inputs.now)});
    std::vector<Override> overrides;
    overrides.push_back(overrideWithValue(sharedPreferencesProvider, std::move(inputs.preferences)));
    overrides.push_back(overrideWithValue(appConfigProvider, std::move(inputs.config)));
    // The printer the device's printer configuration names (none until one is set up).
    overrides.push_back(overrideWith(printerServiceProvider, makeConfiguredPrinterService));
    overrides.push_back(overrideWithValue(databaseProvider, std::move(db)));
    // The sell screen's catalog cells read the local store and follow its change counter.
    overrides.push_back(
        overrideWith(catalogStoreProvider, [](Ref &ref) { return catalogStoreFor(ref.watch(databaseProvider)); }));
    overrides.push_back(
        overrideWith(catalogChangesProvider, [](Ref &ref) { return ref.watch(catalogRevisionProvider); }));
    // The ticket's totals follow the business's tax settings of the session context.
    overrides.push_back(overrideWith(ticketTaxProvider, [](Ref &ref) -> std::optional<TicketTax> {
        const PosContextValue &value = ref.watch(posContextProvider);
        const auto &context = value.value();
        if (value.hasError() || !context || !*context) return std::nullopt;
        const Bootstrap &bootstrap = (*context)->bootstrap;
        return TicketTax{bootstrap.business.itbisRate, bootstrap.settings.pricesIncludeTax};
    }));
    // The sell screen's ways into the product form: a scanned code nobody sells, and "Edit product".
    overrides.push_back(overrideWithValue(productFormOpenerProvider, ProductFormOpener(openProductFormForCode)));
    overrides.push_back(overrideWithValue(openProductFormProvider, ProductFormEditor(openProductFormFor)));
    // The version the update gate compares with the server's minimum.
    overrides.push_back(overrideWithValue(appVersionProvider, QStringLiteral(OVRA_VERSION)));
    return overrides;
}

}  // namespace ovra::app

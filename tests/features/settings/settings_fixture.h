#pragma once

// A register paired with the demo business on the screen rig, with a local store on a fresh temporary file (the
// demo catalog in it), device preferences in a temporary file, the configured printer service over an in-memory
// Bluetooth link, and, when asked, the owner signed in with the session context loaded.

#include "core/db/pos_database.h"
#include "core/hardware/printer/bluetooth_printer_link.h"
#include "core/hardware/printer/configured_printer.h"
#include "core/hardware/printer/printer_service.h"
#include "core/prefs/shared_preferences.h"
#include "core/state/preferences.h"
#include "core/state/providers.h"
#include "core/state/session_context.h"
#include "core/theme/theme_state.h"
#include "l10n/app_localizations.h"
#include "printer/fake_bluetooth_printer_link.h"
#include "support/screen_rig/screen_rig.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

namespace ovra::test {

struct SettingsRigOptions {
    QString language = QStringLiteral("en");
    QSize size{1366, 860};
    // The staff member signed in (with the session context loaded); empty: nobody.
    QString employee = QStringLiteral("emp_owner");
    QString pin = QStringLiteral("2580");
    // Further overrides of the page's cells (a picker the test answers, say).
    std::vector<Override> overrides{};
    // Runs on the fake API's data after it was seeded.
    std::function<void(FakeApi &)> seed{};
};

class SettingsRig {
public:
    explicit SettingsRig(SettingsRigOptions options = {})
        : dir_(),
          preferences(makePreferences(dir_)),
          db(makeDatabase(dir_)),
          rig({.language = options.language,
               .size = options.size,
               .paired = true,
               .overrides = withExtra(
                   {overrideWithValue(databaseProvider, db), overrideWithValue(sharedPreferencesProvider, preferences),
                    overrideWithValue(bluetoothPrinterLinkProvider, std::shared_ptr<BluetoothPrinterLink>(bluetooth)),
                    overrideWith(printerServiceProvider, makeConfiguredPrinterService)},
                   options.overrides),
               .seed = options.seed}) {
        AuthController &auth = rig.scope->read(authProvider.notifier())->controller();
        test::waitFor(auth.restore());
        if (!options.employee.isEmpty()) {
            test::waitFor(auth.openSession(options.employee, options.pin));
            auto keep = rig.scope->read(posContextProvider.notifier());
            rig.waitUntil([keep] { return keep->current().has_value(); });
        }
        // As the app does: the chosen language and theme take effect at once.
        watcher_ = std::make_unique<QObject>();
        cells_ = new CellWatcher(watcher_.get());
        cells_->watch(
            *rig.scope, localeProvider, [this, fallback = options.language](const std::optional<AppLocale> &locale) {
                rig.navigator->setLocalizations(lookupAppLocalizations(locale ? locale->languageCode : fallback));
            });
        cells_->watch(*rig.scope, appearanceProvider,
                      [](const AppThemeMode &mode) { ThemeState::instance().setMode(mode); });
    }

    [[nodiscard]] AuthState auth() const { return rig.scope->read(authProvider); }

    // The demo catalog in the local store.
    void loadCatalog() {
        ApiClient client(rig.api.baseAddress());
        client.setDeviceSecret(rig.secrets->values.at(QStringLiteral("pos_device_secret")));
        client.setRegisterId(rig.secrets->values.at(QStringLiteral("pos_register_id")));
        PosRepository repository(client);
        test::waitFor(db->applyCatalog(test::waitFor(repository.catalog(std::nullopt))));
    }

private:
    static std::vector<Override> withExtra(std::vector<Override> base, const std::vector<Override> &extra) {
        base.insert(base.end(), extra.begin(), extra.end());
        return base;
    }
    static std::shared_ptr<SharedPreferences> makePreferences(QTemporaryDir &dir) {
        return std::make_shared<SharedPreferences>(SharedPreferences::load(dir.filePath(QStringLiteral("prefs.json"))));
    }
    static std::shared_ptr<PosDatabase> makeDatabase(QTemporaryDir &dir) {
        return std::make_shared<PosDatabase>(PosDatabase::Options{.path = dir.filePath(PosDatabase::fileName()),
                                                                  .tempDirectory = dir.filePath(QStringLiteral("tmp")),
                                                                  .now = {}});
    }

    QTemporaryDir dir_;

public:
    std::shared_ptr<SharedPreferences> preferences;
    std::shared_ptr<PosDatabase> db;
    std::shared_ptr<FakeBluetoothPrinterLink> bluetooth = std::make_shared<FakeBluetoothPrinterLink>();
    ScreenRig rig;

private:
    std::unique_ptr<QObject> watcher_;
    CellWatcher *cells_ = nullptr;
};

}  // namespace ovra::test

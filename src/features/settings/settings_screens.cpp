// The settings pages, registered with the app (see ovra_add_area(... SCREENS) in this folder's CMakeLists.txt).
// Settings pages that come later keep the app's placeholder until they are registered here.

#include "core/router/routes.h"
#include "features/settings/printer_setup_page.h"
#include "features/settings/scanner_test_page.h"
#include "features/settings/settings_page.h"
#include "widgets/navigation/screen_registry.h"

namespace ovra {

void registerSettingsScreens(ScreenRegistry &screens) {
    screens.add(RouteId::settings, [](const PageRequest &request) { return new SettingsPage(request.context); });
    screens.add(RouteId::settingsPrinter,
                [](const PageRequest &request) { return new PrinterSetupPage(request.context); });
    screens.add(RouteId::settingsScanner,
                [](const PageRequest &request) { return new ScannerTestPage(request.context); });
}

}  // namespace ovra

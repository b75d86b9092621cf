// The business settings pages, registered with the app (see ovra_add_area(... SCREENS) in this folder's
// CMakeLists.txt).

#include "core/router/routes.h"
#include "features/settings_business/business_settings_page.h"
#include "features/settings_business/cash_settings_page.h"
#include "features/settings_business/ncf_settings_page.h"
#include "features/settings_business/receipt_settings_page.h"
#include "features/settings_business/register_settings_page.h"
#include "features/settings_business/tax_settings_page.h"
#include "widgets/navigation/screen_registry.h"

namespace ovra {

// Ties each settings route to the function that makes its page. The lambdas capture nothing and
// take the context from the request, so they do not depend on anything local to this call and may
// run long after it. A page added to this folder needs its own entry here.
void registerSettingsBusinessScreens(ScreenRegistry &screens) {
    screens.add(RouteId::settingsTaxes,
                [](const PageRequest &request) { return makeTaxSettingsPage(request.context); });
    // This factory, like the register one below, returns a loader and not the form itself; the
    // form follows once there is a snapshot.
    screens.add(RouteId::settingsReceipt,
                [](const PageRequest &request) { return makeReceiptSettingsPage(request.context); });
    screens.add(RouteId::settingsBusiness,
                [](const PageRequest &request) { return makeBusinessSettingsPage(request.context); });
    screens.add(RouteId::settingsNcf, [](const PageRequest &request) { return makeNcfSettingsPage(request.context); });
    screens.add(RouteId::settingsRegister,
                [](const PageRequest &request) { return makeRegisterSettingsPage(request.context); });
    screens.add(RouteId::settingsCash,
                [](const PageRequest &request) { return makeCashSettingsPage(request.context); });
}

}  // namespace ovra

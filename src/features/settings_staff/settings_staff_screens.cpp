// The staff and money settings pages, registered with the app (see ovra_add_area(... SCREENS) in this folder's
// CMakeLists.txt).

#include "core/router/routes.h"
#include "core/state/services_state.h"
#include "features/settings_staff/bank_accounts_page.h"
#include "features/settings_staff/credit_settings_page.h"
#include "features/settings_staff/services_settings_page.h"
#include "features/settings_staff/staff_form_page.h"
#include "features/settings_staff/staff_settings_page.h"
#include "features/settings_staff/tips_settings_page.h"
#include "widgets/navigation/screen_registry.h"

namespace ovra {

void registerSettingsStaffScreens(ScreenRegistry &screens) {
    screens.add(RouteId::settingsStaff,
                [](const PageRequest &request) { return new StaffSettingsPage(request.context); });
    screens.add(RouteId::settingsStaffForm, [](const PageRequest &request) {
        // Opened without the list's arguments (a location typed in): a new professional over the directory the
        // app already holds, if any.
        StaffFormArgs args;
        if (const auto *given = request.extraAs<StaffFormArgs>()) {
            args = *given;
        } else {
            const AsyncValue<StaffDirectory> directory = request.context.read(staffDirectoryProvider);
            if (directory.value()) args.directory = *directory.value();
        }
        return new StaffFormPage(request.context, std::move(args));
    });
    screens.add(RouteId::settingsTips,
                [](const PageRequest &request) { return new TipsSettingsPage(request.context); });
    screens.add(RouteId::settingsBankAccounts,
                [](const PageRequest &request) { return makeBankAccountsSettingsPage(request.context); });
    screens.add(RouteId::settingsCredit,
                [](const PageRequest &request) { return makeCreditSettingsPage(request.context); });
    screens.add(RouteId::settingsServices,
                [](const PageRequest &request) { return new ServicesSettingsPage(request.context); });
}

}  // namespace ovra

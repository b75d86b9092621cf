// The PIN sign-in page, registered with the app (see ovra_add_area(... SCREENS) in this folder's CMakeLists.txt).

#include "core/router/routes.h"
#include "features/pin/pin_page.h"
#include "widgets/navigation/screen_registry.h"

namespace ovra {

void registerPinScreens(ScreenRegistry &screens) {
    // "/pin/<employeeId>", with the roster's entry of the person as the navigation's extra when the roster opened it.
    screens.add(RouteId::pin, [](const PageRequest &request) {
        std::optional<RosterEntry> entry;
        if (const auto *given = request.extraAs<RosterEntry>()) entry = *given;
        return new PinPage(request.context, request.match.param(QStringLiteral("employeeId")), std::move(entry));
    });
}

}  // namespace ovra

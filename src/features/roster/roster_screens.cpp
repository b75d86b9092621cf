// The roster's pages, registered with the app (see ovra_add_area(... SCREENS) in this folder's CMakeLists.txt).

#include "core/router/routes.h"
#include "features/roster/roster_page.h"
#include "widgets/navigation/screen_registry.h"

namespace ovra {

void registerRosterScreens(ScreenRegistry &screens) {
    screens.add(RouteId::roster, [](const PageRequest &request) { return new RosterPage(request.context); });
}

}  // namespace ovra

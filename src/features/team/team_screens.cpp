// The team page, registered with the app (see ovra_add_area(... SCREENS) in this folder's CMakeLists.txt).

#include "core/router/routes.h"
#include "features/team/team_page.h"
#include "widgets/navigation/screen_registry.h"

namespace ovra {

void registerTeamScreens(ScreenRegistry &screens) {
    screens.add(RouteId::settingsTeam, [](const PageRequest &request) { return new TeamPage(request.context); });
}

}  // namespace ovra

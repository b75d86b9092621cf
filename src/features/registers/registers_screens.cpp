// The registers page, registered with the app (see ovra_add_area(... SCREENS) in this folder's CMakeLists.txt).

#include "core/router/routes.h"
#include "features/registers/registers_page.h"
#include "widgets/navigation/screen_registry.h"

namespace ovra {

void registerRegistersScreens(ScreenRegistry &screens) {
    screens.add(RouteId::settingsRegisters,
                [](const PageRequest &request) { return new RegistersPage(request.context); });
}

}  // namespace ovra

// The charge road's pages, registered with the app (see ovra_add_area(... SCREENS) in this folder's CMakeLists.txt).

#include "core/router/routes.h"
#include "widgets/navigation/screen_registry.h"

namespace ovra {

void registerChargeScreens(ScreenRegistry &screens) {
    Q_UNUSED(screens);
}

}  // namespace ovra

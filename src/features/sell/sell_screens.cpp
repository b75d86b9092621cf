// The sell screen's pages, registered with the app (see ovra_add_area(... SCREENS) in this folder's CMakeLists.txt).

#include "core/router/routes.h"
#include "features/sell/sell_page.h"
#include "widgets/navigation/screen_registry.h"

namespace ovra {

void registerSellScreens(ScreenRegistry &screens) {
    screens.add(RouteId::sell, [](const PageRequest &request) { return new SellPage(request.context); });
}

}  // namespace ovra

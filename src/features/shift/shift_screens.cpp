// The shift pages, registered with the app (see ovra_add_area(... SCREENS) in this folder's CMakeLists.txt).

#include "core/router/routes.h"
#include "features/shift/count_cash_page.h"
#include "features/shift/open_shift_page.h"
#include "features/shift/shift_page.h"
#include "widgets/navigation/screen_registry.h"

namespace ovra {

void registerShiftScreens(ScreenRegistry &screens) {
    screens.add(RouteId::shift, [](const PageRequest &request) { return new ShiftPage(request.context); });
    screens.add(RouteId::shiftOpen, [](const PageRequest &request) { return new OpenShiftPage(request.context); });
    screens.add(RouteId::shiftCount, [](const PageRequest &request) { return new CountCashPage(request.context); });
}

}  // namespace ovra

// The account pairing page, registered with the app (see ovra_add_area(... SCREENS) in this folder's CMakeLists.txt).

#include "core/router/routes.h"
#include "features/pair_account/pair_with_account_page.h"
#include "widgets/navigation/screen_registry.h"

namespace ovra {

void registerPairAccountScreens(ScreenRegistry &screens) {
    screens.add(RouteId::pairAccount,
                [](const PageRequest &request) { return new PairWithAccountPage(request.context); });
}

}  // namespace ovra

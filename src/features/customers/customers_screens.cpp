// The customer pages, registered with the app (see ovra_add_area(... SCREENS) in this folder's CMakeLists.txt).

#include "core/router/routes.h"
#include "features/customers/customer_page.h"
#include "features/customers/customers_page.h"
#include "widgets/navigation/screen_registry.h"

namespace ovra {

void registerCustomersScreens(ScreenRegistry &screens) {
    screens.add(RouteId::customers, [](const PageRequest &request) { return new CustomersPage(request.context); });
    screens.add(RouteId::customer, [](const PageRequest &request) {
        return new CustomerPage(request.context, request.match.param(QStringLiteral("id")));
    });
}

}  // namespace ovra

// The catalog's pages, registered with the app (see ovra_add_area(... SCREENS) in this folder's CMakeLists.txt).

#include "core/router/routes.h"
#include "features/catalog/categories_page.h"
#include "features/catalog/stock_page.h"
#include "widgets/navigation/screen_registry.h"

namespace ovra {

void registerCatalogScreens(ScreenRegistry &screens) {
    screens.add(RouteId::stock, [](const PageRequest &request) { return new StockPage(request.context); });
    screens.add(RouteId::settingsCategories,
                [](const PageRequest &request) { return new CategoriesPage(request.context); });
}

}  // namespace ovra

// The sales pages, registered with the app (see ovra_add_area(... SCREENS) in this folder's CMakeLists.txt).

#include "core/router/routes.h"
#include "features/sales/invoice_b01_page.h"
#include "features/sales/return_page.h"
#include "features/sales/sale_detail_page.h"
#include "features/sales/sales_page.h"
#include "widgets/navigation/screen_registry.h"

namespace ovra {

namespace {
// The supervisor's approval the detail screen obtained, handed over as the route's extra value.
std::optional<QString> approvalTokenOf(const PageRequest &request) {
    if (const QString *token = request.extraAs<QString>()) return *token;
    return std::nullopt;
}
}  // namespace

void registerSalesScreens(ScreenRegistry &screens) {
    screens.add(RouteId::sales, [](const PageRequest &request) { return new SalesPage(request.context); });
    screens.add(RouteId::saleDetail, [](const PageRequest &request) {
        return new SaleDetailPage(request.context, request.match.param(QStringLiteral("id")));
    });
    screens.add(RouteId::saleReturn, [](const PageRequest &request) {
        return new ReturnPage(request.context, request.match.param(QStringLiteral("id")), approvalTokenOf(request));
    });
    screens.add(RouteId::saleInvoice, [](const PageRequest &request) {
        return new InvoiceB01Page(request.context, request.match.param(QStringLiteral("id")), approvalTokenOf(request));
    });
}

}  // namespace ovra

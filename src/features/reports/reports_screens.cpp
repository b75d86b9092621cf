// The reports pages, registered with the app (see ovra_add_area(... SCREENS) in this folder's CMakeLists.txt).

#include "core/router/routes.h"
#include "features/reports/reports_page.h"
#include "features/reports/staff_detail_page.h"
#include "features/reports/staff_pdf_share.h"
#include "widgets/navigation/screen_registry.h"

namespace ovra {

void registerReportsScreens(ScreenRegistry &screens) {
    // A staff PDF left behind by a crash holds a person's pay: it goes at the start.
    removeStaleStaffPdfs();
    screens.add(RouteId::reports, [](const PageRequest &request) { return new ReportsPage(request.context); });
    screens.add(RouteId::staffDetail, [](const PageRequest &request) {
        return new StaffDetailPage(request.context, request.match.param(QStringLiteral("id")));
    });
}

}  // namespace ovra

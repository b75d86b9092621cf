// The camera page, registered with the app (see ovra_add_area(... SCREENS) in this folder's CMakeLists.txt).

#include "core/hardware/qr_scanner/frame_source.h"
#include "core/router/routes.h"
#include "features/scan/camera_scanner_page.h"
#include "widgets/navigation/screen_registry.h"

namespace ovra {

void registerScanScreens(ScreenRegistry &screens) {
    screens.add(RouteId::scan, [](const PageRequest &request) {
        return new CameraScannerPage(request.context, request.context.read(frameSourceFactoryProvider)(),
                                     CameraScanMode::product);
    });
    // "/scan/card" hands the code it reads to the ScanCardReturn given as the navigation's extra.
    screens.add(RouteId::scanCard, [](const PageRequest &request) {
        ScanCardReturn result;
        if (const auto *given = request.extraAs<ScanCardReturn>()) result = *given;
        return new CameraScannerPage(request.context, request.context.read(frameSourceFactoryProvider)(),
                                     CameraScanMode::returnCode, std::move(result));
    });
}

}  // namespace ovra

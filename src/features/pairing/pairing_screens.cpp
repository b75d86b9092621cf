// The pairing pages, registered with the app (see ovra_add_area(... SCREENS) in this folder's CMakeLists.txt).

#include "core/hardware/qr_scanner/frame_source.h"
#include "core/router/routes.h"
#include "features/pairing/pair_code_page.h"
#include "features/pairing/pair_done_page.h"
#include "features/pairing/pair_page.h"
#include "features/pairing/pair_scan_page.h"
#include "features/pairing/pairing_code.h"
#include "widgets/navigation/screen_registry.h"

#include <QUrl>

namespace ovra {

namespace {
// A valid "code" query parameter of "/pair" or "/pair/code": the page starts with it filled in.
std::optional<QString> linkCode(const RouteMatch &match) {
    QUrl link;
    link.setQuery(match.query);
    return pairingCodeFromUri(link);
}
}  // namespace

void registerPairingScreens(ScreenRegistry &screens) {
    screens.add(RouteId::pair,
                [](const PageRequest &request) { return new PairPage(request.context, linkCode(request.match)); });
    screens.add(RouteId::pairCode,
                [](const PageRequest &request) { return new PairCodePage(request.context, linkCode(request.match)); });
    // "/pair/scan" hands the code it reads to the PairScanReturn given as the navigation's extra.
    screens.add(RouteId::pairScan, [](const PageRequest &request) {
        PairScanReturn result;
        if (const auto *given = request.extraAs<PairScanReturn>()) result = *given;
        return new PairScanPage(request.context, request.context.read(frameSourceFactoryProvider)(), std::move(result));
    });
    screens.add(RouteId::pairDone, [](const PageRequest &request) { return new PairDonePage(request.context); });
}

}  // namespace ovra

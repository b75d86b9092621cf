#pragma once

#include "app/placeholder_page.h"
#include "core/router/routes.h"

#include <any>

class QWidget;

namespace ovra {

class FrameServices;
class RouterNav;

// The title and the one-line description of a page whose screen comes later.
[[nodiscard]] PlaceholderPage::Texts placeholderTexts(RouteId id);

// The page of a pairing route ("/pair", "/pair/scan", "/pair/code", "/pair/done"), or nullptr for any other
// route. A valid "code" query parameter of "/pair" or "/pair/code" starts the code entry filled in; "/pair/scan"
// hands the code it reads to the PairScanReturn given as the navigation's extra.
[[nodiscard]] QWidget *pairingRoutePage(const RouteMatch &match, const std::any &extra, FrameServices &services,
                                        RouterNav &nav);

}  // namespace ovra

#pragma once

// The stand-ins for the routes whose pages no feature registered yet. A feature that registers a page for a route
// (widgets/navigation/screen_registry.h) replaces its stand-in; nothing here needs to change for that.

#include "app/placeholder_page.h"
#include "core/router/routes.h"

namespace ovra {

// The title and the one-line description of a page whose screen comes later.
[[nodiscard]] PlaceholderPage::Texts placeholderTexts(RouteId id);

}  // namespace ovra

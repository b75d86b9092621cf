#pragma once

#include "app/placeholder_page.h"
#include "core/router/routes.h"

namespace ovra {

// The title and the one-line description of a page whose screen comes later.
[[nodiscard]] PlaceholderPage::Texts placeholderTexts(RouteId id);

}  // namespace ovra

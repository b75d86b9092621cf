#pragma once

// The pages of every feature area, registered in one call. The body is written by the build from the areas that
// name a registration function (cmake: ovra_add_area(... SCREENS fn)), so a new feature never edits the app.

#include "widgets/navigation/screen_registry.h"

namespace ovra {

void registerAllScreens(ScreenRegistry &screens);

}  // namespace ovra

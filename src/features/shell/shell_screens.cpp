// The shell around the main sections, registered with the app (see ovra_add_area(... SCREENS) in this folder's
// CMakeLists.txt).

#include "features/shell/pos_shell.h"
#include "widgets/navigation/screen_registry.h"

namespace ovra {

void registerShellScreens(ScreenRegistry &screens) {
    screens.setShell([](const ScreenContext &context) { return new PosShell(context); });
}

}  // namespace ovra

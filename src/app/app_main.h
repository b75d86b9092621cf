#pragma once

#include <QStringList>

#include <optional>

namespace ovra {
class Scope;
}

namespace ovra::app {

class MainWindow;

// Fills the main window with the register, read through `scope`, and shows it. The caller owns the window, the
// scope (which must outlive the window) and the application.
void startApp(MainWindow &window, Scope &scope, const QStringList &arguments);

// The location of a pairing link among the program's arguments (after the program's name): the first argument
// that is a link with a scheme whose path is "/pair" or "/pair/code" (for a custom scheme, "ovrapos://pair"
// reads as "/pair"), with its query. Nothing for any other argument.
[[nodiscard]] std::optional<QString> pairingLinkLocation(const QStringList &arguments);

}  // namespace ovra::app

// The plain C entry of the App library: expects the host's QApplication to exist. With the customer-display
// launch arguments it runs the display window alone; otherwise it opens the main window and runs the event
// loop until the main window closes. Returns the process exit code.
//
// The main window's road makes one root state scope for the process; every service, controller and the sign-in
// state live in it and end with it.
//
// Environment: OVRA_API_BASE_URL (and the other settings of AppConfig), OVRA_DATA_DIR (the local database and
// preferences live there instead of the app's data location), OVRA_DEMO_PAIRING_CODE (an unpaired device pairs
// with this code at start, and the pairing is kept in memory only; the run command's demo backend prints it).
// Arguments: a pairing link (see pairingLinkLocation) opens the code entry filled in on an unpaired device.
extern "C" int ovra_app_main(int argc, char **argv);

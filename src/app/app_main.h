#pragma once

#include <QStringList>

namespace ovra::app {

class MainWindow;

// Fills the main window with the register and shows it. The caller owns the window and the application.
void startApp(MainWindow &window, const QStringList &arguments);

}  // namespace ovra::app

// The plain C entry of the App library: expects the host's QApplication to exist, opens the main window and
// runs the event loop until the main window closes. Returns the process exit code.
extern "C" int ovra_app_main(int argc, char **argv);

// The host program: creates the application, gives every customer-display window its look and native
// channel, and hands over to the App library.
#include "app/app_main.h"
#include "app/customer_display_host.h"

#include <QApplication>

int main(int argc, char **argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ovra POS"));
    QApplication::setOrganizationName(QStringLiteral("Ovra"));
    ovra::MultiWindowHost::instance().setWindowCreatedCallback([](QWidget *window) {
        ovra::decorateDisplayWindow(window);
        new ovra::DisplayWindowChannel(window, window);
    });
    return ovra_app_main(argc, argv);
}

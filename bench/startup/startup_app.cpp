// The register as its host program starts it (the same lines as host/main.cpp), until its first window has painted.
#include "app/app_main.h"
#include "app/customer_display_host.h"

#include "first_paint_probe.h"

int main(int argc, char **argv) {
    QApplication application(argc, argv);
    ovra::bench::FirstPaintProbe probe;
    QApplication::setApplicationName(QStringLiteral("Ovra POS"));
    QApplication::setOrganizationName(QStringLiteral("Ovra"));
    ovra::MultiWindowHost::instance().setWindowCreatedCallback([](QWidget *window) {
        ovra::decorateDisplayWindow(window);
        new ovra::DisplayWindowChannel(window, window);
    });
    return ovra_app_main(argc, argv);
}

// The host program: creates the application and hands over to the App library.
#include "app/app_main.h"

#include <QApplication>

int main(int argc, char **argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ovra POS"));
    QApplication::setOrganizationName(QStringLiteral("Ovra"));
    return ovra_app_main(argc, argv);
}

#include "app/app_main.h"

#include "app/main_window.h"

#include <QApplication>
#include <QLabel>

namespace ovra::app {

void startApp(MainWindow &window, const QStringList &arguments) {
    Q_UNUSED(arguments);
    auto *placeholder = new QLabel(QStringLiteral("Ovra POS"), &window);
    placeholder->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(placeholder);
    window.show();
}

}  // namespace ovra::app

extern "C" int ovra_app_main(int argc, char **argv) {
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app) return 1;
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);

    // Further windows (the customer display) must not keep the process alive: it ends with the main window.
    app->setQuitOnLastWindowClosed(false);
    ovra::app::MainWindow window;
    QObject::connect(&window, &ovra::app::MainWindow::closed, app, &QCoreApplication::quit);
    ovra::app::startApp(window, arguments);
    return app->exec();
}

/*
 * Places the window on the primary screen when constructed and announces a completed close through
 * closed().
 */
#include "app/main_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

namespace ovra::app {

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("main-window"));
    setWindowTitle(QStringLiteral("Ovra POS"));
    setMinimumSize(kMinWidth, kMinHeight);
    resize(kInitialWidth, kInitialHeight);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), size());
        // Centres within the area left free by taskbars: 1920x1040 at the origin puts the 1366x860
        // window at (277, 90).
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void MainWindow::closeEvent(QCloseEvent *event) {
    QMainWindow::closeEvent(event);
    // A close that was ignored emits nothing.
    if (event->isAccepted()) emit closed();
}

}  // namespace ovra::app

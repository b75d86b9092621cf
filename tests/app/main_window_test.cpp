/*
 * Checks the main window on its own: its title and opening size, a resize to 800 by 600 held at
 * the 1024 by 680 minimum, and a single closed signal after close().
 */
#include "app/main_window.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using ovra::app::MainWindow;

TEST(MainWindow, OpensTitledAtItsInitialSizeAndRefusesToShrinkBelowTheMinimum) {
    MainWindow window;
    EXPECT_EQ(window.windowTitle(), "Ovra POS");
    EXPECT_EQ(window.size(), QSize(1366, 860));
    EXPECT_EQ(window.minimumSize(), QSize(1024, 680));
    window.resize(800, 600);
    EXPECT_EQ(window.size(), QSize(1024, 680));
}

TEST(MainWindow, ClosingItAnnouncesTheEndOfTheProgram) {
    MainWindow window;
    window.show();
    QSignalSpy closed(&window, &MainWindow::closed);
    window.close();
    EXPECT_EQ(closed.count(), 1);
}

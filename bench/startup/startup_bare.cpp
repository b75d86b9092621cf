// The baseline of bench_startup: a bare Qt window, shown at the register's first size, until its first paint.
#include "first_paint_probe.h"

int main(int argc, char **argv) {
    QApplication application(argc, argv);
    ovra::bench::FirstPaintProbe probe;
    QWidget window;
    window.resize(1366, 860);
    window.show();
    return QApplication::exec();
}

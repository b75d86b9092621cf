/*
 * Runs the tests under a QCoreApplication, so without any widgets.
 */
#include "test_main_common.h"

#include <QCoreApplication>

int main(int argc, char **argv) {
    return ovra::test::runTestMain<QCoreApplication>(argc, argv);
}

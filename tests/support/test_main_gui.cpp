/*
 * Runs the tests under a QApplication, which widgets need to exist.
 */
#include "test_main_common.h"

#include <QApplication>

int main(int argc, char **argv) {
    return ovra::test::runTestMain<QApplication>(argc, argv);
}

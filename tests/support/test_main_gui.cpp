#include "test_main_common.h"

#include <QApplication>

int main(int argc, char **argv) {
    ovra::test::prepareEnvironment();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return ovra::test::runAllTests();
}

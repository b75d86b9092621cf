#include "test_main_common.h"

#include <QCoreApplication>

int main(int argc, char **argv) {
    ovra::test::prepareEnvironment();
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return ovra::test::runAllTests();
}

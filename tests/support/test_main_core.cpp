#include "test_main_common.h"

#include <QCoreApplication>

int main(int argc, char **argv) {
    ovra::test::prepareEnvironment();
    int failed = 0;
    {
        QCoreApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        failed = ovra::test::runAllTests();
    }
    ovra::test::checkLeaksBeforeTeardown();
    return failed;
}

#include "test_main_common.h"

#include <QApplication>

int main(int argc, char **argv) {
    ovra::test::prepareEnvironment();
    int failed = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        failed = ovra::test::runAllTests();
    }
    ovra::test::checkLeaksBeforeTeardown();
    return failed;
}

/*
 * Checks what becomes of a coroutine that is started and left to itself: a failure turns into one
 * warning line with the given label, and success leaves no trace. The fixture routes Qt's warnings
 * into a list, and a fake clock decides when the coroutines finish.
 */
#include "core/async/detach.h"
#include "support/clock/fake_clock.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace std::chrono_literals;

namespace ovra {
namespace {

// Qt's message handler is a plain function without state, so it reaches the running fixture's list
// through this pointer.
QStringList *captured = nullptr;

void capture(QtMsgType type, const QMessageLogContext &, const QString &message) {
    if (captured && type == QtWarningMsg) captured->append(message);
}

// Collects qWarning lines for the life of the fixture.
class Detach : public ::testing::Test {
protected:
    void SetUp() override {
        captured = &warnings;
        previous = qInstallMessageHandler(capture);
    }
    void TearDown() override {
        // The old handler goes back first, then the pointer to the list is cleared.
        qInstallMessageHandler(previous);
        captured = nullptr;
    }
    QStringList warnings;
    QtMessageHandler previous = nullptr;
};

QCoro::Task<int> failLater(Clock &clock, bool &ran) {
    co_await clock.sleep(10ms);
    ran = true;
    throw std::runtime_error("printer offline\nretry later");
}

QCoro::Task<> succeedLater(Clock &clock, bool &ran) {
    co_await clock.sleep(10ms);
    ran = true;
}

QCoro::Task<> throwUnknown() {
    throw 42;
    // Never reached, but it makes this function a coroutine. Without it the 42 would be thrown at
    // the caller before detach() got a task.
    co_return;
}

TEST_F(Detach, LogsAFailureAsOneLine) {
    test::FakeClock clock;
    bool ran = false;
    detach(failLater(clock, ran), QStringLiteral("receipt print"));
    EXPECT_TRUE(warnings.isEmpty());
    clock.advance(10ms);
    EXPECT_TRUE(ran);
    // The line break inside the exception's text has become a space.
    EXPECT_EQ(warnings.join(QLatin1Char('|')).toStdString(), "receipt print failed: printer offline retry later");
}

TEST_F(Detach, SuccessLogsNothingAndOddExceptionsAreStillReported) {
    test::FakeClock clock;
    bool ran = false;
    detach(succeedLater(clock, ran), QStringLiteral("sync"));
    clock.advance(10ms);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(warnings.isEmpty());

    detach(throwUnknown(), QStringLiteral("odd"));
    EXPECT_EQ(warnings.join(QLatin1Char('|')).toStdString(), "odd failed: unknown error");
}

}  // namespace
}  // namespace ovra

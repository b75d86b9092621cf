#include "core/auth/idle_lock.h"

#include "core/api/api_client.h"
#include "core/auth/auth_controller.h"
#include "core/data/pos_repository.h"

#include "clock/fake_clock.h"
#include "fake_api/fake_api.h"
#include "fake_api/memory_secret_store.h"
#include "support/spin.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <chrono>

namespace ovra {
namespace {

using namespace std::chrono_literals;

// Idleness is measured on the monotonic clock: moving the wall clock cannot keep an unattended register open, and
// time the wall clock saw pass while the monotonic one stood still (the computer slept) still counts.
TEST(IdleLock, IdleTimeFollowsTheMonotonicClockAndSleepStillCounts) {
    struct Case {
        const char *name;
        std::chrono::minutes wall;       // how far the wall clock moved since the last touch
        std::chrono::minutes monotonic;  // how far the monotonic clock moved
        bool locked;                     // at the default limit of 15 minutes
    };
    const Case cases[] = {
        {"set_back_one_hour_74_idle_minutes", 74min - 60min, 74min, true},
        {"set_back_one_hour_14_idle_minutes", 14min - 60min, 14min, false},
        {"set_forward_one_hour_at_once", 60min, 0min, true},
        {"slept_16_minutes", 16min, 0min, true},
        {"14_minutes_on_both", 14min, 14min, false},
        {"15_minutes_on_both", 15min, 15min, true},
    };
    const QDateTime last(QDate(2024, 3, 15), QTime(10, 0));
    const qint64 lastMonotonic = 5000;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto ms = [](std::chrono::minutes m) { return std::chrono::milliseconds(m).count(); };
        const std::int64_t idle =
            idleMsSince(last, lastMonotonic, last.addMSecs(ms(c.wall)), lastMonotonic + ms(c.monotonic));
        EXPECT_EQ(shouldLockForIdle(0, idle), c.locked);
    }
}

// The register signed in on the fake API; its clock only moves when the test says so.
TEST(IdleLock, WallClockSetBackAnHourStillLocksAfter74IdleMinutes) {
    test::FakeApi api;
    ApiClient client{api.baseAddress()};
    PosRepository repo{client};
    test::MemorySecretStore secrets;
    AuthController auth{client, repo, secrets};
    test::FakeClock clock;
    const QString code = api.seedDemo();
    test::waitFor(auth.adopt(test::waitFor(repo.pair(code, std::nullopt))));
    test::waitFor(auth.restore());
    test::waitFor(auth.openSession("emp_cashier", "4826"));
    ASSERT_EQ(auth.state().phase, AuthPhase::shift);

    IdleLockController lock(auth, clock);
    lock.noteActivity();
    clock.setNow(clock.now().addSecs(-3600));
    clock.advance(74min);  // the 20-second checks run on the way
    EXPECT_TRUE(test::spinUntil([&] { return auth.state().phase == AuthPhase::roster; }));
    EXPECT_EQ(auth.state().notice, AuthNotice::idleTimeout);
}

}  // namespace
}  // namespace ovra

/*
 * Checks how the chosen report range is published, kept in the preferences file and turned into
 * report requests, against a fake API and a clock the test sets. A test calls start() to build a
 * Scope over freshly loaded preferences, drives the range through its controller, then compares
 * three views: the range cell, the text on disk and the requests the server got. Calling start()
 * again stands for a restart, with the directory, clock and API carried over. Replies arrive on
 * the test's own event loop, so fetches have to be waited for with settleUntil.
 */
#include "support/spin.h"
#include "core/state/reports/report_cells.h"

#include "core/api/api_error.h"
#include "core/data/pos_repository.h"
#include "core/state/preferences.h"
#include "core/state/providers.h"
#include "core/state/sync_links.h"

#include "clock/fake_clock.h"
#include "fake_api/fake_api.h"
#include "support/wait.h"
#include "report_dates.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace ovra {
namespace {

using test::FakeApi;
using test::FakeClock;
using test::FakeFault;

using test::day;

// A device with its preferences file, a clock the test moves, and a paired, signed-in register on the fake API.
class ReportCellsTest : public ::testing::Test {
public:
    // Leaves scope null: a test has to call start() before range(), controller() or settleUntil(),
    // which all dereference it. That gap lets a test set up the file or the path first.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        api.seedDemo();
        client->setDeviceSecret(api.addDevice(QStringLiteral("reg_1")));
        client->setRegisterId(QStringLiteral("reg_1"));
        client->setStaffToken(api.addSession(QStringLiteral("emp_cashier")));
    }

    // A new start of the app: preferences read again from the file.
    void start(const QString &path) {
        // The old scope goes before the file is read again, so no cell from the previous run
        // carries its state into the new one.
        scope.reset();
        prefs = std::make_shared<SharedPreferences>(SharedPreferences::load(path));
        scope = std::make_unique<Scope>(std::vector<Override>{
            overrideWithValue(sharedPreferencesProvider, prefs),
            overrideWithValue(clockProvider, static_cast<Clock *>(&clock)),
            overrideWithValue(posApiProvider, std::shared_ptr<PosApi>(std::make_shared<PosRepository>(*client)))});
    }
    void start() { start(dir.filePath(QStringLiteral("preferences.json"))); }

    ReportRange range() { return scope->read(reportRangeProvider); }
    std::shared_ptr<ReportRangeController> controller() { return scope->read(reportRangeProvider.notifier()); }
    // Loads the file anew instead of asking prefs, so it shows what reached the disk and not what
    // is merely held in memory.
    [[nodiscard]] std::optional<QString> stored() const {
        return SharedPreferences::load(dir.filePath(QStringLiteral("preferences.json")))
            .getString(PreferenceKeys::reportRange);
    }

    // Runs the event loop until `done` holds, with a generous bound (the fake server answers on this loop).
    template <typename F>
    bool settleUntil(F done) {
        return test::settleScopeUntil(*scope, done);
    }

    // "from..to" of every report request the server got.
    [[nodiscard]] std::vector<QString> reportRequests() const {
        // A missing query value becomes empty text, so a request without dates still counts and
        // shows up as "..".
        std::vector<QString> out;
        for (const auto &r : api.requests())
            if (r.path == QLatin1String("/pos/reports"))
                out.push_back(r.queryValue(QStringLiteral("from")).value_or(QString()) + QStringLiteral("..") +
                              r.queryValue(QStringLiteral("to")).value_or(QString()));
        return out;
    }

    // Declaration order matters: client is built from api's address, and scope, which holds a raw
    // pointer to clock, comes last so that it is destroyed first.
    QTemporaryDir dir;
    FakeClock clock{QDateTime(QDate(2024, 3, 15), QTime(10, 0))};  // a Friday
    FakeApi api;
    std::shared_ptr<ApiClient> client = std::make_shared<ApiClient>(api.baseAddress());
    std::shared_ptr<SharedPreferences> prefs;
    std::unique_ptr<Scope> scope;
};

TEST_F(ReportCellsTest, PicksArePublishedAndStoredAndComeBackAtTheNextStart) {
    start();
    EXPECT_EQ(range(), (ReportRange{ReportPreset::today, day("2024-03-15"), day("2024-03-15")}));

    test::waitFor(controller()->pick(ReportPreset::thisMonth));
    EXPECT_EQ(range(), (ReportRange{ReportPreset::thisMonth, day("2024-03-01"), day("2024-03-15")}));
    EXPECT_EQ(stored(), QStringLiteral("thisMonth"));

    // Next start, in April: the stored preset is the month of that day.
    clock.setNow(QDateTime(QDate(2024, 4, 2), QTime(9, 0)));
    // Only the preset's name was stored, so its dates are worked out again: 1 to 2 April, not
    // March.
    start();
    EXPECT_EQ(range(), (ReportRange{ReportPreset::thisMonth, day("2024-04-01"), day("2024-04-02")}));

    // The dates are given backwards, 7 March before 1 March, and come out in order both in the
    // cell and in the file.
    test::waitFor(controller()->pickCustom(day("2024-03-07"), day("2024-03-01")));
    EXPECT_EQ(range(), (ReportRange{ReportPreset::custom, day("2024-03-01"), day("2024-03-07")}));
    EXPECT_EQ(stored(), QStringLiteral("custom:2024-03-01:2024-03-07"));
    clock.setNow(QDateTime(QDate(2024, 5, 20), QTime(9, 0)));
    start();
    EXPECT_EQ(range(), (ReportRange{ReportPreset::custom, day("2024-03-01"), day("2024-03-07")}));
}

TEST_F(ReportCellsTest, TheRangeDoesNotMoveAtMidnightWhileTheAppRuns) {
    start();
    test::waitFor(controller()->pick(ReportPreset::today));
    clock.setNow(QDateTime(QDate(2024, 3, 16), QTime(0, 5)));
    EXPECT_EQ(range().from, day("2024-03-15"));
    // Picking the same preset again is what reads the clock anew, moving the range from 15 to 16
    // March.
    test::waitFor(controller()->pick(ReportPreset::today));
    EXPECT_EQ(range().from, day("2024-03-16"));
}

TEST_F(ReportCellsTest, UnreadableStoredValuesGiveToday) {
    // One date that doesn't exist (30 February), one value that isn't text, and one span of
    // fourteen months between two real dates.
    for (const Json &stored : {Json("custom:2024-02-30:2024-03-01"), Json(42), Json("custom:2023-01-01:2024-03-01")}) {
        SharedPreferences file = SharedPreferences::load(dir.filePath(QStringLiteral("preferences.json")));
        test::waitFor(file.set(PreferenceKeys::reportRange, stored));
        start();
        EXPECT_EQ(range(), (ReportRange{ReportPreset::today, day("2024-03-15"), day("2024-03-15")})) << stored.dump();
    }
}

TEST_F(ReportCellsTest, AFailedWriteKeepsTheNewRangeForThisRun) {
    // The preferences file sits under a plain file, so it can never be written.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    start(dir.filePath(QStringLiteral("blocker/preferences.json")));
    // The write error reaches the caller through the wait, yet the range has already moved to 14
    // March.
    EXPECT_THROW(test::waitFor(controller()->pick(ReportPreset::yesterday)), PreferencesWriteError);
    EXPECT_EQ(range(), (ReportRange{ReportPreset::yesterday, day("2024-03-14"), day("2024-03-14")}));
}

TEST_F(ReportCellsTest, TheReportIsFetchedForTheRangeAndAgainWhenItChanges) {
    start();
    auto watching = scope->listen(reportProvider, [](const auto &, const auto &) {});
    ASSERT_TRUE(settleUntil([&] { return scope->read(reportProvider).hasValue(); }));
    EXPECT_EQ(reportRequests(), std::vector<QString>({"2024-03-15..2024-03-15"}));

    test::waitFor(controller()->pick(ReportPreset::thisWeek));
    // Both conditions are needed: the second request is counted before its reply has arrived, and
    // a cell that isn't loading may not have started again. The week of Friday 15 March begins on
    // Monday 11.
    ASSERT_TRUE(settleUntil([&] { return reportRequests().size() == 2 && !scope->read(reportProvider).isLoading(); }));
    EXPECT_EQ(reportRequests().back(), QStringLiteral("2024-03-11..2024-03-15"));
    EXPECT_TRUE(scope->read(reportProvider).hasValue());
}

TEST_F(ReportCellsTest, AServerFailureIsTheCellsError) {
    start();
    // The fault is set before listening, since the listener starts the fetch that should meet it.
    api.failNext(FakeFault::error("UNAVAILABLE", 503).on("GET", "/pos/reports"));
    auto watching = scope->listen(reportProvider, [](const auto &, const auto &) {});
    ASSERT_TRUE(settleUntil([&] { return scope->read(reportProvider).hasError(); }));
    try {
        // The cell holds the failure as an exception pointer; rethrowing gives access to its code
        // and status, and another type would escape the catch and fail the test.
        std::rethrow_exception(scope->read(reportProvider).error());
    } catch (const ApiException &e) {
        EXPECT_EQ(e.code(), QStringLiteral("UNAVAILABLE"));
        EXPECT_EQ(e.status(), 503);
    }
}

}  // namespace
}  // namespace ovra

/*
 * Tests how async cells carry loading, data and failure through a Scope while their loads sleep on
 * a fake clock. The shared builders sit at namespace scope, so they reach the delays, the failing
 * queries and the load counter through the `world` pointer, which the fixture sets before a test
 * and clears after it. A test typically changes the query and calls `advance`, which starts the
 * queued rebuild, moves the clock and lets results land. On that path the tests check data kept
 * during a reload, late results, futures, disposal and families.
 */
#include "core/state/cells/cells.h"
#include "support/clock/fake_clock.h"
#include "support/test_text.h"

#include <QCoreApplication>
#include <QStringList>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace std::chrono_literals;

namespace ovra {
namespace {

using test::joined;

// QCoro::waitFor never returns from a task that throws, so failures are caught inside a coroutine.
template <typename T>
std::string awaitFailure(QCoro::Task<T> task) {
    // The task comes in as a parameter, not a capture, so the coroutine frame owns it while
    // suspended. A capture would live in the lambda object instead.
    auto catcher = [](QCoro::Task<T> task) -> QCoro::Task<std::string> {
        try {
            (void)co_await task;
        } catch (const std::exception &e) {
            co_return e.what();
        }
        // A task that succeeds gives this text, so a comparison with the expected message fails.
        co_return "no failure";
    };
    return QCoro::waitFor(catcher(std::move(task)));
}

// The async cells below load from this world: each load of a query takes `delays[query]` on the fake clock.
struct World {
    test::FakeClock clock;
    // A query with no entry gets a zero one through `operator[]`, so its load sleeps 0ms.
    std::map<QString, std::chrono::milliseconds> delays;
    QStringList failing;
    // Counted when a load starts, so a load whose result is later dropped counts too.
    int loads = 0;
};
World *world = nullptr;

struct AsyncCells : ::testing::Test {
    void SetUp() override { world = &w; }
    void TearDown() override { world = nullptr; }
    // Lets queued passes run, then moves time.
    void advance(std::chrono::milliseconds by) {
        // A rebuild queued by a set has to begin its sleep before the clock moves. Without this
        // pass, a load with a 100ms delay would start only after `advance(100ms)` had moved the
        // time, and still be waiting at the end.
        QCoreApplication::processEvents();
        w.clock.advance(by);
        QCoreApplication::processEvents();
    }
    // Part of the fixture, so it outlives the scopes, which are locals of the test bodies.
    World w;
};

inline const StateCell<QString> queryProvider{"queryProvider", QStringLiteral("a")};

inline const AsyncCell<QString> resultsProvider{"resultsProvider", [](Ref &ref) -> QCoro::Task<QString> {
                                                    // The watch has to come before the first `co_await`;
                                                    // later the cell refuses it, as
                                                    // AWatchAfterTheFirstSuspensionIsRefused shows.
                                                    const QString query = ref.watch(queryProvider);
                                                    ++world->loads;
                                                    co_await world->clock.sleep(world->delays[query]);
                                                    if (world->failing.contains(query)) {
                                                        throw std::runtime_error("server said no");
                                                    }
                                                    co_return QStringLiteral("results for %1").arg(query);
                                                }};

// A reload that keeps its old value reads `loading:results for a`, a failure over old data reads
// `error:results for a`, and settled data is just the value.
QString describe(const AsyncValue<QString> &v) {
    QString text = v.isLoading() ? QStringLiteral("loading") : v.hasError() ? QStringLiteral("error") : QString();
    if (v.hasValue()) text += (text.isEmpty() ? QString() : QStringLiteral(":")) + *v.value();
    return text;
}

TEST_F(AsyncCells, LoadingThenDataThenLoadingKeepingThePreviousData) {
    w.delays[QStringLiteral("a")] = 100ms;
    w.delays[QStringLiteral("b")] = 100ms;
    Scope scope;
    QStringList log;
    // The final `true` makes the listener hear the current state at once, which gives the first
    // `loading` in the log.
    auto sub = scope.listen(
        resultsProvider, [&](const auto &, const AsyncValue<QString> &v) { log << describe(v); }, true);
    advance(100ms);
    scope.set(queryProvider, QStringLiteral("b"));
    // The events run before the clock moves start the load of "b" and log `loading:results for a`;
    // those run after it, at 200ms, log the new data.
    advance(100ms);
    EXPECT_EQ(joined(log), "loading, results for a, loading:results for a, results for b");
    EXPECT_EQ(w.loads, 2);
}

TEST_F(AsyncCells, ASupersededLoadIsDropped) {
    w.delays[QStringLiteral("a")] = 500ms;
    w.delays[QStringLiteral("b")] = 100ms;
    Scope scope;
    QStringList log;
    // There is no immediate call here, so the initial loading state isn't logged. Replacing the
    // load of "a" by that of "b" leaves the cell loading without data, which adds no entry either.
    auto sub = scope.listen(resultsProvider, [&](const auto &, const AsyncValue<QString> &v) { log << describe(v); });
    scope.set(queryProvider, QStringLiteral("b"));  // the slow load of "a" is still running
    advance(100ms);
    advance(1000ms);  // "a" finishes now, too late
    EXPECT_EQ(joined(log), "results for b");
    EXPECT_EQ(describe(scope.read(resultsProvider)), "results for b");
}

TEST_F(AsyncCells, AFailureBecomesTheErrorStateAndKeepsEarlierData) {
    w.failing << QStringLiteral("bad");
    Scope scope;
    auto sub = scope.listen(resultsProvider, [](const auto &, const auto &) {});
    // Neither query has a delay, so moving the clock by 0ms is enough to finish a load.
    advance(0ms);
    scope.set(queryProvider, QStringLiteral("bad"));
    advance(0ms);
    const auto value = scope.read(resultsProvider);
    ASSERT_TRUE(value.hasError());
    EXPECT_EQ(describe(value), "error:results for a");
    // The earlier value is still held, yet `requireValue` throws the load's own exception rather
    // than return stale data.
    try {
        (void)value.requireValue();
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "server said no");
    }
    EXPECT_EQ(awaitFailure(scope.future(resultsProvider)), "server said no");
}

TEST_F(AsyncCells, AResultThatArrivesAfterDisposalIsDropped) {
    w.delays[QStringLiteral("a")] = 100ms;
    Scope scope;
    int builds = 0;
    const AsyncCell<int> shortLived{"shortLived",
                                    [&](Ref &) -> QCoro::Task<int> {
                                        ++builds;
                                        co_await world->clock.sleep(100ms);
                                        co_return 1;
                                    },
                                    Life::AutoDispose};
    auto sub = scope.listen(shortLived, [](const auto &, const auto &) {});
    // Cancelled while the first load is still asleep until 100ms.
    sub.cancel();
    QCoreApplication::processEvents();
    EXPECT_FALSE(scope.contains(shortLived));
    w.clock.advance(100ms);  // the orphaned load completes into nothing
    QCoreApplication::processEvents();
    EXPECT_FALSE(scope.contains(shortLived));
    // The second build starts at 100ms and sleeps until 200ms, so it needs the `advance` below
    // before it has data.
    auto again = scope.listen(shortLived, [](const auto &, const auto &) {});
    EXPECT_TRUE(scope.read(shortLived).isLoading());  // a fresh start
    EXPECT_EQ(builds, 2);
    advance(100ms);
    EXPECT_EQ(scope.read(shortLived), AsyncValue<int>::data(1));
}

// ---- futures ------------------------------------------------------------------------------------------

inline int summaryBuilds = 0;
inline const AsyncCell<QString> summaryProvider{"summaryProvider", [](Ref &ref) -> QCoro::Task<QString> {
                                                    ++summaryBuilds;
                                                    // Depends on the data, not on each state of the
                                                    // results cell, so a reload in progress doesn't
                                                    // rebuild the summary.
                                                    const QString results = co_await ref.future(resultsProvider);
                                                    co_return results.toUpper();
                                                }};

TEST_F(AsyncCells, FutureAwaitsTheDataAndRebuildsOnlyWhenTheDataChanges) {
    summaryBuilds = 0;
    w.delays[QStringLiteral("a")] = 50ms;
    w.delays[QStringLiteral("b")] = 50ms;
    Scope scope;
    auto sub = scope.listen(summaryProvider, [](const auto &, const auto &) {});
    advance(50ms);
    EXPECT_EQ(describe(scope.read(summaryProvider)), "RESULTS FOR A");
    EXPECT_EQ(summaryBuilds, 1);

    // The reload starts at 50ms and is due at 100ms. Until then the results cell is loading and
    // the build count stays at 1; the new data at 100ms causes the second build.
    scope.set(queryProvider, QStringLiteral("b"));
    advance(0ms);  // results reload; the summary keeps what it has
    EXPECT_EQ(summaryBuilds, 1);
    advance(50ms);
    EXPECT_EQ(summaryBuilds, 2);
    EXPECT_EQ(describe(scope.read(summaryProvider)), "RESULTS FOR B");
    EXPECT_EQ(QCoro::waitFor(scope.future(summaryProvider)), "RESULTS FOR B");
}

// A plain string stands in for the whole load: it counts as finished data, and the summary's own
// builder runs on it.
TEST_F(AsyncCells, AnOverriddenAsyncCellHasItsDataAtOnce) {
    Scope scope({overrideWithValue(resultsProvider, QStringLiteral("canned"))});
    EXPECT_EQ(describe(scope.read(resultsProvider)), "canned");
    EXPECT_EQ(QCoro::waitFor(scope.future(summaryProvider)), "CANNED");
}

inline const AsyncCell<int> missingAsyncProvider = AsyncCell<int>::mustOverride("databaseProvider");

// A missing override throws out of `read` itself, unlike a failed load, which is kept as the
// cell's error state.
TEST_F(AsyncCells, AMissingOverrideOfAnAsyncCellFailsLoudlyToo) {
    Scope scope;
    EXPECT_THROW((void)scope.read(missingAsyncProvider), UnimplementedError);
}

TEST_F(AsyncCells, AWaitingFutureFailsWhenTheScopeCloses) {
    w.delays[QStringLiteral("a")] = 100ms;
    bool failed = false;
    auto waiting = [](Scope &scope, bool &failed) -> QCoro::Task<> {
        try {
            (void)co_await scope.future(resultsProvider);
        } catch (const CellDisposedError &) {
            failed = true;
        }
    };
    {
        // Locals die in reverse order, so `task` goes before `scope`. The coroutine goes on
        // without its Task, and closing the scope resumes it with CellDisposedError. It writes to
        // `failed`, which is therefore declared outside this block.
        Scope scope;
        auto task = waiting(scope, failed);
        EXPECT_FALSE(failed);
    }
    EXPECT_TRUE(failed);
    w.clock.advance(100ms);  // the load finishes after its scope closed: nothing to deliver to
}

TEST_F(AsyncCells, AWatchAfterTheFirstSuspensionIsRefused) {
    Scope scope;
    const AsyncCell<int> late{"late", [](Ref &ref) -> QCoro::Task<int> {
                                  co_await world->clock.sleep(10ms);
                                  co_return int(ref.watch(queryProvider).size());
                              }};
    auto sub = scope.listen(late, [](const auto &, const auto &) {});
    // The refusal is thrown inside the resumed builder, so it lands in the error state and `read`
    // itself doesn't throw.
    advance(10ms);
    EXPECT_TRUE(scope.read(late).hasError());
    EXPECT_THROW((void)scope.read(late).requireValue(), std::logic_error);
}

TEST_F(AsyncCells, ASupersededBuildSeesItsRefUnmounted) {
    Scope scope;
    QStringList log;
    // Superseding a build doesn't stop its coroutine: both sleeps begin at 0ms and end at 100ms,
    // and the old one resumes too. `mounted` tells it that it was replaced. Its -1 is dropped, and
    // the cell ends with 2, the length of "bb".
    const AsyncCell<int> checking{"checking", [&](Ref &ref) -> QCoro::Task<int> {
                                      const QString query = ref.watch(queryProvider);
                                      co_await world->clock.sleep(100ms);
                                      log << QStringLiteral("%1 mounted=%2").arg(query).arg(ref.mounted());
                                      if (!ref.mounted()) co_return -1;
                                      co_return int(ref.read(queryProvider).size());
                                  }};
    auto sub = scope.listen(checking, [](const auto &, const auto &) {});
    scope.set(queryProvider, QStringLiteral("bb"));
    advance(100ms);
    EXPECT_EQ(joined(log), "a mounted=0, bb mounted=1");
    EXPECT_EQ(scope.read(checking), AsyncValue<int>::data(2));
}

// A family of async cells: the argument must stay valid across the builder's suspension.
inline int lookups = 0;
inline const Family<QString, AsyncCell<QString>> customerProvider{"customerProvider",
                                                                  [](Ref &, const QString &id) -> QCoro::Task<QString> {
                                                                      ++lookups;
                                                                      co_await world->clock.sleep(10ms);
                                                                      co_return QStringLiteral("customer %1").arg(id);
                                                                  },
                                                                  Life::AutoDispose};

TEST_F(AsyncCells, AFamilyLoadsOneCellPerArgumentAndDropsUnwatchedOnes) {
    lookups = 0;
    Scope scope;
    auto ana = scope.listen(customerProvider(QStringLiteral("ana")), [](const auto &, const auto &) {});
    auto luis = scope.listen(customerProvider(QStringLiteral("luis")), [](const auto &, const auto &) {});
    advance(10ms);
    EXPECT_EQ(describe(scope.read(customerProvider(QStringLiteral("ana")))), "customer ana");
    EXPECT_EQ(describe(scope.read(customerProvider(QStringLiteral("luis")))), "customer luis");
    EXPECT_EQ(lookups, 2);

    // Lifetimes are separate per argument: this drops only the cell of "luis", while "ana" keeps
    // its data and its future answers without a third lookup.
    luis.cancel();
    advance(0ms);
    EXPECT_TRUE(scope.contains(customerProvider(QStringLiteral("ana"))));
    EXPECT_FALSE(scope.contains(customerProvider(QStringLiteral("luis"))));
    EXPECT_EQ(QCoro::waitFor(scope.future(customerProvider(QStringLiteral("ana")))), "customer ana");
    EXPECT_EQ(lookups, 2);
}

// With no delay set, the 0ms sleep ends without the clock moving. A longer one would leave
// `waitFor` stuck, since nothing here advances the clock.
TEST_F(AsyncCells, InvalidateThenFutureLoadsAgain) {
    Scope scope;
    EXPECT_EQ(QCoro::waitFor(scope.future(resultsProvider)), "results for a");
    scope.invalidate(resultsProvider);
    EXPECT_EQ(QCoro::waitFor(scope.future(resultsProvider)), "results for a");
    EXPECT_EQ(w.loads, 2);
}

}  // namespace
}  // namespace ovra

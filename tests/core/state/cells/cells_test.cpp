/*
 * Tests the synchronous side of the cell graph: when cells are built, when their dependents and
 * listeners hear of a change, and when they are dropped. The cells at namespace scope are only
 * definitions; their values live in the Scope a test creates, so tests can share them. A `set`
 * marks dependents and leaves the work to a queued pass, which runs in the event loop or through
 * `flush`, while a `read` brings its cell up to date by itself. The builders count their runs in
 * `counts`, which shows whether a rebuild happened, not just whether the value is right.
 */
#include "core/state/cells/cells.h"
#include "support/test_text.h"

#include <QCoreApplication>
#include <QObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace ovra {
namespace {

using test::joined;

// Counts builds of the cells below; reset by the fixture.
struct Counters {
    int base = 0, doubled = 0, left = 0, right = 0, sum = 0, parity = 0, leaf = 0, leafDisposed = 0;
};
// Global because the builders below capture nothing. The fixture clears it before its tests, so
// the numbers they expect start from zero.
Counters counts;

struct Fixture : ::testing::Test {
    void SetUp() override { counts = {}; }
};

inline const StateCell<int> baseCell{"baseCell", 1};
inline const Cell<int> doubledCell{"doubledCell", [](Ref &ref) {
                                       ++counts.doubled;
                                       return ref.watch(baseCell) * 2;
                                   }};
// A diamond: sum watches left and right, both built from base.
inline const Cell<int> leftCell{"leftCell", [](Ref &ref) {
                                    ++counts.left;
                                    return ref.watch(baseCell) + 1;
                                }};
inline const Cell<int> rightCell{"rightCell", [](Ref &ref) {
                                     ++counts.right;
                                     return ref.watch(baseCell) + 2;
                                 }};
// Watches base directly as well as through left and right, so one change of base reaches it along
// three paths and at two depths. It should still be rebuilt once, after both sides are current.
inline const Cell<int> sumCell{"sumCell", [](Ref &ref) {
                                   ++counts.sum;
                                   return ref.watch(leftCell) + ref.watch(rightCell) + ref.watch(baseCell);
                               }};
inline const Cell<QString> parityCell{
    "parityCell", [](Ref &ref) {
        ++counts.parity;
        // Watches only whether the number is even. Going from 1 to 3 keeps the selection false, so
        // the cell isn't rebuilt.
        return ref.watch(baseCell, [](int v) { return v % 2 == 0; }) ? QStringLiteral("even") : QStringLiteral("odd");
    }};

TEST_F(Fixture, ACellIsBuiltLazilyAndOnce) {
    Scope scope;
    EXPECT_EQ(counts.doubled, 0);
    EXPECT_EQ(scope.read(doubledCell), 2);
    EXPECT_EQ(scope.read(doubledCell), 2);
    // With nothing changed, neither a forced pass nor the event loop may build the cell again.
    scope.flush();
    QCoreApplication::processEvents();
    EXPECT_EQ(scope.read(doubledCell), 2);
    EXPECT_EQ(counts.doubled, 1);
}

TEST_F(Fixture, EachScopeKeepsItsOwnState) {
    Scope first;
    Scope second;
    // Only the first scope holds 5; the second still starts from the cell's initial 1, which
    // doubles to 2.
    first.set(baseCell, 5);
    EXPECT_EQ(first.read(doubledCell), 10);
    EXPECT_EQ(second.read(doubledCell), 2);
}

TEST_F(Fixture, AReadAfterASetSeesTheNewValueAtOnce) {
    Scope scope;
    EXPECT_EQ(scope.read(sumCell), 2 + 3 + 1);
    // No flush follows this set. The read has to refresh left and right before sum, or it would
    // mix old and new values instead of giving 11 + 12 + 10 = 33.
    scope.set(baseCell, 10);
    EXPECT_EQ(scope.read(sumCell), 11 + 12 + 10);
}

TEST_F(Fixture, EqualValuesNotifyNobody) {
    Scope scope;
    QStringList log;
    // Listening builds the cell at once, which is the one build counted below. The listener isn't
    // called for that first value.
    auto sub = scope.listen(doubledCell, [&](const std::optional<int> &prev, int next) {
        log << QStringLiteral("%1->%2").arg(prev ? QString::number(*prev) : QStringLiteral("none")).arg(next);
    });
    scope.set(baseCell, 1);  // same value
    scope.flush();
    EXPECT_EQ(counts.doubled, 1);
    // The pass compares with what was last announced, so going 1, 2, 1 before it runs leaves
    // nothing to report.
    scope.set(baseCell, 2);
    scope.set(baseCell, 1);  // back before anyone looked
    scope.flush();
    EXPECT_TRUE(log.isEmpty());
    // The previous value handed over is 2, from base 1. The passing base value of 2 was never
    // announced, so no 4 appears.
    scope.set(baseCell, 3);
    scope.flush();
    EXPECT_EQ(joined(log), "2->6");
}

TEST_F(Fixture, DependentsRebuildOncePerChangeInAQueuedPass) {
    Scope scope;
    QStringList log;
    // The subscription is what makes the pass rebuild and announce sum; holding it in `sub` keeps
    // it alive through the test.
    auto sub = scope.listen(sumCell, [&](const std::optional<int> &, int next) { log << QString::number(next); });
    EXPECT_EQ((std::tuple{counts.left, counts.right, counts.sum}), (std::tuple{1, 1, 1}));

    scope.set(baseCell, 5);
    // Nothing is rebuilt inside the set itself.
    EXPECT_EQ(counts.sum, 1);
    EXPECT_TRUE(log.isEmpty());
    // The set queued the pass on the event loop, so no explicit flush is needed. Left gives 6,
    // right 7 and base 5, which makes 18 in a single announcement.
    QCoreApplication::processEvents();
    EXPECT_EQ((std::tuple{counts.left, counts.right, counts.sum}), (std::tuple{2, 2, 2}));
    EXPECT_EQ(joined(log), "18");
}

TEST_F(Fixture, AListenerThatSetsAgainIsNotReentered) {
    Scope scope;
    QStringList log;
    auto sub = scope.listen(baseCell, [&](const std::optional<int> &, int next) {
        log << QStringLiteral("enter %1").arg(next);
        // The set made inside the listener only queues the value 3. It is delivered after the
        // current call returns, so "leave 2" comes before "enter 3", and the one flush outside
        // covers both rounds.
        if (next < 3) scope.set(baseCell, next + 1);
        log << QStringLiteral("leave %1").arg(next);
    });
    scope.set(baseCell, 2);
    scope.flush();
    EXPECT_EQ(joined(log), "enter 2, leave 2, enter 3, leave 3");
}

TEST_F(Fixture, WatchWithSelectRebuildsOnlyWhenTheSelectionChanges) {
    Scope scope;
    QStringList log;
    auto sub = scope.listen(parityCell, [&](const auto &, const QString &next) { log << next; });
    EXPECT_EQ(scope.read(parityCell), "odd");
    scope.set(baseCell, 3);
    scope.flush();
    scope.set(baseCell, 5);
    scope.flush();
    // The values 3 and 5 are odd like the initial 1, so the first build still stands. Only 6 flips
    // the selection and causes the second.
    EXPECT_EQ(counts.parity, 1);
    scope.set(baseCell, 6);
    scope.flush();
    EXPECT_EQ(counts.parity, 2);
    EXPECT_EQ(joined(log), "even");
}

TEST_F(Fixture, ListenWithFireImmediatelyStartsWithNoPrevious) {
    Scope scope;
    QStringList log;
    auto describe = [&](const std::optional<int> &prev, int next) {
        log << QStringLiteral("%1->%2").arg(prev ? QString::number(*prev) : QStringLiteral("none")).arg(next);
    };
    // The immediate call has no earlier value to pass, so `prev` is empty and prints as "none".
    // Later calls carry the last value, here 1 and then 4.
    auto immediate = scope.listen(baseCell, describe, true);
    EXPECT_EQ(joined(log), "none->1");
    scope.set(baseCell, 4);
    scope.flush();
    EXPECT_EQ(joined(log), "none->1, 1->4");
    immediate.cancel();
    scope.set(baseCell, 5);
    scope.flush();
    EXPECT_EQ(joined(log), "none->1, 1->4");
}

TEST_F(Fixture, InvalidateRebuildsWatchedCellsInThePass) {
    Scope scope;
    auto sub = scope.listen(doubledCell, [](const auto &, int) {});
    // Base hasn't changed; invalidating alone marks the cell stale. The rebuild waits for the
    // pass, so the count stays at 1 until the flush.
    scope.invalidate(doubledCell);
    EXPECT_EQ(counts.doubled, 1);
    scope.flush();
    EXPECT_EQ(counts.doubled, 2);
}

// ---- AutoDispose --------------------------------------------------------------------------------------

inline const Cell<int> leafCell{"leafCell",
                                [](Ref &ref) {
                                    ++counts.leaf;
                                    // Runs when the build ends, whether the cell is dropped or its
                                    // scope closes. The counter shows that it runs once for each
                                    // build that ended.
                                    ref.onDispose([] { ++counts.leafDisposed; });
                                    return ref.watch(baseCell) + 100;
                                },
                                Life::AutoDispose};
// Takes no Life argument, so unlike the leaf cell it stays in the scope after its last listener
// leaves.
inline const Cell<int> keptCell{"keptCell", [](Ref &ref) { return ref.watch(baseCell) + 200; }};

TEST_F(Fixture, AutoDisposeDropsTheCellOneTurnAfterItsLastWatcherLeaves) {
    Scope scope;
    auto sub = scope.listen(leafCell, [](const auto &, int) {});
    auto kept = scope.listen(keptCell, [](const auto &, int) {});
    QCoreApplication::processEvents();
    EXPECT_TRUE(scope.contains(leafCell));

    sub.cancel();
    kept.cancel();
    EXPECT_TRUE(scope.contains(leafCell));  // not within the same turn
    QCoreApplication::processEvents();
    EXPECT_FALSE(scope.contains(leafCell));
    EXPECT_TRUE(scope.contains(keptCell));
    EXPECT_EQ(counts.leafDisposed, 1);

    // Built again later, it starts fresh.
    scope.set(baseCell, 7);
    EXPECT_EQ(scope.read(leafCell), 107);
    EXPECT_EQ(counts.leaf, 2);
}

TEST_F(Fixture, AWatcherThatComesBackWithinTheTurnKeepsTheCell) {
    Scope scope;
    auto first = scope.listen(leafCell, [](const auto &, int) {});
    // The cell has no watcher between these two calls, but the drop is decided only in the next
    // turn. By then the second listener is there, so the first build is kept.
    first.cancel();
    auto second = scope.listen(leafCell, [](const auto &, int) {});
    QCoreApplication::processEvents();
    EXPECT_TRUE(scope.contains(leafCell));
    EXPECT_EQ(counts.leaf, 1);
}

TEST_F(Fixture, AnUnwatchedReadOfAnAutoDisposeCellIsDroppedNextTurn) {
    Scope scope;
    // A read returns the value without becoming a watcher, so nothing holds the cell past this
    // turn.
    EXPECT_EQ(scope.read(leafCell), 101);
    QCoreApplication::processEvents();
    EXPECT_FALSE(scope.contains(leafCell));
    EXPECT_EQ(counts.leafDisposed, 1);
}

inline const Cell<int> leafUserCell{"leafUserCell", [](Ref &ref) { return ref.watch(leafCell) + 1; },
                                    Life::AutoDispose};

TEST_F(Fixture, ADependentKeepsItsAutoDisposeDependencyAlive) {
    Scope scope;
    // The leaf cell has no listener of its own; only the watch made by this cell's builder holds
    // it.
    auto sub = scope.listen(leafUserCell, [](const auto &, int) {});
    QCoreApplication::processEvents();
    EXPECT_TRUE(scope.contains(leafCell));
    sub.cancel();
    QCoreApplication::processEvents();  // the user goes first ...
    EXPECT_FALSE(scope.contains(leafUserCell));
    QCoreApplication::processEvents();  // ... then what it alone kept
    EXPECT_FALSE(scope.contains(leafCell));
}

// ---- Families -----------------------------------------------------------------------------------------

inline int familyBuilds = 0;
// The builder gets the argument beside its Ref, and the argument also becomes part of the cell's
// name.
inline const Family<QString, Cell<QString>> greetingProvider{"greetingProvider", [](Ref &, const QString &name) {
                                                                 ++familyBuilds;
                                                                 return QStringLiteral("hola %1").arg(name);
                                                             }};

TEST(Family, OneCellPerArgument) {
    familyBuilds = 0;
    Scope scope;
    // Equal arguments must lead to the same cell object. That is why the third read below finds
    // "ana" already built, and three reads cost two builds.
    EXPECT_EQ(&greetingProvider(QStringLiteral("ana")), &greetingProvider(QStringLiteral("ana")));
    EXPECT_NE(&greetingProvider(QStringLiteral("ana")), &greetingProvider(QStringLiteral("luis")));
    EXPECT_EQ(scope.read(greetingProvider(QStringLiteral("ana"))), "hola ana");
    EXPECT_EQ(scope.read(greetingProvider(QStringLiteral("luis"))), "hola luis");
    EXPECT_EQ(scope.read(greetingProvider(QStringLiteral("ana"))), "hola ana");
    EXPECT_EQ(familyBuilds, 2);
    EXPECT_EQ(greetingProvider(QStringLiteral("ana")).name(), "greetingProvider(ana)");
}

// ---- Overrides ----------------------------------------------------------------------------------------

struct Database {
    QString path;
};
// Has no builder of its own, so a scope must supply the value. The text given here is the name
// that appears in the error when it doesn't.
inline const Cell<std::shared_ptr<Database>> databaseProvider =
    Cell<std::shared_ptr<Database>>::mustOverride("databaseProvider");
inline const Cell<QString> databasePathProvider{"databasePathProvider",
                                                [](Ref &ref) { return ref.watch(databaseProvider)->path; }};
// The error carries the text passed to `mustOverride`, not the variable's name, so the message
// expected below begins with "sharedPreferencesProvider".
inline const StateCell<std::shared_ptr<Database>> preferencesProvider =
    StateCell<std::shared_ptr<Database>>::mustOverride("sharedPreferencesProvider");

TEST(Overrides, ACellReadBeforeItsOverrideFailsLoudly) {
    Scope scope;
    // Checks the message as well as the type, because a dependent cell has to report the name of
    // the missing cell rather than its own.
    const auto expectMissing = [](auto read, const char *message) {
        try {
            read();
            ADD_FAILURE() << "no exception";
        } catch (const UnimplementedError &e) {
            EXPECT_STREQ(e.what(), message);
        }
    };
    expectMissing([&] { (void)scope.read(databaseProvider); }, "databaseProvider sin sobreescribir");
    // Every cell built from it fails with the same error, again on each read.
    expectMissing([&] { (void)scope.read(databasePathProvider); }, "databaseProvider sin sobreescribir");
    expectMissing([&] { (void)scope.read(databasePathProvider); }, "databaseProvider sin sobreescribir");
    expectMissing([&] { (void)scope.read(preferencesProvider); }, "sharedPreferencesProvider sin sobreescribir");
}

TEST(Overrides, ValueAndBuilderOverridesReplaceTheCellInThatScopeOnly) {
    auto db = std::make_shared<Database>(Database{QStringLiteral("/tmp/pos.db")});
    // The override reaches dependents too: the path cell keeps its normal builder and reads from
    // the value given here.
    Scope withValue({overrideWithValue(databaseProvider, db)});
    EXPECT_EQ(withValue.read(databaseProvider), db);
    EXPECT_EQ(withValue.read(databasePathProvider), "/tmp/pos.db");

    // An overriding builder gets a Ref and takes part in the graph like the original would. Here
    // it watches base, which the same scope overrides with 9, hence "/db/9".
    Scope withBuilder({overrideWith(databaseProvider,
                                    [](Ref &ref) {
                                        return std::make_shared<Database>(
                                            Database{QStringLiteral("/db/%1").arg(ref.watch(baseCell))});
                                    }),
                       overrideWithValue(baseCell, 9)});
    EXPECT_EQ(withBuilder.read(databasePathProvider), "/db/9");

    Scope plain;
    EXPECT_EQ(plain.read(baseCell), 1);
    EXPECT_THROW((void)plain.read(databaseProvider), UnimplementedError);
}

// ---- Builds and their Ref ----------------------------------------------------------------------------

TEST_F(Fixture, AFailedBuildIsRethrownUntilADependencyChanges) {
    Scope scope;
    int builds = 0;
    const Cell<int> picky{"picky", [&](Ref &ref) {
                              ++builds;
                              // The watch comes before the throw, so the failed build still
                              // depends on base. That dependency is what lets the later set to 4
                              // bring the cell back.
                              const int v = ref.watch(baseCell);
                              if (v < 0) throw std::invalid_argument("negative");
                              return v;
                          }};
    scope.set(baseCell, -1);
    EXPECT_THROW((void)scope.read(picky), std::invalid_argument);
    // The second read gets the stored failure again; the builder doesn't run, as the count of 1
    // shows.
    EXPECT_THROW((void)scope.read(picky), std::invalid_argument);
    EXPECT_EQ(builds, 1);
    scope.set(baseCell, 4);
    EXPECT_EQ(scope.read(picky), 4);
}

inline const StateCell<int> otherCell{"otherCell", 0};

TEST_F(Fixture, ARebuildEndsThePreviousBuildFirst) {
    QStringList log;  // outlives the scope, whose closing still ends the last build
    Scope scope;
    const Cell<int> tracked{"tracked", [&](Ref &ref) {
                                const int v = ref.watch(baseCell);
                                log << QStringLiteral("build %1").arg(v);
                                // Takes `v` by value, because the callback runs after the builder
                                // has returned and its local is gone.
                                ref.onDispose([&log, v] { log << QStringLiteral("end %1").arg(v); });
                                // A listen made by a build lives exactly as long as that build.
                                ref.listen(otherCell, [&log, v](const auto &, int next) {
                                    log << QStringLiteral("build %1 heard %2").arg(v).arg(next);
                                });
                                return v;
                            }};
    // Keeps the cell watched, so each flush rebuilds it without a read.
    auto sub = scope.listen(tracked, [](const auto &, int) {});
    scope.set(baseCell, 2);
    scope.flush();
    // Only the listener of build 2 hears the 5. Had the one from build 1 survived the rebuild, the
    // log would also hold "build 1 heard 5".
    scope.set(otherCell, 5);
    scope.flush();
    EXPECT_EQ(joined(log), "build 1, end 1, build 2, build 2 heard 5");
}

// ---- Misuse -------------------------------------------------------------------------------------------

inline const Cell<int> selfCell{"selfCell", [](Ref &ref) { return ref.watch(selfCell) + 1; }};

TEST(Misuse, ACycleIsAnErrorNotAHang) {
    Scope scope;
    // Building the cell asks for its own value before there is one. The scope has to notice the
    // build in progress, or the builder would call itself until the stack ran out.
    EXPECT_THROW((void)scope.read(selfCell), std::logic_error);
}

// ---- CellWatcher --------------------------------------------------------------------------------------

TEST_F(Fixture, ACellWatcherFollowsCellsUntilItsOwnerDies) {
    Scope scope;
    auto owner = std::make_unique<QObject>();
    QStringList log;
    // Created with `new` and not held in a smart pointer, because the QObject parent deletes it
    // together with the owner.
    auto *watcher = new CellWatcher(owner.get());
    // The callback runs at once with the current value, unlike a plain `listen`, so the log begins
    // with 101 and then "small", as 1 isn't above 5.
    watcher->watch(scope, leafCell, [&](int v) { log << QString::number(v); });
    watcher->watch(
        scope, baseCell, [](int v) { return v > 5; }, [&](bool big) { log << (big ? "big" : "small"); });
    EXPECT_EQ(joined(log), "101, small");

    // At 3 the leaf gives 103, while "above 5" stays false and adds nothing. At 8 the selection
    // flips, which logs "big" and then 108.
    scope.set(baseCell, 3);
    scope.flush();
    scope.set(baseCell, 8);
    scope.flush();
    // Shallow cells are announced first: base (through select) before the leaf built from it.
    EXPECT_EQ(joined(log), "101, small, 103, big, 108");

    owner.reset();  // takes the watcher with it
    scope.set(baseCell, 9);
    scope.flush();
    // With the watcher gone the leaf cell is unwatched, and its removal comes with a turn of the
    // event loop.
    QCoreApplication::processEvents();
    EXPECT_EQ(joined(log), "101, small, 103, big, 108");
    EXPECT_FALSE(scope.contains(leafCell));
}

TEST_F(Fixture, SubscriptionsOutlivingTheScopeAreHarmless) {
    // Declared outside the block so that it outlives the scope and can be cancelled afterwards.
    Subscription sub;
    {
        Scope scope;
        sub = scope.listen(leafCell, [](const auto &, int) {});
    }
    // Closing the scope has already ended the subscription and the leaf's build. The late `cancel`
    // must change nothing, so the dispose count stays at 1.
    EXPECT_FALSE(sub.active());
    sub.cancel();
    EXPECT_EQ(counts.leafDisposed, 1);
}

}  // namespace
}  // namespace ovra

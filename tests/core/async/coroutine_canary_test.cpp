// A canary for the compiler: the smallest coroutine shapes a miscompiling compiler gets wrong. GCC 12 destroys the
// temporaries of a co_await expression twice (a lambda, a braced list, a std::function made in place; it does not
// even compile a braced list that makes a std::initializer_list of such objects there: "array used as initializer");
// a local of an inner scope alive across a suspension is the other shape such faults hit. Each case counts every
// object it makes and checks that each was destroyed exactly once. The register's coroutines write these shapes
// freely, so a compiler that fails here must not build it.

#include "support/wait.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QMetaObject>

#include <gtest/gtest.h>

#include <coroutine>
#include <functional>
#include <string>
#include <vector>

namespace ovra {
namespace {

// How often each object made so far was destroyed, by the object's number.
std::vector<int> canaryDestroyed;

// An object that counts: every construction (default, copy or move) takes a new number.
struct Counted {
    int id;
    int value = 7;
    Counted() : id(next()) {}
    Counted(const Counted &other) : id(next()), value(other.value) {}
    Counted(Counted &&other) noexcept : id(next()), value(other.value) {}
    Counted &operator=(const Counted &) = delete;
    ~Counted() { ++canaryDestroyed[static_cast<std::size_t>(id)]; }
    static int next() {
        canaryDestroyed.push_back(0);
        return static_cast<int>(canaryDestroyed.size()) - 1;
    }
};

// Suspends for real: the coroutine resumes from the event loop on a later turn.
struct NextTurn {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
    }
    void await_resume() const noexcept {}
};

template <typename F>
QCoro::Task<int> canaryCall(F f) {
    co_await NextTurn{};
    co_return f();
}

struct CountedPair {
    Counted first;
    Counted second;
};

QCoro::Task<int> canarySum(CountedPair pair) {
    co_await NextTurn{};
    co_return pair.first.value + pair.second.value;
}

QCoro::Task<int> canaryCallFunction(std::function<int()> f) {
    co_await NextTurn{};
    co_return f();
}

// Every object made so far was destroyed exactly once; lists those that were not, as "#id destroyed n times".
::testing::AssertionResult eachDestroyedOnce() {
    std::string wrong;
    for (std::size_t id = 0; id < canaryDestroyed.size(); ++id) {
        if (canaryDestroyed[id] != 1) {
            wrong += " #" + std::to_string(id) + " destroyed " + std::to_string(canaryDestroyed[id]) + " times";
        }
    }
    if (canaryDestroyed.empty()) return ::testing::AssertionFailure() << "no object was made";
    if (wrong.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << canaryDestroyed.size() << " objects made;" << wrong;
}

class CoroutineCanary : public ::testing::Test {
protected:
    void SetUp() override { canaryDestroyed.clear(); }
};

QCoro::Task<int> awaitLambdaTemporary() {
    const Counted held;
    co_return co_await canaryCall([held] { return held.value; });
}

QCoro::Task<int> awaitBracedList() {
    co_return co_await canarySum({Counted{}, Counted{}});
}

QCoro::Task<int> awaitFunctionMadeInPlace() {
    const Counted held;
    co_return co_await canaryCallFunction(std::function<int()>([held] { return held.value; }));
}

QCoro::Task<int> awaitWithInnerScopeLocal(int rounds) {
    int sum = 0;
    for (int i = 0; i < rounds; ++i) {
        const Counted local;
        co_await NextTurn{};
        sum += local.value;
    }
    if (rounds > 0) {
        const Counted local;
        co_await NextTurn{};
        sum += local.value;
    }
    co_return sum;
}

TEST_F(CoroutineCanary, LambdaTemporaryInsideCoAwait) {
    EXPECT_EQ(test::waitFor(awaitLambdaTemporary()), 7);
    EXPECT_TRUE(eachDestroyedOnce());
}

TEST_F(CoroutineCanary, BracedListInsideCoAwait) {
    EXPECT_EQ(test::waitFor(awaitBracedList()), 14);
    EXPECT_TRUE(eachDestroyedOnce());
}

TEST_F(CoroutineCanary, StdFunctionMadeInsideCoAwait) {
    EXPECT_EQ(test::waitFor(awaitFunctionMadeInPlace()), 7);
    EXPECT_TRUE(eachDestroyedOnce());
}

TEST_F(CoroutineCanary, InnerScopeLocalAliveAcrossSuspension) {
    EXPECT_EQ(test::waitFor(awaitWithInnerScopeLocal(3)), 28);
    EXPECT_TRUE(eachDestroyedOnce());
}

}  // namespace
}  // namespace ovra

#pragma once

// A signed-in register over the fake API with helpers to follow customer and credit cells and to cut the
// connection the way the register notices it.

#include "core/platform/online_state.h"
#include "core/state/customers/credit.h"
#include "core/state/customers/customers.h"

#include "scope_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace ovra::test {

class CustomersFixture : public ScopeFixture {
public:
    void SetUp() override {
        ScopeFixture::SetUp();
        (void)scope->read(syncControllerProvider);
        signIn();
        settleUntil([&] { return context()->current().has_value() && !syncState().syncing; });
        // The services catalog is fetched once after sign-in; let it land before the test starts (it runs
        // detached and would otherwise outlive the test's scope).
        settleUntil([&] { return test::waitFor(db->servicesVersion()).has_value(); });
        settle();
    }
    void TearDown() override {
        keep.clear();
        // Background refreshes started at sign-in finish before the scope goes: the repository they call refers
        // to the scope's API client without keeping it alive.
        settleUntil([&] { return !syncState().syncing; });
        settle();
        ScopeFixture::TearDown();
    }

    // The register believes the server unreachable (as after a failed request).
    void goOfflineFlag() {
        scope->read(onlineProvider.notifier())->reportUnreachable();
        settle();
    }

    // The settled data of an async cell, which is kept watched for the rest of the test; rethrows its error.
    template <typename T>
    T settled(const AsyncCell<T> &cell) {
        keep.push_back(scope->listen(cell, [](const auto &, const auto &) {}));
        return test::waitFor(scope->future(cell));
    }
    // The state of a controller cell once it stopped loading, kept watched for the rest of the test.
    template <typename C>
    typename C::State settledState(const NotifierCell<C> &cell) {
        keep.push_back(scope->listen(cell, [](const auto &, const auto &) {}));
        EXPECT_TRUE(settleUntil([&] { return !scope->read(cell).isLoading(); }));
        return scope->read(cell);
    }

    // The code of the ApiException that `task` ends with ("" when it ends without one).
    template <typename T>
    QString failureCode(QCoro::Task<T> task) {
        try {
            (void)test::waitFor(std::move(task));
        } catch (const ApiException &error) {
            return error.code();
        }
        return {};
    }

    // The last request to exactly `path` (an empty request when there was none).
    FakeRequest lastRequestTo(const QString &path) const {
        for (auto it = api.requests().rbegin(); it != api.requests().rend(); ++it)
            if (it->path == path) return *it;
        return {};
    }

    std::vector<Subscription> keep;
};

}  // namespace ovra::test

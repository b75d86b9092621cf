#pragma once

// A register signed in over the fake API, its sign-in refreshes landed, with helpers to follow cells and to cut
// the connection the way the register notices it.

#include "core/api/api_error.h"
#include "core/platform/online_state.h"

#include "scope_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace ovra::test {

class SignedInFixture : public ScopeFixture {
public:
    void SetUp() override {
        ScopeFixture::SetUp();
        // A shop without services: no services catalog sync runs in the background during the test.
        api.data().services.clear();
        (void)scope->read(syncControllerProvider);
        signIn();
        // The catalog and stock refreshes that sign-in starts run detached: let them land, so none is left
        // half-way when the test's scope and store go.
        settleUntil([&] {
            return context()->current().has_value() && !syncState().syncing && syncState().catalogReady &&
                   !lastRequestTo("/pos/stock").path.isEmpty();
        });
        drain();
    }
    void TearDown() override {
        keep.clear();
        // Background refreshes started at sign-in finish before the scope goes: the repository they call refers
        // to the scope's API client without keeping it alive.
        settleUntil([&] { return !syncState().syncing; });
        drain();
        ScopeFixture::TearDown();
    }

    // Lets answers in flight arrive, then waits for the store to finish what was queued before (its worker runs
    // one job after the other).
    void drain() {
        for (int round = 0; round < 3; ++round) {
            settle();
            (void)test::waitFor(db->getKv(QStringLiteral("drain")));
        }
        settle();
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

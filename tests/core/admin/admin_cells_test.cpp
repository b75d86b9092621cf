/*
 * Loads the admin cells through a scope over the fake server and checks the value or the error
 * each one settles on. A cell is kept under a listener while the event loop runs, so its fetch can
 * finish before the result is read. The second fixture replaces the scope with one that runs the
 * real catalog refresh on a fake clock and connectivity monitor, and waits for the roster phase
 * before its test starts.
 */
#include "core/state/admin/admin_cells.h"

#include "core/api/api_error.h"
#include "core/platform/connectivity_watcher.h"
#include "core/platform/online_state.h"
#include "core/state/shift_controller.h"
#include "core/state/sync_links.h"

// Before anything that opens ovra::test::detail: the fake clock names ovra::detail from inside ovra::test.
#include "clock/fake_clock.h"

#include "admin_fixture.h"
#include "platform/fake_connectivity_monitor.h"

#include <gtest/gtest.h>

#include <string>

namespace ovra {
namespace {

using test::FakeFault;

class AdminCellsTest : public test::AdminFixture {
public:
    // Watches the cell like a screen would until it settles, and gives its value.
    template <typename T>
    AsyncValue<T> load(const AsyncCell<T> &cell) {
        // The listener lives until the function returns, so the cell stays watched through the
        // wait and the last read. The result of the wait is not checked here; callers assert
        // hasValue() or hasError() first.
        auto watching = scope->listen(cell, [](const auto &, const auto &) {});
        settleUntil([&] { return !scope->read(cell).isLoading(); });
        return scope->read(cell);
    }
    // The paired register's keychain, as the sign-in controller reads it at start.
    void pairedKeychain() {
        // Replaces whatever the store held. The secret is the one SetUp registered with the server
        // for reg_1, so the server knows this register.
        secrets->values = {{QStringLiteral("pos_device_secret"), *client->deviceSecret()},
                           {QStringLiteral("pos_register_id"), QStringLiteral("reg_1")},
                           {QStringLiteral("pos_business_name"), QStringLiteral("Colmado")}};
    }
    AuthPhase phase() { return scope->read(authProvider).phase; }
};

TEST_F(AdminCellsTest, ScreensLoadTheirDataFromTheServer) {
    const auto categories = load(categoriesAdminProvider);
    ASSERT_TRUE(categories.hasValue());
    EXPECT_EQ(categories.value()->categories.size(), api.data().categories.size());

    const auto registers = load(registersProvider);
    ASSERT_TRUE(registers.hasValue());
    EXPECT_EQ(registers.value()->size(), api.data().registers.size());

    const auto team = load(teamProvider);
    ASSERT_TRUE(team.hasValue());
    EXPECT_FALSE(team.value()->members.empty());

    // Emptied first, so the list holds exactly one attribute and front() can only be attr_talla.
    api.data().attributes.clear();  // the demo's own attributes
    api.data().attributes.push_back(
        {{"id", "attr_talla"}, {"name", "Talla"}, {"values", {{{"id", "v1"}, {"value", "S"}}}}});
    const auto attributes = load(variantAttributesProvider);
    ASSERT_TRUE(attributes.hasValue());
    ASSERT_EQ(attributes.value()->size(), 1u);
    EXPECT_EQ(attributes.value()->front().values.front().value, QStringLiteral("S"));
}

TEST_F(AdminCellsTest, AFailureIsTheCellsErrorWithNoLocalCopy) {
    goOffline();
    const auto team = load(teamProvider);
    ASSERT_TRUE(team.hasError());
    try {
        // The cell keeps its failure as an exception pointer; rethrowing it is how the code is
        // reached. Another exception type escapes the catch and fails the test.
        std::rethrow_exception(team.error());
    } catch (const ApiException &e) {
        EXPECT_EQ(e.code(), QStringLiteral("OFFLINE"));
    }
}

TEST_F(AdminCellsTest, TheRosterWaitsForAPairingAndLoadsAfterIt) {
    auto watching = scope->listen(rosterProvider, [](const auto &, const auto &) {});
    // pairedKeychain() is not called here, so sign-in settles on unpaired although the client
    // already has a device secret.
    ASSERT_TRUE(settleUntil([&] { return phase() == AuthPhase::unpaired && scope->read(rosterProvider).hasError(); }));
    try {
        std::rethrow_exception(scope->read(rosterProvider).error());
    } catch (const StateError &e) {
        EXPECT_EQ(std::string(e.what()), "No roster");
    }

    PosRepository repository(*client);
    const PairResult paired = test::waitFor(repository.pair(api.addPairingCode(QStringLiteral("reg_1")), std::nullopt));
    // Nothing reloads the roster by hand: adopting the pairing has to move the phase and turn the
    // watched cell from error to value.
    test::waitFor(scope->read(authProvider.notifier())->controller().adopt(paired));
    ASSERT_TRUE(settleUntil([&] { return phase() == AuthPhase::roster && scope->read(rosterProvider).hasValue(); }));
    EXPECT_FALSE(scope->read(rosterProvider).value()->staff.empty());
}

// The real refresh: a catalog change makes the sync controller read the catalog from the server again.
class RealRefreshTest : public AdminCellsTest {
public:
    void SetUp() override {
        AdminCellsTest::SetUp();
        // The keychain must be filled before the new scope's sign-in controller starts, which the
        // read of authProvider below brings about.
        pairedKeychain();
        auto overrides = AdminFixture::overrides(false);
        overrides.push_back(overrideWithValue(clockProvider, static_cast<Clock *>(&clock)));
        overrides.push_back(
            overrideWithValue(connectivityProvider,
                              std::shared_ptr<ConnectivityWatcher>(std::make_shared<PlatformConnectivity>(monitor))));
        scope = std::make_unique<Scope>(std::move(overrides));
        (void)scope->read(authProvider);
        ASSERT_TRUE(settleUntil([&] { return phase() == AuthPhase::roster; }));
        // Drops the requests made while starting, so a catalog read found later belongs to the
        // test.
        api.clearRequests();
    }

    // The scope holds a bare pointer to this clock. TearDown resets the scope before the members
    // are destroyed, which keeps that pointer valid.
    test::FakeClock clock;
    std::shared_ptr<test::FakeConnectivityMonitor> monitor = std::make_shared<test::FakeConnectivityMonitor>();
};

TEST_F(RealRefreshTest, AChangeStartsACatalogRefreshThatTheCallerDoesNotWaitFor) {
    const auto seenCatalogRead = [&] {
        for (const auto &r : api.requests())
            if (r.method == QLatin1String("GET") && r.path == QLatin1String("/pos/catalog")) return true;
        return false;
    };
    const CatalogProduct saved = test::waitFor(
        scope->read(productServiceProvider)->update(QStringLiteral("p_agua"), ProductChanges{.priceMinor = 3000}));
    EXPECT_EQ(localProduct(saved.id)->priceMinor, 3000);  // already local, whatever the refresh does
    // Only a lower bound, because the real refresh may already be running alongside.
    EXPECT_GE(revision(), 1);
    ASSERT_TRUE(settleUntil(seenCatalogRead));
    // The price must still be 3000 once the catalog has been requested again, so the refresh may
    // not bring back the old one.
    ASSERT_TRUE(settleUntil([&] { return localProduct(saved.id) && localProduct(saved.id)->priceMinor == 3000; }));
}

}  // namespace
}  // namespace ovra

#pragma once

// The app's cell graph over the fake staff API, a temporary store, a keychain in memory and a fake clock: a paired
// register that a test signs in with a PIN.

#include "support/spin.h"
#include "core/state/providers.h"
#include "core/state/session_context.h"
#include "core/state/shift_controller.h"
#include "core/state/sync_controller.h"
#include "core/platform/online_state.h"
#include "core/state/sync_links.h"

#include "clock/fake_clock.h"
#include "platform/fake_connectivity_monitor.h"
#include "fake_api/memory_secret_store.h"
#include "sync_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace ovra::test {

class ScopeFixture : public SyncFixture {
public:
    void SetUp() override {
        SyncFixture::SetUp();
        client.setStaffToken(std::nullopt);
        secrets->values = {{QStringLiteral("pos_device_secret"), *client.deviceSecret()},
                           {QStringLiteral("pos_register_id"), QStringLiteral("reg_1")},
                           {QStringLiteral("pos_business_name"), QStringLiteral("Colmado")}};
        auto sharedClient = std::make_shared<ApiClient>(api.baseAddress());
        scope = std::make_unique<Scope>(std::vector<Override>{
            overrideWithValue(apiClientProvider, sharedClient),
            overrideWithValue(secretStoreProvider, std::shared_ptr<SecretStore>(secrets)),
            overrideWithValue(databaseProvider, db), overrideWithValue(clockProvider, static_cast<Clock *>(&clock)),
            overrideWithValue(connectivityProvider,
                              std::shared_ptr<ConnectivityWatcher>(std::make_shared<PlatformConnectivity>(monitor)))});
        (void)scope->read(authProvider);
        settle();
    }
    void TearDown() override { scope.reset(); }

    // Lets queued work (cell passes, detached coroutines, network replies) run for a while.
    void settle(int rounds = 40) { test::settleScope(*scope, rounds); }
    // Runs the event loop until `done` holds, with a generous bound (the fake server answers on this loop).
    template <typename F>
    bool settleUntil(F done) {
        return test::settleScopeUntil(*scope, done);
    }

    // Waits until the background work of a sign-in with the sync controller running has landed (context, catalog,
    // the flush, the stock) and no request is still on its way: an answer arriving later would tell the register
    // that the server answers.
    void landSignInWork() {
        const auto client = scope->read(apiClientProvider);
        const bool stockAsked = settleUntil([&] {
            const SyncState state = syncState();
            return context()->current().has_value() && state.catalogReady && !state.syncing &&
                   std::any_of(api.requests().begin(), api.requests().end(),
                               [](const FakeRequest &r) { return r.path == QLatin1String("/pos/stock"); });
        });
        ASSERT_TRUE(stockAsked);
        // A request may follow another once the store has taken the first answer: quiet means nothing in flight
        // and nothing new across a round of the store's worker.
        for (std::size_t seen = 0; seen != api.requests().size() || client->inFlight() > 0;) {
            seen = api.requests().size();
            ASSERT_TRUE(settleUntil([&] { return client->inFlight() == 0 && !syncState().syncing; }));
            (void)test::waitFor(db->getKv(QStringLiteral("drain")));
            settle();
        }
    }

    AuthController &auth() { return scope->read(authProvider.notifier())->controller(); }
    void signIn(const QString &employee = QStringLiteral("emp_cashier"), const QString &pin = QStringLiteral("4826")) {
        test::waitFor(auth().openSession(employee, pin));
        settle();
    }
    std::shared_ptr<SyncController> sync() { return scope->read(syncControllerProvider.notifier()); }
    SyncState syncState() { return scope->read(syncControllerProvider); }
    std::shared_ptr<PosContextController> context() { return scope->read(posContextProvider.notifier()); }
    std::shared_ptr<ShiftController> shifts() { return scope->read(shiftProvider.notifier()); }
    bool online() { return scope->read(onlineProvider); }

    FakeClock clock;
    std::shared_ptr<FakeConnectivityMonitor> monitor = std::make_shared<FakeConnectivityMonitor>();
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    std::unique_ptr<Scope> scope;
};

}  // namespace ovra::test

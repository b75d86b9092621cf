#pragma once

// A screen rig past pairing and sign-in, with device preferences and a local database of its own, for the sheets
// that read the session context, remember things on the device or read local sales.

#include "core/auth/auth_controller.h"
#include "core/db/pos_database.h"
#include "core/prefs/shared_preferences.h"
#include "core/state/preferences.h"
#include "core/state/providers.h"
#include "core/state/session_context.h"
#include "core/platform/online_state.h"
#include "core/state/sync_links.h"
#include "support/at_rest.h"
#include "support/screen_rig/screen_rig.h"
#include "support/spin.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace ovra::test {

inline std::vector<Override> withMore(std::vector<Override> base, std::vector<Override> more) {
    for (auto &o : more) base.push_back(std::move(o));
    return base;
}

struct SignedInRig {
    explicit SignedInRig(const QString &language = QStringLiteral("en"),
                         const QString &employeeId = QStringLiteral("emp_cashier"),
                         const QString &pin = QStringLiteral("4826"), std::function<void(FakeApi &)> seed = {},
                         std::vector<Override> more = {})
        : preferences(std::make_shared<SharedPreferences>(
              SharedPreferences::load(dir.filePath(QStringLiteral("preferences.json"))))),
          database(std::make_shared<PosDatabase>(PosDatabase::Options{
              .path = dir.filePath(QStringLiteral("pos.sqlite")), .tempDirectory = {}, .now = {}})),
          rig({.language = language,
               .paired = true,
               .overrides = withMore({overrideWithValue(sharedPreferencesProvider, preferences),
                                      overrideWithValue(databaseProvider, database)},
                                     std::move(more)),
               .seed = std::move(seed)}) {
        AuthController &auth = rig.scope->read(authProvider.notifier())->controller();
        EXPECT_TRUE(rig.waitUntil([&] { return auth.state().phase == AuthPhase::roster; }));
        ovra::test::waitFor(auth.openSession(employeeId, pin));
        keep = rig.scope->listen(posContextProvider, [](const auto &, const auto &) {});
        EXPECT_TRUE(
            rig.waitUntil([&] { return rig.scope->read(posContextProvider.notifier())->current().has_value(); }));
        host = rig.show(new QWidget);
    }
    QTemporaryDir dir;
    std::shared_ptr<SharedPreferences> preferences;
    std::shared_ptr<PosDatabase> database;
    ScreenRig rig;
    Subscription keep;
    QWidget *host = nullptr;
};

// The same for screenshots: a signed-in scope over its own fake server, drawn on the scene's navigator. A page
// that watches the scope should own the session (`setParent(page)` once the page is built), so that the page's
// watchers let go of the scope before it goes.
struct ShotStaff {
    QString id = QStringLiteral("emp_cashier");
    QString pin = QStringLiteral("4826");
};

class ShotSession final : public QObject {
public:
    ShotSession(QObject *owner, Clock &clock, std::function<void(FakeApi &)> seed = {}, std::vector<Override> more = {},
                ShotStaff staff = {})
        : QObject(owner) {
        api.seedDemo();
        if (seed) seed(api);
        secrets->values[QStringLiteral("pos_device_secret")] = api.addDevice(QStringLiteral("reg_1"));
        secrets->values[QStringLiteral("pos_register_id")] = QStringLiteral("reg_1");
        secrets->values[QStringLiteral("pos_business_name")] = QStringLiteral("Colmado La Esquina");
        secrets->values[QStringLiteral("pos_register_name")] = QStringLiteral("Caja principal");
        AppConfig config;
        config.apiBaseUrl = api.baseAddress();
        scope = std::make_unique<Scope>(withMore(
            {overrideWithValue(appConfigProvider, config),
             overrideWithValue(secretStoreProvider, std::shared_ptr<SecretStore>(secrets)),
             overrideWithValue(connectivityProvider, std::shared_ptr<ConnectivityWatcher>(online)),
             overrideWithValue(clockProvider, &clock), overrideWithValue(sharedPreferencesProvider, preferences),
             overrideWithValue(databaseProvider, database),
             overrideWithValue(
                 apiClientProvider,
                 std::make_shared<ApiClient>(api.baseAddress(), std::make_unique<CountingTransport>(requestsWaiting)))},
            std::move(more)));
        AuthController &auth = scope->read(authProvider.notifier())->controller();
        settleScopeUntil(*scope, [&] { return auth.state().phase == AuthPhase::roster; });
        ovra::test::waitFor(auth.openSession(staff.id, staff.pin));
        keep = scope->listen(posContextProvider, [](const auto &, const auto &) {});
        settleScopeUntil(*scope, [&] { return scope->read(posContextProvider.notifier())->current().has_value(); });
    }
    // Until `done` holds; without a condition, until everything is at rest.
    void settle(const std::function<bool()> &done = {}, int boundMs = 1500) {
        if (done)
            settleScopeUntil(*scope, done, boundMs);
        else
            idle();
    }
    // Lets the page take in what its cells hold: until no pass, request, store job, queued call, single-shot timer or
    // finite animation of the page is left.
    void idle() {
        if (!settleUntilAtRest(*scope, {.requestsWaiting = requestsWaiting, .stores = {database}, .root = shown}))
            ADD_FAILURE() << "the page never came to rest";
    }
    ScreenContext context(RootNavigator &navigator) {
        shown = &navigator;
        return ScreenContext(*scope, nav, navigator);
    }

    QTemporaryDir dir;
    FakeApi api;
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    std::shared_ptr<SwitchableOnline> online = std::make_shared<SwitchableOnline>();
    std::shared_ptr<SharedPreferences> preferences =
        std::make_shared<SharedPreferences>(SharedPreferences::load(dir.filePath(QStringLiteral("preferences.json"))));
    std::shared_ptr<PosDatabase> database = std::make_shared<PosDatabase>(
        PosDatabase::Options{.path = dir.filePath(QStringLiteral("pos.sqlite")), .tempDirectory = {}, .now = {}});
    std::shared_ptr<int> requestsWaiting = std::make_shared<int>(0);
    std::unique_ptr<Scope> scope;
    Subscription keep;
    RecordingNav nav;
    QPointer<QWidget> shown;
};

}  // namespace ovra::test

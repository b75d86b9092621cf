// The pairing road through the app's own router and redirect: an unpaired register lands on "/pair", the code
// typed on the code page pairs it, the success page stays while it celebrates, and the roster follows. A code
// from a link opens the code page filled in.

#include "app/all_screens.h"
#include "app/app_router.h"
#include "app/frame_services.h"
#include "app/root_scope.h"
#include "core/platform/online_state.h"
#include "core/state/preferences.h"
#include "core/state/sync_links.h"
#include "features/pairing/pair_code_page.h"
#include "features/pairing/pair_done_page.h"
#include "features/pairing/pair_page.h"
#include "widgets/pairing_kit/pair_pieces.h"
#include "pairing_fixture.h"
#include "core/theme/theme_state.h"
#include "widgets/base/app_theme_binding.h"
#include "support/spin.h"
#include "widgets/base/app_button.h"
#include "widgets/cards/pos_text_field.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace ovra::test {
namespace {

// Answers true without waiting for anything, so the tests do not depend on the network of the
// machine they run on.
class StillOnline final : public ConnectivityWatcher {
public:
    QCoro::Task<bool> isOnline() override { co_return true; }
};

// The frame's services and router over the fake API, with the pairing routes' own pages and the roster; other
// routes get a blank page.
class PairingRoad : public ::testing::Test {
protected:
    // The order follows what each part needs: the API is seeded before its address is used, the
    // scope exists before the services that refer to it, and the navigator before the router that
    // drives it. The router is not started here; each test does that itself.
    void SetUp() override {
        bindApplicationTheme();
        ThemeState::instance().reset();
        // seedDemo() gives back the pairing code that the tests type or put into links.
        code = api.seedDemo();
        // The preferences file and the data directory are in a temporary folder, so no state is
        // carried from one test to the next.
        preferences = std::make_shared<SharedPreferences>(
            SharedPreferences::load(dir.filePath(QStringLiteral("preferences.json"))));
        AppConfig config;
        config.apiBaseUrl = api.baseAddress();
        auto overrides = app::rootOverrides({.preferences = preferences,
                                             .config = config,
                                             .dataDirectory = dir.filePath(QStringLiteral("data")),
                                             .now = [c = &clock] { return c->now(); }});
        // The test keeps its own pointer to the store, so it can look up directly whether pairing
        // has saved the device secret.
        overrides.push_back(overrideWithValue(secretStoreProvider, std::shared_ptr<SecretStore>(secrets)));
        overrides.push_back(overrideWithValue(connectivityProvider, std::shared_ptr<ConnectivityWatcher>(online)));
        // The app gets the test's clock, which moves just when a test advances it. The hold of the
        // success page therefore takes no real time.
        overrides.push_back(overrideWithValue(clockProvider, static_cast<Clock *>(&clock)));
        scope = std::make_unique<Scope>(std::move(overrides));
        services = std::make_unique<FrameServices>(*scope, FrameOptions{.demoPairingCode = std::nullopt});
        navigator = std::make_unique<RootNavigator>(lookupAppLocalizations(QStringLiteral("en")));
        navigator->setClock(clock);
        navigator->resize(1366, 860);
        // The window counts as shown and is laid out, but does not appear on the screen. It is
        // then made the active window, since hasFocus() is true only inside the active one.
        navigator->setAttribute(Qt::WA_DontShowOnScreen);
        navigator->show();
        QApplication::setActiveWindow(navigator.get());
        router = new AppRouter(
            *navigator,
            AppRouter::Inputs{
                .phase = [this] { return scope->read(authProvider).phase; },
                .needsShift = [] { return false; },
                .celebrationPending = [this] { return scope->read(pairCelebrationProvider).has_value(); }},
            [this](const RouteMatch &match, const std::any &extra) -> QWidget * {
                if (match.route->id == RouteId::pair || match.route->id == RouteId::pairCode ||
                    match.route->id == RouteId::pairDone || match.route->id == RouteId::roster) {
                    const ScreenContext context(*scope, *router, *navigator);
                    // The registry is read when a page is asked for, so the screens must be
                    // registered before a test calls start().
                    return screens.make(PageRequest{.context = context, .match = match, .extra = extra});
                }
                return new QWidget;
            },
            [] { return nullptr; }, navigator.get());
        registerAllScreens(screens);
        // As the root view does: the redirect runs again when the phase or the celebration changes.
        routes = std::make_unique<CellWatcher>(nullptr);
        // The refresh is queued, not called. Pairing changes both the phase and the celebration,
        // and a redirect run inside the first change could see a half-finished state and leave the
        // success page too early.
        const auto refresh = [this] { QMetaObject::invokeMethod(router, &AppRouter::refresh, Qt::QueuedConnection); };
        // The selector narrows the watch to the phase, the part of the auth state that the
        // redirect reads.
        routes->watch(
            *scope, authProvider, [](const AuthState &state) { return state.phase; },
            [refresh](AuthPhase) { refresh(); });
        routes->watch(*scope, pairCelebrationProvider,
                      [refresh](const std::optional<PairCelebration> &) { refresh(); });
    }
    // Taken down against the order of building: the watchers go first so that no change asks for
    // another refresh, then the overlays while their navigator still exists, then the services
    // before the scope they were given.
    void TearDown() override {
        routes.reset();
        for (OverlayEntry *e : navigator->entries()) e->removeNow();
        navigator.reset();
        services.reset();
        scope.reset();
        QCoreApplication::processEvents();
        // processEvents() does not carry out deleteLater() requests made outside an event loop, so
        // they are sent explicitly. Otherwise widgets of this test could live on into the next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ThemeState::instance().reset();
    }

    // The reference points into the scope, so it must not be kept past TearDown().
    AuthController &auth() { return scope->read(authProvider.notifier())->controller(); }
    template <typename T = QWidget>
    T *find(const QString &name) const {
        // Several widgets can have the same name while a covered page is still alive, so hidden
        // ones are skipped. The result is null when none is visible, which the tests use to tell
        // that a page is not on screen.
        for (T *w : navigator->findChildren<T *>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }

    QTemporaryDir dir;
    FakeClock clock;
    FakeApi api;
    QString code;
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    std::shared_ptr<StillOnline> online = std::make_shared<StillOnline>();
    std::shared_ptr<SharedPreferences> preferences;
    std::unique_ptr<Scope> scope;
    std::unique_ptr<FrameServices> services;
    std::unique_ptr<RootNavigator> navigator;
    AppRouter *router = nullptr;
    ScreenRegistry screens;
    std::unique_ptr<CellWatcher> routes;
};

// The one test that walks the whole road with real pages: the redirect to "/pair", typing,
// pairing, the celebration and the roster. The fake clock stands still until the success page has
// been checked.
TEST_F(PairingRoad, TheTypedCodePairsShowsTheSuccessPageAndThenTheRoster) {
    router->start();
    ASSERT_TRUE(
        spinUntil([&] { return router->location() == QStringLiteral("/pair") && find<PairPage>("pair-page"); }));
    find<PairPage>(QStringLiteral("pair-page"))->typeOption()->click();
    ASSERT_TRUE(spinUntil([&] { return find<PairCodePage>(QStringLiteral("pair-code-page")) != nullptr; }));
    EXPECT_EQ(router->location(), QStringLiteral("/pair/code"));
    auto *page = find<PairCodePage>(QStringLiteral("pair-code-page"));
    ASSERT_TRUE(spinUntil([&] { return page->field()->lineEdit()->hasFocus(); }));
    // The code is typed in lower case, so pairing works only if the page raises it on the way.
    QTest::keyClicks(page->field()->lineEdit(), code.toLower());
    QTest::keyClick(page->field()->lineEdit(), Qt::Key_Return);

    // Paired: the phase is roster, but the success page stays while it celebrates.
    ASSERT_TRUE(spinUntil([&] { return find<PairDonePage>(QStringLiteral("pair-done-page")) != nullptr; }));
    EXPECT_EQ(auth().state().phase, AuthPhase::roster);
    EXPECT_TRUE(secrets->values.count(QStringLiteral("pos_device_secret")));
    // A few event turns let the queued refreshes run. The phase alone would now lead to the
    // roster, so staying on "/pair/done" shows that the pending celebration holds the redirect
    // back.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(router->location(), QStringLiteral("/pair/done"));
    EXPECT_FALSE(find<PairDonePage>(QStringLiteral("pair-done-page"))->placeLine().isEmpty());

    // 1600 ms is the full hold of the success page, which then clears the celebration and moves
    // on.
    clock.advance(std::chrono::milliseconds(1600));
    ASSERT_TRUE(spinUntil([&] { return router->location() == QStringLiteral("/roster"); }));
    EXPECT_FALSE(scope->read(pairCelebrationProvider).has_value());
    // The new location alone does not prove much; the cashier's tile shows that the roster page
    // has been built and has its data.
    ASSERT_TRUE(spinUntil([&] { return find(QStringLiteral("roster-tile-emp_cashier")) != nullptr; }));
    // With no celebration left, the pairing pages are closed to the roster phase.
    router->go(QStringLiteral("/pair/code?code=") + code);
    // There is no waiting after go(), so the redirect must have decided by the time it returns.
    EXPECT_EQ(router->location(), QStringLiteral("/roster"));
}

TEST_F(PairingRoad, ALinkWithACodeOpensTheCodePageFilledInAndAnInvalidOneThePairingPage) {
    router->start();
    ASSERT_TRUE(spinUntil([&] { return router->location() == QStringLiteral("/pair"); }));
    // The link uses the pairing page's address and a lower-case code, yet the code page must open
    // with the code in capitals.
    router->go(QStringLiteral("/pair?code=") + code.toLower());
    ASSERT_TRUE(spinUntil([&] { return find<PairCodePage>(QStringLiteral("pair-code-page")) != nullptr; }));
    auto *page = find<PairCodePage>(QStringLiteral("pair-code-page"));
    EXPECT_EQ(page->code(), code);
    EXPECT_TRUE(page->pairButton()->isEnabled());
    EXPECT_EQ(secrets->values.count(QStringLiteral("pos_device_secret")), 0u);  // nothing sent yet

    // NOPE has four characters where a code needs eight, so it must not be carried over to the
    // code page.
    router->go(QStringLiteral("/pair?code=NOPE"));
    // The wait is for something that must not happen, so there is no condition to spin on. A few
    // event turns give a wrong push the time to show itself.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(router->location(), QStringLiteral("/pair"));
    EXPECT_EQ(find<PairCodePage>(QStringLiteral("pair-code-page")), nullptr);
}

}  // namespace
}  // namespace ovra::test

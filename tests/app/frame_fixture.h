#pragma once

// The whole frame against the in-process fake API, in one root scope made as the app entry makes it: temporary
// preferences (holding the test's language) and data folder, the fake API's address, an in-memory keychain, a
// fake clock and a connection the test switches. The register starts unpaired and pairs with the demo code, as
// the run command's demo does.

#include "support/spin.h"
#include "app/root_scope.h"
#include "app/frame_services.h"
#include "app/pos_app.h"
#include "app/app_router.h"
#include "core/async/detach.h"
#include "core/state/preferences.h"
#include "core/state/providers.h"
#include "core/state/sync_links.h"
#include "core/platform/online_state.h"
#include "core/theme/theme_state.h"
#include "fake_api/fake_api.h"
#include "fake_api/memory_secret_store.h"
#include "support/clock/fake_clock.h"
#include "support/screen_rig/screen_rig.h"
// After the fake clock, whose header names its own internals unqualified.
#include "support/wait.h"
#include "widgets/base/app_theme_binding.h"
#include "widgets/navigation/root_navigator.h"
#include "widgets/navigation/overlay_entry.h"

#include <gtest/gtest.h>

#include <QAbstractAnimation>
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace ovra::test {

inline void settleAll(QWidget *root) {
    for (int round = 0; round < 3; ++round) {
        for (QAbstractAnimation *a : root->findChildren<QAbstractAnimation *>())
            if (a->state() == QAbstractAnimation::Running && a->loopCount() == 1) a->setCurrentTime(a->totalDuration());
        QCoreApplication::processEvents();
    }
}

struct FrameRig {
    // `stored` writes what an earlier run left in the preferences before the frame is made.
    explicit FrameRig(const QString &language = QStringLiteral("en"), bool pair = true,
                      PosAppOptions options = PosAppOptions{.intro = false},
                      const std::function<void(SharedPreferences &)> &stored = {}, std::vector<Override> extra = {}) {
        bindApplicationTheme();
        code = api.seedDemo();
        secrets = std::make_shared<MemorySecretStore>();
        online = std::make_shared<SwitchableOnline>();
        preferences = std::make_shared<SharedPreferences>(
            SharedPreferences::load(dir.filePath(QStringLiteral("preferences.json"))));
        QCoro::Task<> choosing = preferences->setString(PreferenceKeys::locale, language);
        ovra::test::waitFor(std::move(choosing));
        if (stored) stored(*preferences);
        AppConfig config;
        config.apiBaseUrl = api.baseAddress();
        std::vector<Override> overrides = app::rootOverrides({.preferences = preferences,
                                                              .config = config,
                                                              .dataDirectory = dir.filePath(QStringLiteral("data")),
                                                              .now = [c = &clock] { return c->now(); }});
        overrides.push_back(overrideWithValue(secretStoreProvider, std::shared_ptr<SecretStore>(secrets)));
        overrides.push_back(overrideWithValue(connectivityProvider, std::shared_ptr<ConnectivityWatcher>(online)));
        overrides.push_back(overrideWithValue(clockProvider, static_cast<Clock *>(&clock)));
        for (Override &o : extra) overrides.push_back(std::move(o));  // a test's own devices, e.g. a printer
        scope = std::make_unique<Scope>(std::move(overrides));
        services = std::make_unique<FrameServices>(
            *scope, FrameOptions{.demoPairingCode = pair ? std::optional<QString>(code) : std::nullopt});
        app = std::make_unique<PosApp>(*services, std::move(options));
        app->resize(1366, 860);
        app->setAttribute(Qt::WA_DontShowOnScreen);
        app->show();
        QApplication::setActiveWindow(app.get());
        app->start();
    }
    ~FrameRig() {
        for (OverlayEntry *e : app->navigator()->entries()) e->removeNow();
        app.reset();
        services.reset();
        scope.reset();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ThemeState::instance().reset();
    }

    void startServices() { detach(services->start(), QStringLiteral("restore")); }
    // The sign-in controller of the scope's sign-in cell.
    [[nodiscard]] AuthController &auth() const { return scope->read(authProvider.notifier())->controller(); }
    [[nodiscard]] QString location() const { return app->router()->location(); }
    template <typename T = QWidget>
    T *find(const QString &name) const {
        for (T *w : app->findChildren<T *>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }
    void click(QWidget *w) {
        ASSERT_NE(w, nullptr);
        // A widget just shown gets its place with the next layout pass: click where it will be.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }

    QTemporaryDir dir;
    FakeClock clock;
    FakeApi api;
    QString code;
    std::shared_ptr<MemorySecretStore> secrets;
    std::shared_ptr<SwitchableOnline> online;
    std::shared_ptr<SharedPreferences> preferences;
    std::unique_ptr<Scope> scope;  // the process's root scope: outlives the frame
    std::unique_ptr<FrameServices> services;
    std::unique_ptr<PosApp> app;
};

}  // namespace ovra::test

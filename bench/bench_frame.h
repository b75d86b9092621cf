#pragma once

// The register's whole frame for the benchmarks that go through its pages: the app's own root scope over a fresh
// data folder, its services and main window, against the in-process fake API seeded with the demo business.

#include "app/app_router.h"
#include "app/frame_services.h"
#include "app/pos_app.h"
#include "app/root_scope.h"
#include "core/async/detach.h"
#include "core/state/preferences.h"
#include "fake_api/fake_api.h"
#include "widgets/base/app_theme_binding.h"
#include "widgets/navigation/overlay_entry.h"
#include "widgets/navigation/root_navigator.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ovra::bench {

struct AppFrameSetup {
    // Whether the frame pairs with the demo code as it starts; an unpaired one shows the first page.
    bool pair = true;
    // The window is laid out and painted but never put on a screen.
    bool offScreen = false;
    // Runs once the demo business is seeded and the preferences are open, before the scope is made.
    std::function<void(test::FakeApi &, SharedPreferences &)> prepare = {};
    // Stand-ins added after the app's own root overrides.
    std::function<void(std::vector<Override> &)> more = {};
};

struct AppFrame {
    explicit AppFrame(const AppFrameSetup &setup) {
        bindApplicationTheme();
        code = api.seedDemo();
        preferences = std::make_shared<SharedPreferences>(
            SharedPreferences::load(dir.filePath(QStringLiteral("preferences.json"))));
        if (setup.prepare) setup.prepare(api, *preferences);
        AppConfig config;
        config.apiBaseUrl = api.baseAddress();
        std::vector<Override> overrides = app::rootOverrides(
            {.preferences = preferences, .config = config, .dataDirectory = dir.filePath(QStringLiteral("data"))});
        if (setup.more) setup.more(overrides);
        scope = std::make_unique<Scope>(std::move(overrides));
        services = std::make_unique<FrameServices>(
            *scope, FrameOptions{.demoPairingCode = setup.pair ? std::optional<QString>(code) : std::nullopt});
        app = std::make_unique<PosApp>(*services, PosAppOptions{.intro = false});
        app->resize(1366, 860);
        if (setup.offScreen) app->setAttribute(Qt::WA_DontShowOnScreen);
        app->show();
        QApplication::setActiveWindow(app.get());
        app->start();
        // Restores the stored session, or pairs with the demo code when asked.
        detach(services->start(), QStringLiteral("Frame start"));
    }
    ~AppFrame() {
        for (OverlayEntry *e : app->navigator()->entries()) e->removeNow();
        app.reset();
        services.reset();
        scope.reset();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    AppFrame(const AppFrame &) = delete;
    AppFrame &operator=(const AppFrame &) = delete;

    [[nodiscard]] QString location() const { return app->router()->location(); }
    // The first visible widget with this object name (and type), or null.
    template <typename T = QWidget>
    T *find(const QString &name) const {
        for (T *w : app->findChildren<T *>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }
    // Clicks the middle of `w` where the next layout pass puts it; pages the click replaced go as they would in the
    // app's running event loop (a benchmark's loop runs outside one, where deleteLater would keep them).
    void click(QWidget *w) {
        if (!w) return;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QTemporaryDir dir;
    test::FakeApi api;
    QString code;
    std::shared_ptr<SharedPreferences> preferences;
    std::unique_ptr<Scope> scope;
    std::unique_ptr<FrameServices> services;
    std::unique_ptr<PosApp> app;
};

}  // namespace ovra::bench

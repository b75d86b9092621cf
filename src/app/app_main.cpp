#include "app/app_main.h"

#include "app/customer_display_host.h"
#include "app/frame_services.h"
#include "app/hosted_auth.h"
#include "app/in_process_windows.h"
#include "app/main_window.h"
#include "app/pos_app.h"
#include "app/process_secret_store.h"
#include "app/root_scope.h"
#include "core/async/detach.h"
#include "core/customer_display/customer_display_controller.h"
#include "core/platform/first_paint.h"
#include "core/state/providers.h"
#include "widgets/base/app_theme_binding.h"

#include <QApplication>
#include <QTimer>
#include <QUrl>

#ifndef OVRA_VERSION
#define OVRA_VERSION "0.0.0"
#endif

namespace ovra::app {
using namespace Qt::StringLiterals;

namespace {

// Releases the work held for the first paint (first_paint.h) once `window` has painted: in the turn after the one
// that follows the paint, so that what waited for the paint itself (its flush to the screen) comes first.
class FirstPaintWatch final : public QObject {
public:
    explicit FirstPaintWatch(QWidget *window) : QObject(window), window_(window) {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::Paint) return false;
        // The first widget of the window painted (a window whose background is its children's gets no paint).
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || widget->window() != window_) return false;
        QCoreApplication::instance()->removeEventFilter(this);
        QTimer::singleShot(0, this, [this] {
            QMetaObject::invokeMethod(
                this, [] { first_paint::release(); }, Qt::QueuedConnection);
        });
        return false;
    }

private:
    QWidget *window_;
};

}  // namespace

std::optional<QString> pairingLinkLocation(const QStringList &arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QUrl url(arguments[i], QUrl::StrictMode);
        if (!url.isValid() || url.scheme().isEmpty()) continue;
        const bool web = url.scheme() == u"http" || url.scheme() == u"https";
        QString path = web ? url.path() : u"/"_s + url.host() + url.path();
        while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
        if (path != u"/pair" && path != u"/pair/code") continue;
        return url.hasQuery() ? path + u'?' + url.query(QUrl::FullyEncoded) : path;
    }
    return std::nullopt;
}

void startApp(MainWindow &window, Scope &scope, const QStringList &arguments) {
    bindApplicationTheme();

    // The owner sign-in is set up beside the register, never in its way.
    detach([](Scope &s) -> QCoro::Task<> { setOwnerSignInAvailable(co_await startOwnerSignIn(s)); }(scope),
           QStringLiteral("Owner sign-in set-up"));

    const QString demoCode = qEnvironmentVariable("OVRA_DEMO_PAIRING_CODE").trimmed();
    auto *services = new FrameServices(
        scope, FrameOptions{.demoPairingCode = demoCode.isEmpty() ? std::nullopt : std::optional<QString>(demoCode)},
        &window);
    auto *root = new PosApp(*services, PosAppOptions{.link = pairingLinkLocation(arguments)});
    window.setCentralWidget(root);
    root->start();
    detach(services->start(), QStringLiteral("Demo pairing"));
    window.show();
}

}  // namespace ovra::app

extern "C" int ovra_app_main(int argc, char **argv) {
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app) return 1;
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);

    // A customer-display process runs the display and nothing else: no preferences, database or register.
    if (ovra::isCustomerDisplayEngine(arguments)) return ovra::runCustomerDisplay();

    // Further windows (the customer display) must not keep the process alive: it ends with the main window.
    app->setQuitOnLastWindowClosed(false);
    // The keychain and the system's network monitor are asked once the first window has painted.
    ovra::first_paint::hold();

    auto preferences = std::make_shared<ovra::SharedPreferences>(
        ovra::SharedPreferences::load(ovra::SharedPreferences::defaultFilePath()));
    std::vector<ovra::Override> overrides = ovra::app::rootOverrides({.preferences = std::move(preferences),
                                                                      .config = ovra::AppConfig::fromEnvironment(),
                                                                      .dataDirectory = ovra::app::dataDirectory(),
                                                                      .now = {}});
    overrides.push_back(ovra::hostedAuthClientOverride());
    // Customer display windows open in this process, each with its own engine, reached only by window messages.
    overrides.push_back(ovra::overrideWithValue(
        ovra::multiWindowPlatformProvider,
        std::shared_ptr<ovra::MultiWindowPlatform>(std::make_shared<ovra::InProcessWindows>())));
    // The demo run pairs afresh on every start and keeps the pairing in this process's memory only.
    if (ovra::demoSecretsInMemory())
        overrides.push_back(
            ovra::overrideWithValue(ovra::secretStoreProvider, std::make_shared<ovra::ProcessSecretStore>()));
    // Declared before the window: every cell of the process outlives the widgets that read it.
    ovra::Scope scope(std::move(overrides));

    ovra::app::MainWindow window;
    new ovra::app::FirstPaintWatch(&window);
    QObject::connect(&window, &ovra::app::MainWindow::closed, app, &QCoreApplication::quit);
    ovra::app::startApp(window, scope, arguments);
    return app->exec();
}

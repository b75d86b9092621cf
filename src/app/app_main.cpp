#include "app/app_main.h"

#include "app/customer_display_host.h"
#include "app/frame_services.h"
#include "app/hosted_auth.h"
#include "app/main_window.h"
#include "app/pos_app.h"
#include "app/process_secret_store.h"
#include "core/async/detach.h"
#include "core/config/app_config.h"
#include "core/prefs/shared_preferences.h"
#include "core/theme/theme_state.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_theme_binding.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>

#ifndef OVRA_VERSION
#define OVRA_VERSION "0.0.0"
#endif

namespace ovra::app {
namespace {

QString dataDirectory() {
    const QString given = qEnvironmentVariable("OVRA_DATA_DIR");
    if (!given.isEmpty()) return given;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

}  // namespace

void startApp(MainWindow &window, const QStringList &arguments) {
    Q_UNUSED(arguments);
    bindApplicationTheme();

    const SharedPreferences prefs = SharedPreferences::load(SharedPreferences::defaultFilePath());
    ThemeState::instance().setMode(AppThemeMode::fromStorage(prefs.getString("appearance_mode")));
    const QString language =
        resolveLanguage(prefs.getString("locale").value_or(QString()), QLocale::system().uiLanguages());

    const AppConfig config = AppConfig::fromEnvironment();
    // The owner sign-in is set up beside the register, never in its way.
    detach([](AppConfig c) -> QCoro::Task<> { setOwnerSignInAvailable(co_await startHostedAuth(c, HostedAuthInit{})); }(
                               config),
           QStringLiteral("Owner sign-in set-up"));

    const QString demoCode = qEnvironmentVariable("OVRA_DEMO_PAIRING_CODE").trimmed();
    std::shared_ptr<SecretStore> secrets;
    if (!demoCode.isEmpty())
        secrets = std::make_shared<ProcessSecretStore>();
    else
        secrets = std::make_shared<SecureSecretStore>();

    auto *services = new FrameServices(
        FrameOptions{.apiBaseAddress = config.apiBaseUrl,
                     .secrets = secrets,
                     .clock = nullptr,
                     .databasePath = QDir(dataDirectory()).filePath(PosDatabase::fileName()),
                     .online = nullptr,
                     .demoPairingCode = demoCode.isEmpty() ? std::nullopt : std::optional<QString>(demoCode),
                     .appVersion = QStringLiteral(OVRA_VERSION)},
        &window);
    auto *root = new PosApp(*services, lookupAppLocalizations(language));
    window.setCentralWidget(root);
    root->start();
    detach(services->start(), QStringLiteral("Sign-in restore"));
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
    ovra::app::MainWindow window;
    QObject::connect(&window, &ovra::app::MainWindow::closed, app, &QCoreApplication::quit);
    ovra::app::startApp(window, arguments);
    return app->exec();
}

// The process's one root scope: what the app entry fixes in it, and the frame reading its client, repository,
// sign-in controller, database, appearance and language from it rather than making its own.

#include "core/state/settings/app_version.h"
#include "frame_fixture.h"

#include "core/audio/pos_sounds.h"
#include "core/hardware/printer/printer_service.h"
#include "core/theme/theme_state.h"
#include "support/wait.h"
#include "l10n/app_localizations.h"
#include "widgets/navigation/root_navigator.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace ovra::test {
namespace {

TEST(RootScope, HoldsTheEntrysPreferencesConfigurationNoPrinterAndAnUnopenedDatabaseInTheDataFolder) {
    QTemporaryDir dir;
    auto preferences =
        std::make_shared<SharedPreferences>(SharedPreferences::load(dir.filePath(QStringLiteral("preferences.json"))));
    AppConfig config;
    config.apiBaseUrl = QStringLiteral("http://127.0.0.1:9/api");
    const QString data = dir.filePath(QStringLiteral("nested/data"));
    Scope scope(app::rootOverrides({.preferences = preferences, .config = config, .dataDirectory = data, .now = {}}));

    EXPECT_EQ(scope.read(sharedPreferencesProvider), preferences);
    EXPECT_EQ(scope.read(appConfigProvider).apiBaseUrl, config.apiBaseUrl);
    EXPECT_FALSE(scope.read(printerServiceProvider)->configured());
    ASSERT_NE(scope.read(databaseProvider), nullptr);
    EXPECT_TRUE(QFileInfo(data).isDir());  // the folder is made; the file waits for the first statement
    const std::int64_t pending = ovra::test::waitFor(scope.read(databaseProvider)->pendingCount());
    EXPECT_EQ(pending, 0);
    EXPECT_TRUE(QFileInfo::exists(QDir(data).filePath(PosDatabase::fileName())));
    EXPECT_EQ(scope.read(posApiProvider), scope.read(repositoryProvider));
}

TEST(RootScope, TheFrameUsesTheScopesOneClientRepositorySignInAndDatabase) {
    FrameRig rig;
    Scope &scope = *rig.scope;
    const std::shared_ptr<ApiClient> client = scope.read(apiClientProvider);
    const std::shared_ptr<PosRepository> repository = scope.read(repositoryProvider);
    const std::shared_ptr<AuthNotifier> auth = scope.read(authProvider.notifier());
    const std::shared_ptr<PosDatabase> database = scope.read(databaseProvider);

    // Pairing, the roster and a sign-in through the frame all land in the scope's own objects: its client holds
    // the credentials, its sign-in cell the phase, and its database the sync state; nothing made a second one.
    rig.startServices();
    ASSERT_TRUE(spinUntil([&] { return rig.location() == "/roster" && rig.find(QStringLiteral("roster-staff")); }));
    scope.flush();
    EXPECT_EQ(scope.read(authProvider).phase, AuthPhase::roster);
    EXPECT_TRUE(rig.secrets->values.count(QStringLiteral("pos_device_secret")));
    EXPECT_EQ(client->deviceSecret(), std::optional(rig.secrets->values[QStringLiteral("pos_device_secret")]));
    rig.click(rig.find(QStringLiteral("roster-tile-emp_owner")));
    ASSERT_TRUE(spinUntil([&] { return rig.location() == "/pin/emp_owner"; }));
    QTest::keyClicks(rig.find(QStringLiteral("pin-page")), QStringLiteral("2580"));
    QTest::keyClick(rig.find(QStringLiteral("pin-page")), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return rig.location() == "/sell"; }));
    EXPECT_EQ(&auth->controller(), &rig.auth());
    EXPECT_TRUE(auth->controller().state().session.has_value());
    EXPECT_EQ(scope.read(apiClientProvider), client);
    EXPECT_EQ(scope.read(repositoryProvider), repository);
    EXPECT_EQ(scope.read(databaseProvider), database);
    EXPECT_GE(ovra::test::waitFor(database->pendingCount()), 0);
}

TEST(RootScope, TheRootViewFollowsTheScopesAppearanceAndLanguage) {
    FrameRig rig(QStringLiteral("en"));
    Scope &scope = *rig.scope;
    // The version check's request ends before the frame does.
    ASSERT_TRUE(spinUntil([&] { return scope.read(updateRequiredProvider).value().has_value(); }));
    EXPECT_EQ(rig.app->navigator()->localizations().pick(QStringLiteral("en"), QStringLiteral("es")),
              QStringLiteral("en"));

    QCoro::Task<> darkening = scope.read(appearanceProvider.notifier())->set(AppThemeMode::dark);
    ovra::test::waitFor(std::move(darkening));
    QCoro::Task<> spanish = scope.read(localeProvider.notifier())->set(AppLocale{.languageCode = QStringLiteral("es")});
    ovra::test::waitFor(std::move(spanish));
    scope.flush();
    QCoreApplication::processEvents();

    EXPECT_EQ(ThemeState::instance().mode(), AppThemeMode::dark);
    EXPECT_EQ(ThemeState::instance().brightness(), Brightness::dark);
    EXPECT_EQ(rig.app->navigator()->localizations().pick(QStringLiteral("en"), QStringLiteral("es")),
              QStringLiteral("es"));
    // Both choices are kept on the device.
    EXPECT_EQ(rig.preferences->getString(PreferenceKeys::appearanceMode), QStringLiteral("dark"));
    EXPECT_EQ(rig.preferences->getString(PreferenceKeys::locale), QStringLiteral("es"));
}

TEST(RootScope, SoundsTurnedOffInAnEarlierRunStayOffFromTheStart) {
    PosSounds::setEnabled(true);  // as a new process starts
    {
        FrameRig rig(QStringLiteral("en"), true, PosAppOptions{.intro = false}, [](SharedPreferences &preferences) {
            QCoro::Task<> storing = preferences.setBool(PreferenceKeys::soundsEnabled, false);
            ovra::test::waitFor(std::move(storing));
        });
        // Nothing has opened Settings: the root applied the stored choice itself.
        EXPECT_FALSE(PosSounds::enabled());
        QCoro::Task<> on = rig.scope->read(soundsProvider.notifier())->set(true);
        ovra::test::waitFor(std::move(on));
        rig.scope->flush();
        EXPECT_TRUE(PosSounds::enabled());
        EXPECT_EQ(rig.preferences->getBool(PreferenceKeys::soundsEnabled), std::optional(true));
    }
    // A run without a stored choice plays sounds.
    PosSounds::setEnabled(false);
    {
        FrameRig rig(QStringLiteral("en"));
        EXPECT_TRUE(PosSounds::enabled());
    }
    PosSounds::setEnabled(true);
}

}  // namespace
}  // namespace ovra::test

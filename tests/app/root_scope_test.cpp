// The process's one root scope: what the app entry fixes in it, and the frame reading its client, repository,
// sign-in controller, database, appearance and language from it rather than making its own.

#include "core/state/settings/app_version.h"
#include "frame_fixture.h"

#include "core/audio/pos_sounds.h"
#include "core/db/pos_database.h"
#include "core/hardware/printer/printer_service.h"
#include "core/state/sales/proof_store.h"
#include "core/theme/theme_state.h"
#include "support/wait.h"
#include "l10n/app_localizations.h"
#include "widgets/navigation/root_navigator.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <stdexcept>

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

// Customers, sales and pictures of bank transfers are for the account that runs the register: after a start,
// the data folder is 0700 and the database, its -wal and -shm, proof pictures and the preferences are 0600,
// whatever the umask, also when an older version left them open to every local account.
TEST(RootScope, TheDataFolderAndEveryFileInItAreOwnerOnly) {
    const auto modeOf = [](const QString &path) {
        struct stat info {};
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
    };
    const mode_t umaskBefore = ::umask(022);
    for (const bool overAnOldFolder : {false, true}) {
        SCOPED_TRACE(overAnOldFolder ? "over an old folder" : "fresh start");
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("data"));
        const QDir folder(data);
        const QStringList files{PosDatabase::fileName(), PosDatabase::fileName() + QStringLiteral("-wal"),
                                PosDatabase::fileName() + QStringLiteral("-shm"), QStringLiteral("proofs/S1.jpg"),
                                QStringLiteral("preferences.json")};
        if (overAnOldFolder) {
            // What the umask gave before: every folder 755, every file 644 (the database a real one).
            {
                Scope before(app::rootOverrides({.preferences = std::make_shared<SharedPreferences>(
                                                     SharedPreferences::load(folder.filePath("preferences.json"))),
                                                 .dataDirectory = data}));
                ovra::test::waitFor(before.read(databaseProvider)->setKv(QStringLiteral("k"), QStringLiteral("v")));
            }
            ASSERT_TRUE(folder.mkpath(QStringLiteral("proofs")));
            for (const QString &name : files) {
                QFile file(folder.filePath(name));
                if (!file.exists()) {
                    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                    file.close();
                }
                ASSERT_EQ(::chmod(QFile::encodeName(file.fileName()).constData(), 0644), 0);
            }
            for (const QString &sub : {data, folder.filePath(QStringLiteral("proofs"))})
                ASSERT_EQ(::chmod(QFile::encodeName(sub).constData(), 0755), 0);
        }
        qputenv("OVRA_DATA_DIR", data.toUtf8());
        auto preferences =
            std::make_shared<SharedPreferences>(SharedPreferences::load(folder.filePath("preferences.json")));
        Scope scope(app::rootOverrides({.preferences = preferences, .dataDirectory = data}));
        ovra::test::waitFor(scope.read(databaseProvider)->setKv(QStringLiteral("k"), QStringLiteral("w")));
        ovra::test::waitFor(preferences->setString("language", QStringLiteral("es")));
        const QString proof = ovra::test::waitFor(
            DiskProofStore().save(QStringLiteral("S1"), ProofFile{.bytes = "x", .mime = "image/jpeg"}));
        qunsetenv("OVRA_DATA_DIR");
        EXPECT_EQ(proof, folder.filePath(QStringLiteral("proofs/S1.jpg")));

        EXPECT_EQ(modeOf(data), 0700);
        EXPECT_EQ(modeOf(folder.filePath(QStringLiteral("proofs"))), 0700);
        for (const QString &name : files) EXPECT_EQ(modeOf(folder.filePath(name)), 0600) << name.toStdString();
    }
    ::umask(umaskBefore);
}

TEST(ProofStore, WithoutADataFolderAProofIsRefusedNotPutInTheSharedTemporaryFolder) {
    QTemporaryDir dir;
    const QString blocked = dir.filePath(QStringLiteral("a-file"));
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // A data folder that cannot be made (a file stands where it would go).
    qputenv("OVRA_DATA_DIR", (blocked + QStringLiteral("/data")).toUtf8());
    EXPECT_TRUE(DiskProofStore::folder().isEmpty());
    try {
        (void)ovra::test::waitFor(DiskProofStore().save(QStringLiteral("S2"), ProofFile{.bytes = "x"}));
        ADD_FAILURE() << "a proof was kept without a data folder";
    } catch (const std::runtime_error &e) {
        EXPECT_NE(std::string(e.what()).find("no data folder"), std::string::npos) << e.what();
    }
    qunsetenv("OVRA_DATA_DIR");
    EXPECT_FALSE(QFileInfo::exists(QDir(QDir::tempPath()).filePath(QStringLiteral("proofs/S2.jpg"))));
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

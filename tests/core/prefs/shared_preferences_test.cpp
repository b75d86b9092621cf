/*
 * Checks the preferences store against real files in temporary folders: what survives a reload,
 * what a failed write leaves behind, and what becomes of a file that cannot be parsed. The tests
 * load a store from a path, wait for each setter to finish, then look at the disk through a second
 * load or as raw bytes. Waiting matters twice: the write has landed before the check, and a failed
 * one surfaces there as PreferencesWriteError.
 */
#include "core/prefs/shared_preferences.h"

#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <unistd.h>

#include <gtest/gtest.h>

namespace ovra {
namespace {

// A file that cannot be opened gives empty bytes, the same as an empty file.
QByteArray readAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(SharedPreferences, ValuesSurviveARestartWithTheirKinds) {
    QTemporaryDir dir;
    // Nothing here creates "nested", so the store has to make the folder itself.
    const QString path = dir.filePath("nested/preferences.json");
    {
        auto prefs = SharedPreferences::load(path);
        EXPECT_FALSE(prefs.getBool("sounds_enabled").has_value());
        test::waitFor(prefs.setBool("sounds_enabled", false));
        test::waitFor(prefs.setDouble("last_itbis_rate", 16.0));
        test::waitFor(prefs.setString("locale", "es"));
        test::waitFor(prefs.set("printer_config", Json{{"kind", "tcp"}, {"port", 9100}}));
        test::waitFor(prefs.setString("appearance_mode", "dark"));
        test::waitFor(prefs.remove("appearance_mode"));
    }
    const auto again = SharedPreferences::load(path);
    EXPECT_EQ(again.getBool("sounds_enabled"), false);
    EXPECT_EQ(again.getDouble("last_itbis_rate"), 16.0);
    EXPECT_EQ(again.getString("locale"), "es");
    EXPECT_EQ(again.get("printer_config"), Json({{"kind", "tcp"}, {"port", 9100}}));
    EXPECT_FALSE(again.contains("appearance_mode"));
    EXPECT_FALSE(again.getString("sounds_enabled").has_value());  // a flag is not a text
    // Catches visible leftovers of the six writes, such as a stray ".bad" copy.
    EXPECT_EQ(QDir(dir.filePath("nested")).entryList(QDir::Files), QStringList({"preferences.json"}));
}

TEST(SharedPreferences, FailedWriteLeavesTheFileAsItWas) {
    QTemporaryDir dir;
    const QString path = dir.filePath("preferences.json");
    auto prefs = SharedPreferences::load(path);
    test::waitFor(prefs.setString("locale", "en"));
    const QByteArray before = readAll(path);
    // Only the folder loses its write bit; the file keeps its own permissions. The write is
    // therefore expected to fail because it needs to create or replace an entry in the folder.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    // Root ignores permission bits, so the failure could not be provoked.
    if (QFileInfo(dir.path()).isWritable() || geteuid() == 0) {
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        GTEST_SKIP() << "this user can write into a read-only folder";
    }
    EXPECT_THROW(test::waitFor(prefs.setString("locale", "es")), PreferencesWriteError);
    // Restored before the checks so that QTemporaryDir can delete its contents.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(readAll(path), before);
    EXPECT_EQ(prefs.getString("locale"), "es");  // the choice holds for this run
}

TEST(SharedPreferences, UnreadableFileIsKeptAsideNotLost) {
    QTemporaryDir dir;
    const QString path = dir.filePath("preferences.json");
    {
        // Leaving this block closes the file, so its bytes are on disk before load reads them.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{not json");
    }
    auto prefs = SharedPreferences::load(path);
    EXPECT_FALSE(prefs.contains("locale"));
    EXPECT_EQ(readAll(path + ".bad"), "{not json");
    test::waitFor(prefs.setString("locale", "es"));
    EXPECT_EQ(SharedPreferences::load(path).getString("locale"), "es");
}

// A value nested thousands of levels deep would overflow the stack at the next write; the file is refused as
// unreadable when it is loaded, and kept aside like any other.
TEST(SharedPreferences, DeeplyNestedFileIsKeptAsideAndTheNextWriteWorks) {
    QTemporaryDir dir;
    const QString path = dir.filePath("preferences.json");
    // The brackets balance, so this is valid JSON and only its depth can get it refused.
    const QByteArray deep = R"({"locale":"es","printer_config":)" + QByteArray(3000, '[') + QByteArray(3000, ']') + "}";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(deep);
    }
    auto prefs = SharedPreferences::load(path);
    EXPECT_FALSE(prefs.contains("printer_config"));
    EXPECT_EQ(readAll(path + ".bad"), deep);
    // "en" differs from the refused file's "es", so the reload proves the new write.
    test::waitFor(prefs.setString("locale", "en"));
    EXPECT_EQ(SharedPreferences::load(path).getString("locale"), "en");
}

}  // namespace
}  // namespace ovra

namespace ovra {
namespace {

TEST(SharedPreferences, WriteThatCannotHappenIsReported) {
    QTemporaryDir dir;
    const QString path = dir.filePath("preferences.json");
    ASSERT_TRUE(QDir().mkpath(path));  // a folder where the file should be
    auto prefs = SharedPreferences::load(path);
    // Unlike a read-only folder, this obstacle stops root too, so no skip is needed.
    EXPECT_THROW(test::waitFor(prefs.setBool("sounds_enabled", true)), PreferencesWriteError);
    EXPECT_TRUE(QFileInfo(path).isDir());
}

}  // namespace
}  // namespace ovra

/*
 * Checks how the register's settings are put together from environment variables and a JSON file,
 * and that the platform has a label. Each load gets an environment built by the test and a file
 * path, so the machine's own settings stay out of the results. The environment wins over the file,
 * and a value that cannot be used ends up empty instead of raising an error.
 */
#include "core/config/app_config.h"
#include "core/platform_caps/platform_caps.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace ovra {
namespace {

class AppConfigTest : public ::testing::Test {
protected:
    // Each call replaces the same file. The content is flushed when `file` is destroyed on return,
    // so a load that follows reads all of it.
    QString writeFile(const QByteArray &content) {
        const QString path = dir_.filePath(QStringLiteral("config.json"));
        QFile file(path);
        // ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        return path;
    }
    static QProcessEnvironment env(std::initializer_list<std::pair<const char *, const char *>> values) {
        QProcessEnvironment e;
        for (const auto &[k, v] : values) e.insert(QString::fromLatin1(k), QString::fromUtf8(v));
        return e;
    }

    QTemporaryDir dir_;
};

TEST_F(AppConfigTest, ReadsEveryValueFromTheEnvironment) {
    // The inputs are untidy on purpose: trailing slashes, even two of them, are dropped from the
    // addresses, and the spaces around the client key are trimmed.
    const AppConfig config = AppConfig::load(env({{"OVRA_API_BASE_URL", "http://127.0.0.1:8080/"},
                                                  {"OVRA_AUTH_URL", "https://auth.example.test"},
                                                  {"OVRA_AUTH_CLIENT_KEY", " key.part.three "},
                                                  {"OVRA_RECEIPT_BASE_URL", "https://r.example.test//"},
                                                  {"OVRA_WEB_URL", "https://www.example.test"},
                                                  {"OVRA_MESSAGING_URL", "https://chat.example.test/"}}),
                                             QString());
    EXPECT_EQ(config, (AppConfig{.apiBaseUrl = "http://127.0.0.1:8080",
                                 .authUrl = "https://auth.example.test",
                                 .authClientKey = "key.part.three",
                                 .receiptBaseUrl = "https://r.example.test",
                                 .webUrl = "https://www.example.test",
                                 .messagingUrl = "https://chat.example.test"}));
    EXPECT_TRUE(config.hasHostedAuth());
}

TEST_F(AppConfigTest, FileFillsWhatTheEnvironmentLeavesOut) {
    const QString path = writeFile(R"({"api_base_url": "https://api.example.test/", "auth_url": "https://file-auth",
                                      "auth_client_key": 42, "web_url": ""})");
    const AppConfig config = AppConfig::load(env({{"OVRA_AUTH_URL", "https://env-auth"}, {"OVRA_WEB_URL", ""}}), path);
    EXPECT_EQ(config.apiBaseUrl, QStringLiteral("https://api.example.test"));
    EXPECT_EQ(config.authUrl, QStringLiteral("https://env-auth"));  // the environment wins
    EXPECT_EQ(config.authClientKey, QString());                     // a number is not a key
    EXPECT_EQ(config.webUrl, QString());
    // An auth address alone is not enough: the client key was a number and so came out empty.
    EXPECT_FALSE(config.hasHostedAuth());
}

TEST_F(AppConfigTest, MissingOrMalformedFilesGiveEmptySettings) {
    // Broken JSON, valid JSON that is not an object, and an empty file all count as having no
    // settings.
    for (const QByteArray &content : {QByteArray("{not json"), QByteArray("[1, 2]"), QByteArray("")}) {
        EXPECT_EQ(AppConfig::load(QProcessEnvironment(), writeFile(content)), AppConfig{}) << content.constData();
    }
    EXPECT_EQ(AppConfig::load(QProcessEnvironment(), dir_.filePath(QStringLiteral("absent.json"))), AppConfig{});
    EXPECT_EQ(AppConfig::load(QProcessEnvironment(), QString()), AppConfig{});
}

TEST_F(AppConfigTest, ConfigFileComesFromOvraConfigOrTheConfigLocation) {
    EXPECT_EQ(AppConfig::configFilePath(env({{"OVRA_CONFIG", "/etc/ovra/pos.json"}})),
              QStringLiteral("/etc/ovra/pos.json"));
    // Just the ending is compared, because the folder depends on the platform and the user.
    EXPECT_TRUE(AppConfig::configFilePath(QProcessEnvironment()).endsWith(QStringLiteral("/config.json")));
}

TEST(PlatformCaps, NamesThePlatformTheRegisterRunsOn) {
#if defined(Q_OS_LINUX)
    EXPECT_EQ(PlatformCaps::label(), QStringLiteral("Linux"));
#else
    EXPECT_FALSE(PlatformCaps::label().isEmpty());
#endif
}

}  // namespace
}  // namespace ovra

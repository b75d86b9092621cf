/*
 * Builds the configuration by walking a table of settings: each value comes from the environment
 * or, when blank there, from the JSON file, and is stored through the row's member pointer. A file
 * that cannot be used yields an empty object, so loading goes on with the environment alone.
 * Nothing is cached: fromEnvironment() and resolveBaseUrl() read everything afresh on each call.
 */
#include "core/config/app_config.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <nlohmann/json.hpp>

namespace ovra {

namespace {

struct Setting {
    QString AppConfig::*member;
    const char *environmentName;
    const char *fileKey;
    bool isAddress;
};

// load() fills only the members listed here, so a new setting needs a row as well as a member.
const Setting kSettings[] = {
    {&AppConfig::apiBaseUrl, "OVRA_API_BASE_URL", "api_base_url", true},
    {&AppConfig::authUrl, "OVRA_AUTH_URL", "auth_url", true},
    {&AppConfig::authClientKey, "OVRA_AUTH_CLIENT_KEY", "auth_client_key", false},
    {&AppConfig::receiptBaseUrl, "OVRA_RECEIPT_BASE_URL", "receipt_base_url", true},
    {&AppConfig::webUrl, "OVRA_WEB_URL", "web_url", true},
    {&AppConfig::messagingUrl, "OVRA_MESSAGING_URL", "messaging_url", true},
};

nlohmann::json readConfigFile(const QString &path) {
    if (path.isEmpty()) return nlohmann::json::object();
    QFile file(path);
    if (!file.exists()) return nlohmann::json::object();
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "Config file unreadable:" << path;
        return nlohmann::json::object();
    }
    const QByteArray bytes = file.readAll();
    // With exceptions turned off by the last argument, malformed text gives a discarded value,
    // which is not an object and so takes the warning path below.
    auto parsed = nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (!parsed.is_object()) {
        qWarning().noquote() << "Config file is not a JSON object, ignored:" << path;
        return nlohmann::json::object();
    }
    return parsed;
}

// "/api//" becomes "/api", and "/" alone becomes empty, which counts as not given.
QString stripTrailingSlashes(QString address) {
    while (address.endsWith(QLatin1Char('/'))) address.chop(1);
    return address;
}

}  // namespace

QString AppConfig::configFilePath(const QProcessEnvironment &environment) {
    const QString named = environment.value(QStringLiteral("OVRA_CONFIG")).trimmed();
    if (!named.isEmpty()) return named;
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return dir.isEmpty() ? QString() : QDir(dir).filePath(QStringLiteral("config.json"));
}

AppConfig AppConfig::load(const QProcessEnvironment &environment, const QString &configFilePath) {
    const nlohmann::json file = readConfigFile(configFilePath);
    AppConfig config;
    for (const Setting &setting : kSettings) {
        // Trimmed before the test, so a variable holding only spaces falls through to the file.
        QString value = environment.value(QString::fromLatin1(setting.environmentName)).trimmed();
        if (value.isEmpty()) {
            const auto it = file.find(setting.fileKey);
            // The type is checked first because get<std::string>() throws on a number or null.
            if (it != file.end() && it->is_string()) value = QString::fromStdString(it->get<std::string>()).trimmed();
        }
        config.*setting.member = setting.isAddress ? stripTrailingSlashes(value) : value;
    }
    return config;
}

AppConfig AppConfig::fromEnvironment() {
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    return load(environment, configFilePath(environment));
}

QString AppConfig::resolveBaseUrl() {
    return fromEnvironment().apiBaseUrl;
}

}  // namespace ovra

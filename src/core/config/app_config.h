#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace ovra {

// The app configuration, built once at start-up from settings: environment variables first, then an
// optional JSON config file. Nothing here is compiled in; a setting that is given nowhere is empty and
// the code that needs it decides what to do (no hosted sign-in without an auth address, for instance).
//
//   setting            environment variable        config file key
//   apiBaseUrl         OVRA_API_BASE_URL           "api_base_url"
//   authUrl            OVRA_AUTH_URL               "auth_url"
//   authClientKey      OVRA_AUTH_CLIENT_KEY        "auth_client_key"
//   receiptBaseUrl     OVRA_RECEIPT_BASE_URL       "receipt_base_url"    public receipt pages
//   webUrl             OVRA_WEB_URL                "web_url"             the maker's web site and dashboard
//   messagingUrl       OVRA_MESSAGING_URL          "messaging_url"       click-to-chat address of the messaging app
//
// The config file is the one named by OVRA_CONFIG, else "config.json" in the app's config location.
// Addresses lose any trailing "/", so callers append paths that start with "/".
struct AppConfig final {
    QString apiBaseUrl;
    QString authUrl;
    QString authClientKey;
    QString receiptBaseUrl;
    QString webUrl;
    QString messagingUrl;

    // The configuration of this process: the system environment and its config file.
    [[nodiscard]] static AppConfig fromEnvironment();

    // The API base address of this process, without a trailing "/".
    [[nodiscard]] static QString resolveBaseUrl();

    // The configuration from an explicit environment and config file path (an empty path reads no file).
    // A missing, unreadable or malformed file, or a value that is not a text, counts as not given.
    [[nodiscard]] static AppConfig load(const QProcessEnvironment &environment, const QString &configFilePath);

    // The config file that fromEnvironment reads for the given environment.
    [[nodiscard]] static QString configFilePath(const QProcessEnvironment &environment);

    [[nodiscard]] bool hasHostedAuth() const { return !authUrl.isEmpty() && !authClientKey.isEmpty(); }

    bool operator==(const AppConfig &) const = default;
};

}  // namespace ovra

#pragma once

// The business owner's e-mail sign-in, used only to pair a device from the owner's account. The owner's access
// token authorises the two pairing-by-account requests; staff never use this sign-in.
//
//   auto auth = scope.read(ownerAuthProvider);
//   if (!auth->available()) ...                       // not configured in this build
//   co_await auth->sendCode(email);                    // NoOvraAccountException for an unknown address
//   const QString token = co_await auth->verifyCode(email, code);
//   ... pair ...
//   detach(auth->signOutLocal(), ...);                 // never fails

#include "core/config/app_config.h"
#include "core/owner_auth/hosted_auth_client.h"
#include "core/state/cells/cells.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>

namespace ovra {

// The service has no account for the address, or does not allow code sign-in for it.
class NoOvraAccountException : public std::exception {
public:
    [[nodiscard]] const char *what() const noexcept override { return "NoOvraAccountException"; }
};

// Whether a refusal of the service means "no account for this address".
[[nodiscard]] bool isNoAccountError(const QString &code, const QString &message);

class OwnerAuth : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~OwnerAuth() override = default;

    // True when the hosted authentication client is set up and can be reached.
    [[nodiscard]] virtual bool available() const = 0;
    // Asks the service to e-mail a one-time code; no account is created for an unknown address.
    // Throws NoOvraAccountException, or the service's error unchanged.
    virtual QCoro::Task<> sendCode(QString email) = 0;
    // Checks the code and gives the access token of the new session. Throws StateError "No session" when the
    // service accepted the code without giving a session, else the service's error unchanged.
    virtual QCoro::Task<QString> verifyCode(QString email, QString code) = 0;
    // The access token of the owner's current session on this device.
    [[nodiscard]] virtual std::optional<QString> currentToken() const = 0;
    // Ends the owner's session on this device. Never fails: a failure is one console line.
    virtual QCoro::Task<> signOutLocal() = 0;

signals:
    // The stream of access tokens: one for each new sign-in (refreshes and sign-outs are not reported).
    void tokens(const QString &accessToken);
    // `available` may have changed (the client finished setting up).
    void availableChanged();
};

// The owner sign-in over the hosted authentication client that the app entry set up. Without a client, or
// before it is ready, it is unavailable: no token, no events, and sign-out does nothing.
class SupabaseOwnerAuth final : public OwnerAuth {
    Q_OBJECT
public:
    SupabaseOwnerAuth(AppConfig config, std::shared_ptr<HostedAuthClient> client, QObject *parent = nullptr);

    [[nodiscard]] bool available() const override { return auth_() != nullptr; }
    QCoro::Task<> sendCode(QString email) override;
    QCoro::Task<QString> verifyCode(QString email, QString code) override;
    [[nodiscard]] std::optional<QString> currentToken() const override;
    QCoro::Task<> signOutLocal() override;

    [[nodiscard]] const AppConfig &config() const { return config_; }

private:
    // The client when it is set up, else null.
    [[nodiscard]] HostedAuthClient *auth_() const;

    AppConfig config_;
    std::shared_ptr<HostedAuthClient> client_;
};

// The process's hosted authentication client: none unless the app entry gives one (it does when the
// configuration has the service's address and client key).
extern const Cell<std::shared_ptr<HostedAuthClient>> hostedAuthClientProvider;

// The owner sign-in: a SupabaseOwnerAuth over the configuration and the hosted client.
extern const Cell<std::shared_ptr<OwnerAuth>> ownerAuthProvider;

// The hosted authentication client for a configuration, or none when it lacks the address or the key. The
// session is kept in `store`. Not yet set up: call initialize().
[[nodiscard]] std::shared_ptr<HostedAuthClient> makeHostedAuthClient(const AppConfig &config,
                                                                     std::shared_ptr<SecretStore> store);

}  // namespace ovra

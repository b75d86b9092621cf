#pragma once

// A small client of the hosted authentication service's REST interface, for the owner's e-mail sign-in:
//
//   POST <url>/auth/v1/otp                              e-mail a one-time code (no account is ever created here)
//   POST <url>/auth/v1/verify                           check the code; the answer is a session
//   POST <url>/auth/v1/token?grant_type=refresh_token   a fresh session for a refresh token
//   POST <url>/auth/v1/token?grant_type=pkce            a session for the code of the e-mailed link (PKCE)
//   POST <url>/auth/v1/logout?scope=local               end this device's session on the service
//
// Every request carries the anonymous client key as "apikey". The session (access and refresh token) is held in
// memory and, when a secret store is given, in the secure store: never in a plain file and never in a log line.
// A refused request raises HostedAuthException with the service's error code and message; a request that got
// no answer raises ApiException "OFFLINE" (status 0), the same failure as the staff API's.

#include "core/api/http_transport.h"
#include "core/data/secret_store.h"
#include "core/models/json_fwd.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ovra {

// A refusal of the hosted authentication service. `code` is its error code ("otp_disabled",
// "otp_expired", ...; empty when it sent none), `message` its message, `status` the HTTP status.
class HostedAuthException : public std::exception {
public:
    HostedAuthException(int status, QString code, QString message);

    [[nodiscard]] int status() const noexcept { return status_; }
    [[nodiscard]] const QString &code() const noexcept { return code_; }
    [[nodiscard]] const QString &message() const noexcept { return message_; }
    [[nodiscard]] const char *what() const noexcept override { return what_.c_str(); }

private:
    int status_;
    QString code_;
    QString message_;
    std::string what_;
};

// The owner's session with the service. No text form: it holds secrets.
struct HostedAuthSession {
    QString accessToken;
    QString refreshToken;
    QDateTime expiresAt;  // UTC; invalid when the service gave no lifetime
    QString userId;
    QString email;

    // Reads a session answer ({"access_token", "refresh_token", "expires_in" | "expires_at", "user"}); nothing
    // when it has no access token. `now` dates a relative "expires_in".
    [[nodiscard]] static std::optional<HostedAuthSession> fromJson(const Json &json, const QDateTime &now);
    [[nodiscard]] Json toJson() const;
    // True when the access token's lifetime is known and over at `now`.
    [[nodiscard]] bool expiredAt(const QDateTime &now) const { return expiresAt.isValid() && now >= expiresAt; }

    bool operator==(const HostedAuthSession &) const = default;
};

// The PKCE pair of one sign-in: a random code verifier kept on the device and its S256 challenge sent out.
struct PkcePair {
    QString verifier;   // 43 characters of base64url (32 random bytes from the system's secure generator)
    QString challenge;  // base64url of the SHA-256 of the verifier, without padding
};
[[nodiscard]] PkcePair makePkcePair();
[[nodiscard]] QString pkceChallengeFor(const QString &verifier);

struct HostedAuthOptions {
    QString url;     // the service's address, without a trailing "/"
    QString apiKey;  // the anonymous client key (public by design; still never logged)
    std::shared_ptr<HttpTransport> transport;
    std::shared_ptr<SecretStore> store;  // where the session is kept between starts; memory only when absent
    std::function<QDateTime()> now;      // UTC; the system clock when empty
};

class HostedAuthClient final : public QObject {
    Q_OBJECT
public:
    // The secure-store key of the owner's session.
    static constexpr const char *kSessionKey = "owner_auth_session";

    explicit HostedAuthClient(HostedAuthOptions options, QObject *parent = nullptr);
    ~HostedAuthClient() override;

    // Checks the address and takes over a session kept from an earlier start: an expired one is refreshed, and
    // dropped when that fails. Throws std::invalid_argument for an address that is not https (plain http only on
    // this machine's loopback) or a missing key;
    // a secret store that cannot be read leaves the client without a session. Marks the client ready.
    QCoro::Task<> initialize();
    [[nodiscard]] bool ready() const { return ready_; }

    // Asks the service to e-mail a one-time code to `email`. With `createUser` false an unknown address gets no
    // new account (the service refuses). A new PKCE verifier is made for the link in the e-mail.
    QCoro::Task<> signInWithOtp(QString email, bool createUser, std::optional<QString> redirectTo = std::nullopt);

    // Checks an e-mailed code. A reply with a session makes it the current one (signedIn); a reply without one
    // gives nothing and changes nothing.
    QCoro::Task<std::optional<HostedAuthSession>> verifyEmailOtp(QString email, QString token);

    // Takes the code of the e-mailed link with the verifier of the last code request (signedIn).
    QCoro::Task<HostedAuthSession> exchangeCodeForSession(QString authCode);

    // Replaces the current session by a fresh one for its refresh token (tokenRefreshed). Without a session,
    // or when the service refuses the refresh token, the session is dropped and the error rises.
    QCoro::Task<> refreshSession();

    // Ends the session on this device: it is dropped from memory and the secure store at once (signedOut),
    // then the service is told to revoke it. A failure of either is raised after the local drop.
    QCoro::Task<> signOut();

    // The current session, when there is one and its access token has not expired.
    [[nodiscard]] std::optional<HostedAuthSession> currentSession() const;

signals:
    void readyChanged(bool ready);
    void signedIn(const QString &accessToken);
    void tokenRefreshed(const QString &accessToken);
    void signedOut();

private:
    [[nodiscard]] QDateTime now_() const;
    [[nodiscard]] HttpRequest request_(const QString &path, const Json &body,
                                       const std::optional<QString> &bearer = std::nullopt) const;
    QCoro::Task<Json> post_(QString path, Json body, std::optional<QString> bearer = std::nullopt);
    QCoro::Task<> adopt_(HostedAuthSession session);
    QCoro::Task<> forget_();

    HostedAuthOptions options_;
    std::optional<HostedAuthSession> session_;
    std::optional<QString> codeVerifier_;
    bool ready_ = false;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace ovra

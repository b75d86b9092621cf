#pragma once

// An in-process stand-in for the hosted authentication service's REST interface (e-mail one-time codes, PKCE,
// sessions): a real HTTP server on 127.0.0.1 with accounts in memory. It "e-mails" a code by keeping it, so a
// test reads it back with sentCode(); it never creates an account for an unknown address.
//
//   ovra::test::FakeAuth auth;                          // random port, client key "anon-key"
//   auth.addAccount("owner@shop.do", "owner-token");    // the access token each sign-in of this account gets
//   ... sendCode("owner@shop.do") ...
//   const QString code = *auth.sentCode("owner@shop.do");
//   auth.failNext(FakeAuthFault::raw(500, "<html>"));   // the next request fails so

#include "core/models/json.h"

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrlQuery>

#include <deque>
#include <map>
#include <optional>
#include <set>
#include <vector>

class QTcpSocket;

namespace ovra::test {

struct FakeAuthRequest {
    QString method;
    QString path;  // e.g. "/auth/v1/otp"
    QUrlQuery query;
    QList<std::pair<QByteArray, QByteArray>> headers;
    Json body;  // null when empty or not JSON

    [[nodiscard]] QByteArray header(const QByteArray &name) const;  // empty when absent
};

struct FakeAuthFault {
    enum class Kind { Raw, Hang, Drop };
    Kind kind = Kind::Raw;
    int status = 500;
    QByteArray body;
    QByteArray contentType = "application/json";
    QString path;  // only requests to this path (empty: any)

    static FakeAuthFault raw(int status, QByteArray body, QByteArray contentType = "application/json");
    // The service's own error shape: {"code", "error_code", "msg"}.
    static FakeAuthFault error(int status, const QString &errorCode, const QString &message);
    static FakeAuthFault hang();
    static FakeAuthFault drop();
    FakeAuthFault on(QString onlyPath) const;
};

class FakeAuth final : public QAbstractHttpServer {
    Q_OBJECT
public:
    explicit FakeAuth(QString apiKey = QStringLiteral("anon-key"), quint16 port = 0, QObject *parent = nullptr);
    ~FakeAuth() override;

    [[nodiscard]] QString baseAddress() const;  // "http://127.0.0.1:<port>"
    [[nodiscard]] quint16 port() const { return port_; }
    [[nodiscard]] const QString &apiKey() const { return apiKey_; }

    // An existing account. Each sign-in of it is given `accessToken` (a fresh made-up one when empty).
    void addAccount(const QString &email, const QString &accessToken = {});
    // The last code e-mailed to the address and not used yet.
    [[nodiscard]] std::optional<QString> sentCode(const QString &email) const;
    // A code for the e-mailed link, bound to the PKCE challenge of the last code request of the address.
    [[nodiscard]] std::optional<QString> linkCode(const QString &email) const;
    // Every access token handed out and not revoked or replaced.
    [[nodiscard]] bool liveAccessToken(const QString &token) const { return liveAccess_.count(token) > 0; }
    [[nodiscard]] int revokedSessions() const { return revoked_; }

    // Lifetime of the sessions handed out, in seconds.
    int expiresInSeconds = 3600;
    // When set, a correct code is accepted with an answer that holds no session.
    bool verifyWithoutSession = false;

    void failNext(FakeAuthFault fault, int times = 1);

signals:
    // A code was "e-mailed" (the demo server prints it: this fake's mailbox).
    void codeSent(const QString &email, const QString &code);

public:
    [[nodiscard]] const std::vector<FakeAuthRequest> &requests() const { return requests_; }
    [[nodiscard]] const FakeAuthRequest &lastRequest() const;

private:
    struct Account {
        QString accessToken;
        QString code;
        QString challenge;
        QString linkCode;
    };
    struct Answer {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
    };

    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;
    Answer route_(const FakeAuthRequest &request);
    Answer session_(const QString &email);
    static void write_(QTcpSocket *socket, const Answer &answer);

    QString apiKey_;
    quint16 port_ = 0;
    std::map<QString, Account> accounts_;       // by lower-case e-mail
    std::map<QString, QString> refreshTokens_;  // refresh token -> e-mail
    std::map<QString, QString> accessOwners_;   // access token -> refresh token of its session
    std::set<QString> liveAccess_;
    std::deque<FakeAuthFault> faults_;
    std::vector<FakeAuthRequest> requests_;
    int sequence_ = 0;
    int revoked_ = 0;
};

}  // namespace ovra::test

/*
 * Answers the sign-in client's HTTP calls from a few maps. handleRequest records a request, lets
 * at most one queued fault answer it, and otherwise sends what route_ returns through write_. A
 * code request stores one-time secrets on the account; redeeming one of them, or a refresh token,
 * ends in session_, which fills accessOwners_, refreshTokens_ and liveAccess_ together, and logout
 * removes those entries. E-mail addresses are lowered before they serve as keys, so the maps agree
 * on them. An empty string stands for "none" in the stored codes and challenges.
 */
#include "fake_auth/fake_auth.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHttpServerRequest>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QUrl>

#include <stdexcept>

namespace ovra::test {
using namespace Qt::StringLiterals;

namespace {

// Gives an empty string for a body that is not an object, a missing field or a field of another
// type, so route_ treats all three as absent.
QString str(const Json &json, const char *key) {
    if (!json.is_object()) return {};
    const auto it = json.find(key);
    return it != json.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

QByteArray errorBody(int status, const QString &errorCode, const QString &message) {
    return QByteArray::fromStdString(
        Json{{"code", status}, {"error_code", errorCode.toStdString()}, {"msg", message.toStdString()}}.dump());
}

// A status without a case still gets a complete status line: the 405 of route_ goes out as "405
// Status".
QByteArray reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 204:
            return "No Content";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 422:
            return "Unprocessable Entity";
        case 429:
            return "Too Many Requests";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

}  // namespace

QByteArray FakeAuthRequest::header(const QByteArray &name) const {
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

FakeAuthFault FakeAuthFault::raw(int status, QByteArray body, QByteArray contentType) {
    FakeAuthFault f;
    f.kind = Kind::Raw;
    f.status = status;
    f.body = std::move(body);
    f.contentType = std::move(contentType);
    return f;
}

FakeAuthFault FakeAuthFault::error(int status, const QString &errorCode, const QString &message) {
    return raw(status, errorBody(status, errorCode, message));
}

FakeAuthFault FakeAuthFault::hang() {
    FakeAuthFault f;
    f.kind = Kind::Hang;
    return f;
}

FakeAuthFault FakeAuthFault::drop() {
    FakeAuthFault f;
    f.kind = Kind::Drop;
    return f;
}

FakeAuthFault FakeAuthFault::on(QString onlyPath) const {
    FakeAuthFault f = *this;
    f.path = std::move(onlyPath);
    return f;
}

FakeAuth::FakeAuth(QString apiKey, quint16 port, QObject *parent) : QAbstractHttpServer(parent), apiKey_(apiKey) {
    // Port 0 lets the system choose a free one; port_ keeps the port really bound, which
    // baseAddress() needs.
    port_ = listen(QHostAddress::LocalHost, port);
    if (port_ == 0) throw std::runtime_error("the fake sign-in service could not listen on 127.0.0.1");
}

FakeAuth::~FakeAuth() = default;

QString FakeAuth::baseAddress() const {
    return u"http://127.0.0.1:%1"_s.arg(port_);
}

void FakeAuth::addAccount(const QString &email, const QString &accessToken) {
    accounts_[email.toLower()].accessToken = accessToken;
}

std::optional<QString> FakeAuth::sentCode(const QString &email) const {
    const auto it = accounts_.find(email.toLower());
    if (it == accounts_.end() || it->second.code.isEmpty()) return std::nullopt;
    return it->second.code;
}

std::optional<QString> FakeAuth::linkCode(const QString &email) const {
    const auto it = accounts_.find(email.toLower());
    if (it == accounts_.end() || it->second.linkCode.isEmpty()) return std::nullopt;
    return it->second.linkCode;
}

void FakeAuth::failNext(FakeAuthFault fault, int times) {
    for (int i = 0; i < times; ++i) faults_.push_back(fault);
}

// The reference points into requests_, so copy it before another request arrives, since growth of
// the vector can move the elements.
const FakeAuthRequest &FakeAuth::lastRequest() const {
    if (requests_.empty()) throw std::logic_error("the fake sign-in service has received no request");
    return requests_.back();
}

void FakeAuth::write_(QTcpSocket *socket, const Answer &answer) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reason(answer.status) + "\r\n";
    if (!answer.contentType.isEmpty()) out += "Content-Type: " + answer.contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n\r\n";
    out += answer.body;
    socket->write(out);
}

void FakeAuth::missingHandler(const QHttpServerRequest &, QTcpSocket *socket) {
    write_(socket, {404, errorBody(404, u"not_found"_s, u"Not found"_s)});
}

bool FakeAuth::handleRequest(const QHttpServerRequest &httpRequest, QTcpSocket *socket) {
    FakeAuthRequest request;
    request.method = httpRequest.method() == QHttpServerRequest::Method::Post  ? u"POST"_s
                     : httpRequest.method() == QHttpServerRequest::Method::Get ? u"GET"_s
                                                                               : u"OTHER"_s;
    request.path = httpRequest.url().path();
    request.query = httpRequest.query();
    request.headers = httpRequest.headers();
    const QByteArray raw = httpRequest.body();
    if (!raw.isEmpty()) {
        request.body = Json::parse(raw.constBegin(), raw.constEnd(), nullptr, false);
        // Parsing without exceptions marks bad JSON as discarded; turned into null here, it reads
        // like an empty body in str() and in tests.
        if (request.body.is_discarded()) request.body = nullptr;
    }
    // Recorded before any fault applies, so tests also see requests that were hung, dropped or
    // refused.
    requests_.push_back(request);

    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        // A fault for another path is skipped but stays queued: with one for /auth/v1/otp ahead of
        // an unrestricted one, a /auth/v1/verify request takes the second.
        if (!it->path.isEmpty() && it->path != request.path) continue;
        // Copied because erase destroys the element; every case then returns, so the loop never
        // uses the stale iterator.
        const FakeAuthFault fault = *it;
        faults_.erase(it);
        switch (fault.kind) {
            case FakeAuthFault::Kind::Raw:
                write_(socket, {fault.status, fault.body, fault.contentType});
                return true;
            case FakeAuthFault::Kind::Hang:
                return true;
            case FakeAuthFault::Kind::Drop:
                socket->abort();
                return true;
        }
    }
    write_(socket, route_(request));
    return true;
}

FakeAuth::Answer FakeAuth::session_(const QString &email) {
    // Callers pass a lower-case key already in accounts_; operator[] would otherwise create an
    // account.
    Account &account = accounts_[email];
    // One counter numbers access, refresh and link tokens alike: on a new server a first sign-in
    // without a fixed token gets owner-at-1 and owner-rt-2, but 2 and 3 if a link request took 1
    // before it.
    const QString access = account.accessToken.isEmpty() ? u"owner-at-%1"_s.arg(++sequence_) : account.accessToken;
    const QString refresh = u"owner-rt-%1"_s.arg(++sequence_);
    refreshTokens_[refresh] = email;
    accessOwners_[access] = refresh;
    liveAccess_.insert(access);
    const Json body = {
        {"access_token", access.toStdString()},
        {"token_type", "bearer"},
        {"expires_in", expiresInSeconds},
        {"expires_at", QDateTime::currentSecsSinceEpoch() + expiresInSeconds},
        {"refresh_token", refresh.toStdString()},
        {"user", {{"id", u"user-%1"_s.arg(qHash(email)).toStdString()}, {"email", email.toStdString()}}}};
    return {200, QByteArray::fromStdString(body.dump())};
}

FakeAuth::Answer FakeAuth::route_(const FakeAuthRequest &request) {
    // The key is checked before method and path, so a wrong key gives 401 even on an unknown path.
    // Queued faults come earlier still.
    if (request.header("apikey") != apiKey_.toUtf8()) return {401, R"({"message":"Invalid API key"})"};
    if (request.method != u"POST"_s) return {405, errorBody(405, u"method_not_allowed"_s, u"Method not allowed"_s)};
    const Json &body = request.body;

    if (request.path == u"/auth/v1/otp"_s) {
        const QString email = str(body, "email").toLower();
        if (email.isEmpty()) return {400, errorBody(400, u"validation_failed"_s, u"An email address is required"_s)};
        const auto it = accounts_.find(email);
        const bool create = body.is_object() && body.value("create_user", true);
        if (it == accounts_.end()) {
            if (!create) return {422, errorBody(422, u"otp_disabled"_s, u"Signups not allowed for otp"_s)};
            return {403, errorBody(403, u"signup_disabled"_s, u"This fake creates no accounts"_s)};
        }
        // The upper bound is exclusive, so the code runs from 10000000 to 99999999 and has eight
        // digits with no leading zero. A new request replaces the previous code.
        it->second.code = QString::number(QRandomGenerator::global()->bounded(10000000, 100000000));
        it->second.challenge = str(body, "code_challenge");
        it->second.linkCode = it->second.challenge.isEmpty() ? QString() : u"link-%1"_s.arg(++sequence_);
        emit codeSent(email, it->second.code);
        return {200, "{}"};
    }
    if (request.path == u"/auth/v1/verify"_s) {
        const QString email = str(body, "email").toLower();
        const auto it = accounts_.find(email);
        // The isEmpty test matters after a code is used: the stored code is then empty and would
        // equal a missing token.
        if (str(body, "type") != u"email"_s || it == accounts_.end() || it->second.code.isEmpty() ||
            str(body, "token") != it->second.code)
            return {403, errorBody(403, u"otp_expired"_s, u"Token has expired or is invalid"_s)};
        // Cleared before the session choice, so the code works once even when verifyWithoutSession
        // is set.
        it->second.code.clear();
        if (verifyWithoutSession) return {200, R"({"user":null,"session":null})"};
        return session_(email);
    }
    if (request.path == u"/auth/v1/token"_s) {
        const QString grant = request.query.queryItemValue(u"grant_type"_s);
        if (grant == u"refresh_token"_s) {
            const auto it = refreshTokens_.find(str(body, "refresh_token"));
            if (it == refreshTokens_.end())
                return {400, errorBody(400, u"refresh_token_not_found"_s,
                                       u"Invalid Refresh Token: Refresh Token Not Found"_s)};
            // Copied before the erase frees it. The old token is gone before session_ issues the
            // next, so each refresh token works once.
            const QString email = it->second;
            refreshTokens_.erase(it);
            return session_(email);
        }
        if (grant == u"pkce"_s) {
            const QString code = str(body, "auth_code");
            for (auto &[email, account] : accounts_) {
                // Skipping empty links keeps a missing auth_code from matching an account without
                // one.
                if (account.linkCode.isEmpty() || account.linkCode != code) continue;
                const QByteArray verifier = str(body, "code_verifier").toLatin1();
                // PKCE's S256 method: the 32-byte digest becomes 43 base64url characters once the
                // padding is dropped, and must equal the stored challenge text exactly. A mismatch
                // keeps the link, so a retry with the right verifier succeeds.
                const QString challenge =
                    QString::fromLatin1(QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
                                            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
                if (challenge != account.challenge)
                    return {400, errorBody(400, u"bad_code_verifier"_s, u"code challenge does not match"_s)};
                account.linkCode.clear();
                return session_(email);
            }
            return {404, errorBody(404, u"flow_state_not_found"_s, u"invalid flow state, no valid flow state found"_s)};
        }
        return {400, errorBody(400, u"validation_failed"_s, u"unsupported_grant_type"_s)};
    }
    if (request.path == u"/auth/v1/logout"_s) {
        const QByteArray auth = request.header("Authorization");
        // Without the prefix the token is empty, which liveAccess_ never holds, because session_
        // makes one up for an empty accessToken.
        const QString access = QString::fromUtf8(auth.startsWith("Bearer ") ? auth.mid(7) : QByteArray());
        if (!liveAccess_.count(access)) return {401, errorBody(401, u"bad_jwt"_s, u"invalid JWT"_s)};
        liveAccess_.erase(access);
        // The owner entry must be read before it is erased; with the refresh token gone, a later
        // refresh with it gets 400.
        refreshTokens_.erase(accessOwners_[access]);
        accessOwners_.erase(access);
        ++revoked_;
        return {204, {}, {}};
    }
    return {404, errorBody(404, u"not_found"_s, u"Not found"_s)};
}

}  // namespace ovra::test

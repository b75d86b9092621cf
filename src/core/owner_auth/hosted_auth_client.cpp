/*
 * Signs an owner in against a hosted auth service over HTTP and keeps the resulting session in
 * memory and, when a store is given, on the device. initialize() restores a stored session first.
 * A sign-in then runs through signInWithOtp and either verifyEmailOtp or exchangeCodeForSession;
 * both hand the session to adopt_, while refreshSession and signOut drop it through forget_.
 * Requests go through post_, which turns failures into exceptions. Since the client may be
 * destroyed while a coroutine is suspended, methods that use members after a co_await hold a weak
 * reference to alive_ and check it first.
 */
#include "core/owner_auth/hosted_auth_client.h"

#include "core/api/api_error.h"
#include "core/models/json.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QUrl>
#include <QUrlQuery>

#include <array>
#include <stdexcept>

namespace ovra {
using namespace Qt::StringLiterals;

namespace {

// Gives an empty string for a body that is not an object, a missing key or a value that is not a
// string, so callers can probe replies of unknown shape without catching. A numeric "code", for
// instance, reads as empty.
QString text(const Json &json, const char *key) {
    if (!json.is_object()) return {};
    const auto it = json.find(key);
    if (it == json.end() || !it->is_string()) return {};
    return QString::fromStdString(it->get<std::string>());
}

QByteArray base64Url(const QByteArray &bytes) {
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// The service speaks two error shapes: {"error_code", "msg"} and the older {"error", "error_description"};
// a gateway in front of it may answer {"message"} or something that is not JSON at all.
HostedAuthException refusalOf(const HttpResult &result) {
    // The first non-empty field wins, for code and message separately. {"error": "invalid_grant",
    // "error_description": "expired"} gives the code "invalid_grant" and the message "expired";
    // {"error": "x"} gives "x" for both; an HTML page with status 502 gives an empty code and
    // "HTTP 502".
    const Json body =
        parseJson(std::string_view(result.body.constData(), static_cast<std::size_t>(result.body.size())));
    QString code = text(body, "error_code");
    if (code.isEmpty()) code = text(body, "code");
    if (code.isEmpty()) code = text(body, "error");
    QString message;
    for (const char *key : {"msg", "message", "error_description", "error"}) {
        message = text(body, key);
        if (!message.isEmpty()) break;
    }
    if (message.isEmpty()) message = u"HTTP %1"_s.arg(result.status);
    return HostedAuthException(result.status, code, message);
}

}  // namespace

// what_ is built from the members because the parameters have been moved from by then; this needs
// status_, code_ and message_ to be declared before what_ in the class.
HostedAuthException::HostedAuthException(int status, QString code, QString message)
    : status_(status),
      code_(std::move(code)),
      message_(std::move(message)),
      what_(u"HostedAuthException(%1, %2): %3"_s.arg(code_).arg(status_).arg(message_).toStdString()) {}

// Reads both a service reply and a record written by toJson. Only the access token is required;
// without it there is no session. A missing refresh token stays empty, which refreshSession later
// treats as having no session.
std::optional<HostedAuthSession> HostedAuthSession::fromJson(const Json &json, const QDateTime &now) {
    if (!json.is_object()) return std::nullopt;
    HostedAuthSession session;
    session.accessToken = text(json, "access_token");
    if (session.accessToken.isEmpty()) return std::nullopt;
    session.refreshToken = text(json, "refresh_token");
    const auto expiresAt = json.find("expires_at");
    const auto expiresIn = json.find("expires_in");
    // An absolute expiry wins over a relative one. With only expires_in = 3600 and now at 12:00:00
    // UTC, the session ends at 13:00:00 UTC. With neither, expiresAt is left as it was
    // constructed.
    if (expiresAt != json.end() && expiresAt->is_number()) {
        session.expiresAt = QDateTime::fromSecsSinceEpoch(expiresAt->get<qint64>(), Qt::UTC);
    } else if (expiresIn != json.end() && expiresIn->is_number()) {
        session.expiresAt = now.toUTC().addSecs(expiresIn->get<qint64>());
    }
    if (const auto user = json.find("user"); user != json.end() && user->is_object()) {
        session.userId = text(*user, "id");
        session.email = text(*user, "email");
    }
    return session;
}

Json HostedAuthSession::toJson() const {
    Json json = Json::object();
    json["access_token"] = accessToken.toStdString();
    json["refresh_token"] = refreshToken.toStdString();
    // Stored as an absolute time, so reading the record back later does not extend the session.
    if (expiresAt.isValid()) json["expires_at"] = expiresAt.toSecsSinceEpoch();
    json["user"] = {{"id", userId.toStdString()}, {"email", email.toStdString()}};
    return json;
}

// The hash is taken over the verifier's text, not over the random bytes behind it, because the
// text is what exchangeCodeForSession sends for the service to compare.
QString pkceChallengeFor(const QString &verifier) {
    return QString::fromLatin1(base64Url(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)));
}

PkcePair makePkcePair() {
    // Eight 32-bit words are 32 random bytes, which give 43 base64url characters once the padding
    // is dropped.
    std::array<quint32, 8> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray bytes(reinterpret_cast<const char *>(words.data()), qsizetype(sizeof(words)));
    PkcePair pair;
    pair.verifier = QString::fromLatin1(base64Url(bytes));
    pair.challenge = pkceChallengeFor(pair.verifier);
    return pair;
}

// Trailing slashes are cut because the request paths begin with one.
HostedAuthClient::HostedAuthClient(HostedAuthOptions options, QObject *parent)
    : QObject(parent), options_(std::move(options)) {
    while (options_.url.endsWith(u'/')) options_.url.chop(1);
    if (!options_.transport) options_.transport = std::make_shared<NetworkTransport>();
}

HostedAuthClient::~HostedAuthClient() = default;

// An injected clock takes precedence over the system one; either way the result is in UTC.
QDateTime HostedAuthClient::now_() const {
    return options_.now ? options_.now().toUTC() : QDateTime::currentDateTimeUtc();
}

// Refuses a bad address or an empty key with std::invalid_argument before anything is read or
// sent. Failures to read or renew a stored session are only logged, and the client still becomes
// ready, without a session.
QCoro::Task<> HostedAuthClient::initialize() {
    // The owner's code and tokens travel only over TLS; plain http is allowed for this machine alone (a local
    // stand-in of the service).
    const QUrl url(options_.url);
    const bool loopback = url.host() == u"localhost"_s || QHostAddress(url.host()).isLoopback();
    if (!url.isValid() || url.host().isEmpty() ||
        !(url.scheme() == u"https"_s || (url.scheme() == u"http"_s && loopback)))
        throw std::invalid_argument("the hosted sign-in address must be an https address");
    if (options_.apiKey.isEmpty()) throw std::invalid_argument("the hosted sign-in client key is missing");

    std::weak_ptr<int> alive = alive_;
    std::optional<HostedAuthSession> kept;
    if (options_.store) {
        try {
            const auto stored = co_await options_.store->read(QString::fromLatin1(kSessionKey));
            if (alive.expired()) co_return;
            if (stored) {
                const QByteArray raw = stored->toUtf8();
                kept = HostedAuthSession::fromJson(
                    parseJson(std::string_view(raw.constData(), static_cast<std::size_t>(raw.size()))), now_());
            }
        } catch (const std::exception &e) {
            if (alive.expired()) co_return;
            qWarning().noquote() << u"Owner session could not be read: "_s + QString::fromUtf8(e.what());
        }
    }
    if (kept) {
        // Set before the expiry check because refreshSession takes the refresh token from
        // session_.
        session_ = kept;
        if (kept->expiredAt(now_())) {
            try {
                co_await refreshSession();
            } catch (const std::exception &e) {
                if (alive.expired()) co_return;
                // refreshSession dropped the session already.
                qWarning().noquote() << u"Owner session could not be renewed: "_s + QString::fromUtf8(e.what());
            }
            if (alive.expired()) co_return;
        }
    }
    ready_ = true;
    emit readyChanged(true);
}

HttpRequest HostedAuthClient::request_(const QString &path, const Json &body,
                                       const std::optional<QString> &bearer) const {
    // The client key always goes into "apikey". It also serves as the bearer unless an owner's
    // access token is given, as signOut does.
    HttpRequest request;
    request.method = "POST";
    request.url = QUrl(options_.url + path);
    const QByteArray key = options_.apiKey.toUtf8();
    request.headers = {{"apikey", key},
                       {"Authorization", "Bearer " + (bearer ? bearer->toUtf8() : key)},
                       {"Content-Type", "application/json"},
                       {"Accept", "application/json"}};
    request.body = QByteArray::fromStdString(body.dump());
    return request;
}

// The arguments are taken by value so that the coroutine owns them while suspended. No answer
// throws ApiException with "OFFLINE", and a status outside 200 to 299 throws HostedAuthException.
// A successful reply with an empty or unparsable body gives a null Json, which fromJson reads as
// no session.
QCoro::Task<Json> HostedAuthClient::post_(QString path, Json body, std::optional<QString> bearer) {
    const std::shared_ptr<HttpTransport> transport = options_.transport;  // outlives this call
    const HttpResult result = co_await transport->send(request_(path, body, bearer));
    if (!result.answered) throw ApiException(u"OFFLINE"_s, result.failure, 0);
    if (result.status < 200 || result.status >= 300) throw refusalOf(result);
    if (result.body.trimmed().isEmpty()) co_return Json();
    const Json json =
        parseJson(std::string_view(result.body.constData(), static_cast<std::size_t>(result.body.size())));
    co_return json.is_discarded() ? Json() : json;
}

QCoro::Task<> HostedAuthClient::signInWithOtp(QString email, bool createUser, std::optional<QString> redirectTo) {
    std::weak_ptr<int> alive = alive_;
    const PkcePair pkce = makePkcePair();
    Json body = Json::object();
    body["email"] = email.toStdString();
    body["create_user"] = createUser;
    body["data"] = Json::object();
    body["code_challenge"] = pkce.challenge.toStdString();
    body["code_challenge_method"] = std::string("s256");
    QString path = u"/auth/v1/otp"_s;
    if (redirectTo && !redirectTo->isEmpty()) {
        QUrlQuery query;
        // Encoded beforehand so that an "&" inside the address becomes %26 and does not start
        // another query item.
        query.addQueryItem(u"redirect_to"_s, QString::fromLatin1(QUrl::toPercentEncoding(*redirectTo)));
        path += u'?' + query.toString(QUrl::FullyEncoded);
    }
    co_await post_(path, std::move(body));
    if (alive.expired()) co_return;
    // Kept only once the service has accepted the request, so a failed one leaves the earlier
    // verifier in place. It lives in this object alone, so the code must be exchanged by the same
    // client.
    codeVerifier_ = pkce.verifier;
}

// Gives nullopt when the service answers successfully but without an access token; refusals and
// network failures are thrown. signedIn is emitted after adopt_, so its receivers already find the
// session in place.
QCoro::Task<std::optional<HostedAuthSession>> HostedAuthClient::verifyEmailOtp(QString email, QString token) {
    std::weak_ptr<int> alive = alive_;
    Json body = Json::object();
    body["type"] = std::string("email");
    body["email"] = email.toStdString();
    body["token"] = token.toStdString();
    const Json reply = co_await post_(u"/auth/v1/verify"_s, std::move(body));
    if (alive.expired()) co_return std::nullopt;
    // Some versions of the service nest the session: {"session": {...}, "user": {...}}.
    const Json &source = reply.is_object() && reply.contains("session") ? reply.at("session") : reply;
    auto session = HostedAuthSession::fromJson(source, now_());
    if (!session) co_return std::nullopt;
    co_await adopt_(*session);
    if (alive.expired()) co_return session;
    emit signedIn(session->accessToken);
    co_return session;
}

// Needs a verifier from an earlier signInWithOtp, otherwise throws std::logic_error.
QCoro::Task<HostedAuthSession> HostedAuthClient::exchangeCodeForSession(QString authCode) {
    std::weak_ptr<int> alive = alive_;
    if (!codeVerifier_) throw std::logic_error("No code verifier");
    const QString verifier = *codeVerifier_;
    Json body = Json::object();
    body["auth_code"] = authCode.toStdString();
    body["code_verifier"] = verifier.toStdString();
    const Json reply = co_await post_(u"/auth/v1/token?grant_type=pkce"_s, std::move(body));
    if (alive.expired()) throw std::logic_error("No session");
    const auto session = HostedAuthSession::fromJson(reply, now_());
    if (!session) throw std::logic_error("No session");
    // Cleared only after a session has arrived, so a failed exchange can be tried again with the
    // same verifier.
    codeVerifier_.reset();
    co_await adopt_(*session);
    if (alive.expired()) co_return *session;
    emit signedIn(session->accessToken);
    co_return *session;
}

QCoro::Task<> HostedAuthClient::refreshSession() {
    std::weak_ptr<int> alive = alive_;
    if (!session_ || session_->refreshToken.isEmpty()) {
        co_await forget_();
        throw std::logic_error("No session");
    }
    const QString refreshToken = session_->refreshToken;
    std::optional<HostedAuthSession> fresh;
    // A co_await is not allowed inside a catch handler, so the error is carried out of it and
    // rethrown after forget_ has run.
    std::exception_ptr failure;
    try {
        Json body = Json::object();
        body["refresh_token"] = refreshToken.toStdString();
        const Json reply = co_await post_(u"/auth/v1/token?grant_type=refresh_token"_s, std::move(body));
        fresh = HostedAuthSession::fromJson(reply, now_());
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive.expired()) {
        if (failure) std::rethrow_exception(failure);
        co_return;
    }
    if (failure) {
        // Whatever went wrong, the old session is of no more use: drop it before the error rises.
        co_await forget_();
        std::rethrow_exception(failure);
    }
    if (!fresh) {
        co_await forget_();
        throw std::logic_error("No session");
    }
    co_await adopt_(*fresh);
    if (alive.expired()) co_return;
    emit tokenRefreshed(fresh->accessToken);
}

// The local session goes first, so the device is signed out even when the service cannot be
// reached. The first failure is held until both steps have been tried, then rethrown.
QCoro::Task<> HostedAuthClient::signOut() {
    std::weak_ptr<int> alive = alive_;
    // Copied because forget_ clears session_, while the logout request still needs the access
    // token.
    const std::optional<HostedAuthSession> ending = session_;
    codeVerifier_.reset();
    std::exception_ptr failure;
    try {
        co_await forget_();
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive.expired()) co_return;
    if (ending) {
        try {
            co_await post_(u"/auth/v1/logout?scope=local"_s, Json::object(), ending->accessToken);
        } catch (const HostedAuthException &e) {
            // A session the service no longer knows is ended already.
            if (e.status() != 401 && e.status() != 403 && e.status() != 404 && !failure)
                failure = std::current_exception();
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    if (failure) std::rethrow_exception(failure);
}

// An expired session is hidden here but stays in session_, so refreshSession can still use its
// refresh token.
std::optional<HostedAuthSession> HostedAuthClient::currentSession() const {
    if (!session_ || session_->expiredAt(now_())) return std::nullopt;
    return session_;
}

// Memory is updated before the store, and a failed write is only logged, so a caller may count on
// session_ being set.
QCoro::Task<> HostedAuthClient::adopt_(HostedAuthSession session) {
    session_ = session;
    if (!options_.store) co_return;
    const std::shared_ptr<SecretStore> store = options_.store;
    try {
        co_await store->write(QString::fromLatin1(kSessionKey), QString::fromStdString(session.toJson().dump()));
    } catch (const std::exception &e) {
        // The session still works in memory for this run.
        qWarning().noquote() << u"Owner session could not be kept: "_s + QString::fromUtf8(e.what());
    }
}

// signedOut is emitted only if there was a session, but the stored record is removed regardless,
// which also clears one that could not be read. Unlike in adopt_, a store failure reaches the
// caller.
QCoro::Task<> HostedAuthClient::forget_() {
    const bool had = session_.has_value();
    session_.reset();
    if (had) emit signedOut();
    if (!options_.store) co_return;
    const std::shared_ptr<SecretStore> store = options_.store;
    co_await store->remove(QString::fromLatin1(kSessionKey));
}

}  // namespace ovra

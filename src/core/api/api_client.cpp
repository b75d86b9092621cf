/*
 * Builds each staff API request, sends it through the transport and turns the answer into JSON
 * data or an ApiException. A JSON call goes through request, which awaits send_ for the raw answer
 * and gives it to read; read calls unwrap and adds the retry time. getAnswer stops after send_ and
 * leaves the reading to its caller. The credentials and the counters sent_, returned_ and
 * reported_ are shared by requests that overlap, so send_ checks after its wait that the client
 * still exists.
 */
#include "core/api/api_client.h"

#include <QDebug>
#include <QHostAddress>
#include <QUrl>
#include <QUrlQuery>

namespace ovra {
namespace {

const QString kUnexpected = QStringLiteral("The server returned something unexpected.");

QString escapeAll(const QString &text) {
    // The encoded form is pure ASCII, so Latin-1 reads it without loss: "a&b" becomes "a%26b".
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

bool holdsLineBreak(const QString &value) {
    return value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n')) || value.contains(QChar(u'\0'));
}

// Gives a reference into `object`, or to one shared null when the key is missing or `object` is no
// object at all. The caller must keep `object` alive while it uses the result.
const Json &member(const Json &object, const char *key) {
    static const Json kNull;
    if (!object.is_object()) return kNull;
    const auto it = object.find(key);
    return it == object.end() ? kNull : *it;
}

// The server sends texts here; anything else is shown in its JSON form rather than lost.
QString textOr(const Json &value, const QString &fallback) {
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    if (value.is_null()) return fallback;
    return QString::fromStdString(value.dump());
}

}  // namespace

bool isSecureApiAddress(const QString &address) {
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return false;
    if (url.scheme() == QLatin1String("https")) return true;
    // No name is looked up: a host that is not an IP literal gives a null QHostAddress, which is
    // no loopback, so of the names only "localhost" passes.
    const bool loopback = url.host() == QLatin1String("localhost") || QHostAddress(url.host()).isLoopback();
    return url.scheme() == QLatin1String("http") && loopback;
}

QString pathId(const QString &id) {
    // Percent-encoding leaves dots as they are, and a URL path reads "." and ".." as steps between
    // folders, so these two have to be refused rather than escaped.
    if (id.isEmpty() || id == QLatin1String(".") || id == QLatin1String("..")) {
        throw ApiException(QStringLiteral("INVALID_REQUEST"),
                           QStringLiteral("An id must not be empty, \".\" or \"..\"."), 0);
    }
    return escapeAll(id);
}

Json asMap(const Json &data) {
    if (data.is_object()) return data;
    if (data.is_null()) return Json::object();
    throw ApiException(QStringLiteral("INVALID_RESPONSE"), kUnexpected, 200);
}

ApiClient::ApiClient(QString baseAddress, TransportTimeouts timeouts)
    : ApiClient(std::move(baseAddress), std::make_unique<NetworkTransport>(timeouts)) {}

ApiClient::ApiClient(QString baseAddress, std::unique_ptr<HttpTransport> transport) : transport_(std::move(transport)) {
    while (baseAddress.endsWith(QLatin1Char('/'))) baseAddress.chop(1);
    baseUrl_ = baseAddress + QLatin1String(kPathPrefix);
    // The device secret and staff tokens travel only over TLS, except to this machine.
    unavailable_ = !isSecureApiAddress(baseAddress);
    if (unavailable_) {
        // A user name or password written into the address stays out of the log.
        const QString shown = QUrl(baseAddress).toDisplayString(QUrl::RemoveUserInfo);
        qWarning().noquote() << (baseAddress.isEmpty()
                                     ? QStringLiteral("Staff API unavailable: no API address is configured")
                                     : QStringLiteral(
                                           "Staff API unavailable: the address \"%1\" was refused; it must be "
                                           "an https address (plain http only to this machine)")
                                           .arg(shown));
    }
}

ApiClient::~ApiClient() = default;

std::vector<std::pair<QByteArray, QByteArray>> ApiClient::headers(const std::optional<QString> &bearer, bool device,
                                                                  bool pos, const std::optional<QString> &key) const {
    // An empty credential is no credential.
    const auto held = [](const std::optional<QString> &value) { return value && !value->isEmpty(); };
    std::vector<std::pair<QByteArray, QByteArray>> out;
    out.emplace_back("Content-Type", "application/json");
    // The two tokens share one header, so at most one is sent: a held bearer wins, and an empty
    // one falls back to the staff token.
    if (held(bearer)) {
        out.emplace_back("Authorization", "Bearer " + bearer->toUtf8());
    } else if (held(staffToken_)) {
        out.emplace_back("Authorization", "Staff " + staffToken_->toUtf8());
    }
    if (device && held(deviceSecret_)) out.emplace_back("X-Staff-Device", deviceSecret_->toUtf8());
    if (pos && held(registerId_)) out.emplace_back("X-Pos-Register", registerId_->toUtf8());
    if (key) out.emplace_back("Idempotency-Key", key->toUtf8());
    return out;
}

// Looks at the body first and the status second: an error object raises even with status 200, and
// without one a status of 400 or more raises whatever the data holds. An empty body is no
// envelope, so a 204 without content ends as "INVALID_RESPONSE".
Json ApiClient::unwrap(int status, const QByteArray &body) const {
    Json decoded;  // null for an empty body
    bool isObject = false;
    if (!body.isEmpty()) {
        decoded = parseJson(std::string_view(body.constData(), static_cast<std::size_t>(body.size())));
        isObject = !decoded.is_discarded() && decoded.is_object();
    }
    if (isObject) {
        const auto error = decoded.find("error");
        // An "error" that is null or otherwise no object does not count as an error; the status
        // decides then.
        if (error != decoded.end() && error->is_object()) {
            const Json &e = *error;
            ApiException ex(textOr(member(e, "code"), QStringLiteral("UNKNOWN")),
                            textOr(member(e, "message"), QStringLiteral("Something went wrong.")), status,
                            member(e, "details"));
            if (onAuthFailure &&
                (ex.code() == QLatin1String("DEVICE_NOT_PAIRED") || ex.code() == QLatin1String("SESSION_EXPIRED") ||
                 ex.code() == QLatin1String("EMPLOYEE_INACTIVE"))) {
                onAuthFailure(ex);
            }
            throw ex;
        }
        if (status < 400) return member(decoded, "data");
        throw ApiException(status < 500 ? QStringLiteral("UNKNOWN") : QStringLiteral("SERVER_ERROR"),
                           QStringLiteral("Request failed."), status);
    }
    throw ApiException(status < 500 ? QStringLiteral("INVALID_RESPONSE") : QStringLiteral("SERVER_ERROR"), kUnexpected,
                       status);
}

QCoro::Task<Json> ApiClient::request(QString method, QString path, RequestOptions options) {
    const HttpResult result = co_await send_(std::move(method), std::move(path), std::move(options));
    co_return read(result);
}

QCoro::Task<HttpResult> ApiClient::getAnswer(QString path, GetOptions options) {
    RequestOptions options5;
    options5.device = options.device;
    options5.pos = options.pos;
    options5.query = std::move(options.query);
    co_return co_await send_(QStringLiteral("GET"), std::move(path), std::move(options5));
}

Json ApiClient::read(const HttpResult &result) const {
    try {
        return unwrap(result.status, result.body);
    } catch (ApiException &e) {
        // A server that is busy or down for a while may say when to come back.
        if (result.status == 429 || result.status == 503) e.setRetryAfter(result.retryAfter);
        // A bare throw passes on the caught object itself, so the retry time set above travels
        // with it.
        throw;
    }
}

QCoro::Task<HttpResult> ApiClient::send_(QString method, QString path, RequestOptions options) {
    if (unavailable_) {
        throw ApiException(QStringLiteral("OFFLINE"),
                           QStringLiteral("The staff API address was refused: it must be an https address."), 0);
    }
    HttpRequest req;
    req.method = method.toLatin1();
    QUrl url(baseUrl_ + path);
    if (options.query && !options.query->empty()) {
        QUrlQuery query;
        // Keys and values are encoded before they are joined, so an "&", "=" or "+" in one cannot
        // split or change the query.
        for (const auto &[key, value] : *options.query) query.addQueryItem(escapeAll(key), escapeAll(value));
        url.setQuery(query);
    }
    req.url = url;
    for (auto &header : headers(options.bearer, options.device, options.pos, options.idempotencyKey)) {
        // A credential must never be able to start a header of its own.
        if (holdsLineBreak(QString::fromUtf8(header.second))) {
            throw ApiException(
                QStringLiteral("INVALID_REQUEST"),
                QStringLiteral("A header value holds a line break: ") + QString::fromLatin1(header.first), 0);
        }
        req.headers.append(std::move(header));
    }
    if (options.body) req.body = QByteArray::fromStdString(options.body->dump());

    // Watches alive_, which dies with the client: this coroutine may outlive the client during the
    // wait, and must not touch a member afterwards until this pointer says that it still exists.
    const std::weak_ptr<int> alive = alive_;
    // Counted only past the checks above, so a refused request does not show in inFlight. The
    // number also records the order of sending.
    const std::uint64_t sequence = ++sent_;
    HttpResult result = co_await transport_->send(std::move(req));
    if (!alive.expired()) ++returned_;
    // Say requests 1 and 2 go out and 2 ends first: reported_ becomes 2, and when 1 ends, 1 > 2
    // fails and its outcome is not told.
    if (!alive.expired() && sequence > reported_) {
        reported_ = sequence;
        if (onReachability) onReachability(result.answered);
    }
    // A client that is gone raises here even if an answer came, since `request` would go on to use
    // its members.
    if (alive.expired() || !result.answered) {
        throw ApiException(QStringLiteral("OFFLINE"),
                           result.failure.isEmpty() ? QStringLiteral("No connection.") : result.failure, 0);
    }
    co_return result;
}

QCoro::Task<Json> ApiClient::getMap(QString path, GetOptions options) {
    RequestOptions options101;
    options101.device = options.device;
    options101.pos = options.pos;
    options101.query = options.query;
    co_return asMap(co_await request(QStringLiteral("GET"), std::move(path), std::move(options101)));
}

QCoro::Task<Json> ApiClient::postMap(QString path, RequestOptions options) {
    co_return asMap(co_await request(QStringLiteral("POST"), std::move(path), std::move(options)));
}

QCoro::Task<Json> ApiClient::putMap(QString path, Json body) {
    RequestOptions options1;
    options1.body = std::move(body);
    co_return asMap(co_await request(QStringLiteral("PUT"), std::move(path), std::move(options1)));
}

QCoro::Task<Json> ApiClient::patchMap(QString path, Json body) {
    RequestOptions options2;
    options2.body = std::move(body);
    co_return asMap(co_await request(QStringLiteral("PATCH"), std::move(path), std::move(options2)));
}

QCoro::Task<Json> ApiClient::deleteMap(QString path) {
    co_return asMap(co_await request(QStringLiteral("DELETE"), std::move(path)));
}

QCoro::Task<Json> ApiClient::getList(QString path, std::optional<QueryParams> query) {
    RequestOptions options3;
    options3.query = std::move(query);
    const Json data = co_await request(QStringLiteral("GET"), std::move(path), std::move(options3));
    if (data.is_array()) co_return data;
    if (data.is_object()) {
        const auto items = data.find("items");
        if (items != data.end() && items->is_array()) co_return *items;
    }
    // Other data, null included, ends as an empty list, so a caller cannot tell a list with no
    // rows from an answer of another shape.
    co_return Json::array();
}

QCoro::Task<Json> ApiClient::del(QString path, bool pos) {
    RequestOptions options4;
    // A false `pos` leaves the register header out even while a register id is held.
    options4.pos = pos;
    co_return co_await request(QStringLiteral("DELETE"), std::move(path), std::move(options4));
}

}  // namespace ovra

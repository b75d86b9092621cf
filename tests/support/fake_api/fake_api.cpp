/*
 * Serves a JSON API over HTTP on the loopback address, with its business data held in memory. The
 * constructor listens and fills the route table; handleRequest() then takes a request through
 * recording, a queued fault, the route match, its guard, the repeated-key check and the canned or
 * route answer. Tests steer it between requests: failNext() queues one-use faults, respondWith()
 * fixes an answer, and addDevice() and addSession() put into the data what checkGuard() later
 * looks up.
 */
#include "fake_api/fake_api.h"
#include "fake_api/fake_api_internal.h"

#include <QDateTime>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <algorithm>
#include <stdexcept>

namespace ovra::test {

using namespace fake;

// ---------------------------------------------------------------------------------------------------------
// Small helpers

namespace {

// Cut from the path before anything is compared, so routes, faults and canned answers are all
// written without it.
constexpr const char *kPrefix = "/api/staff/v1";

// These names are compared as text with the methods given to addRoute(), respondWith() and
// FakeFault::on(), so those must be in capitals.
QString methodName(QHttpServerRequest::Method m) {
    switch (m) {
        case QHttpServerRequest::Method::Get:
            return QStringLiteral("GET");
        case QHttpServerRequest::Method::Put:
            return QStringLiteral("PUT");
        case QHttpServerRequest::Method::Delete:
            return QStringLiteral("DELETE");
        case QHttpServerRequest::Method::Post:
            return QStringLiteral("POST");
        case QHttpServerRequest::Method::Head:
            return QStringLiteral("HEAD");
        case QHttpServerRequest::Method::Options:
            return QStringLiteral("OPTIONS");
        case QHttpServerRequest::Method::Patch:
            return QStringLiteral("PATCH");
        default:
            return QStringLiteral("OTHER");
    }
}

// A status without a case, such as the 422 for a reused key, goes out with the word "Status".
QByteArray reasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 204:
            return "No Content";
        case 302:
            return "Found";
        case 307:
            return "Temporary Redirect";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 409:
            return "Conflict";
        case 423:
            return "Locked";
        case 429:
            return "Too Many Requests";
        case 500:
            return "Internal Server Error";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

}  // namespace

bool FakeRequest::hasHeader(const QByteArray &name) const {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto &h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
}

// The first match wins. An absent header and an empty one both give an empty result; hasHeader()
// tells them apart.
QByteArray FakeRequest::header(const QByteArray &name) const {
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
    return {};
}

// Tells a missing key (nullopt) from a key with an empty value.
std::optional<QString> FakeRequest::queryValue(const QString &key) const {
    if (!query.hasQueryItem(key)) return std::nullopt;
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

FakeFault FakeFault::error(QString code, int status, Json details, QString message) {
    FakeFault f;
    f.kind = Kind::ErrorEnvelope;
    f.code = std::move(code);
    f.status = status;
    f.details = std::move(details);
    f.message = message.isEmpty() ? QStringLiteral("Refused by the test server.") : std::move(message);
    return f;
}

FakeFault FakeFault::raw(int status, QByteArray body, QByteArray contentType) {
    FakeFault f;
    f.kind = Kind::Raw;
    f.status = status;
    f.body = std::move(body);
    f.contentType = std::move(contentType);
    return f;
}

// The request is recorded and the socket kept open without an answer, until dropHungConnections()
// or the client ends it.
FakeFault FakeFault::hang() {
    FakeFault f;
    f.kind = Kind::Hang;
    return f;
}

// The connection is cut before any route runs, so the data stays as it was.
FakeFault FakeFault::dropBeforeAnswer() {
    FakeFault f;
    f.kind = Kind::DropBeforeAnswer;
    return f;
}

// The route does its work, then the client gets only part of the answer: the data has changed, but
// the client cannot know it.
FakeFault FakeFault::dropAfterCommit() {
    FakeFault f;
    f.kind = Kind::DropAfterCommit;
    return f;
}

// As dropAfterCommit(), but not a single byte is sent before the connection closes.
FakeFault FakeFault::closeAfterCommit() {
    FakeFault f;
    f.kind = Kind::CloseAfterCommit;
    return f;
}

// Returns a narrowed copy and leaves this fault as it was. An empty method or prefix matches any
// request.
FakeFault FakeFault::on(QString m, QString prefix) const {
    FakeFault f = *this;
    f.method = std::move(m);
    f.pathPrefix = std::move(prefix);
    return f;
}

// One counter serves all prefixes: after 7, nextId("a") gives "a_8" and nextId("b") gives "b_9".
QString FakeData::nextId(const QString &prefix) {
    return prefix + QLatin1Char('_') + QString::number(++sequence);
}

FakeEmployee *FakeData::employee(const QString &id) {
    for (auto &e : employees)
        if (e.id == id) return &e;
    return nullptr;
}

// Points into the list itself, so callers can change the item in place; adding to the list may
// leave the pointer dangling.
Json *FakeData::find(std::vector<Json> &list, const QString &id) {
    for (auto &item : list)
        if (str(member(item, "id")) == id) return &item;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// The server

namespace {

// What a repeated request must match. A sale whose online answer never came is sent again from the outbox as an
// offline sale with its local code: how the sale reached the server, not what it is, so those two keys are left
// out; everything else (the time, the lines, the payments, the totals) must be the same.
Json idempotentFormOf(const Json &body) {
    // Erasing by key throws on anything but an object, and a body that could not be parsed is
    // null.
    if (!body.is_object()) return body;
    Json out = body;
    out.erase("offline");
    out.erase("local_code");
    return out;
}

QByteArray envelope(const Json &data) {
    Json out = Json::object();
    out["data"] = data;
    return QByteArray::fromStdString(out.dump());
}

}  // namespace

FakeApi::FakeApi(quint16 port, QObject *parent) : QAbstractHttpServer(parent) {
    // Port 0 lets the system pick a free one; port_ keeps the port really in use, which
    // baseAddress() reports.
    port_ = listen(QHostAddress::LocalHost, port);
    if (port_ == 0) throw std::runtime_error("the fake API could not listen on 127.0.0.1");
    installRoutes();
}

FakeApi::~FakeApi() = default;

QString FakeApi::baseAddress() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(port_);
}

const FakeRequest &FakeApi::lastRequest() const {
    if (requests_.empty()) throw std::logic_error("the fake API has received no request");
    return requests_.back();
}

// Queues one copy per failure wanted, since takeFault() uses each up.
void FakeApi::failNext(FakeFault fault, int times) {
    for (int i = 0; i < times; ++i) faults_.push_back(fault);
}

void FakeApi::dropHungConnections() {
    // A socket that has been deleted since leaves a null pointer here and is skipped.
    for (const QPointer<QTcpSocket> &socket : hung_)
        if (socket) socket->abort();
    hung_.clear();
}

// Stays in force for later requests until set again. It replaces only the route's handler: the
// route must exist, and its guard and the repeated-key check still come first. The body is sent as
// given, without the "data" envelope that ok() adds.
void FakeApi::respondWith(const QString &method, const QString &path, int status, Json body) {
    canned_[method + QLatin1Char(' ') + path] =
        Answer{status, QByteArray::fromStdString(body.dump()), "application/json"};
}

QString FakeApi::addPairingCode(const QString &registerId) {
    // Letters and digits, as every pairing code, but none that a person reading the code aloud or typing it
    // from a screen could take for another: no O or 0, no I or 1.
    static constexpr char kChars[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    // Less the closing zero: 24 letters and 8 digits make 32, and bounded(32) gives an index from
    // 0 to 31.
    constexpr int kCount = int(sizeof kChars) - 1;
    QString code;
    // Draws again while the code is taken, because storing it would silently move another
    // register's code.
    do {
        code.clear();
        for (int i = 0; i < 8; ++i) code += QLatin1Char(kChars[QRandomGenerator::global()->bounded(kCount)]);
    } while (data_.pairingCodes.count(code));
    data_.pairingCodes[code] = registerId;
    return code;
}

namespace {

// Secrets and tokens are unguessable even here: the demo server is a real server on this machine.
QString randomToken(const char *prefix) {
    // Four 64-bit numbers in base 36, not padded, so the length varies from token to token.
    QString out = QString::fromLatin1(prefix);
    for (int i = 0; i < 4; ++i) out += QString::number(QRandomGenerator::system()->generate64(), 36);
    return out;
}

}  // namespace

// The client sends the returned secret as X-Staff-Device, and checkGuard() finds the register by
// it.
QString FakeApi::addDevice(const QString &registerId) {
    const QString secret = randomToken("dev_");
    data_.devices[secret] = registerId;
    return secret;
}

// The client sends the returned token as "Authorization: Staff <token>".
QString FakeApi::addSession(const QString &employeeId) {
    const QString token = randomToken("stf_");
    data_.sessions[token] = employeeId;
    return token;
}

// Takes the first fault that fits, not necessarily the first in the queue: with a PUT fault ahead
// of an unrestricted one, a GET uses up the second and the PUT fault goes on waiting.
std::optional<FakeFault> FakeApi::takeFault(const FakeRequest &request) {
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        if (!it->method.isEmpty() && it->method != request.method) continue;
        if (!it->pathPrefix.isEmpty() && !request.path.startsWith(it->pathPrefix)) continue;
        // Copied before the erase, which destroys the queued one.
        FakeFault fault = *it;
        faults_.erase(it);
        return fault;
    }
    return std::nullopt;
}

void FakeApi::writeAnswer(QTcpSocket *socket, const Answer &answer) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonPhrase(answer.status) + "\r\n";
    if (!answer.contentType.isEmpty()) out += "Content-Type: " + answer.contentType + "\r\n";
    for (const auto &[name, value] : answer.headers) out += name + ": " + value + "\r\n";
    // The length counts bytes of the encoded body, and the empty line after it ends the headers.
    out += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n\r\n";
    out += answer.body;
    socket->write(out);
}

// handleRequest() answers unknown routes itself and returns true on every path, so its own 404 is
// the one clients normally meet.
void FakeApi::missingHandler(const QHttpServerRequest &, QTcpSocket *socket) {
    writeAnswer(socket, {404, R"({"error":{"code":"NOT_FOUND","message":"No such route."}})"});
}

bool FakeApi::handleRequest(const QHttpServerRequest &httpRequest, QTcpSocket *socket) {
    FakeRequest request;
    request.method = methodName(httpRequest.method());
    // The path is split while still encoded and each piece decoded afterwards, so an escaped slash
    // stays inside its segment: "/x/a%2Fb" gives "x" and "a/b".
    QString fullPath = httpRequest.url().path(QUrl::FullyEncoded);
    request.path = fullPath.startsWith(QLatin1String(kPrefix)) ? fullPath.mid(int(qstrlen(kPrefix))) : fullPath;
    for (const QString &piece : request.path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        request.segments << QUrl::fromPercentEncoding(piece.toUtf8());
    request.query = httpRequest.query();
    request.headers = httpRequest.headers();
    request.rawBody = httpRequest.body();
    if (!request.rawBody.isEmpty()) {
        // Parsing without exceptions marks bad JSON as discarded. It is turned into null, and
        // rawBody still holds what was sent.
        request.body = Json::parse(request.rawBody.constBegin(), request.rawBody.constEnd(), nullptr, false);
        if (request.body.is_discarded()) request.body = nullptr;
    }
    // Recorded before any fault is applied, so tests also see the requests that never got an
    // answer.
    requests_.push_back(request);
    FakeRequest &recorded = requests_.back();

    auto fault = takeFault(recorded);
    if (fault) {
        switch (fault->kind) {
            case FakeFault::Kind::ErrorEnvelope: {
                Json error = {{"code", fault->code.toStdString()}, {"message", fault->message.toStdString()}};
                error["details"] = fault->details;
                Json out = {{"error", error},
                            {"request_id", QStringLiteral("req_%1").arg(++requestIds_).toStdString()}};
                writeAnswer(socket, {fault->status, QByteArray::fromStdString(out.dump())});
                return true;
            }
            case FakeFault::Kind::Raw:
                writeAnswer(socket, {fault->status, fault->body, fault->contentType, fault->headers});
                return true;
            case FakeFault::Kind::Hang:
                // Nothing is written, and the pointer is kept so that dropHungConnections() can
                // end the wait.
                hung_.emplace_back(socket);
                return true;
            case FakeFault::Kind::DropBeforeAnswer:
                socket->abort();
                return true;
            case FakeFault::Kind::DropAfterCommit:
            case FakeFault::Kind::CloseAfterCommit:
                // These two still need the route to run; `fault` is looked at again once the
                // answer is ready.
                break;  // handled below, after the work is done
        }
    }

    Answer answer;
    bool routed = false;
    for (const auto &route : routes_) {
        // The first route that fits wins, so the order of installRoutes() decides between patterns
        // that overlap.
        if (route.method != recorded.method || route.pattern.size() != recorded.segments.size()) continue;
        // Made anew for each route tried, so parameters from a half-matched pattern do not reach
        // another handler.
        Call call{recorded, data_, {}, {}, nullptr};
        bool match = true;
        for (int i = 0; i < route.pattern.size() && match; ++i) {
            const QString &p = route.pattern[i];
            if (p.startsWith(QLatin1Char(':'))) {
                // Stored without the colon: the pattern "x/:id" against "x/7" gives params["id"] =
                // "7".
                call.params[p.mid(1)] = recorded.segments[i];
            } else {
                match = p == recorded.segments[i];
            }
        }
        if (!match) continue;
        routed = true;
        // The guard comes before the key check, so a refused request leaves no key behind and can
        // be sent again after signing in.
        if (auto refused = checkGuard(route.guard, call)) {
            answer = *refused;
            break;
        }
        // A key is remembered per route, as a real server scopes it: opening and closing one shift may share it.
        const QString idempotency = QString::fromUtf8(recorded.header("Idempotency-Key"));
        // For example "POST /pos/sales k1". Without the header the key stays empty, and the
        // request is neither checked nor remembered.
        const QString key = idempotency.isEmpty()
                                ? QString()
                                : recorded.method + QLatin1Char(' ') + recorded.path + QLatin1Char(' ') + idempotency;
        // A key the server carried out with another body is refused before anything else: the client reused a
        // key for a different request, and the server can neither redo nor replay it.
        const auto keptBody =
            key.isEmpty() ? data_.routeIdempotencyBodies.end() : data_.routeIdempotencyBodies.find(key);
        if (keptBody != data_.routeIdempotencyBodies.end() &&
            idempotentFormOf(keptBody->second) != idempotentFormOf(recorded.body)) {
            Json error = {{"code", "IDEMPOTENCY_MISMATCH"},
                          {"message", "This key was used for another request."},
                          {"details", nullptr}};
            answer = {422, QByteArray::fromStdString(Json({{"error", error}, {"request_id", "req_mismatch"}}).dump())};
            break;
        }
        // Either table counts as a repeat: one holds the bare key for all routes, the other the
        // key joined with its method and path.
        if (!key.isEmpty() && (data_.idempotencyKeys.count(idempotency) || data_.routeIdempotencyKeys.count(key))) {
            Json error = {{"code", "ALREADY_EXISTS"}, {"message", "This request was already processed."}};
            // A repeated sale names the sale the server already has, as a conflict carries what it conflicts with.
            if (recorded.method == QLatin1String("POST") && recorded.path == QLatin1String("/pos/sales")) {
                // The sale is found by its client_sale_id, which has to equal the key. With no
                // such sale the 409 goes out without details.
                for (const auto &sale : data_.sales)
                    if (str(member(sale, "client_sale_id")) == idempotency) error["details"] = {{"sale", sale}};
            } else if (const auto kept = data_.routeIdempotencyAnswers.find(key);
                       kept != data_.routeIdempotencyAnswers.end() && kept->second.is_object()) {
                error["details"] = kept->second;
            }
            answer = {409, QByteArray::fromStdString(Json({{"error", error}, {"request_id", "req_dup"}}).dump())};
            break;
        }
        const auto canned = canned_.find(recorded.method + QLatin1Char(' ') + recorded.path);
        answer = canned != canned_.end() ? canned->second : route.handler(call);
        // Only successes are remembered, so a request that failed can be tried again with the same
        // key. A canned success is remembered too.
        if (!key.isEmpty() && answer.status < 300) {
            data_.routeIdempotencyKeys.insert(key);
            data_.routeIdempotencyBodies[key] = recorded.body;
            // The answer's data is kept to be handed back as the details of a later 409.
            const Json sent = Json::parse(answer.body.toStdString(), nullptr, false);
            if (sent.is_object() && sent.contains("data")) data_.routeIdempotencyAnswers[key] = sent["data"];
        }
        break;
    }
    if (!routed) {
        answer = {404, R"({"error":{"code":"NOT_FOUND","message":"No such route."},"request_id":"req_404"})"};
    }

    // For a body of 100 bytes the header promises 164 and 50 are sent. The extra 64 keep the
    // answer short even when the body is empty.
    if (fault && fault->kind == FakeFault::Kind::DropAfterCommit) {
        // The status line and half of the promised body, then the connection goes away.
        QByteArray out = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                         QByteArray::number(answer.body.size() + 64) + "\r\n\r\n" +
                         answer.body.left(answer.body.size() / 2);
        socket->write(out);
        socket->flush();
        socket->disconnectFromHost();
        return true;
    }
    if (fault && fault->kind == FakeFault::Kind::CloseAfterCommit) {
        socket->disconnectFromHost();
        return true;
    }
    writeAnswer(socket, answer);
    return true;
}

// Returns nullopt to let the request through, or the refusal to send. Open and Bearer are decided
// on their own; the others build up, from paired device to signed-in employee to active register.
// On the way it fills call.registerId and call.employee, so a handler may count on them only as
// far as its guard goes.
std::optional<FakeApi::Answer> FakeApi::checkGuard(Guard guard, Call &call) {
    auto refuse = [this](int status, const char *code, const char *message) {
        Json error = {{"code", code}, {"message", message}, {"details", nullptr}};
        Json out = {{"error", error}, {"request_id", QStringLiteral("req_%1").arg(++requestIds_).toStdString()}};
        return Answer{status, QByteArray::fromStdString(out.dump())};
    };
    if (guard == Guard::Open) return std::nullopt;
    if (guard == Guard::Bearer) {
        if (call.request.header("Authorization") != "Bearer " + data_.ownerToken.toUtf8())
            return refuse(401, "UNAUTHORIZED", "Owner sign-in required.");
        return std::nullopt;
    }
    const QString secret = QString::fromUtf8(call.request.header("X-Staff-Device"));
    const auto device = data_.devices.find(secret);
    if (secret.isEmpty() || device == data_.devices.end())
        return refuse(401, "DEVICE_NOT_PAIRED", "This device is not paired.");
    call.registerId = device->second;
    if (guard == Guard::Device) return std::nullopt;

    const QByteArray auth = call.request.header("Authorization");
    // Six is the length of "Staff " with its space. Another scheme is treated as no session at
    // all.
    const auto session =
        auth.startsWith("Staff ") ? data_.sessions.find(QString::fromUtf8(auth.mid(6))) : data_.sessions.end();
    if (session == data_.sessions.end()) return refuse(401, "SESSION_EXPIRED", "Sign in again.");
    call.employee = data_.employee(session->second);
    // Checked on every request, so an employee made inactive is refused at once, even with a
    // session that still exists.
    if (!call.employee || !call.employee->active) return refuse(403, "EMPLOYEE_INACTIVE", "Not active.");
    if (guard == Guard::Staff) return std::nullopt;

    const QString registerId = QString::fromUtf8(call.request.header("X-Pos-Register"));
    const Json *reg = registerId.isEmpty() ? nullptr : data_.find(data_.registers, registerId);
    if (!reg || member(*reg, "active") == Json(false))
        return refuse(403, "POS_REGISTER_INVALID", "This register is not valid.");
    // From here on the register named in the header replaces the one the device was paired with.
    call.registerId = registerId;
    return std::nullopt;
}

// Segments that start with a colon become parameters; the rest must match exactly.
void FakeApi::addRoute(const QString &method, const QString &pattern, Guard guard, Handler handler) {
    routes_.push_back({method, pattern.split(QLatin1Char('/'), Qt::SkipEmptyParts), guard, std::move(handler)});
}

// ---------------------------------------------------------------------------------------------------------
// Endpoints: one group per resource, each in its own file (fake_api_<resource>.cpp).

void FakeApi::installRoutes() {
    installSettingsStaffRoutes();  // before the set-up group: its bank-account routes answer first
    installPairingRoutes();
    installSessionRoutes();
    installSetupRoutes();
    installShiftRoutes();
    installReportRoutes();
    installSaleRoutes();
    installCatalogRoutes();
    installServiceRoutes();
    installCustomerRoutes();
    installStaffRoutes();
    installTeamRoutes();
    installSettingsBusinessRoutes();
}

FakeApi::Answer FakeApi::ok(const Json &data, int status) {
    return Answer{status, envelope(data)};
}

// The details are sent even when null, and every refusal takes the next request number.
FakeApi::Answer FakeApi::fail(int status, const char *code, Json details) {
    Json error = {{"code", code}, {"message", "Refused."}, {"details", details}};
    Json out = {{"error", error}, {"request_id", QStringLiteral("req_%1").arg(++requestIds_).toStdString()}};
    return Answer{status, QByteArray::fromStdString(out.dump())};
}

Json FakeApi::registerJson(const QString &id) {
    const Json *reg = data_.find(data_.registers, id);
    return reg ? *reg : Json(nullptr);
}

// Returns the stored shift itself, so a handler can change it in place, or null when none is open.
Json *FakeApi::openShiftOf(const QString &registerId) {
    for (auto &s : data_.shifts)
        if (str(member(s, "register_id")) == registerId && str(member(s, "status")) == QLatin1String("open")) return &s;
    return nullptr;
}

// Returns nullopt when the PIN is right. `who` is set before the checks: it is null for an unknown
// id, but points to the person even when the PIN is refused.
std::optional<FakeApi::Answer> FakeApi::employeeAuth(const Json &body, FakeEmployee *&who) {
    who = data_.employee(str(member(body, "employee_id")));
    if (!who) return fail(404, "NOT_FOUND");
    if (!who->active) return fail(403, "EMPLOYEE_INACTIVE");
    // Five wrong PINs in a row lock the person for 300 s: the fifth is answered with the lock itself, and the
    // roster reports it until it ends. After a lock, the count starts over.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const auto locked = [&] {
        return fail(423, "PIN_LOCKED", {{"until", who->lockedUntil->toString(Qt::ISODateWithMs).toStdString()}});
    };
    // While the lock runs the PIN is not compared at all, so even the right one gets a 423.
    if (who->lockedUntil && *who->lockedUntil > now) return locked();
    if (who->lockedUntil) {
        who->lockedUntil.reset();
        who->failedPins = 0;
    }
    // Reached with five failures and no lock only if the data was set up that way, as the code
    // below sets both together. The lock then starts now.
    if (who->failedPins >= 5) who->lockedUntil = now.addSecs(300);
    if (who->lockedUntil) return locked();
    if (str(member(body, "pin")) != who->pin) {
        ++who->failedPins;
        if (who->failedPins >= 5) {
            who->lockedUntil = now.addSecs(300);
            return locked();
        }
        // The third wrong PIN, for example, answers with 2 attempts left.
        return fail(401, "PIN_INVALID", {{"attempts_left", 5 - who->failedPins}});
    }
    // A right PIN clears the count, so only wrong PINs in a row add up.
    who->failedPins = 0;
    return std::nullopt;
}

Json FakeApi::settingsSnapshot() {
    // Read from the data at each call, so changes show at once; has_b02 and the list of types are
    // fixed here.
    return Json{{"settings", data_.settings},
                {"business",
                 {{"itbis_rate", member(data_.business, "itbis_rate")},
                  {"rnc", member(data_.business, "rnc")},
                  {"has_b02", true},
                  {"name", member(data_.business, "name")}}},
                {"bank_accounts", listOf(data_.bankAccounts)},
                {"ncf_types_available", Json::array({"B02", "B01"})}};
}

}  // namespace ovra::test

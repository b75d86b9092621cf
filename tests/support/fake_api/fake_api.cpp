#include "fake_api/fake_api.h"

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

// ---------------------------------------------------------------------------------------------------------
// Small helpers

namespace {

constexpr const char *kPrefix = "/api/staff/v1";

QString str(const Json &v) {
    if (v.is_string()) return QString::fromStdString(v.get<std::string>());
    if (v.is_null()) return {};
    return QString::fromStdString(v.dump());
}

Json js(const QString &s) {
    return s.toStdString();
}

const Json &member(const Json &o, const char *key) {
    static const Json kNull;
    if (!o.is_object()) return kNull;
    const auto it = o.find(key);
    return it == o.end() ? kNull : *it;
}

std::int64_t num(const Json &v, std::int64_t fallback = 0) {
    if (v.is_number_integer()) return v.get<std::int64_t>();
    if (v.is_number()) return static_cast<std::int64_t>(v.get<double>());
    if (v.is_string()) {
        bool ok = false;
        const auto n = str(v).trimmed().toLongLong(&ok);
        return ok ? n : fallback;
    }
    return fallback;
}

QString nowText() {
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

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

void mergeInto(Json &target, const Json &changes) {
    if (!changes.is_object()) return;
    for (auto it = changes.begin(); it != changes.end(); ++it) target[it.key()] = it.value();
}

}  // namespace

bool FakeRequest::hasHeader(const QByteArray &name) const {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto &h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
}

QByteArray FakeRequest::header(const QByteArray &name) const {
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
    return {};
}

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

FakeFault FakeFault::hang() {
    FakeFault f;
    f.kind = Kind::Hang;
    return f;
}

FakeFault FakeFault::dropBeforeAnswer() {
    FakeFault f;
    f.kind = Kind::DropBeforeAnswer;
    return f;
}

FakeFault FakeFault::dropAfterCommit() {
    FakeFault f;
    f.kind = Kind::DropAfterCommit;
    return f;
}

FakeFault FakeFault::closeAfterCommit() {
    FakeFault f;
    f.kind = Kind::CloseAfterCommit;
    return f;
}

FakeFault FakeFault::on(QString m, QString prefix) const {
    FakeFault f = *this;
    f.method = std::move(m);
    f.pathPrefix = std::move(prefix);
    return f;
}

QString FakeData::nextId(const QString &prefix) {
    return prefix + QLatin1Char('_') + QString::number(++sequence);
}

FakeEmployee *FakeData::employee(const QString &id) {
    for (auto &e : employees)
        if (e.id == id) return &e;
    return nullptr;
}

Json *FakeData::find(std::vector<Json> &list, const QString &id) {
    for (auto &item : list)
        if (str(member(item, "id")) == id) return &item;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// The server

struct FakeApi::Call {
    FakeRequest &request;
    FakeData &data;
    std::map<QString, QString> params;
    QString registerId;  // the device's register, for staff routes
    FakeEmployee *employee = nullptr;

    [[nodiscard]] QString param(const char *name) const { return params.at(QString::fromLatin1(name)); }
    // The request's JSON object, or an empty one; a reference, so members read from it stay valid.
    [[nodiscard]] const Json &body() const {
        static const Json kEmpty = Json::object();
        return request.body.is_object() ? request.body : kEmpty;
    }
};

namespace {

QByteArray envelope(const Json &data) {
    Json out = Json::object();
    out["data"] = data;
    return QByteArray::fromStdString(out.dump());
}

}  // namespace

FakeApi::FakeApi(quint16 port, QObject *parent) : QAbstractHttpServer(parent) {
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

void FakeApi::failNext(FakeFault fault, int times) {
    for (int i = 0; i < times; ++i) faults_.push_back(fault);
}

void FakeApi::respondWith(const QString &method, const QString &path, int status, Json body) {
    canned_[method + QLatin1Char(' ') + path] =
        Answer{status, QByteArray::fromStdString(body.dump()), "application/json"};
}

QString FakeApi::addPairingCode(const QString &registerId) {
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString code;
    do {
        code.clear();
        for (int i = 0; i < 8; ++i) code += QLatin1Char(kChars[QRandomGenerator::global()->bounded(36)]);
    } while (data_.pairingCodes.count(code));
    data_.pairingCodes[code] = registerId;
    return code;
}

namespace {

// Secrets and tokens are unguessable even here: the demo server is a real server on this machine.
QString randomToken(const char *prefix) {
    QString out = QString::fromLatin1(prefix);
    for (int i = 0; i < 4; ++i) out += QString::number(QRandomGenerator::system()->generate64(), 36);
    return out;
}

}  // namespace

QString FakeApi::addDevice(const QString &registerId) {
    const QString secret = randomToken("dev_");
    data_.devices[secret] = registerId;
    return secret;
}

QString FakeApi::addSession(const QString &employeeId) {
    const QString token = randomToken("stf_");
    data_.sessions[token] = employeeId;
    return token;
}

std::optional<FakeFault> FakeApi::takeFault(const FakeRequest &request) {
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        if (!it->method.isEmpty() && it->method != request.method) continue;
        if (!it->pathPrefix.isEmpty() && !request.path.startsWith(it->pathPrefix)) continue;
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
    out += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n\r\n";
    out += answer.body;
    socket->write(out);
}

void FakeApi::missingHandler(const QHttpServerRequest &, QTcpSocket *socket) {
    writeAnswer(socket, {404, R"({"error":{"code":"NOT_FOUND","message":"No such route."}})"});
}

bool FakeApi::handleRequest(const QHttpServerRequest &httpRequest, QTcpSocket *socket) {
    FakeRequest request;
    request.method = methodName(httpRequest.method());
    QString fullPath = httpRequest.url().path(QUrl::FullyEncoded);
    request.path = fullPath.startsWith(QLatin1String(kPrefix)) ? fullPath.mid(int(qstrlen(kPrefix))) : fullPath;
    for (const QString &piece : request.path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        request.segments << QUrl::fromPercentEncoding(piece.toUtf8());
    request.query = httpRequest.query();
    request.headers = httpRequest.headers();
    request.rawBody = httpRequest.body();
    if (!request.rawBody.isEmpty()) {
        request.body = Json::parse(request.rawBody.constBegin(), request.rawBody.constEnd(), nullptr, false);
        if (request.body.is_discarded()) request.body = nullptr;
    }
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
                return true;
            case FakeFault::Kind::DropBeforeAnswer:
                socket->abort();
                return true;
            case FakeFault::Kind::DropAfterCommit:
            case FakeFault::Kind::CloseAfterCommit:
                break;  // handled below, after the work is done
        }
    }

    Answer answer;
    bool routed = false;
    for (const auto &route : routes_) {
        if (route.method != recorded.method || route.pattern.size() != recorded.segments.size()) continue;
        Call call{recorded, data_, {}, {}, nullptr};
        bool match = true;
        for (int i = 0; i < route.pattern.size() && match; ++i) {
            const QString &p = route.pattern[i];
            if (p.startsWith(QLatin1Char(':'))) {
                call.params[p.mid(1)] = recorded.segments[i];
            } else {
                match = p == recorded.segments[i];
            }
        }
        if (!match) continue;
        routed = true;
        if (auto refused = checkGuard(route.guard, call)) {
            answer = *refused;
            break;
        }
        // A key is remembered per route, as a real server scopes it: opening and closing one shift may share it.
        const QString idempotency = QString::fromUtf8(recorded.header("Idempotency-Key"));
        const QString key = idempotency.isEmpty()
                                ? QString()
                                : recorded.method + QLatin1Char(' ') + recorded.path + QLatin1Char(' ') + idempotency;
        if (!key.isEmpty() && (data_.idempotencyKeys.count(idempotency) || data_.routeIdempotencyKeys.count(key))) {
            Json error = {{"code", "ALREADY_EXISTS"}, {"message", "This request was already processed."}};
            // A repeated sale names the sale the server already has, as a conflict carries what it conflicts with.
            if (recorded.method == QLatin1String("POST") && recorded.path == QLatin1String("/pos/sales")) {
                for (const auto &sale : data_.sales)
                    if (str(member(sale, "client_sale_id")) == idempotency) error["details"] = {{"sale", sale}};
            }
            answer = {409, QByteArray::fromStdString(Json({{"error", error}, {"request_id", "req_dup"}}).dump())};
            break;
        }
        const auto canned = canned_.find(recorded.method + QLatin1Char(' ') + recorded.path);
        answer = canned != canned_.end() ? canned->second : route.handler(call);
        if (!key.isEmpty() && answer.status < 300) data_.routeIdempotencyKeys.insert(key);
        break;
    }
    if (!routed) {
        answer = {404, R"({"error":{"code":"NOT_FOUND","message":"No such route."},"request_id":"req_404"})"};
    }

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
    const auto session =
        auth.startsWith("Staff ") ? data_.sessions.find(QString::fromUtf8(auth.mid(6))) : data_.sessions.end();
    if (session == data_.sessions.end()) return refuse(401, "SESSION_EXPIRED", "Sign in again.");
    call.employee = data_.employee(session->second);
    if (!call.employee || !call.employee->active) return refuse(403, "EMPLOYEE_INACTIVE", "Not active.");
    if (guard == Guard::Staff) return std::nullopt;

    const QString registerId = QString::fromUtf8(call.request.header("X-Pos-Register"));
    const Json *reg = registerId.isEmpty() ? nullptr : data_.find(data_.registers, registerId);
    if (!reg || member(*reg, "active") == Json(false))
        return refuse(403, "POS_REGISTER_INVALID", "This register is not valid.");
    call.registerId = registerId;
    return std::nullopt;
}

void FakeApi::addRoute(const QString &method, const QString &pattern, Guard guard, Handler handler) {
    routes_.push_back({method, pattern.split(QLatin1Char('/'), Qt::SkipEmptyParts), guard, std::move(handler)});
}

// ---------------------------------------------------------------------------------------------------------
// Endpoints

void FakeApi::installRoutes() {
    auto ok = [](const Json &data, int status = 200) { return Answer{status, envelope(data)}; };
    auto fail = [this](int status, const char *code, Json details = nullptr) {
        Json error = {{"code", code}, {"message", "Refused."}, {"details", details}};
        Json out = {{"error", error}, {"request_id", QStringLiteral("req_%1").arg(++requestIds_).toStdString()}};
        return Answer{status, QByteArray::fromStdString(out.dump())};
    };
    auto listOf = [](const std::vector<Json> &items) {
        Json out = Json::array();
        for (const auto &i : items) out.push_back(i);
        return out;
    };
    auto registerJson = [this](const QString &id) -> Json {
        const Json *reg = data_.find(data_.registers, id);
        return reg ? *reg : Json(nullptr);
    };
    auto pairResult = [this, registerJson](const QString &secret, const QString &registerId) {
        Json out = Json::object();
        out["device_secret"] = js(secret);
        out["business"] = {{"id", member(data_.business, "id")},
                           {"name", member(data_.business, "name")},
                           {"currency_code", member(data_.business, "currency_code")}};
        out["register"] = registerId.isEmpty() ? Json(nullptr) : registerJson(registerId);
        out["device"] = {{"name", "Register device"}, {"idle_timeout_min", 15}};
        return out;
    };
    auto openShiftOf = [this](const QString &registerId) -> Json * {
        for (auto &s : data_.shifts)
            if (str(member(s, "register_id")) == registerId && str(member(s, "status")) == QLatin1String("open"))
                return &s;
        return nullptr;
    };
    auto permissionsOf = [](const FakeEmployee &e) {
        Json out = Json::array();
        for (const auto &p : e.permissions) out.push_back(js(p));
        return out;
    };
    auto employeeAuth = [this, fail](const Json &body, FakeEmployee *&who) -> std::optional<Answer> {
        who = data_.employee(str(member(body, "employee_id")));
        if (!who) return fail(404, "NOT_FOUND");
        if (!who->active) return fail(403, "EMPLOYEE_INACTIVE");
        if (who->failedPins >= 5)
            return fail(
                423, "PIN_LOCKED",
                {{"until", QDateTime::currentDateTimeUtc().addSecs(300).toString(Qt::ISODateWithMs).toStdString()}});
        if (str(member(body, "pin")) != who->pin) {
            ++who->failedPins;
            return fail(401, "PIN_INVALID", {{"attempts_left", std::max(0, 5 - who->failedPins)}});
        }
        who->failedPins = 0;
        return std::nullopt;
    };

    // ---- Configuration, pairing, sessions, roster ----
    addRoute("GET", "/config", Guard::Open, [ok](Call &) { return ok({{"min_supported_version_pos", "0.0.0"}}); });

    addRoute("POST", "/devices/pair", Guard::Open, [this, ok, fail, pairResult](Call &c) {
        const QString code = str(member(c.body(), "code")).trimmed().toUpper();
        const auto it = data_.pairingCodes.find(code);
        if (it == data_.pairingCodes.end()) return fail(400, "PAIRING_CODE_INVALID");
        const QString registerId = it->second;
        data_.pairingCodes.erase(it);
        const QString secret = addDevice(registerId);
        return ok(pairResult(secret, registerId));
    });
    addRoute("GET", "/devices/pair-with-account/businesses", Guard::Bearer, [this, ok, listOf](Call &) {
        Json registers = Json::array();
        for (const auto &r : data_.registers) {
            Json entry = {
                {"id", member(r, "id")}, {"name", member(r, "name")}, {"device_id", nullptr}, {"device_name", nullptr}};
            registers.push_back(entry);
        }
        Json business = {{"id", member(data_.business, "id")},
                         {"name", member(data_.business, "name")},
                         {"logo_url", member(data_.business, "logo_url")},
                         {"registers", registers}};
        return ok({{"businesses", Json::array({business})}});
    });
    addRoute("POST", "/devices/pair-with-account", Guard::Bearer, [this, ok, fail, pairResult](Call &c) {
        const Json body = c.body();
        if (str(member(body, "business_id")) != str(member(data_.business, "id"))) return fail(404, "NOT_FOUND");
        QString registerId = str(member(body, "register_id"));
        if (registerId.isEmpty()) {
            const QString name = str(member(body, "register_name"));
            if (!name.isEmpty()) {
                registerId = data_.nextId(QStringLiteral("reg"));
                data_.registers.push_back({{"id", js(registerId)},
                                           {"name", js(name)},
                                           {"code", js(QStringLiteral("C%1").arg(data_.registers.size() + 1))},
                                           {"active", true}});
            }
        } else if (!data_.find(data_.registers, registerId)) {
            return fail(404, "REGISTER_NOT_FOUND");
        }
        return ok(pairResult(addDevice(registerId), registerId));
    });
    addRoute("POST", "/devices/current/unpair", Guard::Device, [this, ok, employeeAuth](Call &c) {
        FakeEmployee *who = nullptr;
        if (auto refused = employeeAuth(c.body(), who)) return *refused;
        data_.devices.erase(QString::fromUtf8(c.request.header("X-Staff-Device")));
        return ok({{"unpaired", true}});
    });
    addRoute("GET", "/roster", Guard::Device, [this, ok, permissionsOf](Call &) {
        Json staff = Json::array();
        for (const auto &e : data_.employees) {
            if (!e.active) continue;
            staff.push_back({{"id", js(e.id)},
                             {"name", js(e.name)},
                             {"photo_url", nullptr},
                             {"role", {{"name", js(e.roleName)}, {"color", js(e.roleColor)}}},
                             {"pin_length", e.pin.size()},
                             {"locked_until", nullptr},
                             {"permissions", permissionsOf(e)}});
        }
        return ok({{"staff", staff}});
    });
    addRoute("POST", "/sessions", Guard::Device, [this, ok, employeeAuth, permissionsOf](Call &c) {
        FakeEmployee *who = nullptr;
        if (auto refused = employeeAuth(c.body(), who)) return *refused;
        const QString token = addSession(who->id);
        Json me = {
            {"is_owner", who->owner},
            {"employee", {{"id", js(who->id)}, {"name", js(who->name)}, {"is_owner", who->owner}}},
            {"business",
             {{"name", member(data_.business, "name")}, {"currency_code", member(data_.business, "currency_code")}}},
            {"role", {{"name", js(who->roleName)}, {"color", js(who->roleColor)}}},
            {"permissions", permissionsOf(*who)},
            {"device", {{"name", "Register device"}, {"idle_timeout_min", 15}}}};
        return ok({{"token", js(token)}, {"me", me}});
    });
    addRoute("DELETE", "/sessions/current", Guard::Staff, [this, ok](Call &c) {
        data_.sessions.erase(QString::fromUtf8(c.request.header("Authorization").mid(6)));
        return ok(nullptr);
    });

    // ---- Start-up, shifts, reports ----
    addRoute("GET", "/pos/bootstrap", Guard::Pos,
             [this, ok, listOf, registerJson, openShiftOf, permissionsOf](Call &c) {
                 Json out = Json::object();
                 out["is_owner"] = c.employee->owner;
                 out["services"] = {{"enabled", !data_.services.empty()}, {"version", js(data_.servicesVersion)}};
                 out["bank_accounts"] = listOf(data_.bankAccounts);
                 out["business"] = data_.business;
                 out["register"] = registerJson(c.registerId);
                 out["settings"] = data_.settings;
                 const Json *shift = openShiftOf(c.registerId);
                 out["open_shift"] = shift ? *shift : Json(nullptr);
                 out["catalog_version"] = data_.catalogVersion;
                 out["ovra_pay_available"] = false;
                 out["ncf_types_available"] = Json::array({"B02", "B01"});
                 out["permissions"] = permissionsOf(*c.employee);
                 out["employee"] = {{"id", js(c.employee->id)}, {"name", js(c.employee->name)}};
                 out["server_time"] = js(nowText());
                 return ok(out);
             });
    addRoute("GET", "/pos/shifts/current", Guard::Pos, [ok, openShiftOf](Call &c) {
        const Json *shift = openShiftOf(c.registerId);
        return ok(shift ? *shift : Json(nullptr));
    });
    addRoute("POST", "/pos/shifts", Guard::Pos, [this, ok, fail, openShiftOf](Call &c) {
        if (openShiftOf(c.registerId)) return fail(409, "SHIFT_ALREADY_OPEN");
        const Json body = c.body();
        Json shift = {{"id", body.contains("id") ? member(body, "id") : js(data_.nextId("shift"))},
                      {"number", static_cast<int>(data_.shifts.size()) + 1},
                      {"status", "open"},
                      {"register_id", js(c.registerId)},
                      {"opened_at", member(body, "opened_at").is_null() ? js(nowText()) : member(body, "opened_at")},
                      {"opened_by", {{"id", js(c.employee->id)}, {"name", js(c.employee->name)}}},
                      {"opening_float_minor", num(member(body, "opening_float_minor"))},
                      {"cash_movements", Json::array()}};
        data_.shifts.push_back(shift);
        return ok(shift, 201);
    });
    addRoute("POST", "/pos/shifts/:id/cash-movements", Guard::Pos, [this, ok, fail](Call &c) {
        Json *shift = data_.find(data_.shifts, c.param("id"));
        if (!shift) return fail(404, "SHIFT_NOT_FOUND");
        Json movement = c.body();
        (*shift)["cash_movements"].push_back(movement);
        return ok({{"movement", movement}}, 201);
    });
    addRoute("POST", "/pos/shifts/:id/close", Guard::Pos, [this, ok, fail](Call &c) {
        Json *shift = data_.find(data_.shifts, c.param("id"));
        if (!shift) return fail(404, "SHIFT_NOT_FOUND");
        if (str(member(*shift, "status")) != QLatin1String("open")) return fail(409, "SHIFT_NOT_OPEN");
        std::int64_t cash = num(member(*shift, "opening_float_minor"));
        std::int64_t total = 0;
        int orders = 0;
        for (const auto &sale : data_.sales) {
            if (str(member(sale, "shift_id")) != c.param("id")) continue;
            ++orders;
            total += num(member(member(sale, "totals"), "total_minor"));
            for (const auto &p : member(sale, "payments"))
                if (str(member(p, "method")) == QLatin1String("cash")) cash += num(member(p, "amount_minor"));
        }
        const Json body = c.body();
        const std::int64_t counted = num(member(body, "counted_cash_minor"));
        (*shift)["status"] = "closed";
        (*shift)["closed_at"] = js(nowText());
        (*shift)["expected_cash_minor"] = cash;
        (*shift)["counted_cash_minor"] = counted;
        (*shift)["difference_minor"] = counted - cash;
        Json summary = {{"orders", orders}, {"total_minor", total}, {"cash_expected_minor", cash}};
        (*shift)["summary"] = summary;
        return ok({{"shift", *shift}, {"summary", summary}});
    });
    addRoute("GET", "/pos/reports", Guard::Pos, [this, ok](Call &) {
        std::int64_t total = 0;
        for (const auto &sale : data_.sales) total += num(member(member(sale, "totals"), "total_minor"));
        return ok({{"total_minor", total},
                   {"orders", data_.sales.size()},
                   {"by_method", Json::array()},
                   {"by_day", Json::array()},
                   {"by_hour", Json::array()},
                   {"top_products", Json::array()}});
    });

    // ---- Sales ----
    addRoute("POST", "/pos/sales", Guard::Pos, [this, ok](Call &c) {
        const Json body = c.body();
        Json lines = Json::array();
        std::int64_t total = 0;
        for (const auto &l : member(body, "lines")) {
            const std::int64_t qty = num(member(l, "quantity"), 1);
            const std::int64_t unit = member(l, "price_override_minor").is_null()
                                          ? num(member(l, "unit_price_minor"))
                                          : num(member(l, "price_override_minor"));
            QString name = str(member(l, "name"));
            if (const Json *p = data_.find(data_.products, str(member(l, "product_id"))))
                name = str(member(*p, "name"));
            if (const Json *s = data_.find(data_.services, str(member(l, "service_id"))))
                name = str(member(*s, "name"));
            const std::int64_t lineTotal = qty * unit;
            total += lineTotal;
            lines.push_back({{"id", js(data_.nextId("line"))},
                             {"product_id", member(l, "product_id")},
                             {"service_id", member(l, "service_id")},
                             {"staff_id", member(l, "staff_id")},
                             {"name", js(name)},
                             {"quantity", qty},
                             {"unit_price_minor", unit},
                             {"line_total_minor", lineTotal},
                             {"tax_minor", lineTotal - lineTotal * 100 / 118},
                             {"refunded_quantity", 0}});
        }
        Json payments = Json::array();
        bool awaiting = false;
        for (const auto &p : member(body, "payments")) {
            Json pay = p;
            pay["id"] = js(data_.nextId("pay"));
            if (str(member(p, "method")) == QLatin1String("ovra_pay")) awaiting = true;
            payments.push_back(pay);
        }
        const QString id = data_.nextId(QStringLiteral("sale"));
        Json sale = {
            {"id", js(id)},
            {"code", js(QStringLiteral("V-%1").arg(data_.sales.size() + 1, 5, 10, QLatin1Char('0')))},
            {"client_sale_id", member(body, "client_sale_id")},
            {"status", awaiting ? "awaiting_payment" : "completed"},
            {"sold_at", member(body, "sold_at").is_null() ? js(nowText()) : member(body, "sold_at")},
            {"shift_id", member(body, "shift_id")},
            {"employee", {{"id", js(c.employee->id)}, {"name", js(c.employee->name)}}},
            {"customer", nullptr},
            {"lines", lines},
            {"payments", payments},
            {"totals",
             {{"line_discounts_minor", 0},
              {"ticket_discount_minor", 0},
              {"subtotal_minor", total * 100 / 118},
              {"tax_minor", total - total * 100 / 118},
              {"total_minor", total},
              {"refunded_minor", 0}}},
            {"change_minor", 0},
            {"fiscal", member(body, "fiscal")},
            {"receipt_url", js(QStringLiteral("https://receipts.invalid/r/") + str(member(body, "receipt_token")))},
            {"currency_code", member(data_.business, "currency_code")},
            {"warnings", Json::array()}};
        if (const Json *customer = data_.find(data_.customers, str(member(body, "customer_id"))))
            sale["customer"] = {{"id", member(*customer, "id")},
                                {"name", member(*customer, "name")},
                                {"tax_id", member(*customer, "tax_id")}};
        data_.sales.push_back(sale);
        return ok(sale, 201);
    });
    addRoute("GET", "/pos/sales", Guard::Pos, [this, ok](Call &c) {
        const QString shiftId = c.request.queryValue(QStringLiteral("shift_id")).value_or(QString());
        const QString q = c.request.queryValue(QStringLiteral("q")).value_or(QString()).toLower();
        Json items = Json::array();
        for (auto it = data_.sales.rbegin(); it != data_.sales.rend(); ++it) {
            if (!shiftId.isEmpty() && str(member(*it, "shift_id")) != shiftId) continue;
            if (!q.isEmpty() && !str(member(*it, "code")).toLower().contains(q)) continue;
            items.push_back(*it);
        }
        return ok({{"items", items}, {"next_cursor", nullptr}});
    });
    addRoute("GET", "/pos/sales/:id", Guard::Pos, [this, ok, fail](Call &c) {
        const Json *sale = data_.find(data_.sales, c.param("id"));
        return sale ? ok(*sale) : fail(404, "SALE_NOT_FOUND");
    });
    auto refund = [this, ok, fail](Call &c, bool isVoid) {
        Json *sale = data_.find(data_.sales, c.param("id"));
        if (!sale) return fail(404, "SALE_NOT_FOUND");
        if (isVoid) {
            (*sale)["status"] = "voided";
            (*sale)["totals"]["refunded_minor"] = (*sale)["totals"]["total_minor"];
            return ok(*sale);
        }
        std::int64_t refunded = num(member(member(*sale, "totals"), "refunded_minor"));
        for (const auto &item : member(c.body(), "lines")) {
            for (auto &line : (*sale)["lines"]) {
                if (str(member(line, "id")) != str(member(item, "line_id"))) continue;
                const std::int64_t qty = num(member(item, "quantity"), 1);
                if (num(member(line, "refunded_quantity")) + qty > num(member(line, "quantity")))
                    return fail(409, "RETURN_EXCEEDS_SOLD");
                line["refunded_quantity"] = num(member(line, "refunded_quantity")) + qty;
                refunded += qty * num(member(line, "unit_price_minor"));
            }
        }
        (*sale)["totals"]["refunded_minor"] = refunded;
        (*sale)["status"] =
            refunded >= num(member(member(*sale, "totals"), "total_minor")) ? "refunded" : "partially_refunded";
        return ok({{"sale", *sale}});
    };
    addRoute("POST", "/pos/sales/:id/returns", Guard::Pos, [refund](Call &c) { return refund(c, false); });
    addRoute("POST", "/pos/sales/:id/void", Guard::Pos, [refund](Call &c) { return refund(c, true); });
    addRoute("POST", "/pos/sales/:id/invoice", Guard::Pos, [this, ok, fail](Call &c) {
        Json *sale = data_.find(data_.sales, c.param("id"));
        if (!sale) return fail(404, "SALE_NOT_FOUND");
        (*sale)["fiscal"] = {{"ncf_type", "B01"},
                             {"ncf", js(QStringLiteral("B01%1").arg(data_.sequence, 8, 10, QLatin1Char('0')))}};
        return ok(*sale);
    });
    addRoute("POST", "/pos/sales/:id/cancel-payment", Guard::Pos, [this, ok, fail](Call &c) {
        Json *sale = data_.find(data_.sales, c.param("id"));
        if (!sale) return fail(404, "SALE_NOT_FOUND");
        (*sale)["status"] = "cancelled";
        return ok(*sale);
    });
    addRoute("PATCH", "/pos/sales/:id/lines/:lineId/staff", Guard::Pos, [this, ok, fail](Call &c) {
        Json *sale = data_.find(data_.sales, c.param("id"));
        if (!sale) return fail(404, "SALE_NOT_FOUND");
        for (auto &line : (*sale)["lines"])
            if (str(member(line, "id")) == c.param("lineId")) line["staff_id"] = member(c.body(), "staff_id");
        return ok({{"sale", *sale}, {"warnings", Json::array()}});
    });
    addRoute("GET", "/pos/sales/:id/payments/:paymentId/proof", Guard::Pos, [ok](Call &c) {
        return ok({{"url", js(QStringLiteral("https://files.invalid/proofs/") + c.param("paymentId"))},
                   {"mimetype", "image/jpeg"}});
    });
    addRoute("PUT", "/pos/sales/:id/payments/:paymentId/proof", Guard::Pos, [this, ok, fail](Call &c) {
        Json *sale = data_.find(data_.sales, c.param("id"));
        if (!sale) return fail(404, "SALE_NOT_FOUND");
        for (auto &p : (*sale)["payments"])
            if (str(member(p, "id")) == c.param("paymentId"))
                p["proof"] = {{"path", member(c.body(), "proof_path")}, {"mimetype", "image/jpeg"}};
        return ok({{"sale", *sale}});
    });
    addRoute("POST", "/pos/receipts", Guard::Pos, [this, ok](Call &c) {
        return ok(
            {{"path", js(QStringLiteral("receipts/") + data_.nextId("file"))}, {"mime", member(c.body(), "mimetype")}},
            201);
    });
    addRoute("POST", "/pos/approvals", Guard::Pos, [this, ok, fail, employeeAuth](Call &c) {
        FakeEmployee *who = nullptr;
        if (auto refused = employeeAuth(c.body(), who)) return *refused;
        if (!who->owner && !who->permissions.contains(QStringLiteral("pos.void"))) return fail(403, "FORBIDDEN");
        Json actions = member(c.body(), "actions").is_array() ? member(c.body(), "actions")
                                                              : Json::array({member(c.body(), "action")});
        return ok({{"approval_token", js(data_.nextId("approval"))},
                   {"approved_by", {{"id", js(who->id)}, {"name", js(who->name)}}},
                   {"expires_at", js(QDateTime::currentDateTimeUtc().addSecs(600).toString(Qt::ISODateWithMs))},
                   {"actions", actions}},
                  201);
    });

    // ---- Catalog, stock, products, attributes, categories ----
    auto settingsSnapshot = [this, listOf]() {
        return Json{{"settings", data_.settings},
                    {"business",
                     {{"itbis_rate", member(data_.business, "itbis_rate")},
                      {"rnc", member(data_.business, "rnc")},
                      {"has_b02", true},
                      {"name", member(data_.business, "name")}}},
                    {"bank_accounts", listOf(data_.bankAccounts)},
                    {"ncf_types_available", Json::array({"B02", "B01"})}};
    };
    addRoute("GET", "/pos/catalog", Guard::Device, [this, ok, listOf, settingsSnapshot](Call &c) {
        const auto since = c.request.queryValue(QStringLiteral("since_version"));
        const bool upToDate = since && since->toLongLong() == data_.catalogVersion;
        Json out = settingsSnapshot();
        out["version"] = data_.catalogVersion;
        out["full"] = !upToDate;
        out["categories"] = upToDate ? Json::array() : listOf(data_.categories);
        out["products"] = upToDate ? Json::array() : listOf(data_.products);
        out["removed_product_ids"] = Json::array();
        return ok(out);
    });
    addRoute("GET", "/pos/stock", Guard::Pos, [this, ok](Call &) {
        Json items = Json::array();
        for (const auto &p : data_.products) {
            if (member(p, "track_stock") != Json(true)) continue;
            items.push_back({{"product_id", member(p, "id")}, {"variant_id", nullptr}, {"stock", member(p, "stock")}});
        }
        return ok({{"items", items}});
    });
    auto bumpCatalog = [this] { ++data_.catalogVersion; };
    auto savedProduct = [this](const Json &product) {
        return Json{{"product", product}, {"catalog_version", data_.catalogVersion}};
    };
    addRoute("POST", "/pos/products", Guard::Pos, [this, ok, bumpCatalog, savedProduct](Call &c) {
        Json product = c.body();
        if (!product.contains("id")) product["id"] = js(data_.nextId("prod"));
        if (!product.contains("variants")) product["variants"] = Json::array();
        data_.products.push_back(product);
        bumpCatalog();
        return ok(savedProduct(product), 201);
    });
    addRoute("PATCH", "/pos/products/:id", Guard::Pos, [this, ok, fail, bumpCatalog, savedProduct](Call &c) {
        Json *product = data_.find(data_.products, c.param("id"));
        if (!product) return fail(404, "PRODUCT_NOT_FOUND");
        mergeInto(*product, c.body());
        bumpCatalog();
        return ok(savedProduct(*product));
    });
    addRoute("PUT", "/pos/products/:id/variants", Guard::Pos, [this, ok, fail, bumpCatalog, savedProduct](Call &c) {
        Json *product = data_.find(data_.products, c.param("id"));
        if (!product) return fail(404, "PRODUCT_NOT_FOUND");
        Json variants = Json::array();
        for (auto v : member(c.body(), "variants")) {
            if (!v.contains("id")) v["id"] = js(data_.nextId("var"));
            variants.push_back(v);
        }
        (*product)["variants"] = variants;
        bumpCatalog();
        return ok(savedProduct(*product));
    });
    addRoute("DELETE", "/pos/products/:id", Guard::Pos, [this, ok, fail, bumpCatalog](Call &c) {
        auto &list = data_.products;
        const auto it = std::find_if(list.begin(), list.end(),
                                     [&](const Json &p) { return str(member(p, "id")) == c.param("id"); });
        if (it == list.end()) return fail(404, "PRODUCT_NOT_FOUND");
        list.erase(it);
        bumpCatalog();
        return ok({{"catalog_version", data_.catalogVersion}});
    });
    addRoute("POST", "/pos/products/photo", Guard::Pos, [this, ok](Call &) {
        return ok({{"url", js(QStringLiteral("https://files.invalid/photos/") + data_.nextId("photo") + ".jpg")}}, 201);
    });
    addRoute("PATCH", "/pos/products/:id/stock", Guard::Pos, [this, ok, fail, bumpCatalog](Call &c) {
        Json *product = data_.find(data_.products, c.param("id"));
        if (!product) return fail(404, "PRODUCT_NOT_FOUND");
        const Json body = c.body();
        if (member(body, "variant_id").is_string()) {
            for (auto &v : (*product)["variants"])
                if (member(v, "id") == member(body, "variant_id")) v["stock"] = member(body, "stock");
        } else {
            (*product)["stock"] = member(body, "stock");
        }
        bumpCatalog();
        return ok({{"ok", true}});
    });
    addRoute("GET", "/pos/attributes", Guard::Pos, [this, ok, listOf](Call &) {
        return ok({{"attributes", listOf(data_.attributes)}});
    });
    addRoute("POST", "/pos/attributes", Guard::Pos, [this, ok](Call &c) {
        Json attribute = {
            {"id", js(data_.nextId("attr"))}, {"name", member(c.body(), "name")}, {"values", Json::array()}};
        for (const auto &v : member(c.body(), "values"))
            attribute["values"].push_back({{"id", js(data_.nextId("val"))}, {"value", member(v, "value")}});
        data_.attributes.push_back(attribute);
        return ok({{"attribute", attribute}}, 201);
    });
    addRoute("PATCH", "/pos/attributes/:id", Guard::Pos, [this, ok, fail](Call &c) {
        Json *attribute = data_.find(data_.attributes, c.param("id"));
        if (!attribute) return fail(404, "ATTRIBUTE_NOT_FOUND");
        mergeInto(*attribute, c.body());
        return ok({{"attribute", *attribute}});
    });
    addRoute("GET", "/pos/categories", Guard::Pos, [this, ok, listOf](Call &) {
        return ok({{"categories", listOf(data_.categories)}});
    });
    addRoute("POST", "/pos/categories", Guard::Pos, [this, ok, bumpCatalog](Call &c) {
        Json category = {{"id", js(data_.nextId("cat"))},
                         {"name", member(c.body(), "name")},
                         {"position", data_.categories.size()},
                         {"color", nullptr}};
        data_.categories.push_back(category);
        bumpCatalog();
        return ok({{"category", category}, {"catalog_version", data_.catalogVersion}}, 201);
    });
    addRoute("PATCH", "/pos/categories/:id", Guard::Pos, [this, ok, fail, bumpCatalog](Call &c) {
        Json *category = data_.find(data_.categories, c.param("id"));
        if (!category) return fail(404, "CATEGORY_NOT_FOUND");
        mergeInto(*category, c.body());
        bumpCatalog();
        return ok({{"category", *category}});
    });
    addRoute("DELETE", "/pos/categories/:id", Guard::Pos, [this, ok, fail, bumpCatalog](Call &c) {
        auto &list = data_.categories;
        const auto it = std::find_if(list.begin(), list.end(),
                                     [&](const Json &p) { return str(member(p, "id")) == c.param("id"); });
        if (it == list.end()) return fail(404, "CATEGORY_NOT_FOUND");
        list.erase(it);
        int moved = 0;
        for (auto &p : data_.products)
            if (str(member(p, "category_id")) == c.param("id")) {
                p["category_id"] = nullptr;
                ++moved;
            }
        bumpCatalog();
        return ok({{"deleted", true}, {"products_moved", moved}});
    });
    addRoute("PUT", "/pos/categories/order", Guard::Pos, [this, ok, listOf, bumpCatalog](Call &c) {
        int position = 0;
        for (const auto &id : member(c.body(), "ids"))
            if (Json *category = data_.find(data_.categories, str(id))) (*category)["position"] = position++;
        std::stable_sort(data_.categories.begin(), data_.categories.end(), [](const Json &a, const Json &b) {
            return num(member(a, "position")) < num(member(b, "position"));
        });
        bumpCatalog();
        return ok({{"categories", listOf(data_.categories)}});
    });

    // ---- Services and appointments ----
    addRoute("GET", "/pos/services", Guard::Pos, [this, ok, listOf](Call &) {
        return ok({{"services", listOf(data_.services)},
                   {"categories", Json::array()},
                   {"staff", listOf(data_.professionals)},
                   {"version", js(data_.servicesVersion)}});
    });
    addRoute("POST", "/pos/services", Guard::Pos, [this, ok](Call &c) {
        Json service = c.body();
        if (!service.contains("id")) service["id"] = js(data_.nextId("svc"));
        data_.services.push_back(service);
        data_.servicesVersion = data_.nextId(QStringLiteral("s"));
        return ok({{"service", service}}, 201);
    });
    addRoute("PATCH", "/pos/services/:id", Guard::Pos, [this, ok, fail](Call &c) {
        Json *service = data_.find(data_.services, c.param("id"));
        if (!service) return fail(404, "POS_SERVICE_INVALID");
        mergeInto(*service, c.body());
        data_.servicesVersion = data_.nextId(QStringLiteral("s"));
        return ok({{"service", *service}});
    });
    addRoute("GET", "/pos/appointments", Guard::Pos, [this, ok, listOf](Call &) {
        return ok({{"appointments", listOf(data_.appointments)}});
    });

    // ---- Customers and credit ----
    addRoute("GET", "/pos/customers", Guard::Pos, [this, ok](Call &c) {
        const QString q = c.request.queryValue(QStringLiteral("q")).value_or(QString()).trimmed().toLower();
        const QString filter = c.request.queryValue(QStringLiteral("filter")).value_or(QStringLiteral("all"));
        const int limit = int(c.request.queryValue(QStringLiteral("limit")).value_or(QStringLiteral("30")).toInt());
        const int start = c.request.queryValue(QStringLiteral("cursor")).value_or(QStringLiteral("0")).toInt();
        Json matches = Json::array();
        for (const auto &customer : data_.customers) {
            const QString hay = (str(member(customer, "name")) + QLatin1Char(' ') + str(member(customer, "phone")) +
                                 QLatin1Char(' ') + str(member(customer, "tax_id")))
                                    .toLower();
            if (!q.isEmpty() && !hay.contains(q)) continue;
            const std::int64_t balance = num(member(member(customer, "credit"), "balance_minor"));
            if (filter == QLatin1String("owing") && balance <= 0) continue;
            matches.push_back(customer);
        }
        Json items = Json::array();
        for (int i = start; i < int(matches.size()) && int(items.size()) < (limit > 0 ? limit : 30); ++i)
            items.push_back(matches[i]);
        const int next = start + int(items.size());
        return ok({{"items", items},
                   {"next_cursor", next < int(matches.size()) ? js(QString::number(next)) : Json(nullptr)}});
    });
    addRoute("GET", "/pos/customers/:id", Guard::Pos, [this, ok, fail](Call &c) {
        const Json *customer = data_.find(data_.customers, c.param("id"));
        return customer ? ok(*customer)
                        : fail(404, "CUSTOMER_NOT_FOUND");
    });
    addRoute("GET", "/pos/customers/:id/sales", Guard::Pos, [this, ok](Call &c) {
        Json items = Json::array();
        for (const auto &sale : data_.sales)
            if (str(member(member(sale, "customer"), "id")) == c.param("id")) items.push_back(sale);
        return ok({{"items", items}, {"next_cursor", nullptr}});
    });
    addRoute("POST", "/pos/customers", Guard::Pos, [this, ok, fail](Call &c) {
        Json customer = c.body();
        for (const auto &other : data_.customers) {
            const QString phone = str(member(customer, "phone"));
            if (!phone.isEmpty() && str(member(other, "phone")) == phone) return fail(409, "CUSTOMER_EXISTS");
        }
        if (!customer.contains("id")) customer["id"] = js(data_.nextId("cust"));
        data_.customers.push_back(customer);
        return ok(customer, 201);
    });
    addRoute("PATCH", "/pos/customers/:id", Guard::Pos, [this, ok, fail](Call &c) {
        Json *customer = data_.find(data_.customers, c.param("id"));
        if (!customer) return fail(404, "CUSTOMER_NOT_FOUND");
        mergeInto(*customer, c.body());
        return ok(*customer);
    });
    auto creditAccountOf = [this](const QString &customerId) -> Json * {
        for (auto &a : data_.creditAccounts)
            if (str(member(a, "customer_id")) == customerId) return &a;
        return nullptr;
    };
    addRoute("GET", "/pos/credit/accounts", Guard::Pos, [this, ok](Call &c) {
        const QString filter = c.request.queryValue(QStringLiteral("filter")).value_or(QStringLiteral("all"));
        Json items = Json::array();
        std::int64_t owed = 0;
        for (const auto &a : data_.creditAccounts) {
            const std::int64_t balance = num(member(a, "balance_minor"));
            if (filter == QLatin1String("owing") && balance <= 0) continue;
            owed += balance;
            items.push_back(a);
        }
        return ok({{"items", items},
                   {"totals", {{"owed_minor", owed}, {"balance_minor", owed}, {"accounts", items.size()}}}});
    });
    addRoute("GET", "/pos/credit/accounts/:customerId", Guard::Pos, [ok, fail, creditAccountOf](Call &c) {
        const Json *account = creditAccountOf(c.param("customerId"));
        return account ? ok(*account) : fail(404, "CREDIT_NO_ACCOUNT");
    });
    addRoute("PUT", "/pos/credit/accounts/:customerId", Guard::Pos, [this, ok, fail, creditAccountOf](Call &c) {
        const Json *customer = data_.find(data_.customers, c.param("customerId"));
        if (!customer) return fail(404, "CUSTOMER_NOT_FOUND");
        Json *account = creditAccountOf(c.param("customerId"));
        if (!account) {
            data_.creditAccounts.push_back(
                {{"customer_id", js(c.param("customerId"))}, {"client", *customer}, {"balance_minor", 0}});
            account = &data_.creditAccounts.back();
        }
        Json changes = c.body();
        changes.erase("approval_token");
        mergeInto(*account, changes);
        return ok(*account);
    });
    addRoute("POST", "/pos/credit/payments", Guard::Pos, [this, ok, fail, creditAccountOf](Call &c) {
        const Json body = c.body();
        // The register names the account holder "client_id"; "customer_id" is still read for older callers.
        const QString holder = str(member(body, "client_id"));
        Json *account = creditAccountOf(holder.isEmpty() ? str(member(body, "customer_id")) : holder);
        if (!account) return fail(409, "CREDIT_NO_ACCOUNT");
        const std::int64_t amount = num(member(body, "amount_minor"));
        const std::int64_t balance = num(member(*account, "balance_minor"));
        if (amount > balance) return fail(409, "CREDIT_OVERPAY");
        (*account)["balance_minor"] = balance - amount;
        Json payment = body;
        if (!payment.contains("id")) payment["id"] = js(data_.nextId("cpay"));
        payment["status"] = "completed";
        data_.creditPayments.push_back(payment);
        return ok({{"payment", payment}, {"account", *account}}, 201);
    });
    addRoute("GET", "/pos/credit/payments/:id", Guard::Pos, [this, ok, fail](Call &c) {
        const Json *payment = data_.find(data_.creditPayments, c.param("id"));
        return payment ? ok(*payment) : fail(404, "CREDIT_PAYMENT_NOT_FOUND");
    });
    addRoute("POST", "/pos/credit/payments/:id/cancel", Guard::Pos, [this, ok, fail](Call &c) {
        Json *payment = data_.find(data_.creditPayments, c.param("id"));
        if (!payment) return fail(404, "CREDIT_PAYMENT_NOT_FOUND");
        (*payment)["status"] = "cancelled";
        return ok(*payment);
    });

    // ---- Business set-up ----
    addRoute("GET", "/pos/settings", Guard::Pos, [ok, settingsSnapshot](Call &) { return ok(settingsSnapshot()); });
    addRoute("PATCH", "/pos/settings", Guard::Pos, [this, ok, settingsSnapshot](Call &c) {
        mergeInto(data_.settings, c.body());
        return ok(settingsSnapshot());
    });
    addRoute("GET", "/pos/business", Guard::Pos, [this, ok](Call &) { return ok({{"business", data_.business}}); });
    addRoute("PATCH", "/pos/business", Guard::Pos, [this, ok](Call &c) {
        mergeInto(data_.business, c.body());
        return ok({{"business", data_.business}});
    });
    addRoute("POST", "/pos/business/logo", Guard::Pos, [this, ok](Call &) {
        const QString url = QStringLiteral("https://files.invalid/logos/") + data_.nextId("logo") + ".jpg";
        data_.business["logo_url"] = js(url);
        return ok({{"url", js(url)}}, 201);
    });
    addRoute("GET", "/pos/bank-accounts", Guard::Pos, [this, ok, listOf](Call &) {
        return ok({{"accounts", listOf(data_.bankAccounts)}});
    });
    addRoute("GET", "/pos/bank-accounts/adoptable", Guard::Pos, [ok](Call &) {
        return ok({{"accounts", Json::array()}});
    });
    addRoute("POST", "/pos/bank-accounts", Guard::Pos, [this, ok](Call &c) {
        Json account = c.body();
        account["id"] = js(data_.nextId("bank"));
        data_.bankAccounts.push_back(account);
        return ok({{"account", account}}, 201);
    });
    addRoute("PATCH", "/pos/bank-accounts/:id", Guard::Pos, [this, ok, fail](Call &c) {
        Json *account = data_.find(data_.bankAccounts, c.param("id"));
        if (!account) return fail(404, "NOT_FOUND");
        mergeInto(*account, c.body());
        return ok({{"account", *account}});
    });
    addRoute("PUT", "/pos/bank-accounts/order", Guard::Pos, [this, ok, listOf](Call &c) {
        std::vector<Json> ordered;
        for (const auto &id : member(c.body(), "ids"))
            if (const Json *account = data_.find(data_.bankAccounts, str(id))) ordered.push_back(*account);
        for (const auto &a : data_.bankAccounts)
            if (std::find(ordered.begin(), ordered.end(), a) == ordered.end()) ordered.push_back(a);
        data_.bankAccounts = ordered;
        return ok({{"accounts", listOf(data_.bankAccounts)}});
    });
    addRoute("GET", "/pos/settings/cash", Guard::Pos, [this, ok](Call &) {
        return ok({{"denominations", member(data_.settings, "denominations")}});
    });
    addRoute("PATCH", "/pos/settings/cash", Guard::Pos, [this, ok](Call &c) {
        data_.settings["denominations"] = member(c.body(), "denominations");
        return ok({{"denominations", member(data_.settings, "denominations")}});
    });
    auto creditSettings = [this] {
        Json out = Json::object();
        for (const char *key :
             {"credit_enabled", "credit_default_limit_minor", "credit_default_terms_days", "credit_overdue_block_days"})
            out[key] = member(data_.settings, key);
        return out;
    };
    addRoute("GET", "/pos/settings/credit", Guard::Pos, [ok, creditSettings](Call &) { return ok(creditSettings()); });
    addRoute("PATCH", "/pos/settings/credit", Guard::Pos, [this, ok, creditSettings](Call &c) {
        mergeInto(data_.settings, c.body());
        return ok(creditSettings());
    });
    addRoute("GET", "/pos/ncf", Guard::Pos, [ok](Call &) {
        return ok({{"sequences", Json::array({{{"type", "B02"}, {"next", 1}, {"max", 1000}, {"active", true}},
                                              {{"type", "B01"}, {"next", 1}, {"max", 500}, {"active", true}}})}});
    });
    addRoute("PUT", "/pos/ncf/:type", Guard::Pos, [ok](Call &c) {
        Json sequence = c.body();
        sequence["type"] = js(c.param("type"));
        return ok({{"sequences", Json::array({sequence})}});
    });

    // ---- Staff, reports, payouts ----
    addRoute("GET", "/pos/staff", Guard::Pos, [this, ok, listOf](Call &) {
        Json employees = Json::array();
        for (const auto &e : data_.employees) employees.push_back({{"id", js(e.id)}, {"name", js(e.name)}});
        return ok({{"staff", listOf(data_.professionals)}, {"employees", employees}});
    });
    addRoute("POST", "/pos/staff", Guard::Pos, [this, ok](Call &c) {
        Json member_ = c.body();
        member_["id"] = js(data_.nextId("pro"));
        data_.professionals.push_back(member_);
        return ok({{"member", member_}}, 201);
    });
    addRoute("PATCH", "/pos/staff/:id", Guard::Pos, [this, ok, fail](Call &c) {
        Json *pro = data_.find(data_.professionals, c.param("id"));
        if (!pro) return fail(404, "NOT_FOUND");
        mergeInto(*pro, c.body());
        return ok({{"member", *pro}});
    });
    addRoute("GET", "/pos/reports/staff", Guard::Pos, [this, ok](Call &) {
        Json rows = Json::array();
        for (const auto &p : data_.professionals)
            rows.push_back({{"staff_id", member(p, "id")},
                            {"name", member(p, "name")},
                            {"services_minor", 0},
                            {"earned_minor", 0},
                            {"paid_minor", 0},
                            {"pending_minor", 0}});
        return ok({{"staff", rows}});
    });
    addRoute("GET", "/pos/reports/staff/:id", Guard::Pos, [ok](Call &c) {
        return ok({{"staff_id", js(c.param("id"))},
                   {"lines", Json::array()},
                   {"payouts", Json::array()},
                   {"next_cursor", nullptr}});
    });
    addRoute("GET", "/pos/staff/audit", Guard::Pos, [this, ok, listOf](Call &) {
        return ok({{"items", listOf(data_.audit)}, {"next_cursor", nullptr}});
    });
    addRoute("POST", "/pos/staff/:id/payouts", Guard::Pos, [this, ok](Call &c) {
        Json payout = c.body();
        if (!payout.contains("id")) payout["id"] = js(data_.nextId("payout"));
        payout["staff_id"] = js(c.param("id"));
        payout["status"] = "paid";
        data_.payouts.push_back(payout);
        return ok({{"payout", payout}}, 201);
    });
    addRoute("POST", "/pos/staff/payouts/:id/void", Guard::Pos, [this, ok, fail](Call &c) {
        Json *payout = data_.find(data_.payouts, c.param("id"));
        if (!payout) return fail(404, "NOT_FOUND");
        (*payout)["status"] = "voided";
        return ok({{"payout", *payout}, {"warnings", Json::array()}});
    });

    // ---- Team and registers ----
    auto memberJson = [permissionsOf](const FakeEmployee &e) {
        return Json{{"id", js(e.id)},
                    {"name", js(e.name)},
                    {"active", e.active},
                    {"is_owner", e.owner},
                    {"role", {{"name", js(e.roleName)}, {"color", js(e.roleColor)}}},
                    {"permissions", permissionsOf(e)},
                    {"has_pin", !e.pin.isEmpty()}};
    };
    addRoute("GET", "/pos/team", Guard::Pos, [this, ok, memberJson](Call &) {
        Json members = Json::array();
        for (const auto &e : data_.employees) members.push_back(memberJson(e));
        return ok({{"members", members}, {"roles", Json::array()}});
    });
    addRoute("POST", "/pos/team", Guard::Pos, [this, ok, memberJson](Call &c) {
        FakeEmployee e;
        e.id = data_.nextId(QStringLiteral("emp"));
        e.name = str(member(c.body(), "name"));
        for (const auto &p : member(c.body(), "permissions")) e.permissions << str(p);
        data_.employees.push_back(e);
        return ok({{"member", memberJson(e)}}, 201);
    });
    addRoute("PATCH", "/pos/team/:id", Guard::Pos, [this, ok, fail, memberJson](Call &c) {
        FakeEmployee *e = data_.employee(c.param("id"));
        if (!e) return fail(404, "TEAM_MEMBER_NOT_FOUND");
        if (e->owner) return fail(403, "TEAM_OWNER_PROTECTED");
        const Json body = c.body();
        if (body.contains("name")) e->name = str(body["name"]);
        if (body.contains("active")) e->active = body["active"] == Json(true);
        return ok({{"member", memberJson(*e)}});
    });
    addRoute("POST", "/pos/team/:id/pin", Guard::Pos, [this, ok, fail, memberJson](Call &c) {
        FakeEmployee *e = data_.employee(c.param("id"));
        if (!e) return fail(404, "TEAM_MEMBER_NOT_FOUND");
        const QString pin = str(member(c.body(), "pin"));
        if (pin == QLatin1String("1234") || pin == QLatin1String("0000")) return fail(400, "PIN_TOO_EASY");
        e->pin = pin;
        bool signedOut = false;
        for (auto it = data_.sessions.begin(); it != data_.sessions.end();) {
            if (it->second == e->id) {
                it = data_.sessions.erase(it);
                signedOut = true;
            } else {
                ++it;
            }
        }
        return ok({{"member", memberJson(*e)}, {"signed_out", signedOut}});
    });
    addRoute("POST", "/pos/team/roles/:id/upgrade", Guard::Pos, [ok](Call &c) {
        return ok({{"role_id", js(c.param("id"))}, {"upgraded", true}});
    });
    addRoute("GET", "/pos/registers", Guard::Pos, [this, ok, listOf](Call &) {
        return ok({{"registers", listOf(data_.registers)}});
    });
    addRoute("POST", "/pos/registers", Guard::Pos, [this, ok](Call &c) {
        Json reg = {{"id", js(data_.nextId("reg"))},
                    {"name", member(c.body(), "name")},
                    {"code", js(QStringLiteral("C%1").arg(data_.registers.size() + 1))},
                    {"active", true}};
        data_.registers.push_back(reg);
        return ok({{"register", reg}}, 201);
    });
    addRoute("PATCH", "/pos/registers/:id", Guard::Pos, [this, ok, fail](Call &c) {
        Json *reg = data_.find(data_.registers, c.param("id"));
        if (!reg) return fail(404, "REGISTER_NOT_FOUND");
        if (c.param("id") == c.registerId && member(c.body(), "active") == Json(false))
            return fail(409, "REGISTER_IS_CURRENT");
        mergeInto(*reg, c.body());
        return ok({{"register", *reg}});
    });
    addRoute("POST", "/pos/registers/:id/unpair", Guard::Pos, [this, ok, fail](Call &c) {
        Json *reg = data_.find(data_.registers, c.param("id"));
        if (!reg) return fail(404, "REGISTER_NOT_FOUND");
        if (c.param("id") == c.registerId) return fail(409, "REGISTER_IS_CURRENT");
        for (auto it = data_.devices.begin(); it != data_.devices.end();)
            it = it->second == c.param("id") ? data_.devices.erase(it) : std::next(it);
        return ok({{"register", *reg}});
    });
    addRoute("POST", "/pos/registers/:id/pairing", Guard::Pos, [this, ok, fail](Call &c) {
        if (!data_.find(data_.registers, c.param("id"))) return fail(404, "REGISTER_NOT_FOUND");
        const QString code = addPairingCode(c.param("id"));
        return ok({{"code", js(code)},
                   {"expires_at", js(QDateTime::currentDateTimeUtc().addSecs(900).toString(Qt::ISODateWithMs))}});
    });
}

}  // namespace ovra::test

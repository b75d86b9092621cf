#pragma once

// The one HTTP client of the staff API. It adds the device and staff credentials to every request, reads the
// answer envelope ({"data": ...} or {"error": {"code", "message", "details"}, "request_id"}) and turns every
// failure into an ApiException. Nothing is retried here; callers decide.

#include "core/api/api_error.h"
#include "core/api/http_transport.h"
#include "core/models/json.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace ovra {

// Query parameters in order; values are sent exactly as given (every reserved character escaped).
using QueryParams = std::vector<std::pair<QString, QString>>;

struct RequestOptions {
    std::optional<QString> bearer;  // the owner's token: "Authorization: Bearer ..." in place of the staff token
    std::optional<Json> body;       // sent as JSON; nothing sends no body
    bool device = true;             // send "X-Staff-Device" when a device secret is held
    std::optional<QString> idempotencyKey;
    bool pos = true;  // send "X-Pos-Register" when a register id is held
    std::optional<QueryParams> query;
};

struct GetOptions {
    bool device = true;
    bool pos = true;
    std::optional<QueryParams> query;
};

// An id as one path segment: every character outside the unreserved set is percent-encoded, so an id such
// as "a/../b" stays one segment. An empty id, "." or ".." cannot be one segment and raises ApiException
// "INVALID_REQUEST" (status 0) before anything is sent.
[[nodiscard]] QString pathId(const QString &id);

// Whether `address` may carry the device secret and staff tokens: an https address with a host, or a plain http one
// to this machine alone (tests and the demo backend).
[[nodiscard]] bool isSecureApiAddress(const QString &address);

class ApiClient {
public:
    static constexpr const char *kPathPrefix = "/api/staff/v1";

    // `baseAddress` is the API host without a path (the client appends "/api/staff/v1"). An address that
    // isSecureApiAddress refuses is named on the console once, and every request then fails as "OFFLINE" without
    // anything being sent: the API is unavailable to this register.
    explicit ApiClient(QString baseAddress, TransportTimeouts timeouts = {});
    ApiClient(QString baseAddress, std::unique_ptr<HttpTransport> transport);
    ~ApiClient();
    ApiClient(const ApiClient &) = delete;
    ApiClient &operator=(const ApiClient &) = delete;

    // Credentials, written only by the sign-in controller. A change applies to requests built after it. An empty one
    // is held as given but counts as none: it sends no header.
    [[nodiscard]] const std::optional<QString> &deviceSecret() const { return deviceSecret_; }
    [[nodiscard]] const std::optional<QString> &registerId() const { return registerId_; }
    [[nodiscard]] const std::optional<QString> &staffToken() const { return staffToken_; }
    void setDeviceSecret(std::optional<QString> v) { deviceSecret_ = std::move(v); }
    void setRegisterId(std::optional<QString> v) { registerId_ = std::move(v); }
    void setStaffToken(std::optional<QString> v) { staffToken_ = std::move(v); }

    // Called, before the error is raised, for "DEVICE_NOT_PAIRED", "SESSION_EXPIRED" and "EMPLOYEE_INACTIVE".
    std::function<void(const ApiException &)> onAuthFailure;
    // Called after a request that went out, before its result is read: true when an answer came back (any status),
    // false when none did (no connection, time-out, connection closed). Answers can come back out of order: a
    // request that ends after one sent later has already reported is not reported, so the newest word stands.
    std::function<void(bool answered)> onReachability;

    [[nodiscard]] const QString &baseUrl() const { return baseUrl_; }  // base address + "/api/staff/v1"
    // Requests handed to the transport whose result has not come back yet.
    [[nodiscard]] std::uint64_t inFlight() const { return sent_ - returned_; }

    // The unwrapped "data" value (null when absent).
    QCoro::Task<Json> request(QString method, QString path, RequestOptions options = {});
    // Object answers: null data gives {}, any other non-object raises "INVALID_RESPONSE" (status 200).
    QCoro::Task<Json> getMap(QString path, GetOptions options = {});
    QCoro::Task<Json> postMap(QString path, RequestOptions options = {});
    QCoro::Task<Json> putMap(QString path, Json body);
    QCoro::Task<Json> patchMap(QString path, Json body);
    QCoro::Task<Json> deleteMap(QString path);
    // A list: the data when it is one, else the list under "items", else an empty list (always a JSON array).
    QCoro::Task<Json> getList(QString path, std::optional<QueryParams> query = std::nullopt);
    // DELETE whose data is returned unchanged.
    QCoro::Task<Json> del(QString path, bool pos = true);
    // A GET whose answer comes back unread, for an answer large enough to be read away from this thread; `read` then
    // reads it as every other answer is read. Fails as `request` does when no answer came.
    QCoro::Task<HttpResult> getAnswer(QString path, GetOptions options = {});
    // Reads an answer as `request` does: the "data" value, or the ApiException that it stands for.
    [[nodiscard]] Json read(const HttpResult &result) const;

    // The headers a request with these flags carries now. An empty bearer counts as none.
    [[nodiscard]] std::vector<std::pair<QByteArray, QByteArray>> headers(const std::optional<QString> &bearer,
                                                                         bool device, bool pos,
                                                                         const std::optional<QString> &key) const;
    // Reads one answer: the "data" value, or the ApiException that it stands for (after the auth hook).
    [[nodiscard]] Json unwrap(int status, const QByteArray &body) const;

    // The address was refused by isSecureApiAddress: nothing is ever sent.
    [[nodiscard]] bool unavailable() const { return unavailable_; }

private:
    // Sends one request and gives its answer, unread; raises "OFFLINE" when none came.
    QCoro::Task<HttpResult> send_(QString method, QString path, RequestOptions options);

    QString baseUrl_;
    bool unavailable_ = false;
    std::unique_ptr<HttpTransport> transport_;
    std::optional<QString> deviceSecret_;
    std::optional<QString> registerId_;
    std::optional<QString> staffToken_;
    std::uint64_t sent_ = 0;      // requests handed to the transport
    std::uint64_t returned_ = 0;  // of them, those whose result came back
    std::uint64_t reported_ = 0;  // the latest of them told to onReachability
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// An object-returning call's reading of the data: objects unchanged, null as {}, anything else raises.
[[nodiscard]] Json asMap(const Json &data);

}  // namespace ovra

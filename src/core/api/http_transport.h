#pragma once

// The HTTP layer under the API client: one request out, one answer (any status) or a failure back.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

class QNetworkAccessManager;

namespace ovra {

struct HttpRequest {
    QByteArray method;  // "GET", "POST", ...
    QUrl url;
    QList<std::pair<QByteArray, QByteArray>> headers;
    std::optional<QByteArray> body;  // nothing: no body at all
};

// What came back. `answered` is false when no answer arrived (no connection, name resolution, TLS, time-out,
// a connection dropped before the whole answer was read); `failure` then describes why. Every HTTP status,
// 3xx and 5xx included, is an answer.
struct HttpResult {
    bool answered = false;
    int status = 0;
    QByteArray body;
    QString failure;
    // How long the answer asks the client to wait before it tries again (its Retry-After), when it says.
    std::optional<std::chrono::seconds> retryAfter{};
};

// A Retry-After value as a wait: delta-seconds ("120"), or an HTTP date measured from the answer's own Date
// header (so the two clocks never meet); none when it reads as neither. A date already past is a wait of 0.
[[nodiscard]] std::optional<std::chrono::seconds> retryAfterOf(const QByteArray &value, const QByteArray &date);

struct TransportTimeouts {
    // Until the request has been handed to the server (name lookup, connect, TLS, sending).
    std::chrono::milliseconds connect{15000};
    // Longest silence while waiting for, or reading, the answer.
    std::chrono::milliseconds receive{30000};
};

class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    // Never throws for network trouble: that is a result with answered = false.
    virtual QCoro::Task<HttpResult> send(HttpRequest request) = 0;
};

// The transport over one QNetworkAccessManager, owned here. Redirects are not followed.
//
// A connection that closes before the first byte of the answer:
//   - POST, PUT, PATCH, DELETE (anything but GET and HEAD) are sent exactly once. Qt's HTTP/1.1 layer would send
//     such a request a second time by itself, same bytes and same Idempotency-Key, and hand back the second answer
//     (typically "ALREADY_EXISTS" for work the first one did). That re-send is stopped: the body is given to Qt
//     as a stream it cannot rewind, so the request ends unanswered ("The connection closed before the server
//     answered.") and the caller's own road for an unanswered write applies (the outbox, or an error the cashier
//     sees and retries under the same key). A body-less write gets an empty body of length 0 for the same reason.
//   - GET and HEAD keep Qt's behaviour: one silent second send on a fresh connection, whose answer is returned.
//     They change nothing on the server, and the second send covers a kept-alive connection the server had just
//     closed.
class NetworkTransport final : public HttpTransport {
public:
    explicit NetworkTransport(TransportTimeouts timeouts = {});
    ~NetworkTransport() override;

    QCoro::Task<HttpResult> send(HttpRequest request) override;

private:
    TransportTimeouts timeouts_;
    std::unique_ptr<QNetworkAccessManager> manager_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace ovra

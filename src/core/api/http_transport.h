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
};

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

#include "core/api/http_transport.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <qcoro/qcoronetworkreply.h>

#include <algorithm>
#include <cstring>

namespace ovra {
namespace {

// Appends what the reply holds to `into`, copied once; room grows by doubling.
void takeReplyBytes(QNetworkReply &reply, QByteArray &into) {
    const qint64 available = reply.bytesAvailable();
    if (available <= 0) return;
    const qint64 had = into.size();
    if (into.capacity() < had + available) into.reserve(std::max(had + available, 2 * into.capacity()));
    into.resize(had + available);
    const qint64 read = reply.read(into.data() + had, available);
    into.resize(had + std::max<qint64>(read, 0));
}

// Errors of the connection itself (and of a proxy) mean no usable answer arrived, even when a status line did.
bool isConnectionFailure(QNetworkReply::NetworkError error) {
    const int code = static_cast<int>(error);
    return (code >= 1 && code <= 99) || (code >= 101 && code <= 199);
}

// The body of a request that may change something on the server, readable once and never rewound. Qt's HTTP/1.1
// layer sends a request a second time by itself when the connection closes before the first byte of the answer
// (it takes the closed connection for a stale kept-alive one); to do so it rewinds the body. This body refuses,
// so the second send never happens and the request ends as unanswered (see the header).
class OneShotBody final : public QIODevice {
public:
    explicit OneShotBody(QByteArray bytes) : bytes_(std::move(bytes)) { open(QIODevice::ReadOnly); }

    [[nodiscard]] bool isSequential() const override { return true; }
    bool reset() override { return false; }
    [[nodiscard]] qint64 bytesAvailable() const override { return left_() + QIODevice::bytesAvailable(); }
    [[nodiscard]] bool atEnd() const override { return left_() == 0 && QIODevice::atEnd(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override {
        if (left_() == 0) return -1;
        const qint64 n = std::min(left_(), maxSize);
        std::memcpy(data, bytes_.constData() + read_, static_cast<std::size_t>(n));
        read_ += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    [[nodiscard]] qint64 left_() const { return static_cast<qint64>(bytes_.size()) - read_; }

    QByteArray bytes_;
    qint64 read_ = 0;
};

// GET and HEAD change nothing on the server: Qt may send them again on a closed connection.
bool isSafe(const QByteArray &method) {
    return method == "GET" || method == "HEAD";
}

}  // namespace

NetworkTransport::NetworkTransport(TransportTimeouts timeouts)
    : timeouts_(timeouts), manager_(std::make_unique<QNetworkAccessManager>()) {
    manager_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

NetworkTransport::~NetworkTransport() = default;

std::optional<std::chrono::seconds> retryAfterOf(const QByteArray &value, const QByteArray &date) {
    const QByteArray text = value.trimmed();
    if (text.isEmpty()) return std::nullopt;
    bool digits = text.size() <= 10;
    for (const char c : text) digits = digits && c >= '0' && c <= '9';
    if (digits) return std::chrono::seconds(text.toLongLong());
    // HTTP dates name their zone "GMT"; the RFC 2822 reader wants it as an offset.
    const auto httpDate = [](const QByteArray &raw) {
        QString value = QString::fromLatin1(raw.trimmed());
        if (value.endsWith(QLatin1String(" GMT"))) value = value.chopped(4) + QLatin1String(" +0000");
        return QDateTime::fromString(value, Qt::RFC2822Date);
    };
    const QDateTime at = httpDate(text);
    const QDateTime sent = httpDate(date);
    if (!at.isValid() || !sent.isValid()) return std::nullopt;
    return std::chrono::seconds(std::max<qint64>(0, sent.secsTo(at)));
}

QCoro::Task<HttpResult> NetworkTransport::send(HttpRequest request) {
    QNetworkRequest netRequest(request.url);
    netRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    netRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    netRequest.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    netRequest.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    for (const auto &[name, value] : request.headers) netRequest.setRawHeader(name, value);

    QNetworkReply *reply = nullptr;
    if (isSafe(request.method) && !request.body) {
        reply = manager_->sendCustomRequest(netRequest, request.method);
    } else {
        // Unbuffered, with its length given: Qt would otherwise copy the body into a buffer it can rewind.
        const QByteArray bytes = request.body.value_or(QByteArray());
        netRequest.setHeader(QNetworkRequest::ContentLengthHeader, bytes.size());
        netRequest.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        auto *body = new OneShotBody(bytes);
        reply = manager_->sendCustomRequest(netRequest, request.method, body);
        body->setParent(reply);
    }
    QPointer<QNetworkReply> guard(reply);
    const std::weak_ptr<int> alive = alive_;

    // One timer: first the connect limit, then, once the request is out, the receive limit, restarted by every
    // piece of the answer that arrives.
    auto timedOut = std::make_shared<bool>(false);
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    const auto receive = timeouts_.receive;
    QObject::connect(timer, &QTimer::timeout, reply, [reply, timedOut] {
        *timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::requestSent, timer, [timer, receive] { timer->start(receive); });
    QObject::connect(reply, &QNetworkReply::uploadProgress, timer, [timer, receive] { timer->start(receive); });
    QObject::connect(reply, &QNetworkReply::downloadProgress, timer, [timer, receive] { timer->start(receive); });
    timer->start(timeouts_.connect);

    // The answer is taken in piece by piece as it arrives, at most kReadPiece bytes waiting at a time, each piece
    // copied once into room made for the whole answer when it says its length: reading a large answer in one go once it
    // is complete would copy all of it at once on this thread.
    constexpr qint64 kReadPiece = 256 * 1024;
    reply->setReadBufferSize(kReadPiece);
    auto received = std::make_shared<QByteArray>();
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, received] {
        constexpr qint64 kMostReserved = qint64{256} * 1024 * 1024;
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (length > received->capacity() && length <= kMostReserved) received->reserve(length);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, received] { takeReplyBytes(*reply, *received); });

    if (!reply->isFinished()) co_await qCoro(reply).waitForFinished();

    HttpResult result;
    if (alive.expired() || !guard) {
        result.failure = QStringLiteral("The request was cancelled.");
        co_return result;
    }
    reply->deleteLater();
    timer->stop();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const auto error = reply->error();
    if (*timedOut) {
        result.failure = QStringLiteral("The server did not answer in time.");
    } else if (error == QNetworkReply::ContentReSendError && !status.isValid()) {
        result.failure = QStringLiteral("The connection closed before the server answered.");
    } else if (error != QNetworkReply::NoError && (!status.isValid() || isConnectionFailure(error))) {
        result.failure = reply->errorString();
    } else {
        result.answered = true;
        result.status = status.isValid() ? status.toInt() : 0;
        takeReplyBytes(*reply, *received);
        result.body = std::move(*received);
        if (reply->hasRawHeader("Retry-After"))
            result.retryAfter = retryAfterOf(reply->rawHeader("Retry-After"), reply->rawHeader("Date"));
    }
    co_return result;
}

}  // namespace ovra

#include "core/api/http_transport.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <qcoro/qcoronetworkreply.h>

namespace ovra {
namespace {

// Errors of the connection itself (and of a proxy) mean no usable answer arrived, even when a status line did.
bool isConnectionFailure(QNetworkReply::NetworkError error) {
    const int code = static_cast<int>(error);
    return (code >= 1 && code <= 99) || (code >= 101 && code <= 199);
}

}  // namespace

NetworkTransport::NetworkTransport(TransportTimeouts timeouts)
    : timeouts_(timeouts), manager_(std::make_unique<QNetworkAccessManager>()) {
    manager_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

NetworkTransport::~NetworkTransport() = default;

QCoro::Task<HttpResult> NetworkTransport::send(HttpRequest request) {
    QNetworkRequest netRequest(request.url);
    netRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    netRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    netRequest.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    netRequest.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    for (const auto &[name, value] : request.headers) netRequest.setRawHeader(name, value);

    QNetworkReply *reply = request.body ? manager_->sendCustomRequest(netRequest, request.method, *request.body)
                                        : manager_->sendCustomRequest(netRequest, request.method);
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
    } else if (error != QNetworkReply::NoError && (!status.isValid() || isConnectionFailure(error))) {
        result.failure = reply->errorString();
    } else {
        result.answered = true;
        result.status = status.isValid() ? status.toInt() : 0;
        result.body = reply->readAll();
    }
    co_return result;
}

}  // namespace ovra

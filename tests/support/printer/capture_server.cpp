/*
 * Accepts connections on a free local port and buffers each one's bytes, which reach received_
 * only when the peer disconnects; ids count from 1 in the order of acceptance.
 */
#include "printer/capture_server.h"

#include "support/spin.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <memory>

namespace ovra::test {

CaptureServer::CaptureServer() {
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = server_.nextPendingConnection()) {
            const int id = ++opened_;
            events_ << QStringLiteral("open %1").arg(id);
            // Shared by both handlers below, which outlive this loop pass.
            auto bytes = std::make_shared<QByteArray>();
            connect(socket, &QTcpSocket::readyRead, this, [socket, bytes] { bytes->append(socket->readAll()); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket, bytes, id] {
                // Collects bytes still buffered at the disconnect before the copy into received_.
                bytes->append(socket->readAll());
                events_ << QStringLiteral("close %1").arg(id);
                received_.push_back(*bytes);
                socket->deleteLater();
            });
        }
    });
}

bool CaptureServer::waitForReceived(std::size_t count, int boundMs) {
    return spinUntil([&] { return received_.size() >= count; }, boundMs);
}

}  // namespace ovra::test

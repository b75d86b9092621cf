#pragma once

// A network printer for tests: a TCP server on 127.0.0.1 (a free port) that keeps every byte each connection
// sends and a log of connections opening and closing.

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QTcpServer>

#include <vector>

namespace ovra::test {

class CaptureServer final : public QObject {
public:
    CaptureServer();

    [[nodiscard]] quint16 port() const { return server_.serverPort(); }
    // The bytes of each closed connection, in the order they closed.
    [[nodiscard]] const std::vector<QByteArray> &received() const { return received_; }
    // "open 1", "close 1", "open 2", ...
    [[nodiscard]] const QStringList &events() const { return events_; }
    // Adds an event of the test's own (a print that ended, say) to the log.
    void note(const QString &event) { events_ << event; }
    // Runs the event loop until `count` connections have closed (false after the bound).
    bool waitForReceived(std::size_t count, int boundMs = 10000);

private:
    QTcpServer server_;
    std::vector<QByteArray> received_;
    QStringList events_;
    int opened_ = 0;
};

}  // namespace ovra::test

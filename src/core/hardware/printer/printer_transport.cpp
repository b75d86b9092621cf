#include "core/hardware/printer/printer_transport.h"

#include <QDeadlineTimer>
#include <QFuture>
#include <QHash>
#include <QPromise>
#include <QTcpSocket>
#include <QTimer>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <functional>
#include <utility>

namespace ovra {

namespace {

// One print's turn on a printer: it starts when every earlier print on the same printer has ended, and ends when
// this object goes (also when the print failed).
class LaneTurn final {
public:
    explicit LaneTurn(std::unique_ptr<QPromise<void>> done) : done_(std::move(done)) {}
    LaneTurn(LaneTurn &&) = default;
    LaneTurn &operator=(LaneTurn &&) = delete;
    ~LaneTurn() {
        if (done_) done_->finish();
    }

private:
    std::unique_ptr<QPromise<void>> done_;
};

// Each printer's last print, which the next one waits for. Everything runs on the UI thread.
QHash<QString, QFuture<void>> &laneTails() {
    static QHash<QString, QFuture<void>> tails;
    return tails;
}

QCoro::Task<LaneTurn> enterLane(QString key) {
    auto done = std::make_unique<QPromise<void>>();
    done->start();
    QFuture<void> before = std::exchange(laneTails()[key], done->future());
    LaneTurn turn(std::move(done));
    if (before.isValid() && !before.isFinished()) co_await before;
    co_return turn;
}

// Waits until `settled` holds or the time is up, looking again whenever the socket's state changes, bytes were
// written or an error came; true when `settled` holds.
QCoro::Task<bool> waitUntil(QAbstractSocket &socket, std::function<bool()> settled, std::chrono::milliseconds timeout) {
    QTimer wake;
    const QDeadlineTimer deadline(timeout);
    wake.setSingleShot(true);
    const auto look = [&wake] { wake.start(0); };
    QObject::connect(&socket, &QAbstractSocket::stateChanged, &wake, look);
    QObject::connect(&socket, &QAbstractSocket::bytesWritten, &wake, look);
    QObject::connect(&socket, &QAbstractSocket::errorOccurred, &wake, look);
    while (!settled() && !deadline.hasExpired()) {
        wake.start(std::chrono::milliseconds(std::max<qint64>(1, deadline.remainingTime())));
        co_await wake;
    }
    co_return settled();
}

QString failureText(const QAbstractSocket &socket, const char *fallback) {
    return socket.error() == QAbstractSocket::UnknownSocketError ? QString::fromLatin1(fallback) : socket.errorString();
}

}  // namespace

PrinterException::PrinterException(QString message) : message_(std::move(message)), text_(toString().toStdString()) {}

QString PrinterException::toString() const {
    return QStringLiteral("PrinterException: ") + message_;
}

NetPrinter::NetPrinter(QString address, int port, std::chrono::milliseconds timeout)
    : address_(std::move(address)), port_(port), timeout_(timeout) {}

QCoro::Task<> NetPrinter::printBytes(QByteArray bytes) {
    const QString address = address_;
    const int port = port_;
    const auto timeout = timeout_;
    const QString lane = QStringLiteral("tcp:%1:%2").arg(address).arg(port);
    QTcpSocket socket;
    QCoro::Task<LaneTurn> entering;
    QCoro::Task<bool> waiting;
    // Each wait also ends when the connection is gone, so a refused or broken connection fails at once.
    std::function<bool()> connectedOrGone = [&socket] {
        return socket.state() == QAbstractSocket::ConnectedState || socket.state() == QAbstractSocket::UnconnectedState;
    };
    std::function<bool()> flushedOrGone = [&socket] {
        return socket.bytesToWrite() == 0 || socket.state() != QAbstractSocket::ConnectedState;
    };
    std::function<bool()> closed = [&socket] { return socket.state() == QAbstractSocket::UnconnectedState; };
    if (port < 1 || port > 65535) throw PrinterException(QStringLiteral("Invalid port %1").arg(port));
    entering = enterLane(lane);
    LaneTurn turn = co_await entering;

    socket.connectToHost(address, quint16(port));
    waiting = waitUntil(socket, connectedOrGone, timeout);
    co_await waiting;
    if (socket.state() != QAbstractSocket::ConnectedState) {
        const QString why = failureText(socket, "Connection timed out");
        socket.abort();
        throw PrinterException(why);
    }
    if (!bytes.isEmpty() && socket.write(bytes) != bytes.size()) {
        const QString why = failureText(socket, "Write failed");
        socket.abort();
        throw PrinterException(why);
    }
    // The bytes are handed over once the socket has passed all of them to the connection.
    waiting = waitUntil(socket, flushedOrGone, timeout);
    co_await waiting;
    if (socket.bytesToWrite() > 0 || socket.state() != QAbstractSocket::ConnectedState) {
        const QString why = socket.state() != QAbstractSocket::ConnectedState ? failureText(socket, "Connection closed")
                                                                              : QStringLiteral("Write timed out");
        socket.abort();
        throw PrinterException(why);
    }
    // The close is bounded too: a printer that never acknowledges it is cut off.
    socket.disconnectFromHost();
    waiting = waitUntil(socket, closed, timeout);
    co_await waiting;
    if (socket.state() != QAbstractSocket::UnconnectedState) socket.abort();
}

BtPrinter::BtPrinter(QString address, std::shared_ptr<BluetoothPrinterLink> link)
    : address_(std::move(address)), link_(std::move(link)) {}

QCoro::Task<> BtPrinter::ensureConnected_() {
    const auto link = link_;
    const QString address = address_;
    QCoro::Task<std::optional<QString>> asking;
    std::optional<QString> connected;
    QCoro::Task<bool> connecting;
    bool ok = false;
    asking = link->connectedAddress();
    connected = co_await asking;
    if (connected && connected->compare(address, Qt::CaseInsensitive) == 0) co_return;
    connecting = link->connectTo(address);
    ok = co_await connecting;
    if (!ok) throw PrinterException(QStringLiteral("No se pudo conectar a ") + address);
}

QCoro::Task<> BtPrinter::printBytes(QByteArray bytes) {
    const auto link = link_;
    const QString address = address_;
    // The link has one connection for every Bluetooth printer, so all of them share one lane.
    const QString lane = QStringLiteral("bluetooth");
    QCoro::Task<LaneTurn> entering;
    QCoro::Task<> connecting;
    QCoro::Task<bool> writing;
    bool accepted = false;
    QString failure;
    if (!link) throw PrinterException(QStringLiteral("No se pudo conectar a ") + address);
    entering = enterLane(lane);
    LaneTurn turn = co_await entering;
    try {
        connecting = ensureConnected_();
        co_await connecting;
        writing = link->write(std::move(bytes));
        accepted = co_await writing;
    } catch (const PrinterException &e) {
        failure = e.message();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("Bluetooth failure");
    }
    if (!failure.isEmpty()) throw PrinterException(failure);
    if (!accepted) throw PrinterException(QStringLiteral("La impresora no aceptó los datos"));
}

QCoro::Task<std::vector<BluetoothDevice>> BtPrinter::discover(std::shared_ptr<BluetoothPrinterLink> link) {
    std::vector<BluetoothDevice> devices;
    QCoro::Task<bool> asking;
    QCoro::Task<std::vector<BluetoothDevice>> listing;
    bool granted = false;
    if (!link) co_return devices;
    try {
        asking = link->permissionGranted();
        granted = co_await asking;
        if (granted) {
            listing = link->pairedDevices();
            devices = co_await listing;
        }
    } catch (...) {
        devices.clear();
    }
    co_return devices;
}

}  // namespace ovra

// The Bluetooth module: the Linux printer link. Opened by the App library the first time a printer link is used
// (core/platform/bluetooth_module.h).
#include "core/platform/bluetooth_module.h"

#include <QBluetoothAddress>
#include <QBluetoothLocalDevice>
#include <QBluetoothSocket>
#include <QBluetoothUuid>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QMap>
#include <QTimer>
#include <QVariantMap>

#include <qcoro/qcorotimer.h>

#include <chrono>

using BluezInterfaces = QMap<QString, QVariantMap>;
using BluezObjects = QMap<QDBusObjectPath, BluezInterfaces>;
Q_DECLARE_METATYPE(BluezInterfaces)
Q_DECLARE_METATYPE(BluezObjects)

namespace ovra::platform {

namespace {

using namespace std::chrono_literals;

// How long a serial connection may take (service lookup included), and how long the printer may take to take
// the bytes of one receipt.
constexpr auto kConnectTimeout = 10s;
constexpr auto kWriteTimeout = 10s;
constexpr int kBluezCallTimeoutMs = 5000;

// A timer that fires after `timeout`, or at once when one of the watched signals comes: awaiting it waits for
// whichever happens first.
class Wake final {
public:
    explicit Wake(std::chrono::milliseconds timeout) {
        timer_.setSingleShot(true);
        timer_.start(timeout);
    }
    template <typename Sender, typename Signal>
    void on(Sender *sender, Signal signal) {
        QObject::connect(sender, signal, &timer_, [this] { timer_.start(0); });
    }
    QTimer &timer() { return timer_; }

private:
    QTimer timer_;
};

class SystemBluetoothPrinterLink final : public BluetoothPrinterLink {
public:
    // Linux asks for no permission of its own: BlueZ decides at connection time.
    QCoro::Task<bool> permissionGranted() override { co_return true; }

    QCoro::Task<std::vector<BluetoothDevice>> pairedDevices() override {
        std::vector<BluetoothDevice> devices;
        QDBusConnection bus = QDBusConnection::systemBus();
        if (!bus.isConnected()) co_return devices;
        qDBusRegisterMetaType<BluezInterfaces>();
        qDBusRegisterMetaType<BluezObjects>();
        const QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.bluez"), QStringLiteral("/"),
                                                                 QStringLiteral("org.freedesktop.DBus.ObjectManager"),
                                                                 QStringLiteral("GetManagedObjects"));
        QDBusPendingCallWatcher watcher(bus.asyncCall(call, kBluezCallTimeoutMs));
        Wake wake(std::chrono::milliseconds(kBluezCallTimeoutMs + 1000));
        wake.on(&watcher, &QDBusPendingCallWatcher::finished);
        if (!watcher.isFinished()) co_await wake.timer();
        if (!watcher.isFinished() || watcher.isError()) co_return devices;
        const QDBusPendingReply<BluezObjects> reply = watcher;
        if (!reply.isValid()) co_return devices;
        const BluezObjects objects = reply.value();
        for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
            const auto device = it.value().constFind(QStringLiteral("org.bluez.Device1"));
            if (device == it.value().cend()) continue;
            const QVariantMap &properties = device.value();
            if (!properties.value(QStringLiteral("Paired")).toBool()) continue;
            QString name = properties.value(QStringLiteral("Name")).toString();
            if (name.isEmpty()) name = properties.value(QStringLiteral("Alias")).toString();
            devices.push_back(
                BluetoothDevice{.address = properties.value(QStringLiteral("Address")).toString(), .name = name});
        }
        co_return devices;
    }

    QCoro::Task<std::optional<QString>> connectedAddress() override {
        // A copy: co_return of a named member would move it away.
        std::optional<QString> address;
        if (socket_ && socket_->state() == QBluetoothSocket::SocketState::ConnectedState) address = address_;
        co_return address;
    }

    QCoro::Task<bool> connectTo(QString address) override {
        dropSocket();
        const QBluetoothAddress target(address);
        if (target.isNull() || QBluetoothLocalDevice::allDevices().isEmpty()) co_return false;
        socket_ = std::make_unique<QBluetoothSocket>(QBluetoothServiceInfo::RfcommProtocol);
        QBluetoothSocket *socket = socket_.get();
        const quint64 generation = generation_;
        Wake wake(kConnectTimeout);
        wake.on(socket, &QBluetoothSocket::connected);
        wake.on(socket, &QBluetoothSocket::errorOccurred);
        socket->connectToService(target, QBluetoothUuid(QBluetoothUuid::ServiceClassUuid::SerialPort));
        if (socket->state() != QBluetoothSocket::SocketState::UnconnectedState) co_await wake.timer();
        if (generation != generation_) co_return false;  // another connection replaced this one meanwhile
        if (socket->state() != QBluetoothSocket::SocketState::ConnectedState) {
            dropSocket();
            co_return false;
        }
        address_ = address;
        co_return true;
    }

    QCoro::Task<bool> write(QByteArray bytes) override {
        if (!socket_ || socket_->state() != QBluetoothSocket::SocketState::ConnectedState) co_return false;
        QBluetoothSocket *socket = socket_.get();
        const quint64 generation = generation_;
        if (!bytes.isEmpty() && socket->write(bytes) != bytes.size()) co_return false;
        // One wake for the whole write: it fires on progress, on failure, or when the time is up.
        Wake wake(kWriteTimeout);
        wake.on(socket, &QBluetoothSocket::bytesWritten);
        wake.on(socket, &QBluetoothSocket::errorOccurred);
        wake.on(socket, &QBluetoothSocket::disconnected);
        const auto deadline = std::chrono::steady_clock::now() + kWriteTimeout;
        std::chrono::milliseconds left = kWriteTimeout;
        while (generation == generation_ && socket->bytesToWrite() > 0 &&
               socket->state() == QBluetoothSocket::SocketState::ConnectedState) {
            left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left <= 0ms) break;
            wake.timer().start(left);
            co_await wake.timer();
        }
        co_return generation == generation_ && socket->bytesToWrite() == 0 &&
            socket->state() == QBluetoothSocket::SocketState::ConnectedState;
    }

private:
    // Every dropped socket ends the waits of the calls that used it.
    void dropSocket() {
        ++generation_;
        if (socket_) socket_->abort();
        socket_.reset();
        address_.clear();
    }

    std::unique_ptr<QBluetoothSocket> socket_;
    QString address_;
    quint64 generation_ = 0;
};

class LinuxBluetooth final : public BluetoothModule {
public:
    std::shared_ptr<BluetoothPrinterLink> makeLink() override { return std::make_shared<SystemBluetoothPrinterLink>(); }
};

}  // namespace

}  // namespace ovra::platform

OVRA_PLATFORM_MODULE_ENTRY(bluetooth) {
    static ovra::platform::LinuxBluetooth bluetooth;
    return abi == ovra::platform::kModuleAbi ? &bluetooth : nullptr;
}

/*
 * Answers each Bluetooth call from public fields that a test sets, with no radio involved.
 * connectTo decides which address is connected and write then depends on it, so a test connects,
 * or sets the field itself, before writing.
 */
#include "printer/fake_bluetooth_printer_link.h"

#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <stdexcept>

namespace ovra::test {

QCoro::Task<bool> FakeBluetoothPrinterLink::permissionGranted() {
    co_return permission;
}

QCoro::Task<std::vector<BluetoothDevice>> FakeBluetoothPrinterLink::pairedDevices() {
    if (listFails) throw std::runtime_error("BlueZ is not running");
    std::vector<BluetoothDevice> list = paired;  // co_return of a member would move it away
    co_return list;
}

QCoro::Task<std::optional<QString>> FakeBluetoothPrinterLink::connectedAddress() {
    std::optional<QString> address = connected;  // co_return of a member would move it away
    co_return address;
}

QCoro::Task<bool> FakeBluetoothPrinterLink::connectTo(QString address) {
    log << QStringLiteral("connect ") + address;
    // The old connection goes first, so a failed attempt leaves nothing connected.
    connected.reset();
    if (!reachable.contains(address)) co_return false;
    connected = address;
    co_return true;
}

QCoro::Task<bool> FakeBluetoothPrinterLink::write(QByteArray bytes) {
    log << QStringLiteral("write begin");
    if (writeTakes.count() > 0) {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(writeTakes);
        co_await timer;
    }
    log << QStringLiteral("write end");
    // Looked at after the wait, so a connection dropped while the write was pending makes it fail.
    if (!connected || !acceptsData) co_return false;
    writes.emplace_back(*connected, bytes);
    co_return true;
}

}  // namespace ovra::test

#pragma once

// The device's Bluetooth link in memory: a list of paired devices, printers that connect or not, and a log of
// what happened, so tests can follow connections and writes in order.

#include "core/hardware/printer/bluetooth_printer_link.h"

#include <QSet>
#include <QStringList>

#include <chrono>
#include <optional>
#include <utility>
#include <vector>

namespace ovra::test {

class FakeBluetoothPrinterLink final : public BluetoothPrinterLink {
public:
    bool permission = true;
    bool listFails = false;
    std::vector<BluetoothDevice> paired;
    QSet<QString> reachable;  // addresses that accept a connection
    bool acceptsData = true;
    std::chrono::milliseconds writeTakes{0};  // how long a write waits before it answers

    std::optional<QString> connected;
    std::vector<std::pair<QString, QByteArray>> writes;  // (connected address, bytes)
    QStringList log;                                     // "connect AA:..", "write begin", "write end"

    QCoro::Task<bool> permissionGranted() override;
    QCoro::Task<std::vector<BluetoothDevice>> pairedDevices() override;
    QCoro::Task<std::optional<QString>> connectedAddress() override;
    QCoro::Task<bool> connectTo(QString address) override;
    QCoro::Task<bool> write(QByteArray bytes) override;
};

}  // namespace ovra::test

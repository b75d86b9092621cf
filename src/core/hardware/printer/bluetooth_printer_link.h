#pragma once

// The device's Bluetooth link to thermal printers: the paired devices, and one serial (RFCOMM) connection at a
// time. The Linux link asks BlueZ for the paired devices over D-Bus and connects with the serial-port profile;
// tests use an in-memory link.

#include "core/state/cells/cells.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace ovra {

struct BluetoothDevice {
    QString address;  // the MAC address, "AA:BB:CC:DD:EE:FF"
    QString name;

    bool operator==(const BluetoothDevice &) const = default;
};

class BluetoothPrinterLink {
public:
    virtual ~BluetoothPrinterLink() = default;

    // Whether the app may use Bluetooth at all.
    virtual QCoro::Task<bool> permissionGranted() = 0;
    // The paired devices, in the system's order. May fail.
    virtual QCoro::Task<std::vector<BluetoothDevice>> pairedDevices() = 0;
    // The address of the connected printer, if one is connected.
    virtual QCoro::Task<std::optional<QString>> connectedAddress() = 0;
    // Connects to the printer at `address` (leaving any other one first); false when that did not succeed.
    virtual QCoro::Task<bool> connectTo(QString address) = 0;
    // Writes the bytes to the connected printer; false when it did not accept them.
    virtual QCoro::Task<bool> write(QByteArray bytes) = 0;
};

// The Linux link: BlueZ over the system D-Bus for the paired devices, and a Qt Bluetooth RFCOMM socket on the
// serial-port profile for printing. Without BlueZ or an adapter the list is empty and connecting fails.
[[nodiscard]] std::shared_ptr<BluetoothPrinterLink> makeSystemBluetoothPrinterLink();

// The device's Bluetooth link, kept for the process.
extern const Cell<std::shared_ptr<BluetoothPrinterLink>> bluetoothPrinterLinkProvider;

}  // namespace ovra

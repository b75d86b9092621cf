#pragma once

// The Bluetooth module (libovra_module_bluetooth.so): the Linux printer link (BlueZ over the system D-Bus, Qt Bluetooth
// RFCOMM sockets), opened the first time the register asks for paired devices or connects to a printer.

#include "core/hardware/printer/bluetooth_printer_link.h"
#include "core/platform/platform_module.h"

#include <memory>

namespace ovra::platform {

class BluetoothModule {
public:
    [[nodiscard]] virtual std::shared_ptr<BluetoothPrinterLink> makeLink() = 0;

protected:
    ~BluetoothModule() = default;
};

inline constexpr const char *kBluetoothModule = "bluetooth";

}  // namespace ovra::platform

#include "core/hardware/printer/bluetooth_printer_link.h"

#include "core/platform/bluetooth_module.h"

#include <QDebug>

namespace ovra {

namespace {

// The Linux link lives in the Bluetooth module, opened on the link's first use (not when the register starts).
// Without the module the register has no Bluetooth: no paired devices, and connecting fails.
class ModuleBluetoothPrinterLink final : public BluetoothPrinterLink {
public:
    // Linux asks for no permission of its own: BlueZ decides at connection time.
    QCoro::Task<bool> permissionGranted() override {
        if (BluetoothPrinterLink *system = link_()) co_return co_await system->permissionGranted();
        co_return true;
    }

    QCoro::Task<std::vector<BluetoothDevice>> pairedDevices() override {
        if (BluetoothPrinterLink *system = link_()) co_return co_await system->pairedDevices();
        co_return std::vector<BluetoothDevice>{};
    }

    QCoro::Task<std::optional<QString>> connectedAddress() override {
        if (BluetoothPrinterLink *system = link_()) co_return co_await system->connectedAddress();
        co_return std::nullopt;
    }

    QCoro::Task<bool> connectTo(QString address) override {
        if (BluetoothPrinterLink *system = link_()) co_return co_await system->connectTo(std::move(address));
        co_return false;
    }

    QCoro::Task<bool> write(QByteArray bytes) override {
        if (BluetoothPrinterLink *system = link_()) co_return co_await system->write(std::move(bytes));
        co_return false;
    }

private:
    BluetoothPrinterLink *link_() {
        if (!opened_) {
            opened_ = true;
            QString why;
            if (auto *bluetooth = platform::module<platform::BluetoothModule>(platform::kBluetoothModule, &why))
                system_ = bluetooth->makeLink();
            else
                qWarning().noquote() << "Bluetooth unavailable:" << why;
        }
        return system_.get();
    }

    bool opened_ = false;
    std::shared_ptr<BluetoothPrinterLink> system_;
};

}  // namespace

std::shared_ptr<BluetoothPrinterLink> makeSystemBluetoothPrinterLink() {
    return std::make_shared<ModuleBluetoothPrinterLink>();
}

const Cell<std::shared_ptr<BluetoothPrinterLink>> bluetoothPrinterLinkProvider{
    QStringLiteral("bluetoothPrinterLinkProvider"), [](Ref &) { return makeSystemBluetoothPrinterLink(); }};

}  // namespace ovra

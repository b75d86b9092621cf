#pragma once

// Which receipt printer this device uses, kept in the device preferences under "printer_config" as compact JSON:
//   {"kind":"network","address":"192.168.1.50","port":9100,"name":"192.168.1.50","paper_mm":80,"has_drawer":true}
// The printer setup screen changes it through PrinterConfigController::set; forgetting the printer is setting
// the default configuration.

#include "core/hardware/printer/escpos_receipt.h"
#include "core/hardware/printer/printer_transport.h"
#include "core/models/json.h"
#include "core/prefs/shared_preferences.h"
#include "core/state/cells/cells.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

namespace ovra {

enum class PrinterKind { none, bluetooth, network };
[[nodiscard]] QString printerKindName(PrinterKind kind);

// The time-out of each step of a network print.
inline constexpr std::chrono::milliseconds kNetworkPrinterTimeout{4000};

struct PrinterConfig {
    PrinterKind kind = PrinterKind::none;
    QString address{};  // network: host name or IP address; Bluetooth: the device's MAC address
    int port = 9100;    // network printers only
    QString name{};     // what the setup screen shows: the Bluetooth device's name, or the host
    int paperMm = 80;   // 58 or 80
    bool hasDrawer = false;

    // A printer kind and an address.
    [[nodiscard]] bool configured() const;
    // 58 mm paper only for exactly 58.
    [[nodiscard]] PaperSize paperSize() const { return paperSizeOf(paperMm); }
    // The byte transport to this printer, or none when no printer is set up. Bluetooth printers go through
    // `bluetooth`, the device's link.
    [[nodiscard]] std::shared_ptr<ReceiptPrinter> transport(
        const std::shared_ptr<BluetoothPrinterLink> &bluetooth) const;

    [[nodiscard]] PrinterConfig copyWith(std::optional<PrinterKind> kind = std::nullopt,
                                         std::optional<QString> address = std::nullopt,
                                         std::optional<int> port = std::nullopt,
                                         std::optional<QString> name = std::nullopt,
                                         std::optional<int> paperMm = std::nullopt,
                                         std::optional<bool> hasDrawer = std::nullopt) const;

    // Keys in this order: "kind", "address", "port", "name", "paper_mm", "has_drawer".
    [[nodiscard]] Json toJson() const;
    // Lenient: an unknown kind is none, a missing port 9100, a paper other than 58 is 80, a drawer only for true;
    // a value of the wrong type reads as missing, and anything but an object is the default configuration.
    static PrinterConfig fromJson(const Json &j);

    bool operator==(const PrinterConfig &) const = default;
};

// The device's printer configuration as state.
class PrinterConfigController final : public Notifier<PrinterConfig> {
public:
    // Starts from the stored configuration (the default one when none is stored or it is not JSON).
    explicit PrinterConfigController(std::shared_ptr<SharedPreferences> preferences);

    // Takes the configuration at once, then stores it; a failed write reaches the caller and the state keeps
    // the new configuration.
    QCoro::Task<> set(PrinterConfig config);

private:
    std::shared_ptr<SharedPreferences> preferences_;
};

extern const NotifierCell<PrinterConfigController> printerConfigProvider;

}  // namespace ovra

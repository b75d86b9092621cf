#pragma once

// The pure part of the printer setup: reading the network field and the test page's contents.

#include "core/hardware/printer/printer_config.h"
#include "core/hardware/printer/receipt_data.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

#include <optional>
#include <vector>

namespace ovra {

struct ReceiptLabels;

struct HostPort {
    QString host;
    int port = 9100;
    bool operator==(const HostPort &) const = default;
};

// What is wrong with the network field's text, as it is typed.
enum class HostFieldProblem {
    host,  // not an IPv4 address, a bracketed IPv6 address or a host name
    port,  // not a number from 1 to 65535
};

// The network field's text read as typed. Trimmed; an empty text gives neither an address nor a problem.
// The host is an IPv4 address (four numbers from 0 to 255), an IPv6 address in brackets ("[fd00::1]", the
// brackets not part of the host) or a host name (labels of letters, digits and "-", not starting or ending with
// "-", at most 63 characters each and 253 in all). The port follows a ":"; missing (also a ":" with nothing after
// it yet) it is 9100. Anything else is a problem and gives no address.
struct HostFieldCheck {
    std::optional<HostPort> address;
    std::optional<HostFieldProblem> problem;
    bool operator==(const HostFieldCheck &) const = default;
};
[[nodiscard]] HostFieldCheck checkHostField(const QString &text);
// checkHostField's address: none for an empty text or one with a problem.
[[nodiscard]] std::optional<HostPort> parseHostPort(const QString &text);

// The field's text for a stored network printer: "host:port", with an IPv6 host in brackets; empty while no
// host is stored (the port example is the field's placeholder, never its text).
[[nodiscard]] QString hostFieldText(const PrinterConfig &config);

// The test page: the business name (bold, centred, double size), a rule, "Printer test", the printed-with label
// (both centred) and a feed of three lines; every text folded to plain ASCII.
[[nodiscard]] std::vector<ReceiptItem> testPageItems(const QString &businessName, const QString &printerTest,
                                                     const ReceiptLabels &labels);

// How a test print or a drawer test ended.
enum class PrinterTestOutcome { ok, noPrinter, failed };

// Sends the test page to the configured printer on its paper (58 mm only for 58). Never throws: any failure of
// the transport is `failed`, no printer is `noPrinter`.
[[nodiscard]] QCoro::Task<PrinterTestOutcome> printTestPage(PrinterConfig config,
                                                            std::shared_ptr<BluetoothPrinterLink> bluetooth,
                                                            std::vector<ReceiptItem> items);
// Sends the drawer pulse the same way.
[[nodiscard]] QCoro::Task<PrinterTestOutcome> pulseDrawer(PrinterConfig config,
                                                          std::shared_ptr<BluetoothPrinterLink> bluetooth);

}  // namespace ovra

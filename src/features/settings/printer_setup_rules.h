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

// The network field's text as a host and a port. Trimmed; an empty text gives none. "host" and "host:port";
// a bracketed IPv6 literal "[fd00::1]" or "[fd00::1]:9100" (the brackets are not part of the host); a bare IPv6
// address (more than one ":") is all host. A missing port, or one that is not a number from 1 to 65535, is 9100.
[[nodiscard]] std::optional<HostPort> parseHostPort(const QString &text);

// The field's text for a stored network printer: "host:port", with an IPv6 host in brackets.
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

/*
 * Reads the network printer's address field, turns a stored address back into field text, and
 * builds and sends the test page and the drawer pulse. checkHostField splits the text into host
 * and port and judges the host first, so it reports one problem at most. The test page and the
 * drawer pulse each pick a transport and prepare their bytes, then share send, which turns the
 * result into an outcome for the page.
 */
#include "features/settings/printer_setup_rules.h"

#include "core/hardware/printer/escpos_receipt.h"
#include "core/hardware/printer/receipt_labels.h"
#include "core/hardware/printer/receipt_layout.h"

#include <QDebug>
#include <QHostAddress>

namespace ovra {

namespace {

// Five digits at most keep toInt far from overflow: 99999 is still read, then refused by the
// range, as is 0. On false, port may already hold the refused number, so use it only after true.
bool isPrinterPortText(const QString &text, int &port) {
    if (text.isEmpty()) {
        port = 9100;
        return true;
    }
    if (text.size() > 5) return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') return false;
    }
    port = text.toInt();
    return port >= 1 && port <= 65535;
}

// split keeps empty parts, so "1..2.3" has four parts and fails on the empty one. Leading zeros
// pass: "010" counts as 10.
bool isIpv4Text(const QString &text) {
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4) return false;
    for (const QString &part : parts) {
        if (part.isEmpty() || part.size() > 3) return false;
        for (const QChar c : part) {
            if (c < u'0' || c > u'9') return false;
        }
        if (part.toInt() > 255) return false;
    }
    return true;
}

// A dot at the end, as in "printer.", leaves an empty label and is refused. Letters are compared
// by ASCII range, so accented ones fail too.
bool isPrinterHostName(const QString &text) {
    if (text.isEmpty() || text.size() > 253) return false;
    bool numeric = true;
    for (const QChar c : text) {
        if (c != u'.' && (c < u'0' || c > u'9')) numeric = false;
    }
    // Only digits and dots: an IPv4 address or nothing ("192.168.1" is no host name).
    if (numeric) return isIpv4Text(text);
    const QStringList labels = text.split(QLatin1Char('.'));
    for (const QString &label : labels) {
        if (label.isEmpty() || label.size() > 63) return false;
        if (label.startsWith(QLatin1Char('-')) || label.endsWith(QLatin1Char('-'))) return false;
        for (const QChar c : label) {
            const bool allowed =
                (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-';
            if (!allowed) return false;
        }
    }
    return true;
}

// Both arguments are taken by value, so the coroutine keeps the transport and the bytes alive
// while it waits for printBytes.
QCoro::Task<PrinterTestOutcome> send(std::shared_ptr<ReceiptPrinter> transport, QByteArray bytes) {
    if (!transport) co_return PrinterTestOutcome::noPrinter;
    try {
        co_await transport->printBytes(std::move(bytes));
    } catch (const std::exception &e) {
        // The person gets a sentence of their own; the transport's text is for the console.
        qWarning().noquote() << QStringLiteral("Printer test failed: %1").arg(QString::fromUtf8(e.what()));
        co_return PrinterTestOutcome::failed;
    }
    co_return PrinterTestOutcome::ok;
}

}  // namespace

HostFieldCheck checkHostField(const QString &text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return {};
    QString host;
    QString portText;
    if (trimmed.startsWith(QLatin1Char('['))) {
        const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
        if (close < 0) return {.problem = HostFieldProblem::host};
        // For "[fd00::1]:9100" close is 8, so host becomes "fd00::1" and rest ":9100". With
        // nothing after the bracket portText is empty, which stands for 9100.
        host = trimmed.mid(1, close - 1);
        const QString rest = trimmed.mid(close + 1);
        if (!rest.isEmpty() && !rest.startsWith(QLatin1Char(':'))) return {.problem = HostFieldProblem::host};
        portText = rest.mid(1);
        const QHostAddress address(host);
        if (address.protocol() != QAbstractSocket::IPv6Protocol) return {.problem = HostFieldProblem::host};
    } else {
        // A bare IPv6 address cannot be told from a port: it goes in brackets.
        if (trimmed.count(QLatin1Char(':')) > 1) return {.problem = HostFieldProblem::host};
        const qsizetype colon = trimmed.indexOf(QLatin1Char(':'));
        host = colon < 0 ? trimmed : trimmed.left(colon);
        portText = colon < 0 ? QString() : trimmed.mid(colon + 1);
        if (!isPrinterHostName(host)) return {.problem = HostFieldProblem::host};
    }
    int port = 9100;
    if (!isPrinterPortText(portText, port)) return {.problem = HostFieldProblem::port};
    return {.address = HostPort{.host = host, .port = port}};
}

std::optional<HostPort> parseHostPort(const QString &text) {
    return checkHostField(text).address;
}

QString hostFieldText(const PrinterConfig &config) {
    if (config.kind != PrinterKind::network || config.address.isEmpty()) return {};
    // A colon in the stored address marks IPv6. Without the brackets checkHostField would refuse
    // the text for having more than one colon.
    const QString host =
        config.address.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(config.address) : config.address;
    return host + QLatin1Char(':') + QString::number(config.port);
}

std::vector<ReceiptItem> testPageItems(const QString &businessName, const QString &printerTest,
                                       const ReceiptLabels &labels) {
    return {RText{.text = asciiSafe(businessName), .bold = true, .align = ReceiptAlign::center, .big = true}, RHr{},
            RText{.text = asciiSafe(printerTest), .align = ReceiptAlign::center},
            RText{.text = asciiSafe(labels.printedWith), .align = ReceiptAlign::center}, RFeed{.lines = 3}};
}

QCoro::Task<PrinterTestOutcome> printTestPage(PrinterConfig config, std::shared_ptr<BluetoothPrinterLink> bluetooth,
                                              std::vector<ReceiptItem> items) {
    // A null transport is not checked here: send answers noPrinter for it, and the bytes built
    // meanwhile are dropped.
    auto transport = config.transport(bluetooth);
    QByteArray bytes = receiptBytes(items, config.paperSize());
    co_return co_await send(std::move(transport), std::move(bytes));
}

QCoro::Task<PrinterTestOutcome> pulseDrawer(PrinterConfig config, std::shared_ptr<BluetoothPrinterLink> bluetooth) {
    auto transport = config.transport(bluetooth);
    QByteArray bytes = drawerBytes(config.paperSize());
    co_return co_await send(std::move(transport), std::move(bytes));
}

}  // namespace ovra

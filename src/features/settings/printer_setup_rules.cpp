#include "features/settings/printer_setup_rules.h"

#include "core/hardware/printer/escpos_receipt.h"
#include "core/hardware/printer/receipt_labels.h"
#include "core/hardware/printer/receipt_layout.h"

#include <QDebug>

namespace ovra {

namespace {

int portOr9100(const QString &text) {
    bool ok = false;
    const int port = text.toInt(&ok);
    return ok && port >= 1 && port <= 65535 ? port : 9100;
}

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

std::optional<HostPort> parseHostPort(const QString &text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    if (trimmed.startsWith(QLatin1Char('['))) {
        const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
        if (close < 0) return HostPort{.host = trimmed.mid(1)};  // still being typed
        HostPort out{.host = trimmed.mid(1, close - 1)};
        const QString rest = trimmed.mid(close + 1);
        if (rest.startsWith(QLatin1Char(':'))) out.port = portOr9100(rest.mid(1));
        return out;
    }
    if (trimmed.count(QLatin1Char(':')) > 1) return HostPort{.host = trimmed};
    const qsizetype colon = trimmed.indexOf(QLatin1Char(':'));
    if (colon < 0) return HostPort{.host = trimmed};
    return HostPort{.host = trimmed.left(colon), .port = portOr9100(trimmed.mid(colon + 1))};
}

QString hostFieldText(const PrinterConfig &config) {
    if (config.kind != PrinterKind::network) return {};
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

#pragma once

// Carrying receipt bytes to a printer: over TCP to a network printer (port 9100 by default) or over a Bluetooth
// serial link. Prints to one printer are taken one at a time, in the order they were asked for, so the bytes
// of two receipts never interleave, whichever screen started them.

#include "core/hardware/printer/bluetooth_printer_link.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace ovra {

// A transport failure. Its messages are for logs; screens show texts of their own.
class PrinterException : public std::exception {
public:
    explicit PrinterException(QString message);
    [[nodiscard]] const QString &message() const { return message_; }
    // "PrinterException: " and the message.
    [[nodiscard]] QString toString() const;
    [[nodiscard]] const char *what() const noexcept override { return text_.c_str(); }

private:
    QString message_;
    std::string text_;
};

// A byte transport to one printer.
class ReceiptPrinter {
public:
    virtual ~ReceiptPrinter() = default;
    // Completes when the bytes were handed to the printer; fails with PrinterException.
    virtual QCoro::Task<> printBytes(QByteArray bytes) = 0;
};

// A network printer: one TCP connection per print. The connect, the flush of the written bytes and the close
// are each bounded by `timeout`. What the printer sends back is read and dropped; the close is graceful (the
// job's end is sent after the last byte, then the printer's own close is awaited), and a print whose bytes the
// printer did not all acknowledge fails.
class NetPrinter final : public ReceiptPrinter {
public:
    NetPrinter(QString address, int port, std::chrono::milliseconds timeout);

    [[nodiscard]] const QString &address() const { return address_; }
    [[nodiscard]] int port() const { return port_; }
    [[nodiscard]] std::chrono::milliseconds timeout() const { return timeout_; }

    QCoro::Task<> printBytes(QByteArray bytes) override;

private:
    QString address_;
    int port_;
    std::chrono::milliseconds timeout_;
};

// A Bluetooth printer reached through the device's Bluetooth link; the link's connection stays open after a
// print for the next one.
class BtPrinter final : public ReceiptPrinter {
public:
    BtPrinter(QString address, std::shared_ptr<BluetoothPrinterLink> link);

    [[nodiscard]] const QString &address() const { return address_; }

    QCoro::Task<> printBytes(QByteArray bytes) override;

    // The paired devices; empty without the Bluetooth permission, without an adapter, or on any failure.
    static QCoro::Task<std::vector<BluetoothDevice>> discover(std::shared_ptr<BluetoothPrinterLink> link);

private:
    QCoro::Task<> ensureConnected_();

    QString address_;
    std::shared_ptr<BluetoothPrinterLink> link_;
};

}  // namespace ovra

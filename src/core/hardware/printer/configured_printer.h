#pragma once

// The printer service of the running app: it prints on the printer that the device's printer configuration
// names, in the app's language, with the business's logo when the business shows it on receipts. It reads the
// configuration, the session and the language at each call, so a change takes effect with the next print.

#include "core/hardware/printer/printer_config.h"
#include "core/hardware/printer/printer_service.h"
#include "core/hardware/printer/receipt_logo.h"

#include <QLocale>

#include <functional>
#include <memory>

namespace ovra {

// What a ConfiguredPrinterService may be given instead of its defaults.
struct ConfiguredPrinterOptions {
    // The transport for a configuration, or none when it names no printer; by default PrinterConfig::transport
    // over the device's Bluetooth link.
    std::function<std::shared_ptr<ReceiptPrinter>(const PrinterConfig &)> transportFor{};
    ReceiptLogoCache::Fetch fetchLogo{};      // fetchLogoBytes
    std::function<QLocale()> systemLocale{};  // QLocale::system
};

class ConfiguredPrinterService final : public PrinterService {
public:
    using Options = ConfiguredPrinterOptions;
    using TransportFor = decltype(ConfiguredPrinterOptions::transportFor);

    // `ref` is the Ref of the service's own cell, which lives as long as the scope.
    explicit ConfiguredPrinterService(Ref &ref, Options options = {});

    [[nodiscard]] bool configured() const override;
    QCoro::Task<PrintOutcome> printSale(Sale sale) override;
    QCoro::Task<PrintOutcome> printRefund(Sale sale, std::int64_t refundMinor) override;
    QCoro::Task<PrintOutcome> printCreditPayment(std::shared_ptr<const CreditPaymentReceipt> receipt) override;
    QCoro::Task<PrintOutcome> printShiftReport(Shift shift, ShiftSummary summary, bool closing) override;
    QCoro::Task<PrintOutcome> openDrawer() override;

private:
    struct Core;
    // Builds the bytes for the current configuration's paper and hands them to its transport.
    static QCoro::Task<PrintOutcome> send_(std::shared_ptr<Core> core, std::function<QByteArray(PaperSize)> build);

    std::shared_ptr<Core> core_;
};

// The cell builder the app entry installs for printerServiceProvider.
[[nodiscard]] std::shared_ptr<PrinterService> makeConfiguredPrinterService(Ref &ref);

}  // namespace ovra

#pragma once

// The one way the register prints (sale, return and credit-payment receipts, shift reports) and opens the cash
// drawer. Printing never throws: every operation ends in a PrintOutcome.

#include "core/hardware/printer/receipt_data.h"
#include "core/models/sale.h"
#include "core/models/shift.h"
#include "core/state/cells/cells.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>

namespace ovra {

enum class PrintOutcome {
    ok,             // the bytes went to the printer, or a drawer was asked of a printer that has none
    notConfigured,  // no printer is set up
    failed,         // no session context, or building or sending the bytes failed
};

class PrinterService {
public:
    virtual ~PrinterService() = default;
    PrinterService(const PrinterService &) = delete;
    PrinterService &operator=(const PrinterService &) = delete;

    // True when a printer is set up.
    [[nodiscard]] virtual bool configured() const = 0;

    virtual QCoro::Task<PrintOutcome> printSale(Sale sale) = 0;
    virtual QCoro::Task<PrintOutcome> printRefund(Sale sale, std::int64_t refundMinor) = 0;
    // The receipt is shared so that a service may keep it across its waits.
    virtual QCoro::Task<PrintOutcome> printCreditPayment(std::shared_ptr<const CreditPaymentReceipt> receipt) = 0;
    // The Z report when `closing`, the X report otherwise.
    virtual QCoro::Task<PrintOutcome> printShiftReport(Shift shift, ShiftSummary summary, bool closing) = 0;
    virtual QCoro::Task<PrintOutcome> openDrawer() = 0;

protected:
    PrinterService() = default;
};

// The service of a register with no printer: every operation ends at once in notConfigured.
class NoPrinterService final : public PrinterService {
public:
    NoPrinterService() = default;

    [[nodiscard]] bool configured() const override { return false; }
    QCoro::Task<PrintOutcome> printSale(Sale sale) override;
    QCoro::Task<PrintOutcome> printRefund(Sale sale, std::int64_t refundMinor) override;
    QCoro::Task<PrintOutcome> printCreditPayment(std::shared_ptr<const CreditPaymentReceipt> receipt) override;
    QCoro::Task<PrintOutcome> printShiftReport(Shift shift, ShiftSummary summary, bool closing) override;
    QCoro::Task<PrintOutcome> openDrawer() override;
};

// The installed printer service, kept for the process. Its own builder gives a NoPrinterService; the app
// entry replaces the builder with makeConfiguredPrinterService (configured_printer.h).
extern const Cell<std::shared_ptr<PrinterService>> printerServiceProvider;

}  // namespace ovra

/*
 * Answers each print or drawer request with notConfigured, leaving its arguments unused. The
 * bodies await nothing, but co_return makes them coroutines, so callers await them like any other
 * printer service.
 */
#include "core/hardware/printer/printer_service.h"

namespace ovra {

QCoro::Task<PrintOutcome> NoPrinterService::printSale(Sale) {
    co_return PrintOutcome::notConfigured;
}

QCoro::Task<PrintOutcome> NoPrinterService::printRefund(Sale, std::int64_t) {
    co_return PrintOutcome::notConfigured;
}

QCoro::Task<PrintOutcome> NoPrinterService::printCreditPayment(std::shared_ptr<const CreditPaymentReceipt>) {
    co_return PrintOutcome::notConfigured;
}

QCoro::Task<PrintOutcome> NoPrinterService::printShiftReport(Shift, ShiftSummary, bool) {
    co_return PrintOutcome::notConfigured;
}

QCoro::Task<PrintOutcome> NoPrinterService::openDrawer() {
    co_return PrintOutcome::notConfigured;
}

// The lambda's stated return type converts the NoPrinterService pointer to the interface pointer
// the cell holds.
const Cell<std::shared_ptr<PrinterService>> printerServiceProvider{
    QStringLiteral("printerServiceProvider"),
    [](Ref &) -> std::shared_ptr<PrinterService> { return std::make_shared<NoPrinterService>(); }};

}  // namespace ovra

#include "features/sale_actions/reprint.h"

#include "core/router/router_nav.h"

namespace ovra {

bool receiptPrinterReady(const ScreenContext &context) {
    return context.read(printerServiceProvider)->configured();
}

QCoro::Task<PrintOutcome> reprintReceipt(ScreenContext context, Sale sale) {
    auto printer = context.read(printerServiceProvider);
    auto printing = printer->printSale(std::move(sale));
    co_return co_await std::move(printing);
}

void openPrinterSetup(const ScreenContext &context) {
    context.nav().push(QStringLiteral("/settings/printer"));
}

}  // namespace ovra

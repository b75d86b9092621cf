#pragma once

// A finished sale's receipt printed again: by the sale-done page's Print button and by the sales history. With no
// printer set up the caller offers the printer setup instead.

#include "core/hardware/printer/printer_service.h"
#include "core/models/sale.h"
#include "widgets/navigation/screen_context.h"

#include <qcoro/qcorotask.h>

namespace ovra {

// True when a receipt printer is set up on this register.
[[nodiscard]] bool receiptPrinterReady(const ScreenContext &context);

// Prints the sale's receipt on the register's printer.
QCoro::Task<PrintOutcome> reprintReceipt(ScreenContext context, Sale sale);

// Opens the printer setup page above the current one.
void openPrinterSetup(const ScreenContext &context);

}  // namespace ovra

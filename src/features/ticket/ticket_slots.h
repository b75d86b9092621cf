#pragma once

// Where the ticket panel hands over to other screens. Each road is one function, so that wiring it to the
// screen that takes over changes this file alone.

#include <qcoro/qcorotask.h>

class QWidget;

namespace ovra {

class ScreenContext;

// The customer block was tapped: choose the customer of the sale.
QCoro::Task<> pickTicketCustomer(QWidget *screen, ScreenContext context);

// The Charge button was pressed: go to the charge page.
void chargeTicket(QWidget *screen, const ScreenContext &context);

}  // namespace ovra

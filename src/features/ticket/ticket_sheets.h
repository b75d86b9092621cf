#pragma once

// The sheets the ticket panel, the sell keyboard and the sell page open on the open ticket: the line editor,
// the ticket discount, the coupon, putting the ticket on hold and the list of tickets on hold.

#include "core/ticket/ticket_discounts.h"
#include "core/ticket/ticket_state.h"

#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

namespace ovra {

class ScreenContext;

// The line editor for one line; the edit to apply (applyLineEdit), or none when dismissed.
QCoro::Task<std::optional<LineEdit>> showLineEditor(QWidget *screen, ScreenContext context, TicketLine line);
// Sets or clears the ticket discount itself.
QCoro::Task<> showTicketDiscountSheet(QWidget *screen, ScreenContext context);
// Sets or clears the ticket's coupon code itself.
QCoro::Task<> showCouponSheet(QWidget *screen, ScreenContext context);
// Asks for a label and puts the open ticket on hold; false when dismissed. A store failure reaches the caller.
QCoro::Task<bool> showParkSheet(QWidget *screen, ScreenContext context);
// "Sales on hold": resume or delete a parked ticket.
QCoro::Task<> showParkedSalesSheet(QWidget *screen, ScreenContext context);

}  // namespace ovra

/*
 * Starts the customer sheet and the move to the charge page for the ticket.
 */
#include "features/ticket/ticket_slots.h"

#include "features/charge/go_to_charge.h"
#include "features/customers_sheet/customer_sheet.h"
#include "widgets/overlay/run_action.h"

#include <QPointer>
#include "widgets/navigation/screen_context.h"

namespace ovra {

// The sheet may outlast the screen: the QPointer turns null when the widget is destroyed, and the
// choice is then dropped.
QCoro::Task<> pickTicketCustomer(QWidget *screen, ScreenContext context) {
    QPointer<QWidget> alive = screen;
    auto picking = showCustomerSheet(screen, context);
    const std::optional<CustomerChoice> choice = co_await picking;
    if (choice && alive) assignCustomer(context, choice->customer);  // a dismissed sheet changes nothing
}

// The context is copied because the action may outlive the reference.
void chargeTicket(QWidget *screen, const ScreenContext &context) {
    startAction(screen, [screen, context] { return goToCharge(screen, context); });
}

}  // namespace ovra

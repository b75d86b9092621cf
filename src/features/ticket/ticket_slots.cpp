#include "features/ticket/ticket_slots.h"

#include "features/charge/go_to_charge.h"
#include "widgets/overlay/run_action.h"
#include "widgets/navigation/screen_context.h"

namespace ovra {

// The customer picker is its own screen; until it is wired here the block only takes the tap.
QCoro::Task<> pickTicketCustomer(QWidget *screen, ScreenContext context) {
    Q_UNUSED(screen);
    Q_UNUSED(context);
    co_return;
}

void chargeTicket(QWidget *screen, const ScreenContext &context) {
    startAction(screen, [screen, context] { return goToCharge(screen, context); });
}

}  // namespace ovra

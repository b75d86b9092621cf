#include "features/ticket/ticket_slots.h"

#include "core/router/router_nav.h"
#include "widgets/navigation/screen_context.h"

namespace ovra {

// The customer picker is its own screen; until it is wired here the block only takes the tap.
QCoro::Task<> pickTicketCustomer(QWidget *screen, ScreenContext context) {
    Q_UNUSED(screen);
    Q_UNUSED(context);
    co_return;
}

void chargeTicket(QWidget *screen, const ScreenContext &context) {
    Q_UNUSED(screen);
    context.nav().push(QStringLiteral("/charge"), {});
}

}  // namespace ovra

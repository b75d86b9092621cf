/*
 * Connects the sell page to the ticket, services and charge features, so the page needs just the
 * plain functions declared in the header. The two make functions build a widget and hand it back,
 * while sheets and the charge page run as coroutines started through startAction on the given
 * screen. Nothing is kept here between calls.
 */
#include "features/sell/sell_slots.h"

#include "features/charge/go_to_charge.h"
#include "features/services/services_grid.h"
#include "features/ticket/ticket_panel.h"
#include "features/ticket/ticket_sheets.h"
#include "features/ticket/ticket_slots.h"
#include "widgets/overlay/run_action.h"

#include "core/money/money.h"
#include "core/router/router_nav.h"
#include "core/state/session_context.h"
#include "core/ticket/ticket_totals.h"
#include "features/sell/sell_texts.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_text.h"
#include "widgets/base/kit_scroll_bar.h"
#include "widgets/cards/cards.h"
#include "widgets/cards/states.h"
#include "widgets/navigation/root_navigator.h"
#include "widgets/navigation/screen_watcher.h"

#include <QBoxLayout>
#include <QPainter>
#include <QScrollArea>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = sell_texts;

// The panel belongs to the parent; with a null parent the caller has to place or delete it. The
// charge callback is moved in before the panel is returned.
QWidget *makeTicketPanel(ScreenContext context, std::function<void()> onCharge, QWidget *parent) {
    auto *panel = new TicketPanel(context, parent);
    panel->setOnCharge(std::move(onCharge));
    return panel;
}

QWidget *makeServicesGrid(ScreenContext context, QWidget *parent) {
    return new ServicesGrid(context, parent);
}

// The lambda copies the pointer and the context, so it does not refer to this function's
// parameters after it returns.
void openParkedSales(QWidget *screen, ScreenContext context) {
    startAction(screen, [screen, context] { return showParkedSalesSheet(screen, context); });
}

void openParkSheet(QWidget *screen, ScreenContext context) {
    // The park sheet's result is not needed here; awaiting and discarding it leaves a task without
    // a value.
    startAction(screen, [screen, context]() -> QCoro::Task<> { (void)co_await showParkSheet(screen, context); });
}

void openTicketDiscount(QWidget *screen, ScreenContext context) {
    startAction(screen, [screen, context] { return showTicketDiscountSheet(screen, context); });
}

void openCustomerPicker(QWidget *screen, ScreenContext context) {
    startAction(screen, [screen, context] { return pickTicketCustomer(screen, context); });
}

void openProductForm(QWidget *screen, ScreenContext context, const CatalogProduct &product) {
    Q_UNUSED(screen);
    Q_UNUSED(context);
    Q_UNUSED(product);
}

void openCharge(QWidget *screen, ScreenContext context) {
    startAction(screen, [screen, context] { return goToCharge(screen, context); });
}

}  // namespace ovra

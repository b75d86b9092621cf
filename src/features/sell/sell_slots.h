#pragma once

// Where the sell page meets the screens other parts of the register bring: the ticket panel, the parked sales,
// the park, discount and customer sheets, the charge page, the product form and the services grid. Each is one
// function here; until its screen lands it is a small stand-in, so the page can be used and tested whole.

#include "core/models/catalog.h"
#include "widgets/navigation/screen_context.h"

#include <functional>

class QWidget;

namespace ovra {

// The ticket column: the lines, the total and the charge button (which calls onCharge).
QWidget *makeTicketPanel(ScreenContext context, std::function<void()> onCharge, QWidget *parent = nullptr);
// The services tiles for the "Services" chip.
QWidget *makeServicesGrid(ScreenContext context, QWidget *parent = nullptr);

// The sheets and pages the sell keyboard and the grid open; `screen` is the widget they open above.
void openParkedSales(QWidget *screen, ScreenContext context);
void openParkSheet(QWidget *screen, ScreenContext context);
void openTicketDiscount(QWidget *screen, ScreenContext context);
void openCustomerPicker(QWidget *screen, ScreenContext context);
void openProductForm(QWidget *screen, ScreenContext context, const CatalogProduct &product);
// The way to the charge page, through its gate.
void openCharge(QWidget *screen, ScreenContext context);

}  // namespace ovra

#include "features/sell/sell_actions.h"

#include "core/ticket/ticket_controller.h"
#include "widgets/navigation/screen_context.h"

namespace ovra {

// For now every product goes on the ticket as one unit; the sheets for weight, variants and sold-out products
// come with the sell page.
QCoro::Task<> addProductToTicket(QWidget *screen, ScreenContext context, CatalogProduct product,
                                 std::optional<CatalogVariant> variant, bool confirmSoldOut) {
    Q_UNUSED(screen);
    Q_UNUSED(confirmSoldOut);
    context.read(ticketProvider.notifier())->addProduct(product, variant);
    co_return;
}

}  // namespace ovra

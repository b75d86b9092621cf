/*
 * Forwards the settings hub's question and its open or close command straight to the customer
 * display's controller, keeping no state here, so the flag follows that controller alone.
 */
#include "features/settings/display_seam.h"

#include "core/customer_display/customer_display_controller.h"

namespace ovra {

const Cell<bool> settingsDisplayOpenProvider{QStringLiteral("settingsDisplayOpenProvider"),
                                             [](Ref &ref) { return ref.watch(customerDisplayControllerProvider); }};

QCoro::Task<> setCustomerDisplayOpen(Scope &scope, bool open) {
    if (open) {
        co_await openCustomerDisplay(scope);
    } else {
        co_await closeCustomerDisplay(scope);
    }
}

}  // namespace ovra

/*
 * Gives two cells their real defaults: functions that open the customer sheet and the shortcuts
 * sheet over a screen and suspend until it is done.
 */
#include "features/charge/charge_seams.h"

#include "features/customers_sheet/customer_sheet.h"
#include "features/shortcuts/shortcuts_sheet.h"

namespace ovra {

const Cell<CustomerPicker> customerPickerProvider{
    QStringLiteral("customerPickerProvider"), [](Ref &) -> CustomerPicker {
        return [](QWidget *screen, ScreenContext context) -> QCoro::Task<std::optional<std::optional<PosCustomer>>> {
            auto picking = showCustomerSheet(screen, context);
            const std::optional<CustomerChoice> choice = co_await picking;
            if (!choice) co_return std::nullopt;
            // The outer optional is spelled out so that a choice with an empty customer still
            // counts as a choice, not as a dismissed sheet.
            co_return std::optional<std::optional<PosCustomer>>(choice->customer);
        };
    }};

const Cell<ChargeShortcutsSheet> chargeShortcutsSheetProvider{
    QStringLiteral("chargeShortcutsSheetProvider"), [](Ref &) -> ChargeShortcutsSheet {
        return [](QWidget *screen, ScreenContext context) -> QCoro::Task<> {
            auto showing = showShortcutsSheet(screen, context, ShortcutsContext::charge);
            co_await std::move(showing);
        };
    }};

}  // namespace ovra

/*
 * Supplies the default for the credit account seam: a coroutine that opens the edit sheet, waits
 * for it to finish, and reduces the optional account it yields to true or false.
 */
#include "features/checkout/checkout_seams.h"

#include "features/credit/account/credit_edit_sheet.h"

namespace ovra {

const Cell<CreditAccountSheet> creditAccountSheetProvider{
    QStringLiteral("creditAccountSheetProvider"), [](Ref &) -> CreditAccountSheet {
        return [](QWidget *screen, ScreenContext context, CreditClient client) -> QCoro::Task<bool> {
            QCoro::Task<std::optional<CreditAccount>> opening = showCreditEditSheet(screen, context, std::move(client));
            const std::optional<CreditAccount> saved = co_await std::move(opening);
            co_return saved.has_value();
        };
    }};

}  // namespace ovra

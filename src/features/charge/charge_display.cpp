/*
 * Passes the charge's transfer, waiting and paid events to the customer display's flow. The cell
 * builds one ChargeDisplay whose closures share a weak handle to the flow's notifier: a call locks
 * the handle for its own length, and when the notifier is gone the call does nothing. Transfer
 * fields are copied one to one, while sales and outcomes go through the display's mapper first.
 */
#include "features/charge/charge_seams.h"

#include "core/customer_display/customer_display_flow.h"
#include "core/customer_display/customer_display_mapper.h"

#include <memory>

namespace ovra {

// The charge road's calls made on the customer display's flow; the display shows whatever that flow holds.
const Cell<ChargeDisplay> chargeDisplayProvider{
    QStringLiteral("chargeDisplayProvider"), [](Ref &ref) {
        // The handle is weak, so a ChargeDisplay that a caller keeps does not keep the notifier
        // alive. It is taken once, when this cell is built; the closures lock this same handle
        // later and do not read the cell again.
        std::weak_ptr<DisplayFlowNotifier> weak = ref.read(displayFlowProvider.notifier());
        auto flow = [weak] { return weak.lock(); };
        return ChargeDisplay{.showTransfer =
                                 [flow](const DisplayTransferInfo &t) {
                                     if (auto f = flow())
                                         f->showTransfer(DisplayTransfer{.bankName = t.bankName,
                                                                         .kind = t.kind,
                                                                         .accountNumber = t.accountNumber,
                                                                         .holderName = t.holderName,
                                                                         .holderTaxId = t.holderTaxId,
                                                                         .amountMinor = t.amountMinor});
                                 },
                             .clearTransfer =
                                 [flow] {
                                     if (auto f = flow()) f->clearTransfer();
                                 },
                             .awaitPayment =
                                 [flow](const Sale &sale) {
                                     if (auto f = flow()) f->awaitPayment(displayPaymentFromSale(sale));
                                 },
                             .endAwaitPayment =
                                 [flow] {
                                     if (auto f = flow()) f->endAwaitPayment();
                                 },
                             .paid =
                                 [flow](const SaleOutcome &outcome) {
                                     if (auto f = flow()) f->paid(displayPaidFromOutcome(outcome));
                                 }};
    }};

}  // namespace ovra

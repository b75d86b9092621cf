#pragma once

// Builds the customer display's snapshot from the register's state, and the pieces the checkout screens hand to
// the display flow: the QR payment of a sale that waits for it, and the summary of a finished sale.

#include "core/customer_display/customer_display_snapshot.h"
#include "core/models/bootstrap.h"
#include "core/money/pos_totals.h"
#include "core/state/sales/sale_service.h"
#include "core/ticket/ticket_state.h"

#include <optional>

namespace ovra {

// The snapshot of this moment, without a highlighted line. business: none without a loaded session context;
// locale: "en" or "es"; totals: the ticket's live totals.
[[nodiscard]] CustomerDisplaySnapshot buildCustomerDisplaySnapshot(const std::optional<BusinessInfo> &business,
                                                                   const DisplayFlow &flow, const QString &locale,
                                                                   const TicketState &ticket, const PosTotals &totals);

// The ticket's lines as the display shows them, in ticket order.
[[nodiscard]] std::vector<DisplayLine> displayLines(const TicketState &ticket, const PosTotals &totals);

// The line to highlight in `current`, given the snapshot sent before: the lowest new or changed line, else the
// line highlighted before when it is still there, else the last line; none without lines.
[[nodiscard]] std::optional<QString> displayHighlightKey(const std::optional<CustomerDisplaySnapshot> &previous,
                                                         const CustomerDisplaySnapshot &current);

// The QR payment of a sale that carries a QR charge.
[[nodiscard]] DisplayPayment displayPaymentFromSale(const Sale &sale);

// The summary of a recorded sale: main method (largest payment, the earliest among equals), cash received,
// change and total.
[[nodiscard]] DisplayPaid displayPaidFromOutcome(const SaleOutcome &outcome);

}  // namespace ovra

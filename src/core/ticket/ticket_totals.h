#pragma once

// The open ticket's live totals and the quantity of each product already in it. Both cells follow the ticket
// and are recomputed only when one of their inputs changes; an equal result notifies nobody.

#include "core/money/pos_totals.h"
#include "core/state/cells/cells.h"
#include "core/ticket/ticket_controller.h"
#include "core/ticket/ticket_state.h"

#include <QString>

#include <cstdint>
#include <map>
#include <optional>

namespace ovra {

// What the totals take from the session context: the business's ITBIS rate (percent) and whether prices
// include it.
struct TicketTax {
    double itbisRate = 18;
    bool pricesIncludeTax = true;

    bool operator==(const TicketTax &) const = default;
};

// The ticket's totals, or the engine's error code ("INVALID_AMOUNT", "INVALID_QUANTITY", "INVALID_PERCENT",
// "NEGATIVE_TOTAL") with all-zero totals when it refused the ticket.
struct TicketTotals {
    PosTotals totals{};
    std::optional<QString> error{};

    bool operator==(const TicketTotals &) const = default;
};

// No per-line totals, every amount 0.
[[nodiscard]] const PosTotals &zeroTotals();

// Zero totals without error before the session context is there (no tax) or for a ticket without lines;
// otherwise the engine's totals, or its refusal as the error. Other failures are not caught.
[[nodiscard]] TicketTotals computeTicketTotals(const TicketState &ticket, const std::optional<TicketTax> &tax);

// Product id to the units of that product in the ticket, a weighed line counting 1. Service and free lines are
// not counted.
[[nodiscard]] std::map<QString, std::int64_t> ticketQuantities(const TicketState &ticket);

// The session context's tax settings; none until a session context is loaded. The session-context wiring fills
// it (or replaces its builder with one that watches the session context).
inline const StateCell<std::optional<TicketTax>> ticketTaxProvider{QStringLiteral("ticketTaxProvider"),
                                                                   std::optional<TicketTax>{}};

inline const Cell<TicketTotals> ticketTotalsProvider{QStringLiteral("ticketTotalsProvider"), [](Ref &ref) {
                                                         const auto tax = ref.watch(ticketTaxProvider);
                                                         return computeTicketTotals(ref.watch(ticketProvider), tax);
                                                     }};

inline const Cell<std::map<QString, std::int64_t>> ticketQuantitiesProvider{
    QStringLiteral("ticketQuantitiesProvider"), [](Ref &ref) { return ticketQuantities(ref.watch(ticketProvider)); }};

}  // namespace ovra

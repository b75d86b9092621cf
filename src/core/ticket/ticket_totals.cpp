/*
 * Feeds the ticket's lines, discount and tax settings to the totals engine and turns its refusal
 * into an error code beside zero totals; separately counts the units of each product. Both
 * functions only read the ticket.
 */
#include "core/ticket/ticket_totals.h"

namespace ovra {

const PosTotals &zeroTotals() {
    static const PosTotals kZero{};
    return kZero;
}

TicketTotals computeTicketTotals(const TicketState &ticket, const std::optional<TicketTax> &tax) {
    if (!tax || ticket.lines.empty()) return {};
    PosTotalsInput input;
    input.lines.reserve(ticket.lines.size());
    for (const auto &line : ticket.lines) {
        input.lines.push_back(PosLineInput{.key = line.key,
                                           .unitPriceMinor = line.unitPriceMinor,
                                           .quantity = line.quantity,
                                           .taxExempt = line.taxExempt,
                                           .lineDiscount = line.lineDiscount,
                                           .priceOverrideMinor = line.priceOverrideMinor});
    }
    input.ticketDiscount = ticket.ticketDiscount;
    input.taxRate = tax->itbisRate;
    input.pricesIncludeTax = tax->pricesIncludeTax;
    try {
        return TicketTotals{computePosTotals(input), std::nullopt};
    } catch (const PosTotalsError &error) {
        // The amounts are zeroed as a whole, so no partial total appears beside an error.
        return TicketTotals{zeroTotals(), error.code()};
    }
}

std::map<QString, std::int64_t> ticketQuantities(const TicketState &ticket) {
    std::map<QString, std::int64_t> out;
    for (const auto &line : ticket.lines) {
        if (!line.productId) continue;
        // Starts at 0 for a product not seen yet, so lines of one product add up: 2 units and a
        // weighed line give 3. Variants share one count.
        std::int64_t &count = out[*line.productId];
        count = checkedAdd(count, line.isWeighed() ? 1 : line.quantity, "INVALID_QUANTITY");
    }
    return out;
}

}  // namespace ovra

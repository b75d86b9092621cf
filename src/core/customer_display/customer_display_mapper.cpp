/*
 * Builds the snapshot the customer sees from the ticket, its totals and the checkout flow, and
 * turns sales into the payment data that flow carries. One phase is chosen by priority: an awaited
 * payment, then a ticket with lines, then paid or thanks, then idle. The functions keep no state;
 * the highlight depends on the previous snapshot, which the caller passes in.
 */
#include "core/customer_display/customer_display_mapper.h"

#include "core/models/json.h"

#include <map>
#include <set>

namespace ovra {

namespace {

// What differs between the phases. A phase names only the parts it shows, and the rest keep these
// empty defaults.
struct Parts {
    std::vector<DisplayLine> lines{};
    std::int64_t itemCount = 0;
    // When false, subtotal, discount and tax are left untouched in the snapshot.
    bool withTotals = false;
    std::int64_t total = 0;
    std::optional<DisplayPayment> payment{};
    std::optional<DisplayPaid> paid{};
    std::optional<DisplayTransfer> transfer{};
};

}  // namespace

std::vector<DisplayLine> displayLines(const TicketState &ticket, const PosTotals &totals) {
    std::map<QString, std::int64_t> lineTotals;
    for (const PosLineTotals &entry : totals.lines) lineTotals[entry.key] = entry.lineTotalMinor;
    std::vector<DisplayLine> out;
    out.reserve(ticket.lines.size());
    for (const TicketLine &line : ticket.lines) {
        DisplayLine shown{.key = line.key,
                          .name = line.name,
                          .variantLabel = line.variantLabel,
                          .photoUrl = line.photoUrl,
                          .quantity = line.quantity};
        // Without an entry for the key, a unit price of 250 and quantity 3 give 750; with an
        // override of 200 they give 600.
        if (const auto it = lineTotals.find(line.key); it != lineTotals.end()) {
            shown.lineTotalMinor = it->second;
        } else {
            // The totals engine refused the ticket: the plain price times the quantity.
            shown.lineTotalMinor = line.priceOverrideMinor.value_or(line.unitPriceMinor) * line.quantity;
        }
        if (line.measure) {
            // An empty unit is left unset, but the amount is still passed on.
            if (!line.measure->unit.isEmpty()) shown.unit = line.measure->unit;
            shown.amount = line.measure->amount;
        }
        out.push_back(std::move(shown));
    }
    return out;
}

CustomerDisplaySnapshot buildCustomerDisplaySnapshot(const std::optional<BusinessInfo> &business,
                                                     const DisplayFlow &flow, const QString &locale,
                                                     const TicketState &ticket, const PosTotals &totals) {
    auto make = [&](DisplayPhase phase, Parts parts) {
        CustomerDisplaySnapshot s;
        s.phase = phase;
        s.businessName = business ? business->name : QString();
        s.logoUrl = business ? business->logoUrl : std::nullopt;
        s.currency = business && !business->currencyCode.isEmpty() ? business->currencyCode : QStringLiteral("DOP");
        s.locale = locale;
        s.lines = std::move(parts.lines);
        s.itemCount = parts.itemCount;
        if (parts.withTotals) {
            s.subtotalMinor = totals.subtotalMinor;
            // Both kinds of discount are shown as one: 150 on lines and 50 on the ticket give 200.
            s.discountMinor = totals.lineDiscountsMinor + totals.ticketDiscountMinor;
            s.taxMinor = totals.taxMinor;
        }
        s.totalMinor = parts.total;
        s.payment = std::move(parts.payment);
        s.paid = std::move(parts.paid);
        s.transfer = std::move(parts.transfer);
        return s;
    };

    // Comes first, so the ticket's lines stay visible while the total is the amount of the
    // payment, not that of the ticket. Without payment data the stage is ignored and the ticket or
    // idle is shown.
    if (flow.stage == DisplayStage::awaitingPayment && flow.payment) {
        return make(DisplayPhase::awaitingPayment, {.lines = displayLines(ticket, totals),
                                                    .itemCount = ticket.itemCount(),
                                                    .withTotals = true,
                                                    .total = flow.payment->amountMinor,
                                                    .payment = flow.payment});
    }
    // Paid and thanks need an empty ticket. A transfer is not shown here either; it appears only
    // beside ticket lines.
    if (ticket.lines.empty()) {
        if (flow.stage == DisplayStage::paid && flow.paid)
            return make(DisplayPhase::paid, {.total = flow.paid->totalMinor, .paid = flow.paid});
        if (flow.stage == DisplayStage::thanks)
            return make(DisplayPhase::thanks, {.total = flow.paid ? flow.paid->totalMinor : 0});
        return make(DisplayPhase::idle, {});
    }
    return make(DisplayPhase::ticket, {.lines = displayLines(ticket, totals),
                                       .itemCount = ticket.itemCount(),
                                       .withTotals = true,
                                       .total = totals.totalMinor,
                                       .transfer = flow.transfer});
}

// The last new or changed line wins. From A×1, B×1 to A×2, B×1, C×1 the result is C; if only A
// changes, it is A. Without a previous snapshot all lines count as new, which gives the last one.
std::optional<QString> displayHighlightKey(const std::optional<CustomerDisplaySnapshot> &previous,
                                           const CustomerDisplaySnapshot &current) {
    if (current.lines.empty()) return std::nullopt;
    std::map<QString, const DisplayLine *> before;
    if (previous) {
        for (const DisplayLine &line : previous->lines) before[line.key] = &line;
    }
    std::optional<QString> changed;
    for (const DisplayLine &line : current.lines) {
        const auto it = before.find(line.key);
        if (it == before.end() || it->second->quantity != line.quantity ||
            it->second->lineTotalMinor != line.lineTotalMinor)
            changed = line.key;
    }
    if (changed) return changed;
    // Nothing was added or changed, though a line may have been removed: the old highlight stays
    // if its line is still there, otherwise the last line takes it.
    if (previous && previous->highlightKey) {
        for (const DisplayLine &line : current.lines) {
            if (line.key == *previous->highlightKey) return line.key;
        }
    }
    return current.lines.back().key;
}

DisplayPayment displayPaymentFromSale(const Sale &sale) {
    DisplayPayment payment{.amountMinor = sale.totalMinor};
    if (sale.ovraPay) {
        payment.qrUrl = sale.ovraPay->paymentUrl;
        // An invalid expiry date leaves the field unset instead of sending a meaningless time.
        if (sale.ovraPay->expiresAt.isValid()) payment.expiresAtMs = sale.ovraPay->expiresAt.toMSecsSinceEpoch();
    }
    return payment;
}

DisplayPaid displayPaidFromOutcome(const SaleOutcome &outcome) {
    const Sale &sale = outcome.sale;
    DisplayPaid paid{.totalMinor = sale.totalMinor};
    const SalePayment *main = nullptr;
    for (const SalePayment &payment : sale.payments) {
        // The largest payment names the method: 300 in cash and 700 by card show the card. On a
        // tie the earlier payment stays, as the comparison is strict.
        if (!main || payment.amountMinor > main->amountMinor) main = &payment;
    }
    if (main) paid.method = wire(main->method);
    // Stays empty when no payment is in cash, which differs from zero received. A cash payment
    // without a received sum counts with its amount: 1000 received plus one of 200 without it give
    // 1200.
    std::optional<std::int64_t> received;
    std::int64_t changeSum = 0;
    for (const SalePayment &payment : sale.payments) {
        changeSum += payment.changeMinor;
        if (payment.method != PayMethod::cash) continue;
        received = received.value_or(0) + payment.cashReceivedMinor.value_or(payment.amountMinor);
    }
    paid.receivedMinor = received;
    // The first source with at least 1 wins: the outcome, then the sale, then the sum over the
    // payments. With 0, 0 and payments of 50 and 0 the change is 50.
    if (outcome.changeMinor >= 1) {
        paid.changeMinor = outcome.changeMinor;
    } else if (sale.changeMinor >= 1) {
        paid.changeMinor = sale.changeMinor;
    } else {
        paid.changeMinor = changeSum;
    }
    return paid;
}

}  // namespace ovra

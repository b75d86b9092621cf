#include "core/ticket/return_quote.h"

#include "core/money/pos_totals.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace ovra {

namespace {

using Wide = __int128;

std::int64_t narrow(Wide v) {
    if (v > std::numeric_limits<std::int64_t>::max() || v < std::numeric_limits<std::int64_t>::min()) {
        throw PosTotalsError(QStringLiteral("INVALID_AMOUNT"));
    }
    return static_cast<std::int64_t>(v);
}

// p / q rounded half up as (q + 2p) div (2q); q is positive.
Wide halfUp(Wide p, Wide q) {
    return (q + 2 * p) / (2 * q);
}

}  // namespace

ReturnQuote computeReturn(const Sale &sale, const std::map<std::int64_t, std::int64_t> &quantities, bool addTax) {
    std::vector<std::int64_t> weights;
    weights.reserve(sale.lines.size());
    for (const auto &line : sale.lines) weights.push_back(line.lineTotalMinor);
    const auto shares = allocateProportional(sale.ticketDiscountMinor, weights);

    Wide total = 0;
    for (std::size_t i = 0; i < sale.lines.size(); ++i) {
        const auto it = quantities.find(static_cast<std::int64_t>(i));
        if (it == quantities.end() || it->second <= 0) continue;
        const SaleLine &line = sale.lines[i];
        const std::int64_t q = it->second;
        const std::int64_t n = line.quantity;
        const std::int64_t r = line.refundedQuantity;
        // Checked before anything is divided by the sold quantity: a line sold with quantity 0 (or one already
        // returned in full) has nothing left, and asking for more than is left is refused here, not divided.
        if (n <= 0 || q > Wide{n} - r) throw PosTotalsError(QStringLiteral("INVALID_QUANTITY"));

        const std::int64_t amount = narrow(Wide{line.lineTotalMinor} - (i < shares.size() ? shares[i] : 0));
        const std::int64_t tax = line.taxMinor;
        const Wide gross = Wide{amount} + (addTax ? tax : 0);
        const std::int64_t refundedAmount = narrow(halfUp(gross * r, n));
        const std::int64_t refundedTax = narrow(halfUp(Wide{tax} * r, n));
        const RefundAmount refund = refundLineAmount(RefundLineInput{.soldQuantity = n,
                                                                     .lineAmountMinor = amount,
                                                                     .lineTaxMinor = tax,
                                                                     .addTax = addTax,
                                                                     .refundedQuantity = r,
                                                                     .refundedAmountMinor = refundedAmount,
                                                                     .refundedTaxMinor = refundedTax,
                                                                     .quantity = q});
        total += refund.amountMinor;
    }
    // Lines whose amounts the server sent below zero never make the register take money back in.
    return ReturnQuote{narrow(std::max<Wide>(0, total))};
}

}  // namespace ovra

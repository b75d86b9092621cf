/*
 * Works out a sale's totals, the refund of a sold line, the notes and coins that make up an
 * amount, and the tenders to suggest for a total. computePosTotals runs in a fixed order: line
 * discounts, then the ticket discount spread over the lines by allocateProportional, then tax on
 * each line's remainder, then the sums. Products and sums are formed in 128 bits and narrowed at
 * the end, and invalid input to the totals or a refund raises PosTotalsError with a code. The
 * functions keep no state between calls.
 */
#include "core/money/pos_totals.h"

#include "core/models/json.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace ovra {

namespace {

using Wide = __int128;

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr double kTwoPow63 = 9223372036854775808.0;

[[noreturn]] void refuse(const char *code) {
    throw PosTotalsError(QString::fromLatin1(code));
}

// A result that does not fit 64 bits is refused rather than wrapped.
std::int64_t narrow(Wide value) {
    if (value > kMax || value < kMin) refuse("INVALID_AMOUNT");
    return static_cast<std::int64_t>(value);
}

// The nearest integer to p / q with halves rounded up, for q > 0: floor((2p + q) / (2q)), computed without
// forming 2p + q. Negative quotients round like positive ones (-3.5 gives -3, -4 stays -4).
Wide halfUp(Wide p, Wide q) {
    if (p >= 0) {
        const Wide quotient = p / q;
        const Wide rest = p % q;
        // The test is 2 * rest >= q without the doubling: for 7 / 2 the rest is 1, 1 >= 1 holds,
        // and 3 becomes 4.
        return quotient + (rest >= q - rest ? 1 : 0);
    }
    const Wide m = -p;
    const Wide quotient = m / q;
    const Wide rest = m % q;
    // The comparison is strict here so that an exact half moves towards zero, which is up for a
    // negative number: for -7 / 2 the rest is 1, 1 > 1 fails, and the result is -3.
    return -(quotient + (rest > q - rest ? 1 : 0));
}

// A real number rounded to the nearest integer, halves away from zero; nothing when it does not fit.
std::optional<std::int64_t> roundToInt(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    const double rounded = std::round(value);
    // 2^63 itself is one past the largest 64-bit integer while -2^63 still fits, hence the uneven
    // bounds. Converting a double outside them would be undefined.
    if (!(rounded < kTwoPow63) || rounded < -kTwoPow63) return std::nullopt;
    return static_cast<std::int64_t>(rounded);
}

// Whether a whole, non-negative double is greater than an integer, compared exactly.
bool wholeGreaterThan(double whole, std::int64_t n) {
    if (!(whole < kTwoPow63)) return true;
    // The double is converted to an integer, not n to a double, because large integers lose their
    // low digits as doubles. The check above makes the conversion valid.
    return static_cast<std::int64_t>(whole) > n;
}

}  // namespace

// what_ is built from code_, and members are initialised in the order they are declared, so code_
// has to be declared before what_.
PosTotalsError::PosTotalsError(QString code)
    : code_(std::move(code)), what_("PosTotalsError(" + code_.toStdString() + ")") {}

// A divisor of zero or less gives 0 instead of an error. The cast loses nothing, since dividing by
// at least 1 cannot make the number larger.
std::int64_t roundHalfUp(std::int64_t p, std::int64_t q) {
    if (q <= 0) return 0;
    return static_cast<std::int64_t>(halfUp(p, q));
}

QString wire(DiscountType type) {
    return type == DiscountType::percent ? QStringLiteral("percent") : QStringLiteral("fixed");
}

std::int64_t Discount::of(std::int64_t baseMinor) const {
    if (type == DiscountType::percent) {
        if (std::isnan(value) || value < 0 || value > 100) refuse("INVALID_PERCENT");
        const std::int64_t basisPoints = *roundToInt(value * 100);  // within 0..10000
        return narrow(halfUp(Wide{baseMinor} * basisPoints, 10000));
    }
    if (!std::isfinite(value) || std::trunc(value) != value || value < 0) refuse("INVALID_AMOUNT");
    if (wholeGreaterThan(value, baseMinor)) return baseMinor;
    return static_cast<std::int64_t>(value);
}

Discount Discount::fromJson(const Json &json) {
    // Only the header-only parts of the JSON reading are used here: the records area links this one.
    static const Json kNull;
    const auto typeIt = json.is_object() ? json.find("type") : json.end();
    const auto valueIt = json.is_object() ? json.find("value") : json.end();
    const Json &value = valueIt != json.end() ? *valueIt : kNull;
    if (!value.is_number()) {
        throw JsonTypeError("value", std::string("JSON key \"value\": expected number, got ") +
                                         (value.is_null() ? "null" : value.type_name()));
    }
    const double number = value.get<double>();
    // Only the exact text "percent" selects a percentage; a missing or different type is read as a
    // fixed amount, whose fraction is cut because of() refuses fractions there.
    if (typeIt != json.end() && typeIt->is_string() && typeIt->get<std::string>() == "percent") {
        return Discount{DiscountType::percent, number};
    }
    return Discount{DiscountType::fixed, std::trunc(number)};
}

Json Discount::toJson() const {
    Json json = Json::object();
    json["type"] = wire(type).toStdString();
    // Whole values travel as JSON integers, as they arrived.
    if (std::isfinite(value) && std::trunc(value) == value && std::abs(value) < 9007199254740992.0) {
        json["value"] = static_cast<std::int64_t>(value);
    } else {
        json["value"] = value;
    }
    return json;
}

Json SplitPart::toJson() const {
    return {{"quantity", quantity}, {"unit_price_minor", unitPriceMinor}};
}

Json PosLineTotals::toJson() const {
    Json parts = Json::array();
    for (const SplitPart &part : split) parts.push_back(part.toJson());
    return {{"key", key.toStdString()},
            {"net_unit_price_minor", netUnitPriceMinor},
            {"line_total_minor", lineTotalMinor},
            {"line_discount_minor", lineDiscountMinor},
            {"ticket_discount_share_minor", ticketDiscountShareMinor},
            {"net_minor", netMinor},
            {"tax_minor", taxMinor},
            {"split", parts}};
}

Json PosTotals::toJson() const {
    Json lineList = Json::array();
    for (const PosLineTotals &line : lines) lineList.push_back(line.toJson());
    return {{"lines", lineList},
            {"gross_minor", grossMinor},
            {"line_discounts_minor", lineDiscountsMinor},
            {"ticket_discount_minor", ticketDiscountMinor},
            {"subtotal_minor", subtotalMinor},
            {"tax_minor", taxMinor},
            {"total_minor", totalMinor}};
}

PosTotals computePosTotals(const PosTotalsInput &input) {
    // 1. The rate in thousandths of a percent.
    if (std::isnan(input.taxRate) || input.taxRate < 0) refuse("INVALID_AMOUNT");
    // 18 percent becomes 18000, so a tax is r * net / 100000. A rate too small to reach one
    // thousandth after rounding becomes 0 and charges nothing.
    const std::optional<std::int64_t> rate = roundToInt(input.taxRate * 1000);
    if (!rate) refuse("INVALID_AMOUNT");
    const std::int64_t r = *rate;

    // 2. Lines, in order; the first failure stops everything.
    struct Line {
        std::int64_t quantity;
        std::int64_t gross;
        std::int64_t discount;
        std::int64_t total;
    };
    std::vector<Line> lines;
    lines.reserve(input.lines.size());
    std::vector<std::int64_t> lineTotals;
    lineTotals.reserve(input.lines.size());
    Wide grossSum = 0;
    Wide lineDiscountSum = 0;
    for (const PosLineInput &in : input.lines) {
        if (in.quantity < 1) refuse("INVALID_QUANTITY");
        const std::int64_t price = in.priceOverrideMinor.value_or(in.unitPriceMinor);
        if (price < 0) refuse("INVALID_AMOUNT");
        // The product of two 64-bit numbers fits in 128 bits, so an oversized line is refused by
        // narrow instead of wrapping.
        const std::int64_t gross = narrow(Wide{in.quantity} * price);
        // A fixed line discount above the gross is quietly capped by of(), leaving a line total of
        // 0, unlike the ticket discount further down, which is refused.
        const std::int64_t discount = in.lineDiscount ? in.lineDiscount->of(gross) : 0;
        const std::int64_t total = gross - discount;  // 0 <= discount <= gross
        lines.push_back({in.quantity, gross, discount, total});
        lineTotals.push_back(total);
        grossSum += gross;
        lineDiscountSum += discount;
    }

    // 3.-5. The ticket discount applies to what remains after the line discounts.
    Wide baseWide = 0;
    for (const std::int64_t total : lineTotals) baseWide += total;
    const std::int64_t base = narrow(baseWide);
    const std::int64_t ticketDiscount = input.ticketDiscount ? input.ticketDiscount->of(base) : 0;
    // of() has already capped a fixed discount at the base, so ticketDiscount no longer shows that
    // too much was asked. The entered value itself has to be compared.
    if (input.ticketDiscount && input.ticketDiscount->type == DiscountType::fixed &&
        wholeGreaterThan(input.ticketDiscount->value, base)) {
        refuse("NEGATIVE_TOTAL");
    }
    if (ticketDiscount > base) refuse("NEGATIVE_TOTAL");

    // 6.-7. Spread the ticket discount, then tax each line on what remains of it.
    const std::vector<std::int64_t> shares = allocateProportional(ticketDiscount, lineTotals);
    PosTotals result;
    result.lines.reserve(lines.size());
    Wide netSum = 0;
    Wide taxSum = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line &line = lines[i];
        const std::int64_t share = shares[i];
        const std::int64_t net = narrow(Wide{line.total} - share);
        std::int64_t tax = 0;
        if (!input.lines[i].taxExempt && r >= 1) {
            // When prices include tax, the tax is the part already inside net: at 18 percent,
            // 18000 * 11800 / 118000 = 1800. Otherwise it comes on top: 18000 * 10000 / 100000 =
            // 1800.
            tax = input.pricesIncludeTax ? narrow(halfUp(Wide{r} * net, Wide{100000} + r))
                                         : narrow(halfUp(Wide{r} * net, 100000));
        }
        // The unit price is cut to a whole minor unit, and the rest, always less than the
        // quantity, goes one each to that many units. A total of 1000 over 3 gives 2 at 333 and 1
        // at 334, so the split adds up to the line total again.
        const std::int64_t netUnitPrice = line.total / line.quantity;
        const std::int64_t rest = line.total - line.quantity * netUnitPrice;
        std::vector<SplitPart> split;
        if (rest == 0) {
            split.push_back({line.quantity, netUnitPrice});
        } else {
            split.push_back({line.quantity - rest, netUnitPrice});
            split.push_back({rest, netUnitPrice + 1});
        }
        result.lines.push_back(PosLineTotals{.key = input.lines[i].key,
                                             .netUnitPriceMinor = netUnitPrice,
                                             .lineTotalMinor = line.total,
                                             .lineDiscountMinor = line.discount,
                                             .ticketDiscountShareMinor = share,
                                             .netMinor = net,
                                             .taxMinor = tax,
                                             .split = std::move(split)});
        netSum += net;
        // The ticket's tax is the sum of the rounded line taxes, not a rate applied to the whole,
        // so it agrees with the lines shown.
        taxSum += tax;
    }

    // 8.-11.
    const Wide subtotal = input.pricesIncludeTax ? netSum - taxSum : netSum;
    // In both modes subtotal plus tax equals total: tax is taken out of the net sum when prices
    // include it and added to it when they do not.
    const Wide total = input.pricesIncludeTax ? netSum : netSum + taxSum;
    if (total < 0) refuse("NEGATIVE_TOTAL");
    result.grossMinor = narrow(grossSum);
    result.lineDiscountsMinor = narrow(lineDiscountSum);
    result.ticketDiscountMinor = ticketDiscount;
    result.subtotalMinor = narrow(subtotal);
    result.taxMinor = narrow(taxSum);
    result.totalMinor = narrow(total);
    return result;
}

// Each part but the last gets its rounded proportion, capped at its weight, and the last takes
// what remains, so rounding differences do not change the sum: 100 over three weights of 1000
// gives 33, 33 and 34. An amount or weight sum of zero or less gives all zeros.
std::vector<std::int64_t> allocateProportional(std::int64_t amountMinor, const std::vector<std::int64_t> &weights) {
    if (weights.empty()) return {};
    Wide weightSum = 0;
    for (const std::int64_t w : weights) weightSum += w;
    std::vector<std::int64_t> shares(weights.size(), 0);
    if (amountMinor <= 0 || weightSum <= 0) return shares;

    const std::size_t last = weights.size() - 1;
    Wide given = 0;
    for (std::size_t i = 0; i < last; ++i) {
        // A negative weight (bad input) rounds like any other numerator; the share is then held to it.
        const Wide rounded = halfUp(Wide{amountMinor} * weights[i], weightSum);
        shares[i] = static_cast<std::int64_t>(std::max<Wide>(std::min<Wide>(rounded, weights[i]), kMin));
        given += shares[i];
    }
    Wide lastShare = Wide{amountMinor} - given;
    if (lastShare > weights[last]) {
        Wide excess = lastShare - weights[last];
        lastShare = weights[last];
        // What the last weight cannot hold goes back to earlier parts, nearest the end first, as
        // far as each has room. Spreading 1 over weights 1, 1, 1, 0 rounds the first three to 0;
        // the last cannot take the 1, so the third part does.
        for (std::size_t i = last; i-- > 0 && excess > 0;) {
            const Wide room = Wide{weights[i]} - shares[i];
            if (room <= 0) continue;
            const Wide take = std::min(room, excess);
            shares[i] = static_cast<std::int64_t>(shares[i] + take);
            excess -= take;
        }
        // An excess still left is dropped; it cannot arise when the amount is at most the weights' sum.
    }
    // Earlier shares are each within half a unit of their exact value, so the rest stays near the amount.
    shares[last] = static_cast<std::int64_t>(std::clamp<Wide>(lastShare, kMin, kMax));
    return shares;
}

// The tax is returned separately whether or not addTax is set; addTax only decides whether the
// refunded amount contains it. refundedAmountMinor therefore has to be counted on the same basis
// as the gross formed here.
RefundAmount refundLineAmount(const RefundLineInput &input) {
    // When everything was already returned this is 0 or less, so the check below refuses any
    // quantity.
    const Wide remaining = Wide{input.soldQuantity} - input.refundedQuantity;
    if (input.quantity < 1 || input.quantity > remaining) refuse("INVALID_QUANTITY");
    const std::int64_t gross = narrow(Wide{input.lineAmountMinor} + (input.addTax ? input.lineTaxMinor : 0));
    // Returning all that is left gives back the exact remainder rather than a rounded proportion,
    // so partial refunds add up to the line. For 1000 over 3 units returned singly: 333, 333, then
    // 1000 - 666 = 334.
    if (input.quantity == remaining) {
        return {narrow(Wide{gross} - input.refundedAmountMinor),
                narrow(Wide{input.lineTaxMinor} - input.refundedTaxMinor)};
    }
    // Here 1 <= quantity < soldQuantity - refundedQuantity, so soldQuantity is positive.
    return {narrow(halfUp(Wide{input.quantity} * gross, input.soldQuantity)),
            narrow(halfUp(Wide{input.quantity} * input.lineTaxMinor, input.soldQuantity))};
}

Json BreakdownPart::toJson() const {
    return {{"value_minor", valueMinor}, {"count", count}, {"kind", isBill ? "bill" : "coin"}};
}

// Takes as many of the highest value as fit, then goes on with the rest. What is smaller than the
// lowest value is not reported: 12345 with the default list gives one 10000, two 1000 and three
// 100, and 45 is left out. A repeated value adds no second part, because the rest is already below
// it.
std::vector<BreakdownPart> breakdown(std::int64_t amountMinor, const std::vector<std::int64_t> &denominations) {
    std::vector<std::int64_t> values = denominations;
    std::stable_sort(values.begin(), values.end(), std::greater<>());
    std::vector<BreakdownPart> parts;
    std::int64_t left = amountMinor;
    for (const std::int64_t value : values) {
        // Skipping zero avoids a division by zero, and negative values have no meaning as cash.
        if (value <= 0) continue;
        const std::int64_t count = left / value;
        if (count > 0) {
            // Values from 50.00 upwards are marked as bills, lower ones as coins.
            parts.push_back({value, count, value >= 5000});
            left -= count * value;
        }
    }
    return parts;
}

// Offers the exact total, the total rounded up to 100.00 and to 500.00, and the smallest listed
// note that covers it, in ascending order. For 123400 that is 123400, 130000, 150000 and 200000.
std::vector<std::int64_t> quickTenders(std::int64_t totalMinor) {
    std::vector<std::int64_t> list;
    // Candidates often coincide, as when the total is already a multiple of 10000, so a value in
    // the list is not added again.
    const auto add = [&list](Wide value) {
        if (value > kMax || value < kMin) return;  // beyond any real tender
        const auto v = static_cast<std::int64_t>(value);
        if (std::find(list.begin(), list.end(), v) == list.end()) list.push_back(v);
    };
    const auto roundUp = [totalMinor](Wide multiple) {
        return (Wide{totalMinor} + multiple - 1) / multiple * multiple;
    };
    add(totalMinor);
    add(roundUp(10000));
    add(roundUp(50000));
    for (const std::int64_t note : {20000, 50000, 100000, 200000}) {
        if (note >= totalMinor) {
            add(note);
            break;
        }
    }
    // Round totals leave few candidates, so larger notes fill the list up to three: 50000 alone
    // becomes 50000, 100000, 200000. Only a note above the highest entry is added, so 300000
    // remains the single suggestion.
    for (const std::int64_t extra : {100000, 200000}) {
        if (list.size() >= 3) break;
        if (extra > *std::max_element(list.begin(), list.end())) list.push_back(extra);
    }
    std::sort(list.begin(), list.end());
    if (list.size() > 4) list.resize(4);
    return list;
}

}  // namespace ovra

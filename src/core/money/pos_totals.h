#pragma once

#include "core/models/json_fwd.h"

#include <QString>

#include <cstdint>
#include <exception>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace ovra {

// The ticket totals engine. The server checks every sale against this arithmetic, so each step, its
// order and its rounding are binding. All operations are pure and either return a whole result or throw
// PosTotalsError; amounts are signed 64-bit minor units. Intermediate products are computed in 128 bits,
// and a result that would not fit 64 bits is refused with "INVALID_AMOUNT" rather than wrapped.

// A refused input. code() is one of "INVALID_AMOUNT", "INVALID_QUANTITY", "INVALID_PERCENT", "NEGATIVE_TOTAL".
class PosTotalsError final : public std::exception {
public:
    explicit PosTotalsError(QString code);
    [[nodiscard]] const QString &code() const { return code_; }
    // "PosTotalsError(<code>)"
    [[nodiscard]] const char *what() const noexcept override { return what_.c_str(); }

private:
    QString code_;
    std::string what_;
};

// a + b, refused with PosTotalsError(`code`) when the sum does not fit 64 bits: counts and amounts read from outside
// (a parked ticket, a server reply) are added with this rather than wrapped.
[[nodiscard]] inline std::int64_t checkedAdd(std::int64_t a, std::int64_t b, const char *code = "INVALID_AMOUNT") {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) throw PosTotalsError(QString::fromLatin1(code));
    return sum;
}

// a - b, refused the same way.
[[nodiscard]] inline std::int64_t checkedSub(std::int64_t a, std::int64_t b, const char *code = "INVALID_AMOUNT") {
    std::int64_t difference = 0;
    if (__builtin_sub_overflow(a, b, &difference)) throw PosTotalsError(QString::fromLatin1(code));
    return difference;
}

// a + b held at the 64-bit ends, checked the same way, for figures that are only shown (a report's bars and rows, a
// receipt's lines): a server's amounts near the limits show at the limit rather than wrapped to the other sign.
[[nodiscard]] inline std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    return sum;
}

// -a held the same way: the 64-bit minimum, which has no negation, gives the maximum.
[[nodiscard]] inline std::int64_t saturatingNegate(std::int64_t a) {
    return a == std::numeric_limits<std::int64_t>::min() ? std::numeric_limits<std::int64_t>::max() : -a;
}

// p / q rounded to the nearest integer, halves up: floor((2p + q) / (2q)). q must be positive;
// a q of zero or below gives 0. Never overflows.
[[nodiscard]] std::int64_t roundHalfUp(std::int64_t p, std::int64_t q);

enum class DiscountType { percent, fixed };

// "percent" or "fixed".
[[nodiscard]] QString wire(DiscountType type);

struct Discount {
    DiscountType type = DiscountType::fixed;
    // Percent: 0 to 100, two decimals count. Fixed: a whole, non-negative amount in minor units.
    double value = 0;

    // The amount this discount takes off `baseMinor`. A fixed discount never takes more than its base.
    // Throws "INVALID_PERCENT" or "INVALID_AMOUNT" for a value out of its range.
    [[nodiscard]] std::int64_t of(std::int64_t baseMinor) const;

    // {"type": "percent"|"fixed", "value": number}. Any "type" but "percent" reads as fixed, whose value
    // is cut to its integer part. A "value" that is not a number throws JsonTypeError.
    [[nodiscard]] static Discount fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;

    bool operator==(const Discount &) const = default;
};

struct PosLineInput {
    QString key{};
    std::int64_t unitPriceMinor = 0;
    std::int64_t quantity = 1;
    bool taxExempt = false;
    std::optional<Discount> lineDiscount{};
    std::optional<std::int64_t> priceOverrideMinor{};

    bool operator==(const PosLineInput &) const = default;
};

struct PosTotalsInput {
    std::vector<PosLineInput> lines{};
    std::optional<Discount> ticketDiscount{};
    double taxRate = 0;  // percent: 18 means 18 %
    bool pricesIncludeTax = true;

    bool operator==(const PosTotalsInput &) const = default;
};

// A group of units of one line sold at one unit price.
struct SplitPart {
    std::int64_t quantity = 0;
    std::int64_t unitPriceMinor = 0;

    [[nodiscard]] Json toJson() const;
    bool operator==(const SplitPart &) const = default;
};

struct PosLineTotals {
    QString key{};
    std::int64_t netUnitPriceMinor = 0;  // lineTotal / quantity, cut toward zero
    std::int64_t lineTotalMinor = 0;     // quantity x price less the line discount
    std::int64_t lineDiscountMinor = 0;
    std::int64_t ticketDiscountShareMinor = 0;
    std::int64_t netMinor = 0;  // line total less the share
    std::int64_t taxMinor = 0;
    std::vector<SplitPart> split{};  // one or two parts adding up to lineTotalMinor

    [[nodiscard]] Json toJson() const;
    bool operator==(const PosLineTotals &) const = default;
};

struct PosTotals {
    std::vector<PosLineTotals> lines{};
    std::int64_t grossMinor = 0;
    std::int64_t lineDiscountsMinor = 0;
    std::int64_t ticketDiscountMinor = 0;
    std::int64_t subtotalMinor = 0;
    std::int64_t taxMinor = 0;
    std::int64_t totalMinor = 0;

    [[nodiscard]] Json toJson() const;
    bool operator==(const PosTotals &) const = default;
};

[[nodiscard]] PosTotals computePosTotals(const PosTotalsInput &input);

// Shares of `amountMinor` in proportion to `weights` (non-negative), adding up to the amount exactly.
// Each share but the last is held to its weight; an excess on the last one goes back to earlier entries.
[[nodiscard]] std::vector<std::int64_t> allocateProportional(std::int64_t amountMinor,
                                                             const std::vector<std::int64_t> &weights);

// One sold line and the units to return from it now.
struct RefundLineInput {
    std::int64_t soldQuantity = 0;
    std::int64_t lineAmountMinor = 0;  // after all its discounts
    std::int64_t lineTaxMinor = 0;
    bool addTax = false;  // tax was added on top of the prices, so it is refunded on top
    std::int64_t refundedQuantity = 0;
    std::int64_t refundedAmountMinor = 0;
    std::int64_t refundedTaxMinor = 0;
    std::int64_t quantity = 0;

    bool operator==(const RefundLineInput &) const = default;
};

struct RefundAmount {
    std::int64_t amountMinor = 0;
    std::int64_t taxMinor = 0;  // the tax contained in the amount

    bool operator==(const RefundAmount &) const = default;
};

// The last return of a line takes what earlier roundings left.
[[nodiscard]] RefundAmount refundLineAmount(const RefundLineInput &input);

struct BreakdownPart {
    std::int64_t valueMinor = 0;
    std::int64_t count = 0;
    bool isBill = false;  // banknote (5,000 minor units and up) or coin

    // {"value_minor", "count", "kind": "bill"|"coin"}
    [[nodiscard]] Json toJson() const;
    bool operator==(const BreakdownPart &) const = default;
};

// Change as banknotes and coins, greedily from the highest denomination; a rest below the smallest is dropped.
[[nodiscard]] std::vector<BreakdownPart> breakdown(std::int64_t amountMinor,
                                                   const std::vector<std::int64_t> &denominations);

// Suggested cash amounts for a total, ascending, at most four.
[[nodiscard]] std::vector<std::int64_t> quickTenders(std::int64_t totalMinor);

}  // namespace ovra

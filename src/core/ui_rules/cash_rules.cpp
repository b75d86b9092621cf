/*
 * Labels denominations and does the sums of a cash count. Overflow becomes an empty result: the
 * multiplication reports it directly, while the checked sum and difference throw PosTotalsError,
 * which is caught here.
 */
#include "core/ui_rules/cash_rules.h"

#include "core/money/money.h"
#include "core/money/pos_totals.h"

namespace ovra {

QString billLabel(std::int64_t valueMinor) {
    if (valueMinor % 100 == 0) return QString::number(valueMinor / 100);
    return formatAmount(valueMinor);
}

std::optional<std::int64_t> cashLineMinor(std::int64_t valueMinor, std::int64_t count) {
    std::int64_t product = 0;
    // On overflow product holds the wrapped value, so it must not be returned.
    if (__builtin_mul_overflow(valueMinor, count, &product)) return std::nullopt;
    return product;
}

std::optional<std::int64_t> cashTotalMinor(const std::vector<std::pair<std::int64_t, std::int64_t>> &entries) {
    std::int64_t total = 0;
    try {
        for (const auto &[value, count] : entries) {
            const std::optional<std::int64_t> line = cashLineMinor(value, count);
            // One overflowing line voids the whole total instead of being left out; no entries
            // give 0.
            if (!line) return std::nullopt;
            total = checkedAdd(total, *line);
        }
    } catch (const PosTotalsError &) {
        return std::nullopt;
    }
    return total;
}

std::optional<std::int64_t> cashDifferenceMinor(std::int64_t countedMinor, std::int64_t expectedMinor) {
    try {
        return checkedSub(countedMinor, expectedMinor);
    } catch (const PosTotalsError &) {
        return std::nullopt;
    }
}

}  // namespace ovra

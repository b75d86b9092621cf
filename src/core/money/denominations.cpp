/*
 * Supplies the cash denominations in descending order, either the built-in list or a sorted copy
 * of the business's own.
 */
#include "core/money/denominations.h"

#include <algorithm>
#include <functional>

namespace ovra {

const std::vector<std::int64_t> &defaultDenominations() {
    // Built once, on the first call, so the returned reference stays valid.
    static const std::vector<std::int64_t> list{200000, 100000, 50000, 20000, 10000, 5000, 2500, 1000, 500, 100};
    return list;
}

std::vector<std::int64_t> denominationsOrDefault(const std::optional<std::vector<std::int64_t>> &list) {
    if (!list || list->empty()) return defaultDenominations();
    std::vector<std::int64_t> sorted = *list;
    std::stable_sort(sorted.begin(), sorted.end(), std::greater<>());
    return sorted;
}

}  // namespace ovra

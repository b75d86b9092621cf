/*
 * Works out tips and staff pay shares in whole minor units, with rates in basis points, 10000
 * being the whole. A TipChoice gives an amount, buildTips makes it one entry with or without a
 * named professional, and explainTips splits an unnamed entry among the professionals. The share
 * previews take the tax out first and then apply the rate. Products are formed in 128 bits and
 * clamped when they go back to 64.
 */
#include "core/ticket/tips.h"

#include <cmath>
#include <limits>

namespace ovra {

namespace {

using Wide = __int128;

std::int64_t clampToInt64(Wide v) {
    if (v > std::numeric_limits<std::int64_t>::max()) return std::numeric_limits<std::int64_t>::max();
    if (v < std::numeric_limits<std::int64_t>::min()) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v);
}

// Divides by 10000 with ties going to the even neighbour, working on the magnitude so both signs
// round alike: 25000 gives 2, 35000 gives 4 and -25000 gives -2.
Wide roundHalfEvenWide(Wide x) {
    const bool negative = x < 0;
    const Wide magnitude = negative ? -x : x;
    Wide q = magnitude / 10000;
    const Wide rest = magnitude % 10000;
    if (rest > 5000 || (rest == 5000 && q % 2 != 0)) ++q;
    return negative ? -q : q;
}

}  // namespace

QString formatBp(std::int64_t bp) {
    const std::int64_t whole = bp / 100;
    const std::int64_t rest = bp % 100;
    if (rest == 0) return QString::number(whole);
    if (rest % 10 == 0) return QStringLiteral("%1.%2").arg(whole).arg(rest / 10);
    return QStringLiteral("%1.%2").arg(whole).arg(rest, 2, 10, QLatin1Char('0'));
}

std::optional<std::int64_t> parseBp(const QString &text) {
    QString cleaned = text;
    cleaned.remove(QLatin1Char('%'));
    // A decimal comma is accepted: 12,5% becomes 12.5 and then 1250.
    cleaned.replace(QLatin1Char(','), QLatin1Char('.'));
    cleaned = cleaned.trimmed();
    if (cleaned.isEmpty()) return std::nullopt;
    bool ok = false;
    const double value = cleaned.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0 || value > 100) return std::nullopt;
    return static_cast<std::int64_t>(std::round(value * 100));
}

std::int64_t TipChoice::amountOn(std::int64_t baseMinor) const {
    // Adding 5000 before the division rounds a half up, not to even: 1000 bp of 1005 is 100.5 and
    // gives 101.
    if (bp) return clampToInt64((Wide{baseMinor} * *bp + 5000) / 10000);
    if (amountMinor) return *amountMinor;
    return 0;
}

std::vector<TipEntry> buildTips(std::int64_t baseMinor, const TipChoice &choice, const std::optional<QString> &chosenId,
                                const std::vector<Professional> &professionals) {
    const std::int64_t amount = choice.amountOn(baseMinor);
    if (amount <= 0 || professionals.empty()) return {};
    if (professionals.size() == 1) {
        const auto &only = professionals.front();
        return {TipEntry{only.id, only.name, amount}};
    }
    if (chosenId) {
        // A chosen id that is not in the list falls through to the unnamed entry below, so the tip
        // is not lost.
        for (const auto &p : professionals) {
            if (p.id == *chosenId) return {TipEntry{p.id, p.name, amount}};
        }
    }
    return {TipEntry{std::nullopt, std::nullopt, amount}};
}

std::vector<TipEntry> explainTips(const std::vector<TipEntry> &entries,
                                  const std::vector<Professional> &professionals) {
    std::vector<TipEntry> out;
    const auto count = static_cast<std::int64_t>(professionals.size());
    for (const auto &entry : entries) {
        if (entry.staffId) {
            out.push_back(entry);
            continue;
        }
        if (count == 0) continue;
        const std::int64_t share = entry.amountMinor / count;
        // The first professional takes what the division leaves, so the parts add up to the entry:
        // 100 among 3 gives 34, 33 and 33.
        const std::int64_t remainder = entry.amountMinor - count * share;
        for (std::size_t i = 0; i < professionals.size(); ++i) {
            const auto &p = professionals[i];
            out.push_back(TipEntry{p.id, p.name, i == 0 ? share + remainder : share});
        }
    }
    return out;
}

std::int64_t roundHalfEven(std::int64_t x) {
    return static_cast<std::int64_t>(roundHalfEvenWide(x));
}

std::int64_t baseWithoutTax(std::int64_t amountMinor, bool pricesIncludeTax, double taxRate) {
    if (!pricesIncludeTax || !(taxRate > 0)) return amountMinor;
    // At 18% d is 11800. Doubling both sides of amount * 10000 / d lets half the divisor be added
    // exactly, even for an odd d: 11800 gives 236011800 / 23600 = 10000.
    const Wide d = Wide{10000} + static_cast<std::int64_t>(std::round(taxRate * 100));
    return clampToInt64((Wide{amountMinor} * 20000 + d) / (2 * d));
}

std::int64_t previewProductShare(std::int64_t amountMinor, const StaffPlan &plan, bool pricesIncludeTax,
                                 double taxRate) {
    return clampToInt64(
        roundHalfEvenWide(Wide{baseWithoutTax(amountMinor, pricesIncludeTax, taxRate)} * plan.productShareBp));
}

std::int64_t previewServiceShare(std::int64_t amountMinor, const StaffPlan &plan, bool pricesIncludeTax,
                                 const std::optional<std::int64_t> &overrideBp, double taxRate) {
    // With chairRent the full base counts and overrideBp is ignored.
    const std::int64_t bp = plan.payModel == PayModel::chairRent ? 10000 : overrideBp.value_or(plan.serviceShareBp);
    return clampToInt64(roundHalfEvenWide(Wide{baseWithoutTax(amountMinor, pricesIncludeTax, taxRate)} * bp));
}

}  // namespace ovra

/*
 * Reads typed discounts, prices and coupons into stored values, turns discounts back into field
 * text, and decides whether a discount needs approval. The decision looks at the person's rights
 * first; only when these leave it open is the ticket copied into a totals input, with the proposed
 * discount in place, and measured against the limit. Nothing on the ticket changes until
 * applyLineEdit passes a finished edit to the TicketNotifier.
 */
#include "core/ticket/ticket_discounts.h"

#include "core/money/money.h"
#include "core/ticket/staff_assignment.h"

#include <algorithm>
#include <cmath>

namespace ovra {

std::optional<Discount> discountFromText(const QString &text, bool percent) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    if (percent) {
        bool ok = false;
        const double value = trimmed.toDouble(&ok);
        if (!ok || !std::isfinite(value) || value <= 0) return std::nullopt;
        return Discount{.type = DiscountType::percent, .value = std::min(value, 100.0)};
    }
    const std::optional<std::int64_t> minor = parseMinor(trimmed);
    if (!minor || *minor <= 0) return std::nullopt;
    // Both kinds share one double: a percent as typed, a fixed amount in minor units, which a
    // double holds exactly up to 2^53.
    return Discount{.type = DiscountType::fixed, .value = static_cast<double>(*minor)};
}

// Looks at the typed text because discountFromText already turns 150 into 100, after which the
// excess can no longer be seen.
bool percentTextAboveHundred(const QString &text, bool percent) {
    if (!percent) return false;
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && value > 100;
}

std::optional<std::int64_t> priceFromText(const QString &text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return parseMinor(trimmed);
}

QString percentText(double value) {
    // The bound keeps the cast well inside the 64-bit range. So 10.0 gives "10", while 12.5 takes
    // the line below and gives "12.5".
    if (value == std::floor(value) && std::abs(value) < 1e15) return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'g', 15);
}

QString discountFieldText(const std::optional<Discount> &discount) {
    if (!discount) return {};
    if (discount->type == DiscountType::fixed) return formatAmount(static_cast<std::int64_t>(discount->value));
    return percentText(discount->value);
}

std::optional<QString> couponFromText(const QString &text) {
    const QString code = text.trimmed().toUpper();
    if (code.isEmpty()) return std::nullopt;
    return code;
}

// Does not look at the override stored on the line; the caller passes the one to use, which may be
// a draft. An override of 0 counts as a price.
std::int64_t effectiveUnitPrice(const TicketLine &line, const std::optional<std::int64_t> &priceOverrideMinor) {
    return priceOverrideMinor.value_or(line.unitPriceMinor);
}

namespace {

PosLineInput inputOf(const TicketLine &line) {
    return PosLineInput{.key = line.key,
                        .unitPriceMinor = line.unitPriceMinor,
                        .quantity = line.quantity,
                        .taxExempt = line.taxExempt,
                        .lineDiscount = line.lineDiscount,
                        .priceOverrideMinor = line.priceOverrideMinor};
}

// Whether the ticket's discounts together pass the limit; a ticket the engine refuses never needs approval.
bool overLimit(const PosTotalsInput &input, double maxPercent) {
    try {
        return discountNeedsApproval(maxPercent, computePosTotals(input));
    } catch (const PosTotalsError &) {
        return false;
    }
}

// The rule before any totals: none when nothing is asked or nobody is signed in, always without "pos.discount".
std::optional<bool> decidedByRights(const std::optional<DiscountRules> &rules, bool hasDiscount) {
    if (!hasDiscount || !rules) return false;
    if (rules->unlimited) return false;
    if (!rules->allowed) return true;
    // None means the limit has to decide. It is reached only with rules present, which is why the
    // callers may then dereference them.
    return std::nullopt;
}

}  // namespace

bool lineDiscountNeedsApproval(const TicketState &ticket, const std::optional<DiscountRules> &rules,
                               const LineDraft &draft) {
    // The condition tests whether there is a decision, not what it says; a decided false also
    // returns here.
    if (const auto decided = decidedByRights(rules, draft.discount.has_value())) return *decided;
    PosTotalsInput input;
    for (const TicketLine &line : ticket.lines) {
        PosLineInput in = inputOf(line);
        // The draft replaces the stored values of its line, while other lines and the ticket
        // discount stay in. A 5 percent draft beside an 8 percent ticket discount is thus measured
        // with both, not as 5 alone.
        if (line.key == draft.key) {
            in.quantity = draft.quantity;
            in.lineDiscount = draft.discount;
            in.priceOverrideMinor = draft.priceOverrideMinor;
        }
        input.lines.push_back(std::move(in));
    }
    input.ticketDiscount = ticket.ticketDiscount;
    input.taxRate = rules->tax.itbisRate;
    input.pricesIncludeTax = rules->tax.pricesIncludeTax;
    return overLimit(input, rules->maxPercent);
}

bool ticketDiscountNeedsApproval(const TicketState &ticket, const std::optional<DiscountRules> &rules,
                                 const std::optional<Discount> &discount) {
    if (const auto decided = decidedByRights(rules, discount.has_value())) return *decided;
    PosTotalsInput input;
    for (const TicketLine &line : ticket.lines) input.lines.push_back(inputOf(line));
    // Takes the place of the stored ticket discount, so the two are not added up; the line
    // discounts still count.
    input.ticketDiscount = discount;
    input.taxRate = rules->tax.itbisRate;
    input.pricesIncludeTax = rules->tax.pricesIncludeTax;
    return overLimit(input, rules->maxPercent);
}

// The edit describes the whole line, so a missing discount, price or note clears the stored one.
// With remove set, the other fields and the approvals are ignored.
void applyLineEdit(TicketNotifier &ticket, const QString &lineKey, const LineEdit &edit) {
    if (edit.remove) {
        ticket.remove(lineKey);
        return;
    }
    // A quantity of 0 or less removes the line here; the setters that follow then match no line
    // and change nothing.
    ticket.setQuantity(lineKey, edit.quantity);
    ticket.setLineDiscount(lineKey, edit.discount);
    ticket.setPriceOverride(lineKey, edit.priceOverrideMinor);
    ticket.setNote(lineKey, edit.note);
    for (const auto &[key, approval] : edit.approvals) ticket.rememberApproval(key, approval);
}

}  // namespace ovra

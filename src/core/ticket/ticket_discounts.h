#pragma once

// The rules of the sheets that change prices and discounts on the open ticket: how a typed discount or price
// reads, when a discount needs a supervisor (all the ticket's discounts together against the business's
// limit), and how an edit of one line is applied. Pure functions over the ticket; the sheets call them.

#include "core/models/sale.h"
#include "core/money/pos_totals.h"
#include "core/ticket/ticket_controller.h"
#include "core/ticket/ticket_state.h"
#include "core/ticket/ticket_totals.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace ovra {

// What the signed-in person may discount, from the session context.
struct DiscountRules {
    bool unlimited = false;  // "pos.discount.unlimited"
    bool allowed = false;    // "pos.discount"
    double maxPercent = 10;  // the business's "max_discount_percent"
    TicketTax tax{};

    bool operator==(const DiscountRules &) const = default;
};

// A typed discount: empty, unreadable, zero or negative gives none; a percent is held to 0..100.
[[nodiscard]] std::optional<Discount> discountFromText(const QString &text, bool percent);
// A typed percent above 100: the sheets refuse it with a sentence rather than apply it as 100.
[[nodiscard]] bool percentTextAboveHundred(const QString &text, bool percent);
// A typed unit price: blank or unreadable gives none; zero is a price.
[[nodiscard]] std::optional<std::int64_t> priceFromText(const QString &text);
// The text a discount field starts with: an amount as "1,250.00", a percent as "10" or "12.5"; empty for none.
[[nodiscard]] QString discountFieldText(const std::optional<Discount> &discount);
// "10" or "12.5": a percent without needless decimals.
[[nodiscard]] QString percentText(double value);
// A coupon as stored: trimmed and in capitals; none when nothing is left.
[[nodiscard]] std::optional<QString> couponFromText(const QString &text);

// One line as the line editor would leave it.
struct LineDraft {
    QString key;
    std::int64_t quantity = 1;
    std::optional<Discount> discount{};
    std::optional<std::int64_t> priceOverrideMinor{};  // exactly what applying the edit stores
};

// Whether applying the draft needs a supervisor. No rules (no session) or no discount: no. A ticket the totals
// engine refuses: no (the panel shows that error).
[[nodiscard]] bool lineDiscountNeedsApproval(const TicketState &ticket, const std::optional<DiscountRules> &rules,
                                             const LineDraft &draft);
// The same for a ticket discount that would replace the current one.
[[nodiscard]] bool ticketDiscountNeedsApproval(const TicketState &ticket, const std::optional<DiscountRules> &rules,
                                               const std::optional<Discount> &discount);

// What the line editor hands back.
struct LineEdit {
    std::int64_t quantity = 1;
    std::optional<Discount> discount{};
    std::optional<std::int64_t> priceOverrideMinor{};
    std::optional<QString> note{};
    bool remove = false;
    std::vector<std::pair<QString, Approval>> approvals{};  // by action key, in the order they were given

    bool operator==(const LineEdit &) const = default;
};

// Removes the line, or sets its quantity, discount, price and note and then stores each approval (replacing
// one under the same key).
void applyLineEdit(TicketNotifier &ticket, const QString &lineKey, const LineEdit &edit);

// The unit price the line is charged at with `priceOverrideMinor`.
[[nodiscard]] std::int64_t effectiveUnitPrice(const TicketLine &line,
                                              const std::optional<std::int64_t> &priceOverrideMinor);

}  // namespace ovra

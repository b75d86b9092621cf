#pragma once

// Who is credited with each line of a ticket. In a service business service lines go to the professional who
// performed them (the barber) and product lines to the one who sold them (the seller), since both earn commissions.
// These pure rules fill in the automatic choices and decide when a cashier's own choice needs a supervisor.

#include "core/models/services_catalog.h"
#include "core/money/pos_totals.h"
#include "core/ticket/ticket_state.h"

#include <QString>

#include <optional>
#include <vector>

namespace ovra {

// The active professionals and the signed-in employee. With no professionals automatic assignment is off.
struct StaffDefaults {
    std::vector<Professional> staff{};  // active professionals, by position then name
    std::optional<QString> employeeId{};

    [[nodiscard]] bool enabled() const { return !staff.empty(); }
    // The professional who is the person at the register, if any.
    [[nodiscard]] std::optional<Professional> employeeStaff() const;
    // The professionals that take appointments, in staff order.
    [[nodiscard]] std::vector<Professional> serviceStaff() const;
    [[nodiscard]] std::optional<Professional> byId(const QString &id) const;

    bool operator==(const StaffDefaults &) const = default;
};

// The professional for service lines that have none.
[[nodiscard]] std::optional<Professional> ticketBarber(const TicketState &ticket, const StaffDefaults &defaults);
// The professional credited with product lines.
[[nodiscard]] std::optional<Professional> defaultSeller(const TicketState &ticket, const StaffDefaults &defaults);
// The ticket with professionals filled in; the very same value (equal) when nothing changed. Hand-picked
// professionals and free lines are never touched.
[[nodiscard]] TicketState resolveStaff(const TicketState &ticket, const StaffDefaults &defaults);
// The same on the ticket itself, without copying it; true when a line changed.
bool resolveStaffInPlace(TicketState &ticket, const StaffDefaults &defaults);

// The ticket holds service lines of that professional, none of them discounted or overridden, and the ticket has
// neither a ticket discount nor a coupon.
[[nodiscard]] bool ownServicesAtListPrice(const TicketState &ticket, const Professional &professional);
// Crediting products to the cashier's own professional on a ticket with services needs a supervisor unless the
// cashier performed those services at full list price.
[[nodiscard]] bool needsSelfAssignApproval(const TicketState &ticket, const StaffDefaults &defaults,
                                           const std::optional<Professional> &professional);
// The product lines credited to the cashier's own professional when that needs approval; else empty.
[[nodiscard]] std::vector<TicketLine> selfAssignedLines(const TicketState &ticket, const StaffDefaults &defaults);
// The ticket's discounts exceed maxPercent of its gross (a discount of exactly the maximum passes).
[[nodiscard]] bool discountNeedsApproval(double maxPercent, const PosTotals &totals);

}  // namespace ovra

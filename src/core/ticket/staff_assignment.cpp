/*
 * Chooses the professional credited with each ticket line and decides when such a credit, or a
 * discount, needs approval. resolveStaffInPlace works in two passes: service lines are filled
 * through ticketBarber first, and defaultSeller then reads those lines to credit the products, so
 * the passes cannot be swapped. The approval checks change nothing and build on each other, from
 * ownServicesAtListPrice through needsSelfAssignApproval to selfAssignedLines.
 */
#include "core/ticket/staff_assignment.h"

namespace ovra {

namespace {

// A professional known only by what a ticket or line says of them.
Professional madeFrom(const QString &id, const std::optional<QString> &name) {
    return Professional{
        .id = id, .name = name.value_or(QString()), .active = true, .position = 0, .takesAppointments = true};
}

bool contains(const std::vector<Professional> &list, const QString &id) {
    for (const auto &p : list) {
        if (p.id == id) return true;
    }
    return false;
}

std::optional<Professional> fromDefaultsOrLine(const StaffDefaults &defaults, const QString &id,
                                               const std::optional<QString> &name) {
    // The listed professional wins over the name stored on the ticket. An id that is not in the
    // list still gives a result, so its credit is not lost.
    if (auto known = defaults.byId(id)) return known;
    return madeFrom(id, name);
}

}  // namespace

std::optional<Professional> StaffDefaults::employeeStaff() const {
    // Leaves early so that an empty employeeId is never compared with those of the professionals.
    if (!employeeId) return std::nullopt;
    for (const auto &p : staff) {
        if (p.employeeId == employeeId) return p;
    }
    return std::nullopt;
}

std::vector<Professional> StaffDefaults::serviceStaff() const {
    std::vector<Professional> out;
    for (const auto &p : staff) {
        if (p.takesAppointments) out.push_back(p);
    }
    return out;
}

std::optional<Professional> StaffDefaults::byId(const QString &id) const {
    for (const auto &p : staff) {
        if (p.id == id) return p;
    }
    return std::nullopt;
}

std::optional<Professional> ticketBarber(const TicketState &ticket, const StaffDefaults &defaults) {
    const auto barbers = defaults.serviceStaff();
    if (barbers.empty()) return std::nullopt;
    // The ticket's own professional counts only if they take appointments; otherwise the search
    // goes on with the service lines, then the employee at the register, then a sole candidate.
    // With several candidates and no hint the result is empty and the lines stay open.
    if (ticket.staffId && contains(barbers, *ticket.staffId)) return defaults.byId(*ticket.staffId);
    for (const auto &line : ticket.lines) {
        if (line.isService() && line.staffId && contains(barbers, *line.staffId)) return defaults.byId(*line.staffId);
    }
    if (auto me = defaults.employeeStaff(); me && me->takesAppointments) return me;
    if (barbers.size() == 1) return barbers.front();
    return std::nullopt;
}

std::optional<Professional> defaultSeller(const TicketState &ticket, const StaffDefaults &defaults) {
    // Unlike ticketBarber, this accepts an id that is not among the listed professionals and does
    // not ask whether they take appointments.
    if (ticket.staffId) return fromDefaultsOrLine(defaults, *ticket.staffId, ticket.staffName);
    for (const auto &line : ticket.lines) {
        if (line.isService() && line.staffId) return fromDefaultsOrLine(defaults, *line.staffId, line.staffName);
    }
    return defaults.employeeStaff();
}

bool resolveStaffInPlace(TicketState &ticket, const StaffDefaults &defaults) {
    if (!defaults.enabled() || ticket.lines.empty()) return false;
    bool changed = false;

    // Only the lines that change are copied; the others stay shared with the ticket this one was made from.
    TicketLines &lines = ticket.lines;
    if (const auto barber = ticketBarber(ticket, defaults)) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const TicketLine &line = lines[i];
            // Only empty service lines are filled, so an earlier automatic choice stays even if
            // ticketBarber would now name someone else.
            if (line.isService() && !line.staffManual && !line.staffId) {
                lines.edit(i, [&](TicketLine &next) {
                    next.staffId = barber->id;
                    next.staffName = barber->name;
                });
                changed = true;
            }
        }
    }

    // The seller of the lines as the first pass left them, with the ticket's own professional.
    const auto seller = defaultSeller(ticket, defaults);
    const std::optional<QString> sellerId = seller ? std::optional<QString>(seller->id) : std::nullopt;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TicketLine &line = lines[i];
        // Product lines, unlike service lines, follow the seller each time, replacing an earlier
        // automatic credit. Equal ids are skipped, and so is an empty line when there is no
        // seller, so a second run on the result reports no change.
        if (!line.isProduct() || line.isService() || line.staffManual || line.staffId == sellerId) continue;
        lines.edit(i, [&](TicketLine &next) {
            if (seller) {
                next.staffId = seller->id;
                next.staffName = seller->name;
            } else {
                // Without a seller an automatic credit is removed, id and name together, so no
                // name stays behind without its id.
                next.staffId.reset();
                next.staffName.reset();
            }
        });
        changed = true;
    }
    return changed;
}

TicketState resolveStaff(const TicketState &ticket, const StaffDefaults &defaults) {
    TicketState next = ticket;
    resolveStaffInPlace(next, defaults);
    return next;
}

bool ownServicesAtListPrice(const TicketState &ticket, const Professional &professional) {
    if (ticket.ticketDiscount) return false;
    // An empty coupon code counts as no coupon.
    if (ticket.couponCode && !ticket.couponCode->isEmpty()) return false;
    bool any = false;
    for (const auto &line : ticket.lines) {
        // Lines of other professionals, or of nobody, are passed over, so a discount on them does
        // not matter here.
        if (!line.isService() || line.staffId != professional.id) continue;
        if (line.priceOverrideMinor || line.lineDiscount) return false;
        any = true;
    }
    // False when no line belongs to the professional; having no services of their own is no
    // exemption from approval.
    return any;
}

bool needsSelfAssignApproval(const TicketState &ticket, const StaffDefaults &defaults,
                             const std::optional<Professional> &professional) {
    if (!professional) return false;
    const auto me = defaults.employeeStaff();
    // Only crediting oneself is checked; choosing a colleague passes without approval.
    if (!me || me->id != professional->id) return false;
    if (!ticket.hasServices()) return false;
    return !ownServicesAtListPrice(ticket, *me);
}

std::vector<TicketLine> selfAssignedLines(const TicketState &ticket, const StaffDefaults &defaults) {
    const auto me = defaults.employeeStaff();
    // Passing me as the chosen professional asks whether the credits already on the ticket need
    // approval.
    if (!me || !needsSelfAssignApproval(ticket, defaults, me)) return {};
    std::vector<TicketLine> out;
    for (const auto &line : ticket.lines) {
        if (line.isProduct() && !line.isService() && line.staffId == me->id) out.push_back(line);
    }
    return out;
}

bool discountNeedsApproval(double maxPercent, const PosTotals &totals) {
    // Avoids dividing by zero; a ticket without a positive gross never asks for approval.
    if (totals.grossMinor <= 0) return false;
    const double share = static_cast<double>(totals.lineDiscountsMinor + totals.ticketDiscountMinor) * 100.0 /
                         static_cast<double>(totals.grossMinor);
    // The small margin absorbs floating-point rounding at the limit. With a maximum of 15,
    // discounts of 1500 on 10000 pass, while 1501 gives 15.01 and needs approval.
    return share > maxPercent + 0.000000001;
}

}  // namespace ovra

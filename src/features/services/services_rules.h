#pragma once

// What the services grid shows and offers, without drawing: which tiles, in which order, how many of each service
// the ticket holds, the price a tile shows, and which professionals a service sheet offers.

#include "core/models/services_catalog.h"
#include "core/ticket/staff_assignment.h"
#include "core/ticket/ticket_state.h"

#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace ovra {

class AppLocalizations;

// The grid's tiles: the appointments tile first while nothing is searched, then the active services in catalog
// order whose name holds the search text (trimmed, any case).
struct ServicesGridItems {
    bool appointments = false;
    std::vector<PosService> services;
    [[nodiscard]] int count() const { return int(services.size()) + (appointments ? 1 : 0); }
    // The service of tile `index`; none for the appointments tile.
    [[nodiscard]] const PosService *serviceAt(int index) const;
    bool operator==(const ServicesGridItems &) const = default;
};
[[nodiscard]] ServicesGridItems servicesGridItems(const ServicesCatalog &catalog, const QString &query);

// Per service id, the quantity the ticket's lines of that service add up to.
[[nodiscard]] std::map<QString, std::int64_t> serviceQuantities(const TicketState &ticket);
// The appointments whose lines are on the ticket.
[[nodiscard]] std::set<QString> appointmentsInTicket(const TicketState &ticket);

// The tile's price: "From" the cheapest type when the service has types, else its own price.
[[nodiscard]] QString serviceTilePrice(const PosService &service, const QString &currencyCode,
                                       const AppLocalizations &l10n, bool withFrom = true);

// The professionals who take appointments, those the service names first.
[[nodiscard]] std::vector<Professional> staffForService(const PosService &service, const StaffDefaults &defaults);

}  // namespace ovra

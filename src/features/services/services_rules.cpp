/*
 * Works out what the grid and the service sheet show, from the catalog, ticket and staff values
 * passed in, and keeps no state of its own. The grid builds its item list once per render and then
 * asks serviceAt for each tile, so count and serviceAt must agree on the place the appointments
 * tile takes.
 */
#include "features/services/services_rules.h"

#include "core/money/money.h"
#include "features/services/services_texts.h"
#include "l10n/app_localizations.h"

#include <algorithm>

namespace ovra {
namespace texts = services_texts;

// With the appointments tile, index 0 becomes -1 and gives null, and index 3 gives services[2].
// The pointer is valid only as long as the services vector is unchanged.
const PosService *ServicesGridItems::serviceAt(int index) const {
    const int at = index - (appointments ? 1 : 0);
    if (at < 0 || at >= int(services.size())) return nullptr;
    return &services[std::size_t(at)];
}

ServicesGridItems servicesGridItems(const ServicesCatalog &catalog, const QString &query) {
    // A search of blanks alone counts as no search, so the appointments tile stays.
    const QString wanted = query.trimmed().toLower();
    ServicesGridItems items;
    items.appointments = wanted.isEmpty();
    for (const PosService &service : catalog.activeServices())
        if (wanted.isEmpty() || service.name.toLower().contains(wanted)) items.services.push_back(service);
    return items;
}

// Lines without a service id are skipped. Two lines of one service with quantities 1 and 2 give 3.
std::map<QString, std::int64_t> serviceQuantities(const TicketState &ticket) {
    std::map<QString, std::int64_t> out;
    for (const TicketLine &line : ticket.lines)
        if (line.serviceId) out[*line.serviceId] += line.quantity;
    return out;
}

std::set<QString> appointmentsInTicket(const TicketState &ticket) {
    std::set<QString> out;
    for (const TicketLine &line : ticket.lines)
        if (line.appointmentId) out.insert(*line.appointmentId);
    return out;
}

QString serviceTilePrice(const PosService &service, const QString &currencyCode, const AppLocalizations &l10n,
                         bool withFrom) {
    if (service.variants.empty()) return formatMoney(service.priceMinor, currencyCode);
    // The list is not empty here, so the result can be dereferenced. Prices of 800, 500 and 650
    // show 500; the service's own price is ignored.
    const auto cheapest = std::min_element(service.variants.begin(), service.variants.end(),
                                           [](const auto &a, const auto &b) { return a.priceMinor < b.priceMinor; });
    const QString money = formatMoney(cheapest->priceMinor, currencyCode);
    return withFrom ? l10n.tr(texts::from).arg(money) : money;
}

// Splits the staff in two and joins them again, keeping the order within each part: staff 1, 2, 3
// with only 3 named gives 3, 1, 2. Nobody is left out for not being named.
std::vector<Professional> staffForService(const PosService &service, const StaffDefaults &defaults) {
    std::vector<Professional> named;
    std::vector<Professional> others;
    for (const Professional &p : defaults.serviceStaff()) {
        const bool listed = std::find(service.staffIds.begin(), service.staffIds.end(), p.id) != service.staffIds.end();
        (listed ? named : others).push_back(p);
    }
    named.insert(named.end(), others.begin(), others.end());
    return named;
}

}  // namespace ovra

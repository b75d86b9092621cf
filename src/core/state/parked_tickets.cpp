/*
 * Moves tickets between the open ticket's notifier and the device database. Parking and resuming
 * wait for the database before they touch the open ticket. Park, resume and delete then move a
 * counter that makes the list cell read its rows again. The helpers at the end turn the optional
 * session context into tax, discount and currency settings, and the parked total uses the tax
 * part.
 */
#include "core/state/parked_tickets.h"

#include "core/state/providers.h"
#include "core/ticket/catalog_cells.h"
#include "core/ticket/ticket_controller.h"
#include "core/ticket/ticket_totals.h"

namespace ovra {

namespace {
template <typename Graph>
void parkedChanged(Graph &graph) {
    // Only the difference from the last value matters: going from 4 to 5 is enough to make
    // parkedListProvider read again.
    graph.set(parkedChangesProvider, graph.read(parkedChangesProvider) + 1);
}

// The park itself, for a scope (a screen's action) or a controller's Ref alike; `graph` outlives the task.
template <typename Graph>
QCoro::Task<bool> parkOpenTicket(Graph &graph, std::optional<QString> label) {
    const auto ticket = graph.read(ticketProvider.notifier());
    const TicketState open = ticket->state();
    if (open.isEmpty()) co_return false;
    std::optional<QString> stored;
    // A label of spaces leaves stored empty, while "  Table 4 " is kept as "Table 4".
    if (label && !label->trimmed().isEmpty()) stored = label->trimmed();
    const auto db = graph.read(databaseProvider);
    auto storing = db->parkSale(newClientId(), open.toJson(), stored);
    co_await std::move(storing);
    // An exception from the await above leaves the coroutine before this line, so a ticket that
    // was not stored keeps its lines.
    ticket->clear();
    parkedChanged(graph);
    co_return true;
}
}  // namespace

// The count and the change counter are watched for the dependency alone and their values dropped.
// Both are watched before the first await, so a read that fails still leaves the list tied to
// them.
const AsyncCell<std::vector<ParkedEntry>> parkedListProvider{QStringLiteral("parkedListProvider"),
                                                             [](Ref &ref) -> QCoro::Task<std::vector<ParkedEntry>> {
                                                                 (void)ref.watch(parkedCountProvider);
                                                                 (void)ref.watch(parkedChangesProvider);
                                                                 const auto db = ref.watch(databaseProvider);
                                                                 auto reading = db->parked();
                                                                 co_return co_await std::move(reading);
                                                             },
                                                             Life::AutoDispose};

QCoro::Task<bool> parkCurrentTicket(Scope &scope, std::optional<QString> label) {
    return parkOpenTicket(scope, std::move(label));
}

QCoro::Task<bool> parkCurrentTicket(Ref &ref, std::optional<QString> label) {
    return parkOpenTicket(ref, std::move(label));
}

QCoro::Task<bool> resumeParkedTicket(Scope &scope, ParkedEntry entry) {
    (void)TicketState::fromJson(entry.json);  // a row that does not read stays parked
    const auto ticket = scope.read(ticketProvider.notifier());
    const TicketState open = ticket->state();
    std::optional<ParkedEntry> parkFirst;
    // With 3 tickets parked, resuming over a ticket with lines leaves 3 (one in, one out); over an
    // empty one it leaves 2.
    if (!open.isEmpty()) parkFirst = ParkedEntry{.id = newClientId(), .json = open.toJson(), .label = std::nullopt};
    const auto db = scope.read(databaseProvider);
    auto taking = db->takeParked(entry.id, std::move(parkFirst));
    const std::optional<ParkedEntry> taken = co_await std::move(taking);
    // Moves even when the row was gone, so a list still showing it reads again.
    parkedChanged(scope);
    if (!taken) co_return false;
    ticket->setState(TicketState::fromJson(taken->json));
    co_return true;
}

QCoro::Task<> deleteParkedTicket(Scope &scope, QString id) {
    const auto db = scope.read(databaseProvider);
    auto deleting = db->deleteParked(id);
    co_await std::move(deleting);
    parkedChanged(scope);
}

std::optional<TicketTax> ticketTaxOf(const std::optional<PosContext> &context) {
    if (!context) return std::nullopt;
    return TicketTax{.itbisRate = context->bootstrap.business.itbisRate,
                     .pricesIncludeTax = context->bootstrap.settings.pricesIncludeTax};
}

// Dereferencing ticketTaxOf holds because it is empty only without a context, and that case has
// returned by then.
std::optional<DiscountRules> discountRulesOf(const std::optional<PosContext> &context) {
    if (!context) return std::nullopt;
    return DiscountRules{.unlimited = context->can(QStringLiteral("pos.discount.unlimited")),
                         .allowed = context->can(QStringLiteral("pos.discount")),
                         .maxPercent = context->bootstrap.settings.maxDiscountPercent,
                         .tax = *ticketTaxOf(context)};
}

// A context whose currency code is empty also gives "DOP".
QString currencyOf(const std::optional<PosContext> &context) {
    if (!context || context->bootstrap.business.currencyCode.isEmpty()) return QStringLiteral("DOP");
    return context->bootstrap.business.currencyCode;
}

std::optional<std::int64_t> parkedTotalOf(const TicketState &ticket, const std::optional<PosContext> &context) {
    if (!context || ticket.isEmpty()) return std::nullopt;
    const TicketTotals totals = computeTicketTotals(ticket, ticketTaxOf(context));
    if (totals.error) return std::nullopt;
    return totals.totals.totalMinor;
}

}  // namespace ovra

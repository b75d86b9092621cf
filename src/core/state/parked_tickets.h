#pragma once

// Tickets put on hold on this device: parking the open ticket (with an optional label), the list of parked
// tickets, taking one up again and deleting one. They live in the local store only and never reach the server.

#include "core/db/pos_database.h"
#include "core/state/cells/cells.h"
#include "core/state/session_context.h"
#include "core/ticket/ticket_discounts.h"
#include "core/ticket/ticket_state.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace ovra {

// Moves after every park, resume and delete made here. Resuming over an open ticket leaves the number of parked
// tickets as it was, so the number alone cannot tell the list that its rows changed.
inline const StateCell<std::int64_t> parkedChangesProvider{QStringLiteral("parkedChangesProvider"), std::int64_t{0}};

// The parked tickets, oldest first; read again whenever their number or parkedChangesProvider changes.
extern const AsyncCell<std::vector<ParkedEntry>> parkedListProvider;

// Stores the open ticket (a new id; the label trimmed, none when blank) and then empties it. A ticket without
// lines is not parked: false. A store failure reaches the caller and the ticket stays as it was.
QCoro::Task<bool> parkCurrentTicket(Scope &scope, std::optional<QString> label = std::nullopt);
// The same from a controller, whose Ref outlives the task.
QCoro::Task<bool> parkCurrentTicket(Ref &ref, std::optional<QString> label = std::nullopt);

// Makes the parked ticket the open one. The parked row is taken out of the store first, in the same
// transaction that parks the open ticket (without a label) when it has lines; only then is the open ticket
// replaced, so a failure leaves both where they were and one parked sale can never be resumed twice. False
// when the row was already gone. A row whose ticket does not read throws JsonTypeError and stays parked.
QCoro::Task<bool> resumeParkedTicket(Scope &scope, ParkedEntry entry);

// Removes the parked ticket at once.
QCoro::Task<> deleteParkedTicket(Scope &scope, QString id);

// A parked ticket's total with the context's tax settings; none without a context, for a ticket without lines
// or one the totals engine refuses.
[[nodiscard]] std::optional<std::int64_t> parkedTotalOf(const TicketState &ticket,
                                                        const std::optional<PosContext> &context);

// The session context's tax settings and discount rights; none without a context.
[[nodiscard]] std::optional<TicketTax> ticketTaxOf(const std::optional<PosContext> &context);
[[nodiscard]] std::optional<DiscountRules> discountRulesOf(const std::optional<PosContext> &context);
// The business currency, "DOP" without a context.
[[nodiscard]] QString currencyOf(const std::optional<PosContext> &context);

}  // namespace ovra

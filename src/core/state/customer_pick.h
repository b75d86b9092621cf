#pragma once

// What the customer sheet of the sell screen reads and calls: the customers of this device's latest sales, the
// customers who owe on credit, the server search by name, phone or tax id, and the creation of a customer.

#include "core/models/catalog.h"
#include "core/models/requests.h"
#include "core/state/cells/cells.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <vector>

namespace ovra {

// The customers of the local sale copies, newest sale first, each once, at most 5; read anew at every opening.
extern const AsyncCell<std::vector<PosCustomer>> recentCustomersProvider;
// The first 5 customers who owe, in the server's order, each with its credit account. Empty without a session
// context, without credit in the business, offline (fetched again when the device comes back), or on any failure.
extern const AsyncCell<std::vector<PosCustomer>> owingCustomersProvider;

// GET "/pos/customers" with "q". Failures reach the caller.
QCoro::Task<std::vector<PosCustomer>> searchCustomers(Scope &scope, QString text);
// POST "/pos/customers" with the customer's "id" as idempotency key, as a keyed write (keyed_write.h): a lost
// answer is asked again at once, "ALREADY_EXISTS" gives the customer under that id, an answer lost twice fails
// "WRITE_OUTCOME_UNKNOWN" (the caller keeps the inputs as sent). Refusals ("CUSTOMER_EXISTS"...) reach the caller.
QCoro::Task<PosCustomer> createCustomer(Scope &scope, NewCustomer customer);

}  // namespace ovra

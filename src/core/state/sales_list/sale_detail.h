#pragma once

// One recorded sale as its detail screen and the after-sale screens show it: the copy kept on this register
// while it still waits to be sent (or was given up), the server's otherwise, and the kept copy again when the
// server cannot be reached.

#include "core/models/json_fwd.h"
#include "core/models/sale.h"
#include "core/state/cells/cells.h"

#include <QString>

#include <optional>

namespace ovra {

struct SaleDetail {
    Sale sale;
    bool pendingSync = false;                // read from a local copy that waits in the outbox
    std::optional<QString> discardReason{};  // a refused sale given up on this register: the reason given
    bool fromLocalCopy = false;              // shown from this register's copy rather than the server's answer

    [[nodiscard]] bool discarded() const { return discardReason.has_value(); }
    bool operator==(const SaleDetail &) const = default;
};

// The detail of a stored local copy (its pending and discarded marks read).
[[nodiscard]] SaleDetail saleDetailFromCopy(const Json &copy);

// By sale id. A copy that still waits (or was given up) is shown without asking the server: the server does not
// have it. Otherwise online: the server's sale; an API failure falls back to the copy when there is one. Offline:
// the copy, else the ApiException "OFFLINE". Watches the database and the connection.
extern const Family<QString, AsyncCell<SaleDetail>> saleDetailProvider;

}  // namespace ovra

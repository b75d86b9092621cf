#pragma once

// Ending this device's pairing from the settings. Unpairing erases the local store, and with it every sale the
// server has not accepted yet: those waiting in the outbox and those the server refused, which wait in Sales to
// be resolved. The settings count both and refuse to unpair while any is left.

#include "core/db/pos_database.h"
#include "core/state/cells/cells.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>

namespace ovra {

// What unpairing now would lose: every pending outbox item and every refused sale still kept.
struct UnsentWork {
    std::int64_t pending = 0;
    std::int64_t refusedSales = 0;

    [[nodiscard]] std::int64_t total() const { return pending + refusedSales; }
    bool operator==(const UnsentWork &) const = default;
};

[[nodiscard]] QCoro::Task<UnsentWork> countUnsentWork(Scope &scope);

// Tells the server with the signed-in staff member's id and PIN, then erases the local store and forgets the
// pairing (the sign-in phase becomes unpaired). The server's refusal reaches the caller before anything local
// changes. Device preferences (language, theme, printer) are not touched.
[[nodiscard]] QCoro::Task<> unpairThisDevice(Scope &scope, QString employeeId, QString pin);

}  // namespace ovra

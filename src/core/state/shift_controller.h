#pragma once

// The register's open shift, and the shift operations: open (online, or on the device when the server cannot
// be reached), close with a cash count (online only, never queued, and only once nothing of the shift waits in
// the outbox), cash movements (always through the outbox), the suggested opening float and the counter that
// numbers sales made offline.

#include "core/api/api_error.h"
#include "core/data/pos_repository.h"
#include "core/db/pos_database.h"
#include "core/models/json_fwd.h"
#include "core/models/shift.h"
#include "core/state/cells/cells.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

namespace ovra {

class AppLocalizations;

// An operation that needs a state the register is not in ("No hay turno abierto").
class StateError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// The close refused because writes of the shift still wait in the outbox: sent after the close they would land in
// a closed shift, and its summary, expected cash and difference would be wrong. An ApiException with the code
// "SHIFT_HAS_UNSENT_SALES" (status 409), whose `describeError` text says how many wait; the cashier is offered
// "Send now" (sendNowLabel), which is SyncController::sendNow, and closes again once they are sent.
class UnsentShiftError final : public ApiException {
public:
    UnsentShiftError(std::int64_t sales, std::int64_t writes);
    [[nodiscard]] std::int64_t sales() const { return sales_; }    // sales of the shift still queued
    [[nodiscard]] std::int64_t writes() const { return writes_; }  // every queued write of the shift

private:
    std::int64_t sales_;
    std::int64_t writes_;
};

// "Send now" / "Enviar ahora": the action offered with UnsentShiftError.
[[nodiscard]] QString sendNowLabel(const AppLocalizations &l10n);

// The pending writes of a shift among the outbox's items: its sales, cash movements and credit payments, and its
// own opening when that still waits.
struct UnsentWrites {
    std::int64_t sales = 0;
    std::int64_t writes = 0;  // sales included
    bool operator==(const UnsentWrites &) const = default;
};
[[nodiscard]] UnsentWrites unsentWritesOf(const std::vector<OutboxItem> &pending, const QString &shiftId);

class ShiftController final : public Notifier<std::optional<Shift>> {
public:
    ShiftController() = default;
    // Starts adopting the session context's open shift; called by the cell with its Ref.
    void start(Ref &ref);

    QCoro::Task<Shift> open(std::int64_t openingFloatMinor);
    // `denominations` as the count-cash page builds them: {"value_minor", "count"} for each count above 0.
    // Sends the outbox first (asking the server when it is believed unreachable) and raises UnsentShiftError,
    // without closing, while writes of the shift still wait. A close the server already carried out (its answer
    // was lost) counts as done.
    QCoro::Task<ClosedShift> close(std::int64_t countedMinor, Json denominations,
                                   std::optional<QString> note = std::nullopt);
    // Queues the movement and sends it at once when the register can. Fails when no shift is open.
    QCoro::Task<> addCashMovement(std::int64_t amountMinor, QString kind, QString reason);
    QCoro::Task<std::optional<std::int64_t>> suggestedFloat();
    QCoro::Task<std::int64_t> nextSaleSeq();

private:
    // `fresh`: the context's start-up data came from the server now (not from the device's cache).
    QCoro::Task<> adopt_(std::optional<Shift> openShift, bool fresh);
    QCoro::Task<> store_(Shift shift);
    // The shift is being closed here, or was: what the start-up data or the server says of it no longer counts.
    [[nodiscard]] bool closeOwns_(const QString &shiftId) const {
        return closedHere_ == shiftId || closingHere_ == shiftId;
    }

    Ref *ref_ = nullptr;
    std::optional<QString> closedHere_;   // the last shift this controller closed
    std::optional<QString> closingHere_;  // the shift a close of this controller is working on
};

extern const NotifierCell<ShiftController> shiftProvider;

// "C1-12-007": register code, shift number, sequence padded to at least 3 digits.
[[nodiscard]] QString localSaleCode(const QString &registerCode, std::int64_t seq, std::int64_t shiftNumber);

}  // namespace ovra

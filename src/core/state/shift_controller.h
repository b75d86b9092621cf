#pragma once

// The register's open shift, and the shift operations: open (online, or on the device when the server cannot
// be reached), close with a cash count (online only, never queued), cash movements (always through the
// outbox), the suggested opening float and the counter that numbers sales made offline.

#include "core/data/pos_repository.h"
#include "core/models/json.h"
#include "core/models/shift.h"
#include "core/state/cells/cells.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <optional>
#include <stdexcept>

namespace ovra {

// An operation that needs a state the register is not in ("No hay turno abierto").
class StateError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class ShiftController final : public Notifier<std::optional<Shift>> {
public:
    ShiftController() = default;
    // Starts adopting the session context's open shift; called by the cell with its Ref.
    void start(Ref &ref);

    QCoro::Task<Shift> open(std::int64_t openingFloatMinor);
    // `denominations` as the count-cash page builds them: {"value_minor", "count"} for each count above 0.
    QCoro::Task<ClosedShift> close(std::int64_t countedMinor, Json denominations,
                                   std::optional<QString> note = std::nullopt);
    // Queues the movement and sends it at once when the register can. Fails when no shift is open.
    QCoro::Task<> addCashMovement(std::int64_t amountMinor, QString kind, QString reason);
    QCoro::Task<std::optional<std::int64_t>> suggestedFloat();
    QCoro::Task<std::int64_t> nextSaleSeq();

private:
    QCoro::Task<> adopt_(std::optional<Shift> openShift);
    QCoro::Task<> store_(Shift shift);

    Ref *ref_ = nullptr;
};

extern const NotifierCell<ShiftController> shiftProvider;

// "C1-12-007": register code, shift number, sequence padded to at least 3 digits.
[[nodiscard]] QString localSaleCode(const QString &registerCode, std::int64_t seq, std::int64_t shiftNumber);

}  // namespace ovra

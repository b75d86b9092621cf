#pragma once

// The flows of the open-shift page and the cash count page: plain state, changed by the pages' intents and by
// the shift controller; tested without any widget.

#include "core/data/pos_repository.h"
#include "core/hardware/printer/printer_service.h"
#include "core/state/cells/cells.h"
#include "core/state/shift_controller.h"
#include "features/shift/shift_rules.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace ovra {

class ShiftController;

struct OpenShiftState {
    std::optional<QString> typed;  // none until the first key
    std::optional<std::int64_t> suggested;
    bool busy = false;

    [[nodiscard]] std::int64_t floatMinor() const { return openingFloatOf(typed, suggested); }
    // Something is typed that is not one clean amount: no shift opens with another float.
    [[nodiscard]] bool floatUnclean() const;
    bool operator==(const OpenShiftState &) const = default;
};

class OpenShiftFlow final : public Notifier<OpenShiftState> {
public:
    // Asks for the suggested float once.
    void start(Ref &ref);
    void pressKey(const QString &key);  // a keypad key: digits, ".", "back", "clear"
    void setBusy(bool busy);
    // Opens the shift with the float (online, adopted, or on the device and queued); the server's refusal is thrown.
    QCoro::Task<> open();

private:
    QCoro::Task<> loadSuggestion_(std::shared_ptr<ShiftController> shifts);
};
extern const NotifierCell<OpenShiftFlow> openShiftFlowProvider;

struct CountCashState {
    CashCount counts;
    QString note;
    bool busy = false;
    bool operator==(const CountCashState &) const = default;
};

// What a close gave: the closed shift with its summary, and how its Z report printed.
struct CloseOutcome {
    ClosedShift closed;
    PrintOutcome printed = PrintOutcome::ok;
};

class CountCashFlow final : public Notifier<CountCashState> {
public:
    // False when the count was refused (its total would leave the range of amounts).
    bool addOne(std::int64_t valueMinor);
    void removeOne(std::int64_t valueMinor);
    bool setCount(std::int64_t valueMinor, std::int64_t count);
    void setNote(const QString &note);
    void setBusy(bool busy);
    // Closes the shift with the count (the controller's refusal is thrown, nothing is lost), then prints its Z report.
    QCoro::Task<CloseOutcome> close();
    // Ends the staff session: the sign-in goes back to the roster.
    QCoro::Task<> signOut();
};
extern const NotifierCell<CountCashFlow> countCashFlowProvider;

// What the cash movement sheet holds: the typed amount, the reason, and whether a save is running.
struct CashMovementState {
    QString typed;
    QString reason;
    bool busy = false;

    // The typed amount; 0 for nothing typed and for a text that is not one clean amount.
    [[nodiscard]] std::int64_t amountMinor() const;
    // Something is typed that is not one clean amount (refused, never read as another amount).
    [[nodiscard]] bool amountUnclean() const;
    // An amount and a reason, and no save running.
    [[nodiscard]] bool canSave() const { return !busy && !amountUnclean() && movementReady(amountMinor(), reason); }
    bool operator==(const CashMovementState &) const = default;
};

class CashMovementFlow final : public Notifier<CashMovementState> {
public:
    void pressKey(const QString &key);  // a keypad key: digits, ".", "back", "clear"
    void setReason(const QString &reason);
    void setBusy(bool busy);
    // Records cash put into ("in") or taken out of ("out") the drawer; without an open shift the controller's
    // StateError is thrown and nothing is queued. The movement's own rules come first, whatever the caller: an
    // clean amount above 0, a reason, "in" or "out"; otherwise FormNotReady and nothing is sent.
    QCoro::Task<> save(QString kind);
};
extern const NotifierCell<CashMovementFlow> cashMovementFlowProvider;  // Life::AutoDispose: lives with the sheet

// What a shift form's own rules refuse (an amount that is not one clean amount; for a movement also no amount above
// 0, no reason, neither "in" nor "out"): nothing was sent.
class FormNotReady final : public StateError {
public:
    using StateError::StateError;
};  // Life::AutoDispose: lives with the sheet

}  // namespace ovra

#pragma once

// What the unpair screen decides without drawing: the PIN as it is typed (4 to 6 digits), the request with the
// signed-in person's id, and what a refusal leaves (no digits, the server's sentence under the dots). The flow
// lives exactly as long as the screen.

#include "core/state/cells/cells.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace ovra {

struct UnpairState {
    QString pin;
    bool busy = false;
    std::optional<QString> error;
    bool operator==(const UnpairState &) const = default;
};

class UnpairFlow final : public Notifier<UnpairState> {
public:
    static constexpr int kMinPin = 4;
    static constexpr int kMaxPin = 6;

    // Ignored while a request runs, and past six digits.
    void typeDigit(const QString &digit);
    void erase();
    [[nodiscard]] bool canSubmit() const { return !state().busy && state().pin.size() >= kMinPin; }
    // Tells the server and erases the local store. A refusal of the server empties the digits, ends busy and
    // reaches the caller (who says why with setError); any other failure reaches the caller with the screen left
    // busy, since what was erased is not known.
    // `send` tells the server with the PIN and erases the store (unpairThisDevice with the person's id).
    QCoro::Task<> unpair(std::function<QCoro::Task<>(QString pin)> send);
    void setError(const QString &message);
};

extern const NotifierCell<UnpairFlow> unpairFlowProvider;  // Life::AutoDispose

}  // namespace ovra

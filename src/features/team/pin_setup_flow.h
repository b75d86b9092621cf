#pragma once

// The two steps of choosing a PIN: typed once (refused when easy to guess), typed again to confirm. The entry is
// held only here, in memory, and only its length reaches the screen (as dots).

#include "core/state/cells/cells.h"

#include <QDate>
#include <QString>

#include <optional>

namespace ovra {

enum class PinProblem { none, mismatch, easy };

struct PinSetupState {
    QString first;
    QString entry;
    bool confirming = false;
    PinProblem problem = PinProblem::none;
    bool operator==(const PinSetupState &) const = default;
};

inline constexpr int kPinMin = 4;
inline constexpr int kPinMax = 6;

class PinSetupFlow final : public Notifier<PinSetupState> {
public:
    PinSetupFlow() : Notifier<PinSetupState>(PinSetupState{}) {}
    void digit(const QString &digit);
    void erase();
    // The PIN when the second entry matches the first; none while the steps go on.
    [[nodiscard]] std::optional<QString> submit(const QDate &today);
    [[nodiscard]] bool canSubmit() const { return state().entry.size() >= kPinMin; }
};

extern const Family<QString, NotifierCell<PinSetupFlow>> pinSetupFlowProvider;

}  // namespace ovra

/*
 * Takes a PIN through two rounds. Keys edit the current entry, and a submit keeps it as the first
 * round, clears it with a problem, or hands back the confirmed PIN. Each change edits a copy of
 * the state and passes it to setState whole.
 */
#include "features/team/pin_setup_flow.h"

#include "features/team/team_logic.h"

namespace ovra {
using namespace Qt::StringLiterals;

void PinSetupFlow::digit(const QString &digit) {
    if (state().entry.size() >= kPinMax || digit.size() != 1 || digit.front() < QLatin1Char('0') ||
        digit.front() > QLatin1Char('9'))
        return;
    PinSetupState next = state();
    next.entry += digit;
    next.problem = PinProblem::none;
    setState(std::move(next));
}

void PinSetupFlow::erase() {
    if (state().entry.isEmpty()) return;
    PinSetupState next = state();
    next.entry.chop(1);
    setState(std::move(next));
}

std::optional<QString> PinSetupFlow::submit(const QDate &today) {
    if (!canSubmit()) return std::nullopt;
    PinSetupState next = state();
    if (next.confirming) {
        if (next.entry == next.first) return next.entry;
        // A fresh state drops the first round as well: confirming falls back to false, so the next
        // PIN typed is again judged as a new one.
        setState(PinSetupState{.problem = PinProblem::mismatch});
        return std::nullopt;
    }
    if (isTrivialPin(next.entry, today)) {
        next.entry.clear();
        next.problem = PinProblem::easy;
    } else {
        next.first = next.entry;
        next.entry.clear();
        next.confirming = true;
    }
    setState(std::move(next));
    return std::nullopt;
}

const Family<QString, NotifierCell<PinSetupFlow>> pinSetupFlowProvider{
    u"pinSetupFlowProvider"_s, [](Ref &, const QString &) { return std::make_shared<PinSetupFlow>(); },
    Life::AutoDispose};

}  // namespace ovra

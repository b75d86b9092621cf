/*
 * Edits copy the state, change the copy and hand it to setState. While unpair awaits its request,
 * busy makes typeDigit, erase and a second unpair return at once; an ApiException brings back the
 * empty state.
 */
#include "features/settings/unpair_flow.h"

#include "core/api/api_error.h"

namespace ovra {
using namespace Qt::StringLiterals;

void UnpairFlow::typeDigit(const QString &digit) {
    if (state().busy || state().pin.size() >= kMaxPin) return;
    UnpairState next = state();
    next.pin += digit;
    setState(std::move(next));
}

void UnpairFlow::erase() {
    if (state().busy || state().pin.isEmpty()) return;
    UnpairState next = state();
    next.pin.chop(1);
    setState(std::move(next));
}

void UnpairFlow::setError(const QString &message) {
    UnpairState next = state();
    next.error = message;
    setState(std::move(next));
}

QCoro::Task<> UnpairFlow::unpair(std::function<QCoro::Task<>(QString pin)> send) {
    if (!canSubmit()) co_return;
    auto self = shared_from_this();  // alive across the await
    UnpairState next = state();
    next.busy = true;
    next.error.reset();
    // Copied, not moved, because next.pin is still read for send below.
    setState(next);
    try {
        QCoro::Task<> request = send(next.pin);
        co_await std::move(request);
    } catch (const ApiException &) {
        // Nothing local was erased: the person may type the PIN again.
        if (mounted()) setState(UnpairState{});
        // Rethrown after the reset, so a message the caller then gives to setError is not wiped.
        throw;
    }
}

const NotifierCell<UnpairFlow> unpairFlowProvider{u"unpairFlowProvider"_s, Life::AutoDispose};

}  // namespace ovra

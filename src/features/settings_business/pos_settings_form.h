#pragma once

// What the register settings forms (taxes, receipt, register rules) do alike: an edit is ignored while a save
// runs, and a save sends only the changed keys, holds the form busy meanwhile, takes the reply as the new
// baseline, and on a failure keeps every edit and hands the failure on to the caller.
//
// The form state has `baseline` (a PosSettingsSnapshot), `busy`, `canSave()` and `changes()`.

#include "core/models/bootstrap.h"
#include "core/models/requests.h"
#include "core/state/settings/pos_settings.h"

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>
#include <utility>

namespace ovra {

class Scope;

// Applies `edit` to a copy of the flow's form and stores it, unless a save is running.
template <typename Flow, typename Edit>
void editPosSettingsForm(Flow &flow, const Edit &edit) {
    if (flow.state().busy) return;
    typename Flow::State next = flow.state();
    edit(next);
    flow.setState(std::move(next));
}

// Sends the form's changes (nothing when it cannot save). `afterReply`, when given, runs once the reply is in
// and its failure counts as the save's.
template <typename Flow>
QCoro::Task<> savePosSettingsForm(Flow &flow, Scope &scope, std::function<QCoro::Task<>()> afterReply = {}) {
    if (!flow.state().canSave()) co_return;
    auto self = flow.shared_from_this();
    const PosSettingsChanges changes = flow.state().changes();
    typename Flow::State busy = flow.state();
    busy.busy = true;
    flow.setState(std::move(busy));
    std::exception_ptr failure;
    std::optional<PosSettingsSnapshot> reply;
    try {
        QCoro::Task<PosSettingsSnapshot> sending = savePosSettings(scope, changes);
        reply = co_await std::move(sending);
        if (afterReply) {
            QCoro::Task<> following = afterReply();
            co_await std::move(following);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (flow.mounted()) {
        typename Flow::State next = flow.state();
        next.busy = false;
        if (reply) next.baseline = *reply;
        flow.setState(std::move(next));
    }
    if (failure) std::rethrow_exception(failure);
}

}  // namespace ovra

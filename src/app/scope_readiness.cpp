/*
 * Turns cells of the scope into plain answers for the frame. ScopeReadiness watches the sign-in
 * phase, the session context and the catalog flag, and works its answer out again from all three
 * when one changes; CellUpdateCheck mirrors the version-check cell. Both store their last answer
 * and emit changed only when it differs, while needsOpenShift reads afresh at each call.
 */
#include "app/scope_readiness.h"

#include "core/state/cells/cell_watcher.h"
#include "core/state/providers.h"
#include "core/state/session_context.h"
#include "core/state/settings/app_version.h"
#include "core/state/shift_controller.h"
#include "core/state/sync_controller.h"

namespace ovra {

namespace {

ContextProgress progressOf(const PosContextValue &value) {
    // The error is asked first, so a context that reports both an error and loading counts as
    // failed.
    if (value.hasError()) return ContextProgress::failed;
    if (value.isLoading()) return ContextProgress::loading;
    return ContextProgress::ready;
}

}  // namespace

bool needsOpenShift(Scope &scope) {
    const PosContextValue &context = scope.read(posContextProvider);
    // False also covers a context that is not known yet, so it does not prove that a shift is
    // open.
    if (context.isLoading() || context.hasError() || !context.value() || !*context.value()) return false;
    if (!(*context.value())->bootstrap.settings.requireOpenShift) return false;
    return !scope.read(shiftProvider).has_value();
}

ScopeReadiness::ScopeReadiness(Scope &scope, QObject *parent)
    : StartupReadiness(parent), scope_(scope), watcher_(new CellWatcher(this)) {
    watcher_->watch(
        scope_, authProvider, [](const AuthState &state) { return state.phase; },
        [this](AuthPhase) { recompute_(); });
    watcher_->watch(scope_, posContextProvider, progressOf, [this](ContextProgress) { recompute_(); });
    watcher_->watch(
        scope_, syncControllerProvider, [](const SyncState &state) { return state.catalogReady; },
        [this](bool) { recompute_(); });
    // Nobody can be connected to changed yet, so the owner has to read ready() once after
    // construction.
    recompute_();
}

void ScopeReadiness::recompute_() {
    const bool next = startupReady(scope_.read(authProvider).phase, progressOf(scope_.read(posContextProvider)),
                                   scope_.read(syncControllerProvider).catalogReady);
    if (next == ready_) return;
    ready_ = next;
    emit changed();
}

CellUpdateCheck::CellUpdateCheck(Scope &scope, QObject *parent)
    : UpdateCheck(parent), scope_(scope), watcher_(new CellWatcher(this)) {
    watcher_->watch(scope_, updateRequiredProvider, [this](const AsyncValue<bool> &value) {
        const std::optional<bool> next = value.value();
        // Two empty answers compare equal, so a first check still running emits nothing.
        if (next == required_) return;
        required_ = next;
        emit changed();
    });
}

void CellUpdateCheck::recheck() {
    scope_.invalidate(updateRequiredProvider);
}

}  // namespace ovra

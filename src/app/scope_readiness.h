#pragma once

// What the frame reads from the root scope beyond the sign-in phase: whether the first screen has what it
// needs (the preloader waits for it), whether the business requires an open shift that is not there, and
// whether this version may still run.

#include "core/state/cells/cells.h"
#include "features/gate/app_gate.h"

namespace ovra {

class CellWatcher;

// True exactly when the session context is loaded (not loading, not failed), its settings require an open
// shift and no shift is open.
[[nodiscard]] bool needsOpenShift(Scope &scope);

// Start-up readiness over the sign-in phase, the session context and the sync controller's catalog flag.
class ScopeReadiness final : public StartupReadiness {
    Q_OBJECT
public:
    // `scope` must outlive this object.
    explicit ScopeReadiness(Scope &scope, QObject *parent = nullptr);
    [[nodiscard]] bool ready() const override { return ready_; }

private:
    void recompute_();
    Scope &scope_;
    CellWatcher *watcher_ = nullptr;
    bool ready_ = false;
};

// The update gate's check over the scope's version-check cell: none until a first check finished, then its
// last answer (kept while a new check runs); checking again invalidates the cell.
class CellUpdateCheck final : public UpdateCheck {
    Q_OBJECT
public:
    // `scope` must outlive this object.
    explicit CellUpdateCheck(Scope &scope, QObject *parent = nullptr);
    [[nodiscard]] std::optional<bool> required() const override { return required_; }
    void recheck() override;

private:
    Scope &scope_;
    CellWatcher *watcher_ = nullptr;
    std::optional<bool> required_;
};

}  // namespace ovra

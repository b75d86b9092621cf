#pragma once

// The business's POS settings for the register settings screens: read from the server or, while it cannot be
// reached, from the session context (read-only), and saved with only the keys a form changed.

#include "core/models/bootstrap.h"
#include "core/models/requests.h"
#include "core/state/cells/cells.h"
#include "core/state/session_context.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace ovra {

// GET "/pos/settings". A transient failure (no connection, 429, 5xx) with a session context gives the context's
// settings with `offline` set; any other failure, or no context, is the cell's error. Disposed when unwatched.
extern const AsyncCell<PosSettingsSnapshot> posSettingsProvider;

// The read-only snapshot of the context's start-up data: its settings, the business's ITBIS rate and RNC, B02 when
// the register may issue it; no business profile, NCF type set or bank accounts; `offline` set.
[[nodiscard]] PosSettingsSnapshot settingsFromContext(const PosContext &context);

// Whether a settings form may be edited: the person has "pos.settings" and the settings came from the server.
[[nodiscard]] bool settingsEditable(const std::optional<PosContext> &context, const PosSettingsSnapshot &snapshot);

// PATCH "/pos/settings" with `changes` (only the keys the form changed), then the context takes the reply at once.
// A failure reaches the caller and leaves the context as it was.
QCoro::Task<PosSettingsSnapshot> savePosSettings(Scope &scope, PosSettingsChanges changes);

}  // namespace ovra

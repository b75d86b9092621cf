#pragma once

// Whether this installed app is still one the server supports, for the update gate, and the installed version
// itself, for the settings page.

#include "core/state/cells/cells.h"

#include <QString>

namespace ovra {

// The installed version is older than `minimum`. Anything from the first "+" on is ignored; the rest is split at
// every "." and each piece read as a decimal integer (0 when it is none, so "1-beta" counts as 0). The first three
// numbers are compared in order, a missing one counting as 0; numbers after the third are ignored.
[[nodiscard]] bool isVersionBelow(const QString &installed, const QString &minimum);

// The installed app's version ("1.0.0" when the application names none). The app entry may override it.
extern const Cell<QString> appVersionProvider;

// True when the server's "min_supported_version_pos" (GET "/config", without device or register headers) is a
// non-empty text above the installed version. No answer, an error answer or a missing, empty or non-text minimum
// gives false: an unreachable server never blocks the app. Invalidate it to check again.
extern const AsyncCell<bool> updateRequiredProvider;

}  // namespace ovra

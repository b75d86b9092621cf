#pragma once

// The customer display as the settings hub sees it: whether its window is open, and opening or closing it.
// This is the one place the hub reaches the display through: the display's controller (closed, and opening
// fails, where the app gives no second window).

#include "core/state/cells/cells.h"

#include <qcoro/qcorotask.h>

namespace ovra {

// True while the customer display window is open.
extern const Cell<bool> settingsDisplayOpenProvider;

// Opens the display when `open`, else closes it; a failure reaches the caller and the flag stays as it is.
[[nodiscard]] QCoro::Task<> setCustomerDisplayOpen(Scope &scope, bool open);

}  // namespace ovra

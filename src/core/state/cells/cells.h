#pragma once

// State cells: global cell definitions whose live values are kept per Scope.
//   Cell<T>            lazy value built once from others
//   StateCell<T>       settable value
//   NotifierCell<C>    a controller C : Notifier<S> whose immutable state S is replaced whole
//   AsyncCell<T>       AsyncValue<T>: loading (keeping previous data) | data | error
//   Family<Arg, CellT> one cell per argument
// Builders and controllers reach other cells through Ref; widgets follow cells with CellWatcher.
// Everything runs on the UI thread. Equal values notify nobody; dependents rebuild in one queued pass
// after a change, never re-entrantly.

#include "core/state/cells/async_cell.h"    // IWYU pragma: export
#include "core/state/cells/async_value.h"   // IWYU pragma: export
#include "core/state/cells/cell.h"          // IWYU pragma: export
#include "core/state/cells/cell_watcher.h"  // IWYU pragma: export
#include "core/state/cells/family.h"        // IWYU pragma: export
#include "core/state/cells/notifier.h"      // IWYU pragma: export
#include "core/state/cells/ref.h"           // IWYU pragma: export

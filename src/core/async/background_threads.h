#pragma once

// Threads for work nobody waits on from one moment to the next: reading a large answer of the server, freeing what it
// took and giving the heap back. They run at a lower priority than the UI thread and the store's worker, so that a key
// typed while a large answer is read is answered first; the work itself still goes on whenever they are idle.

#include <QThreadPool>

namespace ovra {

// The pool of those threads (two at most). Each task run there lowers its thread once, before its work.
[[nodiscard]] QThreadPool &backgroundThreads();

// Lowers the calling thread below the ones that answer the cashier (where the system allows it; a thread is never
// raised again). Called at the start of every task given to backgroundThreads().
void lowerThisThread();

}  // namespace ovra

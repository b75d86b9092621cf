#pragma once

// Work the first window need not wait for (the keychain's answer, the system's network monitor) waits for its first
// paint instead. The app holds such work while its first window is on the way and releases it once that window has
// painted; without a hold (tests, tools, the customer-display process) nothing waits.

#include <QObject>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>

namespace ovra::first_paint {

// Holds work from now until release(), or at most `bound` (a window that never paints holds nothing for long).
void hold(std::chrono::milliseconds bound = std::chrono::seconds(2));
// Releases the held work, in the order it was held. Later calls do nothing.
void release();
[[nodiscard]] bool held();

// Runs `work` now when nothing is held, else once released (on the UI thread), unless `context` is gone by then.
void after(QObject *context, std::function<void()> work);
// Completes at once when nothing is held, else once released.
[[nodiscard]] QCoro::Task<> done();

}  // namespace ovra::first_paint

/*
 * Runs a wait's countdown and status poll as two repeating timers; each firing checks the weak
 * flow pointer first, because the handed-in callbacks do not keep the flow alive.
 */
#include "features/checkout/qr_wait_timers.h"

namespace ovra {

void QrWaitTimers::start(Clock *clock, const std::weak_ptr<NotifierBase> &flow, std::chrono::milliseconds pollEvery,
                         std::function<void()> tick, std::function<void()> poll) {
    tick_ = clock->repeating(std::chrono::seconds(1), nullptr, [flow, tick = std::move(tick)] {
        if (!flow.expired()) tick();
    });
    poll_ = clock->repeating(pollEvery, nullptr, [flow, poll = std::move(poll)] {
        if (!flow.expired()) poll();
    });
}

}  // namespace ovra

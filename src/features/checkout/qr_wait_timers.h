#pragma once

// The clocks every QR payment wait runs, whatever it pays (a sale, a credit account).

#include "core/async/clock.h"
#include "core/state/cells/cells.h"

#include <chrono>
#include <functional>
#include <memory>

namespace ovra {

// The clocks of one QR wait flow: the countdown every second and a status request every `pollEvery`, both on the
// scope's clock. Neither calls its flow once the flow is gone; both stop with their owner.
class QrWaitTimers final {
public:
    ~QrWaitTimers() { stop(); }

    void start(Clock *clock, const std::weak_ptr<NotifierBase> &flow, std::chrono::milliseconds pollEvery,
               std::function<void()> tick, std::function<void()> poll);
    // The wait has its answer: no more status requests; the countdown goes on while the page shows.
    void stopPolling() { poll_.cancel(); }
    void stop() {
        tick_.cancel();
        poll_.cancel();
    }

private:
    TimerHandle tick_;
    TimerHandle poll_;
};

}  // namespace ovra

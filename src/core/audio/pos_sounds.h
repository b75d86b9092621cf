#pragma once

// The register's short interface sounds, and the one process-wide switch that allows them. The sounds
// preference sets the switch when it is first read and on every change.
//
// Playback itself is not wired in yet: play() honours the switch and then does nothing.

#include <qcoro/qcorotask.h>

namespace ovra {

enum class PosSound {
    added,    // something was added to the ticket
    charged,  // a sale or payment was charged
    error,    // a scanned or typed code found nothing
};

class PosSounds final {
public:
    PosSounds() = delete;

    // Whether sounds may play; true until the sounds preference says otherwise.
    [[nodiscard]] static bool enabled();
    static void setEnabled(bool on);

    // Plays `sound` while sounds are enabled. Never fails; callers usually do not wait for it.
    static QCoro::Task<> play(PosSound sound);
};

}  // namespace ovra

#include "core/audio/pos_sounds.h"

namespace ovra {

namespace {
// Read and written on the UI thread only.
bool soundsEnabled = true;
}  // namespace

bool PosSounds::enabled() {
    return soundsEnabled;
}

void PosSounds::setEnabled(bool on) {
    soundsEnabled = on;
}

QCoro::Task<> PosSounds::play(PosSound) {
    if (!soundsEnabled) co_return;
    // No player yet: an enabled sound plays nothing for now.
    co_return;
}

}  // namespace ovra

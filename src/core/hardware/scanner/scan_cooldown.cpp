/*
 * Compares a code's time with its last pass: at 1200 ms, a repeat after 1199 is refused, after
 * 1200 accepted.
 */
#include "core/hardware/scanner/scan_cooldown.h"

namespace ovra {

bool ScanCooldown::accept(const QString &code, std::int64_t timeMs) {
    const auto it = acceptedAt_.constFind(code);
    if (it != acceptedAt_.constEnd() && timeMs - *it < periodMs_) return false;
    acceptedAt_.insert(code, timeMs);
    return true;
}

}  // namespace ovra

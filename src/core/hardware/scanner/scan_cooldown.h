#pragma once

// The camera sees the same barcode many times a second: the cool-down lets each code through at most once per
// period, counted from the last time it was let through (not the last time it was seen). Different codes never
// hold each other back. The memory grows by one entry per distinct code for the life of the object.

#include <QHash>
#include <QString>

#include <cstdint>

namespace ovra {

class ScanCooldown final {
public:
    explicit ScanCooldown(std::int64_t periodMs = 1200) : periodMs_(periodMs) {}

    // True when `code` may pass at `timeMs` (milliseconds on a clock that never jumps); the time is then kept
    // for the code. A refused code leaves the kept time as it was.
    bool accept(const QString &code, std::int64_t timeMs);

    [[nodiscard]] std::int64_t periodMs() const { return periodMs_; }

private:
    std::int64_t periodMs_;
    QHash<QString, std::int64_t> acceptedAt_;
};

}  // namespace ovra

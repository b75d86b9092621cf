#pragma once

#include <QString>

namespace ovra {

// Facts about the platform the register runs on.
struct PlatformCaps final {
    // The platform's name; the owner-account pairing names the device "<register> · <label>".
    [[nodiscard]] static QString label();
};

}  // namespace ovra

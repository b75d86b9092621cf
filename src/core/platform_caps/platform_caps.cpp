/*
 * Fixes the platform's name at compile time; targets other than macOS and Windows give "Linux".
 */
#include "core/platform_caps/platform_caps.h"

#include <QtGlobal>

namespace ovra {

QString PlatformCaps::label() {
#if defined(Q_OS_MACOS)
    return QStringLiteral("macOS");
#elif defined(Q_OS_WIN)
    return QStringLiteral("Windows");
#else
    return QStringLiteral("Linux");
#endif
}

}  // namespace ovra

#pragma once

// Reads that have nothing cached to fall back on fail the way the client does without a connection.

#include "core/api/api_error.h"

namespace ovra::customers_detail {

[[noreturn]] inline void throwOffline() {
    throw ApiException(QStringLiteral("OFFLINE"), QString(), 0);
}

}  // namespace ovra::customers_detail

#pragma once

// Record tests read their fixtures from JSON text.

#include "core/models/json.h"

namespace ovra::test {

inline Json parse(const char *text) {
    return Json::parse(text);
}

}  // namespace ovra::test

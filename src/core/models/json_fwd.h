#pragma once

// The register's JSON value type by name only, for headers that declare functions taking or giving JSON. A file
// that reads, builds or keeps JSON values includes core/models/json.h.

#include <nlohmann/json_fwd.hpp>

namespace ovra {

using Json = nlohmann::ordered_json;

}  // namespace ovra

#pragma once

// The kind of fiscal receipt number, shared by sales, the register's settings and the ticket.

#include "core/models/json_fwd.h"

#include <QString>

#include <optional>

namespace ovra {

// The kind of fiscal receipt number (NCF): none, consumer receipt (B02), tax-credit receipt (B01).
enum class NcfType { none, b02, b01 };
[[nodiscard]] NcfType ncfTypeFromWire(const std::optional<QString> &text);  // "B02", "B01", anything else none
[[nodiscard]] Json ncfTypeToJson(NcfType type);                             // "B01", "B02", or null for none

}  // namespace ovra

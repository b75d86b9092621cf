#pragma once

// The tip for one staff member on a sale: kept by the sale, chosen at the charge, summed by the staff reports.

#include "core/models/json_fwd.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace ovra {

// The tip for one staff member on a sale.
struct TipEntry {
    std::optional<QString> staffId;
    std::optional<QString> staffName;
    std::int64_t amountMinor = 0;

    static TipEntry fromJson(const Json &j);
    // {"staff_id", "amount_minor"}: the form of a tip in a sale's request body (no name).
    [[nodiscard]] Json toJson() const;
    bool operator==(const TipEntry &) const = default;
};

}  // namespace ovra

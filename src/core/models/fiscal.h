#pragma once

// Fiscal receipt (NCF) sequences: the ranges the tax authority authorised for the business, how many numbers remain,
// whether a range runs low, and how many days are left before it expires, counted in the business's calendar day.

#include "core/models/json_fwd.h"
#include "core/models/sale.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace ovra {

// The state of a range, as the server judges it or as computed here.
enum class NcfStatus { ok, low, exhausted, inactive, expired, expiring };
[[nodiscard]] QString wire(NcfStatus status);
[[nodiscard]] NcfStatus ncfStatusFromWire(const std::optional<QString> &text);  // unknown or nothing: ok

// The state of a range's expiry date.
enum class NcfExpiry {
    none,      // no date, or more than 30 days left
    expiring,  // 0 to 30 days left
    expired,   // the date has passed
};

// The clock that ncfToday reads each time; tests replace it.
extern std::function<QDateTime()> ncfNow;

// The business's calendar date today: the business keeps a fixed UTC-4 time zone.
[[nodiscard]] QDate ncfToday();

// Whole days from today (in the business's calendar) to `day`; negative for a past date; nothing without a day.
[[nodiscard]] std::optional<std::int64_t> ncfDaysLeft(const std::optional<QDate> &day);

[[nodiscard]] NcfExpiry ncfExpiryOf(const std::optional<QDate> &day);

// How many numbers a range has left and its computed status.
struct NcfRangeState {
    std::optional<std::int64_t> remaining{};  // nothing when the range states no end
    NcfStatus status = NcfStatus::ok;

    bool operator==(const NcfRangeState &) const = default;
};
[[nodiscard]] NcfRangeState ncfStatusOf(bool active, std::int64_t threshold, const std::optional<std::int64_t> &max,
                                        std::int64_t next);

// One authorised range.
struct NcfSequence {
    NcfType type = NcfType::none;
    QString prefix{};
    std::int64_t next = 1;              // the next number to issue
    std::optional<std::int64_t> max{};  // the last number; nothing when the range states no end
    bool active = true;
    std::optional<std::int64_t> remaining{};  // as the server counts it
    NcfStatus status = NcfStatus::ok;         // the server's verdict
    std::optional<QDate> expiresOn{};

    static NcfSequence fromJson(const Json &j);
    [[nodiscard]] NcfStatus rangeStatus(std::int64_t threshold) const;
    // The expiry state of an active sequence; none for an inactive one.
    [[nodiscard]] NcfExpiry expiry() const;
    bool operator==(const NcfSequence &) const = default;
};

// The reply of the NCF endpoints (the list and each save).
struct NcfOverview {
    std::vector<NcfSequence> sequences{};
    NcfType defaultNcfType = NcfType::none;  // issued on every sale by default
    std::int64_t lowRemainingThreshold = 50;

    static NcfOverview fromJson(const Json &j);
    // Active sequences running low or out, or whose expiry date is near or past, in list order.
    [[nodiscard]] std::vector<NcfSequence> attention() const;
    bool operator==(const NcfOverview &) const = default;
};

}  // namespace ovra

#pragma once

// The period of whole days that the reports and staff-pay screens show: a preset (today, yesterday, this week,
// this month, last month) or a custom pair of days, its stored text, the day texts report requests carry, and
// the grouping of a long period's daily figures into chart bars.
//
// Days are calendar days on the device's own clock. A preset is resolved against a given time; the resolved
// range holds fixed days and does not move on by itself at midnight.

#include "core/models/shift.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace ovra {

enum class ReportPreset { today, yesterday, thisWeek, thisMonth, lastMonth, custom };

// The stored name of a preset: "today", "yesterday", "thisWeek", "thisMonth", "lastMonth" (and "custom").
[[nodiscard]] QString presetName(ReportPreset preset);

// The day as "yyyy-MM-dd".
[[nodiscard]] QString isoDay(const QDate &date);
// The calendar day of a "yyyy-MM-dd" text, or of an ISO date-time text (on the device's clock); nothing when the
// text reads as neither.
[[nodiscard]] std::optional<QDate> parseIsoDay(const QString &text);
// Midnight at the start of the time's calendar day, on the device's clock.
[[nodiscard]] QDateTime dateOnly(const QDateTime &time);
// The calendar days from `from` to `to`, both counted: 1 for the same day, 2 for consecutive days, 0 or less when
// `from` comes after `to`. Daylight-saving changes never alter the count.
[[nodiscard]] std::int64_t daysBetween(const QDate &from, const QDate &to);
[[nodiscard]] std::int64_t daysBetween(const QDateTime &from, const QDateTime &to);

struct ReportRange {
    // The longest custom range that a stored text may bring back.
    static constexpr std::int64_t kMaxStoredDays = 366;

    ReportPreset preset = ReportPreset::today;
    QDate from;  // first day, never after `to`
    QDate to;    // last day, included

    // The preset's days at `now`. `from` and `to` count for custom only: a missing from is today, a missing to is
    // the from; a pair in the wrong order is swapped.
    [[nodiscard]] static ReportRange resolve(ReportPreset preset, const QDateTime &now,
                                             std::optional<QDate> from = std::nullopt,
                                             std::optional<QDate> to = std::nullopt);
    // The range a stored text stands for at `now`: a preset name is resolved again (so "thisMonth" is the month
    // of `now`), "custom:<from>:<to>" gives its days. No text, an unknown name, or a custom text with a bad day,
    // the wrong number of parts or more than kMaxStoredDays days gives today.
    [[nodiscard]] static ReportRange fromStorage(const std::optional<QString> &text, const QDateTime &now);

    // The days covered, at least 1.
    [[nodiscard]] std::int64_t days() const { return daysBetween(from, to); }
    [[nodiscard]] bool singleDay() const { return days() == 1; }
    // The preset's name, or "custom:" followed by isoDay(from), ":" and isoDay(to).
    [[nodiscard]] QString storage() const;

    bool operator==(const ReportRange &) const = default;
};

// One bar of the sales chart: the days it covers and their summed figures.
struct RangeBar {
    QDate from;
    QDate to;
    std::int64_t totalMinor = 0;
    std::int64_t orders = 0;

    bool operator==(const RangeBar &) const = default;
};

// Up to 31 daily figures give one bar each. More are grouped, in the given order, into weeks from Monday to
// Sunday: a bar starts at a figure and takes the following ones of the same week. Days the report leaves out
// simply do not count, so the first, the last and any week with gaps may have a shorter bar.
[[nodiscard]] std::vector<RangeBar> buildRangeBars(const std::vector<DayBar> &dayBars);

}  // namespace ovra

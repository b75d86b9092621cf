/*
 * Converts between presets, calendar days and stored text, and groups daily sales into chart bars.
 * Stored text passes through fromStorage into resolve, which fixes the first and last day; storage
 * writes it back, keeping only the name for a preset and both days for a custom range. Times are
 * turned into local days before any counting, so hours never affect a range.
 */
#include "core/state/reports/report_range.h"

#include "core/money/pos_totals.h"

#include <QStringList>
#include <QTime>
#include <QTimeZone>

#include <algorithm>
#include <array>
#include <utility>

namespace ovra {

namespace {

// Custom is left out because it needs two days: the bare word "custom" matches nothing here and
// falls back to today.
constexpr std::array kStoredPresets{ReportPreset::today, ReportPreset::yesterday, ReportPreset::thisWeek,
                                    ReportPreset::thisMonth, ReportPreset::lastMonth};

const QString kCustomPrefix = QStringLiteral("custom:");

QDate localDay(const QDateTime &time) {
    return time.toLocalTime().date();
}

}  // namespace

QString presetName(ReportPreset preset) {
    switch (preset) {
        case ReportPreset::today:
            return QStringLiteral("today");
        case ReportPreset::yesterday:
            return QStringLiteral("yesterday");
        case ReportPreset::thisWeek:
            return QStringLiteral("thisWeek");
        case ReportPreset::thisMonth:
            return QStringLiteral("thisMonth");
        case ReportPreset::lastMonth:
            return QStringLiteral("lastMonth");
        case ReportPreset::custom:
            break;
    }
    return QStringLiteral("custom");
}

QString isoDay(const QDate &date) {
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

std::optional<QDate> parseIsoDay(const QString &text) {
    const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (day.isValid()) return day;
    // A date-time with an offset can land on a neighbouring day: "2024-03-01T02:00:00Z" is 29
    // February on a device four hours behind UTC.
    const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (time.isValid()) return localDay(time);
    return std::nullopt;
}

QDateTime dateOnly(const QDateTime &time) {
    return QDateTime(localDay(time), QTime(0, 0));
}

std::int64_t daysBetween(const QDate &from, const QDate &to) {
    return from.daysTo(to) + 1;
}

std::int64_t daysBetween(const QDateTime &from, const QDateTime &to) {
    // Only the days count: 23:59 to 00:01 the next morning gives 2.
    return daysBetween(localDay(from), localDay(to));
}

ReportRange ReportRange::resolve(ReportPreset preset, const QDateTime &now, std::optional<QDate> from,
                                 std::optional<QDate> to) {
    const QDate today = localDay(now);
    const QDate firstOfMonth(today.year(), today.month(), 1);
    switch (preset) {
        case ReportPreset::today:
            return {preset, today, today};
        case ReportPreset::yesterday:
            return {preset, today.addDays(-1), today.addDays(-1)};
        case ReportPreset::thisWeek:
            // dayOfWeek runs from 1 for Monday to 7 for Sunday, so Wednesday goes back 2 days and
            // Sunday 6.
            return {preset, today.addDays(1 - today.dayOfWeek()), today};
        case ReportPreset::thisMonth:
            return {preset, firstOfMonth, today};
        case ReportPreset::lastMonth:
            // Counting from the first of the month avoids month lengths: 10 March 2024 gives 1 to
            // 29 February.
            return {preset, firstOfMonth.addMonths(-1), firstOfMonth.addDays(-1)};
        case ReportPreset::custom:
            break;
    }
    // An invalid day is treated as a missing one, so the defaults below apply to it.
    if (from && !from->isValid()) from.reset();
    if (to && !to->isValid()) to.reset();
    QDate first = from.value_or(today);
    // A lone first day gives just that day. A lone last day is paired with today, and the swap
    // puts an earlier one first.
    QDate last = to.value_or(first);
    if (first > last) std::swap(first, last);
    return {ReportPreset::custom, first, last};
}

ReportRange ReportRange::fromStorage(const std::optional<QString> &text, const QDateTime &now) {
    if (!text) return resolve(ReportPreset::today, now);
    if (text->startsWith(kCustomPrefix)) {
        const QStringList parts = text->split(QLatin1Char(':'));
        // Exactly three parts are needed, so a date-time text with its own colons is refused here
        // although parseIsoDay could read it.
        if (parts.size() == 3) {
            const auto first = parseIsoDay(parts[1]);
            const auto second = parseIsoDay(parts[2]);
            // The span is measured in order, so a reversed pair is held to the same limit.
            if (first && second && daysBetween(std::min(*first, *second), std::max(*first, *second)) <= kMaxStoredDays)
                return resolve(ReportPreset::custom, now, first, second);
        }
        return resolve(ReportPreset::today, now);
    }
    for (const ReportPreset preset : kStoredPresets) {
        if (*text == presetName(preset)) return resolve(preset, now);
    }
    return resolve(ReportPreset::today, now);
}

QString ReportRange::storage() const {
    if (preset != ReportPreset::custom) return presetName(preset);
    return kCustomPrefix + isoDay(from) + QLatin1Char(':') + isoDay(to);
}

std::vector<RangeBar> buildRangeBars(const std::vector<DayBar> &dayBars) {
    constexpr std::size_t kDailyUpTo = 31;
    std::vector<RangeBar> bars;
    if (dayBars.size() <= kDailyUpTo) {
        bars.reserve(dayBars.size());
        for (const DayBar &day : dayBars) bars.push_back({day.date, day.date, day.totalMinor, day.orders});
        return bars;
    }
    // A figure in another week than the bar's first day starts a new bar: the Monday does, and so does the first
    // figure after a Monday the report left out (two weeks never share a bar).
    const auto mondayOf = [](const QDate &date) { return date.addDays(1 - date.dayOfWeek()); };
    for (const DayBar &day : dayBars) {
        // Only the latest bar is compared, so figures must come in date order to give one bar per
        // week. 32 daily figures from Wednesday 1 May 2024 give five bars: 1–5, 6–12, 13–19, 20–26
        // May and 27 May–1 June.
        if (bars.empty() || mondayOf(day.date) != mondayOf(bars.back().from)) {
            bars.push_back({day.date, day.date, day.totalMinor, day.orders});
            continue;
        }
        RangeBar &bar = bars.back();
        bar.to = day.date;
        // The server's figures are summed held at the 64-bit ends rather than wrapped.
        bar.totalMinor = saturatingAdd(bar.totalMinor, day.totalMinor);
        bar.orders = saturatingAdd(bar.orders, day.orders);
    }
    return bars;
}

}  // namespace ovra

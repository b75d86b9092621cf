/*
 * Checks how report periods become calendar days, how a period is stored as text and read back,
 * and how daily figures are grouped into chart bars. The current time is passed in as a fixed
 * value, so the expected days can be worked out by hand. Three case tables feed one parameterised
 * test each, and the plain tests hold the edges that do not fit a row. Periods include both of
 * their end days, so a period from a day to itself counts as one.
 */
#include "core/state/reports/report_range.h"
#include "report_dates.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace ovra {
namespace {

using test::day;

// Hour 10 keeps the time well away from midnight, so a row that gives just a date tests the day
// alone.
QDateTime at(const char *text, int hour = 10) {
    return QDateTime(day(text), QTime(hour, 0));
}

// ---- Presets and custom pairs turned into days ----

struct ResolveCase {
    // Becomes the suffix of the test's name, so it must be unique in the table and made of
    // letters, digits and underscores.
    const char *name;
    const char *now;
    ReportPreset preset;
    const char *from;  // expected
    const char *to;
    std::int64_t days;
    const char *givenFrom = nullptr;  // custom only
    const char *givenTo = nullptr;
};

class Resolve : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(Resolve, GivesTheDaysOfThePeriod) {
    const auto &c = GetParam();
    // Without this check a null text would reach resolve() as a present but invalid date, not as
    // an absent one.
    const auto given = [](const char *text) { return text ? std::optional<QDate>(day(text)) : std::nullopt; };
    const ReportRange range = ReportRange::resolve(c.preset, at(c.now), given(c.givenFrom), given(c.givenTo));
    EXPECT_EQ(range.preset, c.preset);
    EXPECT_EQ(isoDay(range.from), QString::fromLatin1(c.from));
    EXPECT_EQ(isoDay(range.to), QString::fromLatin1(c.to));
    // Both ends count: 2024-03-01 to 2024-03-07 is 7 days, one more than the plain difference of
    // the dates.
    EXPECT_EQ(range.days(), c.days);
    EXPECT_EQ(range.singleDay(), c.days == 1);
}

// Weeks start on Monday and stop at the current day: Sunday 2024-03-17 gives 03-11 to 03-17, and
// Monday 03-11 gives itself alone. This month also stops at the current day, while last month runs
// whole, so 2024-03-31 leads to 02-01 to 02-29 although February has no 31st. A reversed custom
// pair is put in order, a lone first day stands for both ends, and no days at all give the current
// day.
INSTANTIATE_TEST_SUITE_P(
    ReportRange, Resolve,
    ::testing::Values(
        ResolveCase{"today", "2024-03-15", ReportPreset::today, "2024-03-15", "2024-03-15", 1},
        ResolveCase{"yesterday", "2024-03-15", ReportPreset::yesterday, "2024-03-14", "2024-03-14", 1},
        ResolveCase{"yesterday_on_new_year", "2025-01-01", ReportPreset::yesterday, "2024-12-31", "2024-12-31", 1},
        ResolveCase{"week_on_sunday", "2024-03-17", ReportPreset::thisWeek, "2024-03-11", "2024-03-17", 7},
        ResolveCase{"week_on_monday", "2024-03-11", ReportPreset::thisWeek, "2024-03-11", "2024-03-11", 1},
        ResolveCase{"week_across_month", "2024-05-01", ReportPreset::thisWeek, "2024-04-29", "2024-05-01", 3},
        ResolveCase{"week_across_year", "2026-01-01", ReportPreset::thisWeek, "2025-12-29", "2026-01-01", 4},
        ResolveCase{"month", "2024-03-15", ReportPreset::thisMonth, "2024-03-01", "2024-03-15", 15},
        ResolveCase{"month_on_its_first", "2024-03-01", ReportPreset::thisMonth, "2024-03-01", "2024-03-01", 1},
        ResolveCase{"last_month_on_new_year", "2025-01-01", ReportPreset::lastMonth, "2024-12-01", "2024-12-31", 31},
        ResolveCase{"last_month_leap_february", "2024-03-31", ReportPreset::lastMonth, "2024-02-01", "2024-02-29", 29},
        ResolveCase{"last_month_february", "2023-03-31", ReportPreset::lastMonth, "2023-02-01", "2023-02-28", 28},
        ResolveCase{"custom_pair", "2024-03-15", ReportPreset::custom, "2024-03-01", "2024-03-07", 7, "2024-03-01",
                    "2024-03-07"},
        ResolveCase{"custom_reversed", "2024-03-15", ReportPreset::custom, "2024-03-01", "2024-03-07", 7, "2024-03-07",
                    "2024-03-01"},
        ResolveCase{"custom_same_day", "2024-03-15", ReportPreset::custom, "2024-02-10", "2024-02-10", 1, "2024-02-10",
                    "2024-02-10"},
        ResolveCase{"custom_from_only", "2024-03-15", ReportPreset::custom, "2024-03-02", "2024-03-02", 1,
                    "2024-03-02"},
        ResolveCase{"custom_without_days", "2024-03-15", ReportPreset::custom, "2024-03-15", "2024-03-15", 1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ReportRange, LateEveningAndEarlyMorningBelongToTheirOwnDay) {
    // The two times are one hour apart on either side of midnight and must give different days.
    EXPECT_EQ(ReportRange::resolve(ReportPreset::today, at("2024-03-15", 23)).from, day("2024-03-15"));
    EXPECT_EQ(ReportRange::resolve(ReportPreset::today, at("2024-03-16", 0)).from, day("2024-03-16"));
    EXPECT_EQ(dateOnly(QDateTime(day("2024-03-15"), QTime(23, 59, 59))), QDateTime(day("2024-03-15"), QTime(0, 0)));
}

// ---- Stored texts ----

struct StorageCase {
    const char *name;
    std::optional<const char *> stored;
    ReportPreset preset;
    const char *from;
    const char *to;
};

class FromStorage : public ::testing::TestWithParam<StorageCase> {};

// Read back on 2024-04-10, a Wednesday.
TEST_P(FromStorage, GivesTheStoredPeriodOrToday) {
    const auto &c = GetParam();
    const std::optional<QString> text =
        c.stored ? std::optional<QString>(QString::fromLatin1(*c.stored)) : std::nullopt;
    // The reading time is fixed, so a preset name resolves against 2024-04-10 whatever day it was
    // stored on: yesterday becomes 04-09 and last month becomes March.
    const ReportRange range = ReportRange::fromStorage(text, at("2024-04-10"));
    EXPECT_EQ(range.preset, c.preset);
    EXPECT_EQ(isoDay(range.from), QString::fromLatin1(c.from));
    EXPECT_EQ(isoDay(range.to), QString::fromLatin1(c.to));
}

// A text that cannot be used gives today instead of an error: an unknown name, a day that does not
// exist such as 02-30, or a custom text with too few or too many parts. The limit is 366 days with
// both ends counted, so 2024-01-01 to 2024-12-31 passes in a leap year and one day more does not.
// The length is judged whichever end comes first, as the reversed row of 367 days shows.
INSTANTIATE_TEST_SUITE_P(
    ReportRange, FromStorage,
    ::testing::Values(
        StorageCase{"nothing_stored", std::nullopt, ReportPreset::today, "2024-04-10", "2024-04-10"},
        StorageCase{"empty", "", ReportPreset::today, "2024-04-10", "2024-04-10"},
        StorageCase{"today_is_the_new_day", "today", ReportPreset::today, "2024-04-10", "2024-04-10"},
        StorageCase{"yesterday", "yesterday", ReportPreset::yesterday, "2024-04-09", "2024-04-09"},
        StorageCase{"week", "thisWeek", ReportPreset::thisWeek, "2024-04-08", "2024-04-10"},
        StorageCase{"month_of_the_reading_day", "thisMonth", ReportPreset::thisMonth, "2024-04-01", "2024-04-10"},
        StorageCase{"last_month", "lastMonth", ReportPreset::lastMonth, "2024-03-01", "2024-03-31"},
        StorageCase{"unknown_name", "weekly", ReportPreset::today, "2024-04-10", "2024-04-10"},
        StorageCase{"custom_without_days", "custom", ReportPreset::today, "2024-04-10", "2024-04-10"},
        StorageCase{"custom", "custom:2024-03-01:2024-03-07", ReportPreset::custom, "2024-03-01", "2024-03-07"},
        StorageCase{"custom_reversed", "custom:2024-03-07:2024-03-01", ReportPreset::custom, "2024-03-01",
                    "2024-03-07"},
        StorageCase{"custom_366_days", "custom:2024-01-01:2024-12-31", ReportPreset::custom, "2024-01-01",
                    "2024-12-31"},
        StorageCase{"custom_367_days", "custom:2024-01-01:2025-01-01", ReportPreset::today, "2024-04-10", "2024-04-10"},
        StorageCase{"custom_367_days_reversed", "custom:2025-01-01:2024-01-01", ReportPreset::today, "2024-04-10",
                    "2024-04-10"},
        StorageCase{"custom_impossible_day", "custom:2024-02-30:2024-03-01", ReportPreset::today, "2024-04-10",
                    "2024-04-10"},
        StorageCase{"custom_not_a_day", "custom:yesterday:2024-03-01", ReportPreset::today, "2024-04-10", "2024-04-10"},
        StorageCase{"custom_two_parts", "custom:2024-03-01", ReportPreset::today, "2024-04-10", "2024-04-10"},
        StorageCase{"custom_four_parts", "custom:2024-03-01:2024-03-02:2024-03-03", ReportPreset::today, "2024-04-10",
                    "2024-04-10"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ReportRange, StoredTextNamesThePresetOrTheCustomDays) {
    const QDateTime now = at("2024-03-15");
    EXPECT_EQ(ReportRange::resolve(ReportPreset::thisMonth, now).storage(), QStringLiteral("thisMonth"));
    EXPECT_EQ(ReportRange::resolve(ReportPreset::lastMonth, now).storage(), QStringLiteral("lastMonth"));
    const ReportRange custom = ReportRange::resolve(ReportPreset::custom, now, day("2024-03-07"), day("2024-03-01"));
    EXPECT_EQ(custom.storage(), QStringLiteral("custom:2024-03-01:2024-03-07"));
    // Read more than a year later, custom days come back unchanged, whereas a preset name would
    // resolve to new days.
    EXPECT_EQ(ReportRange::fromStorage(custom.storage(), at("2025-06-01")), custom);
}

TEST(ReportDays, TextsAndCounts) {
    EXPECT_EQ(isoDay(day("2024-03-05")), QStringLiteral("2024-03-05"));
    EXPECT_EQ(parseIsoDay(QStringLiteral("2024-03-05")), day("2024-03-05"));
    // A time after the day is accepted and ignored, while a thirteenth month or a day-first order
    // gives no date.
    EXPECT_EQ(parseIsoDay(QStringLiteral("2024-03-05T12:00:00")), day("2024-03-05"));
    EXPECT_EQ(parseIsoDay(QStringLiteral("2024-13-01")), std::nullopt);
    EXPECT_EQ(parseIsoDay(QStringLiteral("")), std::nullopt);
    EXPECT_EQ(parseIsoDay(QStringLiteral("05/03/2024")), std::nullopt);
    EXPECT_EQ(daysBetween(day("2024-03-05"), day("2024-03-05")), 1);
    EXPECT_EQ(daysBetween(day("2024-03-05"), day("2024-03-06")), 2);
    // Reversed days must give zero or less; the exact number is left open, so the sign is all that
    // is promised here.
    EXPECT_LE(daysBetween(day("2024-03-06"), day("2024-03-05")), 0);
    // Times late and early in their days count by calendar day.
    EXPECT_EQ(daysBetween(QDateTime(day("2024-03-09"), QTime(23, 30)), QDateTime(day("2024-03-11"), QTime(0, 30))), 3);
}

// ---- Chart bars ----

// `count` consecutive daily figures from `first`; day i sells (i + 1) * 100 in i + 1 orders.
std::vector<DayBar> daily(const char *first, int count) {
    std::vector<DayBar> out;
    // For i = 2 from 2024-03-06 this gives 2024-03-08 with 300 in 3 orders. Because the amounts
    // differ from day to day, a figure counted in the wrong bar shows up in the sums.
    for (int i = 0; i < count; ++i) out.push_back({day(first).addDays(i), (i + 1) * 100, i + 1});
    return out;
}

// Turns a bar into text such as "2024-05-01..2024-05-05 1500/15", total before the slash and
// orders after it, so that a whole list can be compared at once.
std::vector<std::string> describe(const std::vector<RangeBar> &bars) {
    std::vector<std::string> out;
    for (const auto &b : bars)
        out.push_back(QStringLiteral("%1..%2 %3/%4")
                          .arg(isoDay(b.from), isoDay(b.to))
                          .arg(b.totalMinor)
                          .arg(b.orders)
                          .toStdString());
    return out;
}

struct BarsCase {
    const char *name;
    std::vector<DayBar> days;
    std::vector<std::string> bars;
};

class Bars : public ::testing::TestWithParam<BarsCase> {};

TEST_P(Bars, GroupDailyFigures) {
    EXPECT_EQ(describe(buildRangeBars(GetParam().days)), GetParam().bars);
}

// The days are removed after their figures were set, so the ones that stay keep their amounts:
// with 05-12 and 05-13 gone, 05-14 still sells 1400 in 14 orders.
std::vector<DayBar> withoutDays(std::vector<DayBar> days, std::vector<const char *> gone) {
    std::erase_if(days, [&](const DayBar &d) {
        for (const char *g : gone)
            if (d.date == day(g)) return true;
        return false;
    });
    return days;
}

// With 32 figures the bars become weeks. The first runs from Wednesday to Sunday and adds 1 to 5,
// giving 15 orders and 1500; the next adds 6 to 12, giving 63. In the row with missing days, 34
// less 2 leaves 32 figures, still enough for weeks, and a bar starts at the first day that has a
// figure, so at 05-14 rather than Monday 05-13.
INSTANTIATE_TEST_SUITE_P(
    ReportRange, Bars,
    ::testing::Values(
        BarsCase{"none", {}, {}},
        BarsCase{"three_days_one_bar_each",
                 daily("2024-03-06", 3),
                 {"2024-03-06..2024-03-06 100/1", "2024-03-07..2024-03-07 200/2", "2024-03-08..2024-03-08 300/3"}},
        // 32 figures from Wednesday 2024-05-01 to Saturday 2024-06-01.
        BarsCase{
            "thirty_two_days_from_a_wednesday",
            daily("2024-05-01", 32),
            {"2024-05-01..2024-05-05 1500/15", "2024-05-06..2024-05-12 6300/63", "2024-05-13..2024-05-19 11200/112",
             "2024-05-20..2024-05-26 16100/161", "2024-05-27..2024-06-01 17700/177"}},
        // A missing Monday (2024-05-13) does not merge two weeks; a missing Sunday just leaves a shorter bar.
        BarsCase{"missing_days",
                 withoutDays(daily("2024-05-01", 34), {"2024-05-12", "2024-05-13"}),
                 {"2024-05-01..2024-05-05 1500/15", "2024-05-06..2024-05-11 5100/51", "2024-05-14..2024-05-19 9900/99",
                  "2024-05-20..2024-05-26 16100/161", "2024-05-27..2024-06-02 21000/210",
                  "2024-06-03..2024-06-03 3400/34"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ReportRangeBars, ThirtyOneFiguresGiveThirtyOneBars) {
    const auto bars = buildRangeBars(daily("2024-03-01", 31));
    ASSERT_EQ(bars.size(), 31u);
    EXPECT_EQ(bars.back(), (RangeBar{day("2024-03-31"), day("2024-03-31"), 3100, 31}));
}

}  // namespace
}  // namespace ovra

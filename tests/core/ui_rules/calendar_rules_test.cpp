/*
 * Checks the calendar's date logic apart from any drawing: how taps build a range, how a month
 * fills its grid, how a day cell looks, and how dates and ranges read in English and Spanish. A
 * RangeSelection is passed in and a new one comes back, so the tests chain taps by feeding each
 * result into the next call. The same selection then decides the look of the day cells.
 */
#include "core/ui_rules/calendar_rules.h"
#include "support/languages.h"

#include <gtest/gtest.h>

namespace ovra {
namespace {

using test::kEn;
using test::kEs;

QDate d(int y, int m, int day) {
    return QDate(y, m, day);
}

// The limit is 366 days with both ends counted. A tap beyond it keeps the first day and raises
// tooLong, and range() then gives that single day.
TEST(RangeTap, RefusesASpanOverTheLimitAndKeepsTheFirstDay) {
    RangeSelection sel = applyRangeTap({}, d(2024, 1, 1));
    EXPECT_EQ(sel, (RangeSelection{.start = d(2024, 1, 1)}));

    // Stored apart from sel, which therefore still has just its first day when the next tap is
    // tried.
    const RangeSelection full = applyRangeTap(sel, d(2024, 12, 31));  // 366 days, leap year
    EXPECT_EQ(full, (RangeSelection{.start = d(2024, 1, 1), .end = d(2024, 12, 31)}));

    sel = applyRangeTap(sel, d(2025, 1, 1));  // 367 days
    EXPECT_EQ(sel, (RangeSelection{.start = d(2024, 1, 1), .tooLong = true}));
    ASSERT_TRUE(sel.range());
    EXPECT_EQ(*sel.range(), std::make_pair(d(2024, 1, 1), d(2024, 1, 1)));

    // The refused tap left the range open, so this one closes it and clears tooLong.
    sel = applyRangeTap(sel, d(2024, 1, 2));
    EXPECT_EQ(sel, (RangeSelection{.start = d(2024, 1, 1), .end = d(2024, 1, 2)}));
}

// An earlier second tap swaps the ends, so 9 then 3 March gives 3 to 9. A tap on a complete range
// begins a new one, and tapping the same day twice makes a one-day range.
TEST(RangeTap, OrdersTheDaysAndStartsOverAfterACompleteRange) {
    RangeSelection sel = applyRangeTap(applyRangeTap({}, d(2025, 3, 9)), d(2025, 3, 3));
    EXPECT_EQ(sel, (RangeSelection{.start = d(2025, 3, 3), .end = d(2025, 3, 9)}));
    sel = applyRangeTap(sel, d(2025, 4, 1));
    EXPECT_EQ(sel, (RangeSelection{.start = d(2025, 4, 1)}));
    sel = applyRangeTap(sel, d(2025, 4, 1));  // second tap on the first day
    EXPECT_EQ(sel, (RangeSelection{.start = d(2025, 4, 1), .end = d(2025, 4, 1)}));
    EXPECT_FALSE(RangeSelection{}.range());
}

struct GridCase {
    const char *name;
    QDate month;
    int lead;
    int rows;
};
class Grid : public ::testing::TestWithParam<GridCase> {};
TEST_P(Grid, LaysOutMondayFirst) {
    const auto &c = GetParam();
    const MonthGrid g = monthGrid(c.month);
    EXPECT_EQ(g.lead, c.lead);
    EXPECT_EQ(g.rows, c.rows);
    EXPECT_EQ(g.dayAt(0, c.lead), 1);
    // With a lead of 0, day 1 sits in the first column and has no blank cell before it.
    if (c.lead > 0) {
        EXPECT_EQ(g.dayAt(0, c.lead - 1), 0);
    }
    // Cells after the month's end give 0, so the maximum of the last row is the last day. This
    // also proves that no row is missing or left over.
    int last = 0;
    for (int col = 0; col < 7; ++col) last = std::max(last, g.dayAt(c.rows - 1, col));
    EXPECT_EQ(last, g.daysInMonth);
    EXPECT_EQ(g.dayAt(c.rows, 0), 0);
}
// Rows are lead plus days, divided by 7 and rounded up: 0 + 28 gives 4, 6 + 31 gives 6, and 3 + 29
// gives 5. The month may be given by any of its days, such as the 17th.
INSTANTIATE_TEST_SUITE_P(Calendar, Grid,
                         ::testing::Values(GridCase{"feb_2021_starts_monday", d(2021, 2, 17), 0, 4},
                                           GridCase{"mar_2026_starts_sunday", d(2026, 3, 1), 6, 6},
                                           GridCase{"feb_2024_leap", d(2024, 2, 29), 3, 5}),
                         [](const auto &info) { return std::string(info.param.name); });

// Shifting lands on the first of the month, so 31 January minus one month is 1 December with no
// day to clamp. The flag lifts the stop at the last day's month.
TEST(Calendar, MonthsRollOverYearsAndForwardStopsAtTheLastDaysMonth) {
    EXPECT_EQ(shiftMonth(d(2024, 12, 15), 1), d(2025, 1, 1));
    EXPECT_EQ(shiftMonth(d(2025, 1, 31), -1), d(2024, 12, 1));
    EXPECT_FALSE(canShowNextMonth(d(2025, 3, 1), d(2025, 3, 20), false));
    EXPECT_TRUE(canShowNextMonth(d(2025, 2, 1), d(2025, 3, 20), false));
    EXPECT_TRUE(canShowNextMonth(d(2025, 3, 1), d(2025, 3, 20), true));
}

// Ends draw the band towards the inside of the range, and days between draw it on both sides, so
// the pieces join. A lone first day gets no band. Days after the last one are disabled unless the
// flag allows them.
TEST(Calendar, DayCellsFormOneBandFromFirstToLast) {
    const RangeSelection sel{.start = d(2025, 3, 3), .end = d(2025, 3, 5)};
    const QDate last = d(2025, 3, 20);
    EXPECT_EQ(dayCellLook(d(2025, 3, 3), sel, last, false), (DayCellLook{.endpoint = true, .bandRight = true}));
    EXPECT_EQ(dayCellLook(d(2025, 3, 4), sel, last, false),
              (DayCellLook{.inside = true, .bandLeft = true, .bandRight = true}));
    EXPECT_EQ(dayCellLook(d(2025, 3, 5), sel, last, false), (DayCellLook{.endpoint = true, .bandLeft = true}));
    EXPECT_EQ(dayCellLook(d(2025, 3, 6), sel, last, false), DayCellLook{});
    EXPECT_EQ(dayCellLook(d(2025, 3, 21), sel, last, false), DayCellLook{.disabled = true});
    EXPECT_EQ(dayCellLook(d(2025, 3, 21), sel, last, true), DayCellLook{});
    const RangeSelection one{.start = d(2025, 3, 3)};
    EXPECT_EQ(dayCellLook(d(2025, 3, 3), one, last, false), DayCellLook{.endpoint = true});
}

// Spanish months are lower case, except where the month opens the title, as in "Marzo de 2025".
// Weekday headers start on Monday.
TEST(CalendarTexts, NameMonthsAndDaysInBothLanguages) {
    EXPECT_EQ(shortDay(kEn, d(2025, 3, 3)), QStringLiteral("3 Mar"));
    EXPECT_EQ(shortDay(kEs, d(2025, 3, 3)), QStringLiteral("3 mar"));
    EXPECT_EQ(monthTitle(kEn, d(2025, 3, 1)), QStringLiteral("March 2025"));
    EXPECT_EQ(monthTitle(kEs, d(2025, 3, 1)), QStringLiteral("Marzo de 2025"));
    EXPECT_EQ(fullDate(kEn, d(2025, 3, 3)), QStringLiteral("March 3, 2025"));
    EXPECT_EQ(fullDate(kEs, d(2025, 3, 3)), QStringLiteral("3 de marzo de 2025"));
    EXPECT_EQ(narrowWeekdayHeaders(kEn), (QStringList{"M", "T", "W", "T", "F", "S", "S"}));
    EXPECT_EQ(narrowWeekdayHeaders(kEs).size(), 7);
    EXPECT_EQ(narrowWeekdayHeaders(kEs).first(), QStringLiteral("L"));
}

struct LabelCase {
    const char *name;
    QDate first, last;
    const char *english, *spanish;
};
class ActionLabel : public ::testing::TestWithParam<LabelCase> {};
TEST_P(ActionLabel, ReadsInBothLanguages) {
    const auto &c = GetParam();
    EXPECT_EQ(rangeActionLabel(kEn, c.first, c.last), QString::fromUtf8(c.english));
    EXPECT_EQ(rangeActionLabel(kEs, c.first, c.last), QString::fromUtf8(c.spanish));
}
// The month is written once when both days share month and year. March 2024 to March 2025 names it
// twice, although the label shows no year.
INSTANTIATE_TEST_SUITE_P(
    Calendar, ActionLabel,
    ::testing::Values(LabelCase{"one_day", d(2025, 3, 5), d(2025, 3, 5), "View 5 Mar", "Ver el 5 mar"},
                      LabelCase{"same_month", d(2025, 3, 3), d(2025, 3, 9), "View 3 to 9 Mar", "Ver del 3 al 9 mar"},
                      LabelCase{"two_months", d(2025, 2, 28), d(2025, 3, 3), "View 28 Feb to 3 Mar",
                                "Ver del 28 feb al 3 mar"},
                      LabelCase{"same_month_other_year", d(2024, 3, 3), d(2025, 3, 9), "View 3 Mar to 9 Mar",
                                "Ver del 3 mar al 9 mar"}),
    [](const auto &info) { return std::string(info.param.name); });

struct ReportCase {
    const char *name;
    QDate from, to;
    bool yesterdayPreset;
    const char *english, *spanish;
};
class ReportText : public ::testing::TestWithParam<ReportCase> {};
TEST_P(ReportText, NamesThePeriod) {
    const auto &c = GetParam();
    // A fixed today keeps the expected texts independent of the clock.
    const QDate today = d(2025, 3, 10);
    EXPECT_EQ(reportRangeText(kEn, c.from, c.to, c.yesterdayPreset, today), QString::fromUtf8(c.english));
    EXPECT_EQ(reportRangeText(kEs, c.from, c.to, c.yesterdayPreset, today), QString::fromUtf8(c.spanish));
}
// Today is named whatever the preset flag says, but yesterday needs the flag; picked by hand it
// reads as a dated day. Ranges write shared parts once: English puts a shared month first, Spanish
// last, and two years are both written out.
INSTANTIATE_TEST_SUITE_P(
    Calendar, ReportText,
    ::testing::Values(
        ReportCase{"today_whatever_preset", d(2025, 3, 10), d(2025, 3, 10), true, "Today, 10 Mar", "Hoy, 10 mar"},
        ReportCase{"yesterday_preset", d(2025, 3, 9), d(2025, 3, 9), true, "Yesterday, 9 Mar", "Ayer, 9 mar"},
        ReportCase{"custom_yesterday", d(2025, 3, 9), d(2025, 3, 9), false, "9 Mar 2025", "9 mar 2025"},
        ReportCase{"same_month", d(2025, 3, 3), d(2025, 3, 9), false, "Mar 3\u20139, 2025", "3\u20139 mar 2025"},
        ReportCase{"same_year", d(2025, 2, 28), d(2025, 3, 3), false, "28 Feb \u2013 3 Mar, 2025",
                   "28 feb \u2013 3 mar 2025"},
        ReportCase{"two_years", d(2024, 12, 28), d(2025, 1, 3), false, "28 Dec 2024 \u2013 3 Jan 2025",
                   "28 dic 2024 \u2013 3 ene 2025"}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ovra

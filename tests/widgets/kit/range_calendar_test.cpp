/*
 * Clicks through two calendar sheets, one that picks a range of days and one that picks a single
 * day. Each test builds a sheet around fixed dates, so nothing depends on the clock, and taps day
 * cells. It then reads the confirm button's text and state, and in two tests the dates carried by
 * the applied signal.
 */
#include "widgets/kit/range_calendar.h"
#include "support/languages.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

namespace ovra {
namespace {

using test::kEn;
using test::kEs;

// A null cell ends this helper alone: ASSERT returns from tapDay without clicking, and the calling
// test carries on with its next line.
void tapDay(RangeCalendar *calendar, int day) {
    QAbstractButton *cell = calendar->dayButton(day);
    ASSERT_NE(cell, nullptr) << day;
    QTest::mouseClick(cell, Qt::LeftButton);
}

TEST(RangeSheet, BuildsARangeAndConfirmsIt) {
    // The first two dates are the range already chosen, here one day, and the last stands for
    // today.
    RangeCalendarSheetBody body(kEn, QDate(2025, 3, 10), QDate(2025, 3, 10), QDate(2025, 3, 20));
    body.show();
    RangeCalendar *calendar = body.calendar();
    EXPECT_EQ(calendar->shownMonth(), QDate(2025, 3, 1));
    // Days after today are disabled and the forward arrow stops at today's month; back always works.
    EXPECT_FALSE(calendar->dayButton(21)->isEnabled());
    EXPECT_FALSE(calendar->findChild<QAbstractButton *>(QStringLiteral("range-next"))->isEnabled());
    EXPECT_TRUE(calendar->findChild<QAbstractButton *>(QStringLiteral("range-prev"))->isEnabled());

    tapDay(calendar, 5);  // after a complete range the tap starts over
    EXPECT_EQ(body.applyButton()->text(), QStringLiteral("View 5 Mar"));
    EXPECT_NE(calendar->findChild<QAbstractButton *>(QStringLiteral("range-end-5")), nullptr);
    // The second tap falls before the first, so the two days are put in order: 5 then 3 reads as 3
    // to 5.
    tapDay(calendar, 3);
    EXPECT_EQ(body.applyButton()->text(), QStringLiteral("View 3 to 5 Mar"));

    // A spy records emissions from its construction on, so it has to exist before the click.
    QSignalSpy applied(&body, &RangeCalendarSheetBody::applied);
    QTest::mouseClick(body.applyButton(), Qt::LeftButton);
    ASSERT_EQ(applied.count(), 1);
    EXPECT_EQ(applied.at(0).at(0).toDate(), QDate(2025, 3, 3));
    EXPECT_EQ(applied.at(0).at(1).toDate(), QDate(2025, 3, 5));
}

TEST(RangeSheet, WarnsOnATooLongSpanAndKeepsTheFirstDay) {
    RangeCalendarSheetBody body(kEs, QDate(2024, 1, 1), QDate(2024, 1, 1), QDate(2025, 6, 1));
    body.show();
    RangeCalendar *calendar = body.calendar();
    tapDay(calendar, 1);  // 1 Jan 2024 alone
    // Changing the month keeps the pending first day, which lets a range span months.
    calendar->showMonth(QDate(2025, 1, 1));
    EXPECT_EQ(calendar->findChild<AppText *>(QStringLiteral("range-month"))->text(), QStringLiteral("Enero de 2025"));
    // 2024 is a leap year with 366 days; counting 1 Jan 2025 as well gives 367.
    tapDay(calendar, 1);  // 367 days
    EXPECT_TRUE(calendar->selection().tooLong);
    EXPECT_TRUE(calendar->findChild<AppText *>(QStringLiteral("range-too-long"))->isVisible());
    EXPECT_EQ(body.applyButton()->text(), QStringLiteral("Ver el 1 ene"));
    calendar->showMonth(QDate(2024, 1, 1));
    // The first day is still 1 Jan 2024, so this tap completes a two-day range and clears the
    // warning.
    tapDay(calendar, 2);
    EXPECT_FALSE(calendar->findChild<AppText *>(QStringLiteral("range-too-long"))->isVisible());
    EXPECT_EQ(body.applyButton()->text(), QStringLiteral("Ver del 1 al 2 ene"));
}

TEST(DaySheet, StartsEmptyOnTodaysMonthWithEveryDayEnabled) {
    // With no day chosen the button is disabled and shows the placeholder text instead of the
    // label built from a date.
    DayCalendarSheetBody body(
        kEn, [](QDate d) { return QStringLiteral("Expires ") + d.toString(Qt::ISODate); },
        QStringLiteral("Choose the day"), std::nullopt, QDate(2025, 3, 10));
    body.show();
    EXPECT_EQ(body.calendar()->shownMonth(), QDate(2025, 3, 1));
    EXPECT_FALSE(body.applyButton()->isEnabled());
    EXPECT_EQ(body.applyButton()->text(), QStringLiteral("Choose the day"));
    EXPECT_TRUE(body.calendar()->dayButton(1)->isEnabled());
    // Today is the 10th, so the 31st shows that later days are open here, unlike in the range
    // sheet.
    EXPECT_TRUE(body.calendar()->dayButton(31)->isEnabled());
    EXPECT_TRUE(body.calendar()->findChild<QAbstractButton *>(QStringLiteral("range-next"))->isEnabled());
    tapDay(body.calendar(), 31);
    tapDay(body.calendar(), 2);  // one day mode: the last tap wins
    QSignalSpy applied(&body, &DayCalendarSheetBody::applied);
    QTest::mouseClick(body.applyButton(), Qt::LeftButton);
    ASSERT_EQ(applied.count(), 1);
    EXPECT_EQ(applied.at(0).at(0).toDate(), QDate(2025, 3, 2));
}

}  // namespace
}  // namespace ovra

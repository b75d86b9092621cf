/*
 * Checks how shifts, their closing summaries and the day's report are read from JSON, and how a
 * shift is written back. Most tests parse a literal, pass it to fromJson and look at single
 * fields; the shift test also goes the other way and fixes the exact text written. A table of day
 * entries runs through TodayReport to pin how dates are taken. The current clock plays a part in
 * one test, where a shift has no opening time.
 */
#include "core/models/shift.h"
#include "model_json.h"

#include <gtest/gtest.h>

#include <string>

namespace ovra {
namespace {

using test::parse;

TEST(Shift, StatusAndOpenerFallbacks) {
    // A missing status reads as open, whereas a status that is present but is not the text "open",
    // here "closing" and the number 1, reads as closed.
    EXPECT_TRUE(Shift::fromJson(parse(R"({"id": "1"})")).isOpen);
    EXPECT_TRUE(Shift::fromJson(parse(R"({"id": "1", "status": "open"})")).isOpen);
    EXPECT_FALSE(Shift::fromJson(parse(R"({"id": "1", "status": "closing"})")).isOpen);
    EXPECT_FALSE(Shift::fromJson(parse(R"({"id": "1", "status": 1})")).isOpen);
    // An empty nested name counts as no name, so the flat opened_by_name steps in. The next check
    // shows the nested name winning when both are filled.
    const auto s = Shift::fromJson(parse(R"({"id": "1", "opened_by": {"name": ""}, "opened_by_name": "Ana"})"));
    EXPECT_EQ(s.openedByName, QString("Ana"));
    EXPECT_EQ(
        Shift::fromJson(parse(R"({"id": "1", "opened_by": {"name": "Eva"}, "opened_by_name": "Ana"})")).openedByName,
        QString("Eva"));
}

TEST(Shift, WritesUtcTimesAndReadsBackWithoutItsSummary) {
    Shift shift;
    shift.id = "sh1";
    shift.number = 12;
    shift.isOpen = false;
    // 10:00 in UTC-4 is 14:00 UTC.
    shift.openedAt = QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::OffsetFromUTC, -4 * 3600);
    shift.openedByName = "Ana";
    shift.openingFloatMinor = 500000;
    // The 250 milliseconds make the fraction visible: the writer gives three digits, and the whole
    // second of openedAt comes out as .000.
    shift.closedAt = QDateTime(QDate(2024, 5, 1), QTime(22, 30, 0, 250), Qt::UTC);
    shift.countedCashMinor = 900000;
    // Set on purpose, so that its absence from the written text below means something.
    shift.summary = ShiftSummary{};

    const Json j = shift.toJson();
    // Closed comes from isOpen being false, and money fields that were never set are written as
    // null instead of being left out.
    EXPECT_EQ(j.dump(), R"({"id":"sh1","number":12,"status":"closed","opened_at":"2024-05-01T14:00:00.000Z",)"
                        R"("opened_by_name":"Ana","opening_float_minor":500000,"closed_at":"2024-05-01T22:30:00.250Z",)"
                        R"("expected_cash_minor":null,"counted_cash_minor":900000,"difference_minor":null})");
    // The summary is not written, so it cannot come back and has to be cleared before comparing.
    // The opening time needs no such change, because QDateTime compares instants: 10:00 at UTC-4
    // equals the 14:00 UTC that is read back.
    Shift expected = shift;
    expected.summary.reset();
    EXPECT_EQ(Shift::fromJson(j), expected);
}

TEST(Shift, MissingOpeningTimeIsTheTimeOfReadingAndIsWritten) {
    // Moved back by one millisecond to leave slack between the two readings of the clock.
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
    const auto shift = Shift::fromJson(parse(R"({"id": "1"})"));
    EXPECT_GE(shift.openedAt, before);
    // Compared in milliseconds, the precision the written text carries, so the filled-in time must
    // survive being written.
    EXPECT_EQ(readDate(shift.toJson()["opened_at"])->toMSecsSinceEpoch(), shift.openedAt.toMSecsSinceEpoch());
}

TEST(ShiftSummary, ReadsNestedTotalsAndSumsOtherMethods) {
    const auto s = ShiftSummary::fromJson(parse(R"({
        "opening_float_minor": 1000, "sales": {"orders": 3, "total_minor": 10000},
        "by_method": [{"method": "cash", "total_minor": 5000, "count": 2},
                      {"method": "card", "total_minor": 3000}, {"method": "transfer", "total_minor": 2000}],
        "refunds": {"count": 1, "total_minor": 400}, "voids": null,
        "cashiers": [{"employee_id": "e1", "name": "Ana", "orders": 3, "total_minor": 10000}],
        "credit": {"sales_count": 1, "sold_minor": 700}, "credit_payments": {"count": 2, "total_minor": 900},
        "transfers": {"with_proof": 1, "without_proof": 2}, "tips_minor": 300, "deposits_applied_minor": 50})"));
    EXPECT_EQ(s.salesOrders, 3);
    EXPECT_EQ(s.refundsTotalMinor, 400);
    // The voids group is null in the input and reads as zeros instead of failing.
    EXPECT_EQ(s.voidsCount, 0);
    // at() throws on an empty list, which fails the test instead of reading past the end.
    EXPECT_EQ(s.cashiers.at(0).name, "Ana");
    EXPECT_EQ(s.credit.soldMinor, 700);
    EXPECT_EQ(s.creditPayments.totalMinor, 900);
    EXPECT_EQ(s.transfers.withoutProof, 2);
    // Card 3000 and transfer 2000 make up the 5000.
    EXPECT_EQ(s.otherMethodsMinor(), 5000);
    EXPECT_EQ(MethodTotal::fromJson(parse(R"({"method": "ovra_pay"})")).method, PayMethod::ovraPay);
}

struct DayCase {
    const char *name;
    const char *item;
    std::optional<QDate> day;  // nothing: the item is skipped
    // Not looked at when day is nothing, because the test returns before it compares totals.
    std::int64_t total;
};
class ReportDay : public ::testing::TestWithParam<DayCase> {};
TEST_P(ReportDay, ReadsTheWrittenCalendarDay) {
    const auto &c = GetParam();
    Json report = Json::object();
    // The trailing 7 is not an object and has to be dropped in each case, so a good item leaves a
    // list of one and a bad item an empty list.
    report["by_day"] = Json::array({parse(c.item), 7});
    const auto r = TodayReport::fromJson(report);
    if (!c.day) {
        EXPECT_TRUE(r.byDay.empty());
        return;
    }
    ASSERT_EQ(r.byDay.size(), 1u);
    // The day is taken as written, with no change of time zone. 2024-05-02T00:30+14:00 is 10:30 on
    // 1 May in UTC, yet it must stay 2 May.
    EXPECT_EQ(r.byDay[0].date, *c.day);
    EXPECT_EQ(r.byDay[0].totalMinor, c.total);
}
// Dates may also be a compact number, so 20240501 is 1 May 2024, while a word or a missing date
// skips the item. A missing total reads as 0 and a total given as text, "1500", as 1500.
INSTANTIATE_TEST_SUITE_P(
    TodayReport, ReportDay,
    ::testing::Values(
        DayCase{"date_only", R"({"date": "2024-05-01", "total_minor": 100})", QDate(2024, 5, 1), 100},
        DayCase{"late_utc_keeps_its_day", R"({"date": "2024-05-01T23:30:00Z"})", QDate(2024, 5, 1), 0},
        DayCase{"early_offset_keeps_its_day", R"({"date": "2024-05-02T00:30:00+14:00"})", QDate(2024, 5, 2), 0},
        DayCase{"word_skipped", R"({"date": "tomorrow"})", std::nullopt, 0},
        DayCase{"missing_skipped", R"({"total_minor": 5})", std::nullopt, 0},
        DayCase{"compact_number", R"({"date": 20240501})", QDate(2024, 5, 1), 0},
        DayCase{"text_total", R"({"date": "2024-05-01", "total_minor": "1500"})", QDate(2024, 5, 1), 1500}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TodayReport, ReadsTotalsListsAndCredit) {
    const auto r = TodayReport::fromJson(parse(R"({"date": "2024-05-01",
        "totals": {"sales": 9000, "orders": 3, "average_minor": 3000, "tax_minor": 1372},
        "by_hour": [{"hour": 9, "total_minor": 4000, "orders": 1}],
        "top_products": [{"product_id": "p", "name": "Arroz", "quantity": 4, "total_minor": 2000}],
        "methods": [{"method": "card", "total_minor": 9000}],
        "credit": {"sold_minor": 100, "collected_minor": 50}})"));
    // This total is read from the key "sales", without the _minor ending that the average's key
    // has.
    EXPECT_EQ(r.salesMinor, 9000);
    EXPECT_EQ(r.averageMinor, 3000);
    // The item's order count plays no part in the comparison: hour 9 with 4000 is the whole
    // expected bar.
    EXPECT_EQ(r.byHour.at(0), (HourBar{9, 4000}));
    EXPECT_EQ(r.topProducts.at(0).quantity, 4);
    EXPECT_EQ(r.methods.at(0).method, PayMethod::card);
    EXPECT_EQ(r.credit.collectedMinor, 50);
}

}  // namespace
}  // namespace ovra

// The plain rules of the reports screens: chart bars and labels, figure cards, share bars, the professionals'
// rows, the change history's lines, the payout form's checks and the PDF's file name.

#include "features/reports/reports_rules.h"

#include "core/ui_rules/calendar_rules.h"
#include "core/ui_rules/pay_plan_rules.h"
#include "l10n/app_localizations.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>

namespace ovra::test {
namespace {

using namespace Qt::StringLiterals;

// Both languages are at hand because wording and spacing differ between them: the same plan share
// reads "50% services" in English and "50 % servicios" in Spanish.
const AppLocalizationsEn kEn;
const AppLocalizationsEs kEs;

// Makes consecutive days, each with one order and the same total, and lets buildRangeBars decide
// the grouping. A count of 5 comes back as one bar per day, while 32 comes back as week bars, so
// the count chosen by a test also chooses the kind of bar it gets.
std::vector<RangeBar> dailyBars(QDate first, int count, std::int64_t total = 100) {
    std::vector<DayBar> days;
    for (int i = 0; i < count; ++i) days.push_back({first.addDays(i), total, 1});
    return buildRangeBars(days);
}

// ---- The chart

struct LabelCase {
    const char *name;
    int bars;
    // Indexes of the bars expected to carry a label, in the order in which chartLabels yields
    // them.
    std::vector<int> labelled;
};
class ChartLabelStride : public ::testing::TestWithParam<LabelCase> {};
TEST_P(ChartLabelStride, LabelsEveryNthBar) {
    const auto &c = GetParam();
    std::vector<RangeBar> bars;
    // The bars are made by hand, not through dailyBars, because buildRangeBars would group 32 days
    // into five week bars and the 32 case would no longer test 32 bars.
    for (int i = 0; i < c.bars; ++i) bars.push_back({QDate(2024, 5, 2).addDays(i), QDate(2024, 5, 2).addDays(i), 1, 1});
    std::vector<int> got;
    // Only the positions are compared here; the label texts depend on the date and have their own
    // tests below.
    for (const auto &[index, text] : chartLabels(bars, kEn)) got.push_back(index);
    EXPECT_EQ(got, c.labelled);
}
// The counts sit at the points where the step changes: every bar up to 8, every second from 9 to
// 16, every fifth from 17 to 31, and every fourth at 32. Counting starts at bar 0, so 17 bars with
// a step of 5 give 0, 5, 10 and 15, and the last bar gets a label only when the step lands on it,
// as with 31.
INSTANTIATE_TEST_SUITE_P(Chart, ChartLabelStride,
                         ::testing::Values(LabelCase{"none", 0, {}},
                                           LabelCase{"eight_every_bar", 8, {0, 1, 2, 3, 4, 5, 6, 7}},
                                           LabelCase{"nine_every_second", 9, {0, 2, 4, 6, 8}},
                                           LabelCase{"sixteen_every_second", 16, {0, 2, 4, 6, 8, 10, 12, 14}},
                                           LabelCase{"seventeen_every_fifth", 17, {0, 5, 10, 15}},
                                           LabelCase{"thirty_one_every_fifth", 31, {0, 5, 10, 15, 20, 25, 30}},
                                           LabelCase{"thirty_two_every_fourth", 32, {0, 4, 8, 12, 16, 20, 24, 28}}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Chart, ThirtyTwoDaysGroupIntoWeeksFromAWednesdayWithALongFirstLabel) {
    // 2024-05-01 is a Wednesday: the first bar runs Wednesday to Sunday.
    const auto bars = dailyBars(QDate(2024, 5, 1), 32);
    // The bars are 1 to 5 May, 6 to 12, 13 to 19, 20 to 26, and 27 May to 1 June. Weeks end on
    // Sunday, so both the first and the last bar can be shorter than seven days.
    ASSERT_EQ(bars.size(), 5u);  // 1 May to 1 June
    EXPECT_EQ(bars[0].to, QDate(2024, 5, 5));
    const auto labels = chartLabels(bars, kEn);
    EXPECT_EQ(labels.at(0), shortDay(kEn, QDate(2024, 5, 1)));
    // A bar that spans several days is titled with its two ends. A bar of one day, as in the next
    // check, gets the weekday and a single date instead.
    EXPECT_EQ(barTitle(bars[0], kEn), u"1 May – 5 May"_s);
    EXPECT_EQ(barTitle(dailyBars(QDate(2024, 5, 1), 1)[0], kEn), u"Wed 1 May"_s);
}

// Five bars are few enough for each one to be labelled, so the indexes follow the days: 0 is 29
// April, 2 is 1 May and 3 is 2 May. The month is named where it begins, not on the first bar of
// the chart.
TEST(Chart, ADayLabelIsTheDayNumberUnlessItIsTheFirstOfAMonth) {
    const auto bars = dailyBars(QDate(2024, 4, 29), 5);
    const auto labels = chartLabels(bars, kEs);
    EXPECT_EQ(labels.at(0), u"29"_s);
    EXPECT_EQ(labels.at(2), u"1 may"_s);
    EXPECT_EQ(labels.at(3), u"2"_s);
}

TEST(Chart, TheBestBarIsTheFirstWithTheLargestTotal) {
    std::vector<RangeBar> bars = dailyBars(QDate(2024, 5, 1), 4, 0);
    // No bars gives no index at all, which keeps an empty chart apart from one whose totals are
    // all zero.
    EXPECT_EQ(bestBarIndex({}), std::nullopt);
    EXPECT_EQ(bestBarIndex(bars), 0);  // all zero: bar 0
    // Bars 1 and 3 tie at 500, so a later bar must be strictly larger to take the place of an
    // earlier one.
    bars[1].totalMinor = 500;
    bars[3].totalMinor = 500;
    EXPECT_EQ(bestBarIndex(bars), 1);  // equal best totals: the earliest
}

struct TapCase {
    const char *name;
    double x;
    double width;
    int count;
    int index;
};
class ChartTap : public ::testing::TestWithParam<TapCase> {};
TEST_P(ChartTap, PicksTheBarUnderTheTap) {
    const auto &c = GetParam();
    EXPECT_EQ(barIndexAt(c.x, c.width, c.count), c.index);
}
// Seven bars in a width of 700 give slots of 100, so x = 350 falls in slot 3. At x = 700 the plain
// division gives 7, one past the last bar, so the result has to be held at 6. A tap left of the
// chart is held at 0 in the same way.
INSTANTIATE_TEST_SUITE_P(Chart, ChartTap,
                         ::testing::Values(TapCase{"left_edge", 0, 700, 7, 0}, TapCase{"middle", 350, 700, 7, 3},
                                           TapCase{"right_edge", 700, 700, 7, 6},
                                           TapCase{"past_the_right", 900, 700, 7, 6},
                                           TapCase{"before_the_left", -20, 700, 7, 0}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Chart, TappingTheSelectedBarClearsIt) {
    // The first argument is the current selection and the second the bar just tapped; the result
    // is the new selection. Tapping another bar moves the selection straight to it, with no empty
    // state in between.
    EXPECT_EQ(tapBar(std::nullopt, 2), 2);
    EXPECT_EQ(tapBar(2, 4), 4);
    EXPECT_EQ(tapBar(4, 4), std::nullopt);
}

struct HeightCase {
    const char *name;
    std::int64_t value;
    std::int64_t max;
    double height;
};
class BarHeight : public ::testing::TestWithParam<HeightCase> {};
TEST_P(BarHeight, ScalesToTheRoomWithAFloorOfThree) {
    const auto &c = GetParam();
    // The room is 150 in each case, yet the largest bar takes 120 of it, so the expected heights
    // are fractions of 120.
    EXPECT_DOUBLE_EQ(barHeight(c.value, 1000, 150), c.height);
}
// Half of the largest gives 60. A value of 1 in 1000 would be 0.12 high and is raised to 3 so that
// it can still be seen, and a negative value gets the same 3. Exactly zero stays at 0, so an empty
// day shows no bar. A value above the given largest is stopped at 128, which keeps it inside the
// room.
INSTANTIATE_TEST_SUITE_P(Chart, BarHeight,
                         ::testing::Values(HeightCase{"zero", 0, 1000, 0}, HeightCase{"largest", 1000, 1000, 120},
                                           HeightCase{"half", 500, 1000, 60}, HeightCase{"tiny", 1, 1000, 3},
                                           HeightCase{"negative", -400, 1000, 3},
                                           HeightCase{"above_the_largest", 5000, 1000, 128}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Chart, HourBarsStandOnTheBaseLineInTheirSlots) {
    // Hours 30 and -1 lie outside the day and are left out. They must not count towards the
    // largest value either: with 999 as the largest, the bar for 9 o'clock would not reach its
    // full height below.
    const auto values = hourValues({{9, 100}, {9, 400}, {12, 200}, {30, 999}, {-1, 5}});
    EXPECT_EQ(values[9], 400);  // a later entry for the same hour replaces an earlier one
    EXPECT_EQ(values[12], 200);
    const auto rects = hourBarRects(values, 240, 170);
    ASSERT_EQ(rects.size(), 24u);
    // A width of 240 over 24 hours gives slots of 10. Each bar leaves 1.8 free on both sides,
    // which makes it 6.4 wide, and hour 9 starts at 90 + 1.8.
    EXPECT_DOUBLE_EQ(rects[9].left(), 9 * 10 + 1.8);
    EXPECT_DOUBLE_EQ(rects[9].width(), 6.4);
    EXPECT_DOUBLE_EQ(rects[9].bottom(), 148);
    // The largest hour, 400, takes the full 140 above the base line at 148, and 200 takes half of
    // that.
    EXPECT_DOUBLE_EQ(rects[9].height(), 140);
    EXPECT_DOUBLE_EQ(rects[12].height(), 70);
    // An hour without sales still has a rectangle, of height 0, so the index into the list remains
    // the hour.
    EXPECT_DOUBLE_EQ(rects[0].height(), 0);
    const auto days = dayBarRects({0, 50, 100}, 300, 150);
    // Three days in 300 give slots of 100, with 16 free on each side of a bar 68 wide. Heights
    // follow the daily rule: in a room of 150 the largest is 120.
    EXPECT_DOUBLE_EQ(days[1].left(), 100 + 16);
    EXPECT_DOUBLE_EQ(days[1].width(), 68);
    EXPECT_DOUBLE_EQ(days[2].height(), 120);
    EXPECT_TRUE(dayBarRects({}, 300, 150).empty());
    // The corner radius is 3 for an ordinary bar and shrinks with a very narrow one, so that a bar
    // of width 1 gets 1.
    EXPECT_DOUBLE_EQ(dayBarRadius(68), 3);
    EXPECT_DOUBLE_EQ(dayBarRadius(1), 1);
}

// ---- The sales body

TEST(SalesBody, FigureCardsFollowTaxAndCredit) {
    TodayReport report;
    report.salesMinor = 150000;
    report.orders = 3;
    report.averageMinor = 50000;
    // Cards are compared by key, which keeps the check apart from the language and the amounts.
    auto keys = [](const std::vector<FigureCard> &cards) {
        QStringList out;
        for (const auto &c : cards) out << c.key;
        return out;
    };
    // With no tax, and credit switched off and unused, the tax and credit cards are left out and
    // three remain.
    EXPECT_EQ(keys(figureCards(report, showCreditCards(report, false), u"DOP"_s)),
              (QStringList{u"figure-sold"_s, u"figure-orders"_s, u"figure-average"_s}));
    // One minor unit of tax is enough to bring in the tax card: three basic cards, one for tax and
    // two for credit make six.
    report.taxMinor = 1;
    report.credit.collectedMinor = 500;
    const auto cards = figureCards(report, showCreditCards(report, false), u"DOP"_s);
    EXPECT_EQ(cards.size(), 6u);  // credit off but something collected: both credit cards
    // Only 500 was collected, so the other credit card stands at zero. It is shown all the same,
    // because the two credit cards come and go together.
    EXPECT_EQ(cards[4].value, u"RD$0.00"_s);
    EXPECT_EQ(cards[1].value, u"3"_s);
}

TEST(SalesBody, ShareBarsAreClampedAndEmptyWhenNothingSold) {
    // The largest product total is zero here, so dividing by it has to be avoided; each share is
    // 0.
    EXPECT_EQ(productFractions({{u"a"_s, {}, 1, 0}, {u"b"_s, {}, 1, 0}}), (std::vector<double>{0, 0}));
    // Products are measured against the best seller, not the sum: 400 is the full bar and 100 is a
    // quarter of it. A product with more returned than sold, at -50, is held at 0 because a bar
    // cannot have a negative length.
    EXPECT_EQ(productFractions({{u"a"_s, {}, 1, 400}, {u"b"_s, {}, 1, 100}, {u"c"_s, {}, 1, -50}}),
              (std::vector<double>{1, 0.25, 0}));
    EXPECT_EQ(methodFractions({{PayMethod::cash, 0}, {PayMethod::card, 0}}), (std::vector<double>{0, 0}));
    // Payment methods are measured against the sum instead: 300 of 400 is 0.75, and the shares add
    // up to 1.
    EXPECT_EQ(methodFractions({{PayMethod::cash, 300}, {PayMethod::card, 100}}), (std::vector<double>{0.75, 0.25}));
    EXPECT_EQ(statColumns(640), 4);
    EXPECT_EQ(statColumns(639), 2);
    // Four cards of 152 take 608 of the 640, which leaves 32 for the space between them.
    EXPECT_EQ(statCardWidth(640, 4), 152);
}

// ---- The professionals

StaffReportRow staffRow(const char *id, std::int64_t services, std::int64_t products) {
    StaffReportRow r;
    r.id = QString::fromLatin1(id);
    r.servicesGrossMinor = services;
    r.productsGrossMinor = products;
    return r;
}

TEST(Professionals, RowsSortByGrossKeepingTheServersOrderForTies) {
    // Gross is services plus products, so a, c and d all come to 100 and tie behind b with 300.
    // The sort must be stable for them to keep the order in which they arrived.
    const auto sorted =
        sortedStaffRows({staffRow("a", 100, 0), staffRow("b", 300, 0), staffRow("c", 50, 50), staffRow("d", 0, 100)});
    QStringList ids;
    for (const auto &r : sorted) ids << r.id;
    EXPECT_EQ(ids, (QStringList{u"b"_s, u"a"_s, u"c"_s, u"d"_s}));
}

TEST(Professionals, PendingPillByItsSign) {
    // Zero means settled. A negative pending amount means the professional owes the business: the
    // word "Owes" carries the sign, so -1500 is written as RD$15.00 with no minus.
    EXPECT_EQ(pendingLook(kEn, 0, u"DOP"_s), (PendingLook{StatusTone::success, u"check"_s, u"Up to date"_s}));
    EXPECT_EQ(pendingLook(kEn, -1500, u"DOP"_s).label, u"Owes RD$15.00"_s);
    EXPECT_EQ(pendingLook(kEn, -1500, u"DOP"_s).tone, StatusTone::danger);
    EXPECT_EQ(pendingLook(kEs, 2500, u"DOP"_s).label, u"Pendiente RD$25.00"_s);
}

TEST(Professionals, MetaLineCountsServicesAndProducts) {
    StaffReportRow row;
    // With neither services nor products the line still says "0 services". Once there are
    // products, as in the next check, an empty services part is dropped.
    EXPECT_EQ(staffMetaLine(kEn, row), u"Commission · 0 services"_s);
    row.productsCount = 2;
    EXPECT_EQ(staffMetaLine(kEn, row), u"Commission · 2 products"_s);
    row.servicesCount = 1;
    row.payModel = PayModel::chairRent;
    EXPECT_EQ(staffMetaLine(kEs, row), u"Renta de silla · 1 servicio · 2 productos"_s);
    EXPECT_EQ(unassignedText(kEn, 1, 20000, u"DOP"_s), u"1 service without a professional · RD$200.00"_s);
    StaffPayout payout;
    payout.periodFrom = u"2024-05-01"_s;
    payout.periodTo = u"2024-05-07"_s;
    payout.amountMinor = 100000;
    // The period is printed as the ISO text held in the payout, in no particular language, which
    // is why overlapLine takes no localizations.
    EXPECT_EQ(overlapLine(payout, u"DOP"_s), u"2024-05-01 – 2024-05-07 · RD$1,000.00"_s);
}

TEST(Professionals, PlanLabels) {
    // Shares are in hundredths of a percent, so 5000 is 50% and 1250 is 12.5%. The fixed amount is
    // in minor units and is 0 for a plan on commission alone.
    StaffPlan plan{PayModel::commission, 5000, 1250, 0, FixedPeriod::monthly};
    EXPECT_EQ(planLabel(kEn, plan), u"Commission · 50% services · 12.5% products"_s);
    EXPECT_EQ(planLabel(kEs, plan), u"Comisión · 50 % servicios · 12.5 % productos"_s);
    plan = {PayModel::chairRent, 0, 0, 800000, FixedPeriod::weekly};
    EXPECT_EQ(planLabel(kEn, plan), u"Chair rent · RD$8,000.00 Weekly"_s);
    // The product share is 0 here and is left out of the label, while the fixed amount and its
    // period come first.
    plan = {PayModel::salaryCommission, 3000, 0, 1500000, FixedPeriod::biweekly};
    EXPECT_EQ(planLabel(kEs, plan), u"Sueldo RD$15,000.00 Quincenal + 30 % servicios"_s);
}

TEST(Professionals, SummaryRowsFollowThePlanAndTheFigures) {
    StaffReportDetail d;
    // The services row is present even at 0, but the products row appears only when products have
    // a gross amount.
    d.summary.servicesCount = 0;
    d.summary.refundsShareMinor = 300;
    d.summary.fixedMinor = 5000;
    d.plan.payModel = PayModel::chairRent;
    auto kinds = [](const std::vector<SummaryRow> &rows) {
        std::vector<SummaryRowKind> out;
        for (const auto &r : rows) out.push_back(r.kind);
        return out;
    };
    const auto rows = summaryRows(kEn, d);
    using K = SummaryRowKind;
    EXPECT_EQ(kinds(rows),
              (std::vector<K>{K::services, K::commission, K::returns, K::tips, K::rent, K::total, K::paid}));
    EXPECT_EQ(rows[0].label, u"0 services"_s);
    // Returns and rent are taken off the pay, so the positive 300 and 5000 turn negative in their
    // rows.
    EXPECT_EQ(rows[2].amountMinor, -300);
    EXPECT_EQ(rows[4].amountMinor, -5000);
    // The refund share may arrive with either sign. Both 300 and -300 must end as -300, so the row
    // cannot simply flip the sign.
    d.summary.refundsShareMinor = -300;
    // The gross amount decides whether the products row appears, not the count, which is still 0;
    // hence the label "0 productos vendidos".
    d.summary.productsGrossMinor = 1;
    d.plan.payModel = PayModel::salaryCommission;
    const auto again = summaryRows(kEs, d);
    EXPECT_EQ(kinds(again), (std::vector<K>{K::services, K::products, K::commission, K::returns, K::tips, K::salary,
                                            K::total, K::paid}));
    EXPECT_EQ(again[1].label, u"0 productos vendidos"_s);
    EXPECT_EQ(again[3].amountMinor, -300);
    // The note applies to the plan with a fixed salary and not to commission alone, where there is
    // no fixed part to divide over a period.
    EXPECT_TRUE(showsProrationNote(d.plan));
    d.plan.payModel = PayModel::commission;
    EXPECT_FALSE(showsProrationNote(d.plan));
}

// ---- The change history

StaffAuditEntry auditEntry(const char *action, std::optional<Json> before, std::optional<Json> after) {
    StaffAuditEntry e;
    e.id = u"a1"_s;
    e.action = QString::fromLatin1(action);
    // The time is written in the 24-hour clock and shown by auditMeta as 2:05 PM.
    e.createdAt = QDateTime(QDate(2024, 5, 3), QTime(14, 5));
    e.before = std::move(before);
    e.after = std::move(after);
    return e;
}

TEST(ChangeHistory, TitlesIconsAndDetails) {
    // An action that the rules do not know shows its raw name and the general history icon, so the
    // entry still appears in the list.
    EXPECT_EQ(auditTitle(kEn, auditEntry("mystery_thing", {}, {})), u"mystery_thing"_s);
    EXPECT_EQ(auditIcon(auditEntry("mystery_thing", {}, {})), u"history"_s);
    // One action has several titles; the "kind" in the after data picks between them.
    EXPECT_EQ(auditTitle(kEs, auditEntry("self_attribution", {}, Json{{"kind", "tip"}})),
              u"Se quedó una propina siendo cajero y barbero"_s);
    EXPECT_EQ(auditTitle(kEn, auditEntry("self_attribution", {}, Json{{"kind", "product"}})),
              u"Kept a product as cashier and barber"_s);

    // A JSON null for the name is different from no before data at all: it says that the sale
    // belonged to nobody, and it is shown with that word.
    StaffAuditEntry moved =
        auditEntry("attribution_corrected", Json{{"staff_name", nullptr}}, Json{{"staff_name", "Carla"}});
    moved.orderNumber = u"V-1042"_s;
    moved.staffName = u"Carla"_s;
    EXPECT_EQ(auditDetail(kEn, moved, false, u"DOP"_s), u"Sale V-1042 · from Nobody to Carla"_s);
    // The third argument puts the professional's name in front, for a list that mixes several
    // people.
    EXPECT_EQ(auditDetail(kEn, moved, true, u"DOP"_s), u"Carla · Sale V-1042 · from Nobody to Carla"_s);

    EXPECT_EQ(
        auditDetail(kEn, auditEntry("payout_voided", Json{{"amount_minor", 2500}}, Json::object()), false, u"DOP"_s),
        u"RD$25.00"_s);
    // The amount is text here, not a number, so it is not converted and the detail stays empty.
    EXPECT_EQ(auditDetail(kEn, auditEntry("payout_voided", {}, Json{{"amount_minor", "2500"}}), false, u"DOP"_s),
              QString());

    StaffAuditEntry bare = auditEntry("plan_changed", {}, {});
    EXPECT_EQ(auditMeta(kEn, bare), u"3 May 2024 · 2:05 PM"_s);
    bare.actorName = u"Ana"_s;
    bare.approverName = u"Luis"_s;
    // The first two parts, date and time, are skipped so that only the names after them are
    // compared.
    EXPECT_EQ(auditMeta(kEs, bare).section(u" · "_s, 2), u"por Ana · aprobó Luis"_s);
}

// ---- Server amounts at the 64-bit ends: shown at the limit or exactly, never wrapped to the other sign

constexpr std::int64_t kMin64 = std::numeric_limits<std::int64_t>::min();
// The lowest value is one unit further from zero than the highest, so negating it does not fit in
// 64 bits. The tests below depend on that gap.
constexpr std::int64_t kMax64 = std::numeric_limits<std::int64_t>::max();

TEST(AmountsAtTheLimits, ShareBarsAndRowOrderUseTheWholeSums) {
    // The sum of these two does not fit in 64 bits, yet each share must still be exactly half of
    // it.
    EXPECT_EQ(methodFractions({{PayMethod::cash, kMax64}, {PayMethod::card, kMax64}}), (std::vector<double>{0.5, 0.5}));
    // Wrapped 64-bit sums would give 0 for "low" and -2 for "high", and the order would become
    // one, low, high.
    const auto sorted =
        sortedStaffRows({staffRow("low", kMin64, kMin64), staffRow("one", 1, 0), staffRow("high", kMax64, kMax64)});
    QStringList ids;
    for (const auto &r : sorted) ids << r.id;
    EXPECT_EQ(ids, (QStringList{u"high"_s, u"one"_s, u"low"_s}));
    // Two days of one week in a report of more than 31 days: their bar holds at the limit.
    std::vector<DayBar> days;
    // 1 April 2024 is a Monday, so the two full days share the first week. The other 30 days are
    // zero and are there to bring on the grouping into weeks.
    for (int i = 0; i < 32; ++i) days.push_back({QDate(2024, 4, 1).addDays(i), i < 2 ? kMax64 : 0, i < 2 ? kMax64 : 0});
    const std::vector<RangeBar> weeks = buildRangeBars(days);
    EXPECT_EQ(weeks.front().totalMinor, kMax64);
    EXPECT_EQ(weeks.front().orders, kMax64);
}

TEST(AmountsAtTheLimits, OwedAndTakenOffAmountsKeepTheirSize) {
    // The size of the lowest value, 9,223,372,036,854,775,808 minor units, is written out exactly
    // even though no positive 64-bit number can hold it.
    EXPECT_EQ(pendingLook(kEn, kMin64, u"DOP"_s).label, u"Owes RD$92,233,720,368,547,758.08"_s);
    EXPECT_EQ(moneyWithoutSign(kMin64, u"DOP"_s), u"RD$92,233,720,368,547,758.08"_s);
    StaffReportDetail d;
    d.plan.payModel = PayModel::chairRent;
    d.summary.refundsShareMinor = kMin64;
    d.summary.fixedMinor = kMin64;
    d.summary.paidMinor = kMin64;
    // Amounts are gathered by kind so that the check does not depend on the order of the rows. A
    // missing row would read as 0 and fail.
    std::map<SummaryRowKind, std::int64_t> amounts;
    for (const SummaryRow &row : summaryRows(kEn, d)) amounts[row.kind] = row.amountMinor;
    // Returns are already negative and keep their value. Rent and paid have their sign turned,
    // which would overflow, so they stop at the highest value.
    EXPECT_EQ(amounts[SummaryRowKind::returns], kMin64);
    EXPECT_EQ(amounts[SummaryRowKind::rent], kMax64);
    EXPECT_EQ(amounts[SummaryRowKind::paid], kMax64);
    // An amount in the history beyond 64 bits shows none rather than a cast one.
    EXPECT_EQ(auditDetail(kEn, auditEntry("payout_voided", {}, Json{{"amount_minor", 1e300}}), false, u"DOP"_s),
              QString());
}

// ---- The payout form

TEST(PayoutForm, StartsWithThePendingAmountWithoutCommas) {
    // 123456789 minor units become 1234567.89, plain text that fits an amount field.
    EXPECT_EQ(payoutStartText(123456789), u"1234567.89"_s);
    // With nothing pending, or with the professional owing, there is no sensible amount to offer
    // and the field starts empty.
    EXPECT_EQ(payoutStartText(0), QString());
    EXPECT_EQ(payoutStartText(-1500), QString());
}

TEST(PayoutForm, DefaultMethodFollowsTheShiftAndThePermission) {
    // The cash register is the default only when both flags hold; if either is missing, the
    // default falls back to plain cash. A method already chosen is kept, as the last check shows.
    EXPECT_EQ(payoutMethodOf(std::nullopt, true, true), PayoutMethod::cashRegister);
    EXPECT_EQ(payoutMethodOf(std::nullopt, false, true), PayoutMethod::cash);
    EXPECT_EQ(payoutMethodOf(std::nullopt, true, false), PayoutMethod::cash);
    EXPECT_EQ(payoutMethodOf(PayoutMethod::transfer, true, true), PayoutMethod::transfer);
}

struct PayoutCase {
    const char *name;
    const char *amount;
    const char *note;
    std::int64_t pending;
    PayoutMethod method;
    bool shiftOpen;
    bool canSave;
    // Names one cause only: a form can be refused with this false, as with a zero amount or a
    // register payout without a shift.
    bool reasonMissing;
};
class PayoutChecks : public ::testing::TestWithParam<PayoutCase> {};
TEST_P(PayoutChecks, DecidesWhetherTheFormMaySave) {
    const auto &c = GetParam();
    const PayoutCheck check =
        checkPayout(QString::fromUtf8(c.amount), QString::fromUtf8(c.note), c.pending, c.method, c.shiftOpen);
    EXPECT_EQ(check.canSave(), c.canSave);
    EXPECT_EQ(check.reasonMissing, c.reasonMissing);
}
// A reason is needed once the amount passes what is pending. 1500.00 equals the 150000 pending and
// needs none, while 2000 does. The reason must have at least three characters after trimming, so
// "ab " is too short and "abc" is enough. With nothing pending, or a negative balance, even 10 is
// over the limit. The register needs an open shift whatever the amount.
INSTANTIATE_TEST_SUITE_P(
    PayoutForm, PayoutChecks,
    ::testing::Values(
        PayoutCase{"exactly_pending", "1500.00", "", 150000, PayoutMethod::cash, false, true, false},
        PayoutCase{"zero", "0", "", 150000, PayoutMethod::cash, false, false, false},
        PayoutCase{"unparsable", "12,5x", "", 150000, PayoutMethod::cash, false, false, false},
        PayoutCase{"empty", "", "", 150000, PayoutMethod::cash, false, false, false},
        PayoutCase{"over_pending_short_reason", "2000", "ab ", 150000, PayoutMethod::cash, false, false, true},
        PayoutCase{"over_pending_with_reason", "2000", "abc", 150000, PayoutMethod::cash, false, true, false},
        PayoutCase{"nothing_pending_needs_reason", "10", "", 0, PayoutMethod::cash, false, false, true},
        PayoutCase{"owing_needs_reason", "10", "", -1500, PayoutMethod::transfer, false, false, true},
        PayoutCase{"register_without_shift", "10", "", 150000, PayoutMethod::cashRegister, false, false, false},
        PayoutCase{"register_with_shift", "10", "", 150000, PayoutMethod::cashRegister, true, true, false}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- The PDF's file name

struct FileNameCase {
    const char *name;
    const char *person;
    const char *expected;
};
class PdfFileName : public ::testing::TestWithParam<FileNameCase> {};
TEST_P(PdfFileName, FoldsTheNameIntoASlug) {
    const auto &c = GetParam();
    EXPECT_EQ(staffPdfFileName(u"reporte"_s, QString::fromUtf8(c.person), QDate(2024, 5, 1), QDate(2024, 5, 31)),
              QString::fromUtf8(c.expected));
}
// Letters are lowered and known accents folded, and a run of other characters becomes one dash, so
// two spaces give a single dash. A letter outside the folding, such as ç, counts as one of those
// others. Dashes at the ends are dropped, which turns "../../etc/x" into "etc-x" with no path
// separator left. A name made of emoji alone gives an empty slug, seen as two dashes in a row.
INSTANTIATE_TEST_SUITE_P(
    Pdf, PdfFileName,
    ::testing::Values(FileNameCase{"accents_and_enye", "ÑANDÚ ÁRBOL", "reporte-nandu-arbol-2024-05-01-2024-05-31.pdf"},
                      FileNameCase{"double_space", "Año  Nuevo", "reporte-ano-nuevo-2024-05-01-2024-05-31.pdf"},
                      FileNameCase{"only_emoji", "😀😀", "reporte--2024-05-01-2024-05-31.pdf"},
                      FileNameCase{"unfolded_letter", "Façade", "reporte-fa-ade-2024-05-01-2024-05-31.pdf"},
                      FileNameCase{"path_parts", "../../etc/x", "reporte-etc-x-2024-05-01-2024-05-31.pdf"}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ovra::test

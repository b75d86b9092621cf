/*
 * Checks the staff records: pay plans, the signed-in person and session, roster locks, device
 * pairing, paged reports, the audit list and tips. JSON literals are read through fromJson, and
 * plans and tips are also written back to show where writing differs from reading. The paging test
 * builds on itself, joining a first page with a second and then with an empty one. Several checks
 * fix which member wins when a value can arrive in two places or under two names.
 */
#include "core/models/staff.h"
#include "core/models/staff_report.h"
#include "model_json.h"

#include <gtest/gtest.h>

namespace ovra {
namespace {

using test::parse;

TEST(StaffPlan, RoundTripsAndZeroesTheFixedAmountUnderCommission) {
    const StaffPlan rent{PayModel::chairRent, 4000, 1000, 5000, FixedPeriod::biweekly};
    // Exact text, so the enum spellings chair_rent and biweekly and the order of members are fixed
    // along with the numbers.
    EXPECT_EQ(rent.toJson().dump(), R"({"pay_model":"chair_rent","service_share_bp":4000,"product_share_bp":1000,)"
                                    R"("fixed_amount_minor":5000,"fixed_period":"biweekly"})");
    EXPECT_EQ(StaffPlan::fromJson(rent.toJson()), rent);

    const auto commission = StaffPlan::fromJson(parse(R"({"pay_model": "commission", "fixed_amount_minor": 5000})"));
    // Reading keeps the 5000 even though the plan is pure commission; the zero appears when the
    // plan is written. That is why switching the same plan to salaryCommission below writes 5000
    // again.
    EXPECT_EQ(commission.fixedAmountMinor, 5000);
    EXPECT_EQ(commission.toJson()["fixed_amount_minor"], 0);
    EXPECT_EQ(commission.copyWith(PayModel::salaryCommission).toJson()["fixed_amount_minor"], 5000);
    // Equal plans must hash alike, or a QHash or QSet keyed by plans would miss entries that are
    // there.
    EXPECT_EQ(qHash(rent), qHash(StaffPlan::fromJson(rent.toJson())));
}

TEST(StaffMe, ReadsOwnerFromEitherLevelOnlyWhenJsonTrue) {
    EXPECT_TRUE(StaffMe::fromJson(parse(R"({"is_owner": true})")).isOwner);
    EXPECT_TRUE(StaffMe::fromJson(parse(R"({"employee": {"is_owner": true}})")).isOwner);
    // Neither the text "true" nor the number 1 makes an owner, at either level.
    EXPECT_FALSE(StaffMe::fromJson(parse(R"({"is_owner": "true", "employee": {"is_owner": 1}})")).isOwner);

    const auto session = StaffSession::fromJson(parse(R"({
        "token": "tok", "expires_at": "2024-05-01T14:00:00Z",
        "me": {"employee": {"id": "e1", "name": "Ana", "photo_url": null},
               "permissions": ["pos.sell", "pos.void", "pos.sell", 4],
               "device": {"id": "d1", "name": "Caja", "idle_timeout_min": 5},
               "business": {"name": "Barbería", "currency_code": "DOP"}}})"));
    EXPECT_EQ(session.token, "tok");
    // The id sits in the nested employee object, not directly under "me".
    EXPECT_EQ(session.me.id, "e1");
    // The repeated pos.sell collapses in the set and the number 4 is skipped.
    EXPECT_EQ(session.me.permissions, (std::set<QString>{"pos.sell", "pos.void"}));
    EXPECT_EQ(session.me.device, (StaffDevice{"Caja", 5}));
}

TEST(RosterEntry, LockedOnlyStrictlyBeforeTheLockEnds) {
    const auto entry = RosterEntry::fromJson(parse(R"({"id": "1", "locked_until": "2024-05-01T14:00:00Z"})"));
    const QDateTime until = *entry.lockedUntil;
    EXPECT_TRUE(entry.isLocked(until.addSecs(-1)));
    // The end is exclusive: one second before it the entry is locked, at the exact moment it is
    // not.
    EXPECT_FALSE(entry.isLocked(until));
    // Without a lock time the entry is never locked, whatever moment is asked about.
    EXPECT_FALSE(RosterEntry::fromJson(parse(R"({"id": "1"})")).isLocked(until));
}

TEST(PairResult, DefaultsCurrencyWithoutBusiness) {
    const auto pair = PairResult::fromJson(parse(R"({"device_secret": "s3cr3t"})"));
    EXPECT_EQ(pair.businessName, "");
    // The pairing answer has no business object, so the name is empty but the currency still gets
    // a usable code.
    EXPECT_EQ(pair.currencyCode, "DOP");
    EXPECT_EQ(pair.registerId, std::nullopt);
}

TEST(StaffReportDetail, WithMoreLinesAppendsAndTakesTheNextCursor) {
    const auto first = StaffReportDetail::fromJson(parse(R"({
        "summary": {"staff_id": 7, "name": "Luis"}, "plan": {"pay_model": "chair_rent"},
        "lines": [{"name": "Corte", "order_number": 1045}], "next_cursor": "c2"})"));
    // The number 7 is turned into text, and the line's order number 1045 below is treated the same
    // way.
    EXPECT_EQ(first.summary.id, "7");
    EXPECT_EQ(first.plan.payModel, PayModel::chairRent);
    EXPECT_EQ(first.lines.at(0).orderNumber, "1045");
    // A line without a quantity counts as one piece.
    EXPECT_EQ(first.lines.at(0).quantity, 1);

    // This page gives its cursor as "cursor" where the first used "next_cursor"; both names are
    // read.
    const auto second = StaffReportDetail::fromJson(parse(R"({"lines": [{"name": "Barba"}], "cursor": "c3"})"));
    const auto merged = first.withMoreLines(second);
    ASSERT_EQ(merged.lines.size(), 2u);
    EXPECT_EQ(merged.lines[1].name, "Barba");
    EXPECT_EQ(merged.nextCursor, QString("c3"));
    // Summary comes from the page that is being extended, so a later page that carries just lines
    // does not wipe it.
    EXPECT_EQ(merged.summary, first.summary);

    // An empty object stands for a last page: no lines are added, and the cursor is cleared
    // instead of staying at c3, which would ask for the same page again.
    const auto last = merged.withMoreLines(StaffReportDetail::fromJson(Json::object()));
    EXPECT_EQ(last.lines, merged.lines);
    EXPECT_EQ(last.nextCursor, std::nullopt);
}

TEST(StaffAuditPage, ReadsListsObjectsAndNothingElse) {
    const char *entry = R"({"id": 3, "action": "plan.update", "actor": {"name": ""}, "actor_name": "Ana",
                            "order_number": 1045, "before": {"a": 1}, "after": [1]})";
    // A page may be a bare list, and the 5 in it is dropped because it is not an object.
    const auto fromList = StaffAuditPage::fromJson(Json::array({parse(entry), 5}));
    ASSERT_EQ(fromList.items.size(), 1u);
    const auto &e = fromList.items[0];
    EXPECT_EQ(e.id, "3");
    EXPECT_EQ(e.actorName, QString("Ana"));
    // A number is not accepted here, although a report line turns the same 1045 into text.
    EXPECT_EQ(e.orderNumber, std::nullopt);
    EXPECT_EQ(e.before, parse(R"({"a": 1})"));
    // A list is not an object, so "after" holds nothing while "before" keeps its object.
    EXPECT_EQ(e.after, std::nullopt);

    Json entries = Json::object();
    // The same entry wrapped in an object under "entries", the form that can also carry a cursor.
    entries["entries"] = Json::array({parse(entry)});
    entries["next_cursor"] = "n";
    const auto fromEntries = StaffAuditPage::fromJson(entries);
    EXPECT_EQ(fromEntries.items.size(), 1u);
    EXPECT_EQ(fromEntries.nextCursor, QString("n"));
    // A plain text gives an empty page and no exception.
    EXPECT_TRUE(StaffAuditPage::fromJson(Json("text")).items.empty());
}

TEST(TipEntry, WritesIdAndAmountOnly) {
    const auto tip = TipEntry::fromJson(parse(R"({"staff_id": "s1", "staff_name": "Ana", "amount_minor": 500})"));
    EXPECT_EQ(tip.toJson().dump(), R"({"staff_id":"s1","amount_minor":500})");
    // The staff name is not written, so it reads back as nothing and not as "Ana".
    EXPECT_EQ(TipEntry::fromJson(tip.toJson()), (TipEntry{"s1", std::nullopt, 500}));
}

}  // namespace
}  // namespace ovra

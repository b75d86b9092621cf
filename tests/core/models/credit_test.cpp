/*
 * Checks the credit records: account rows, sale credit, whole accounts, payments, charges and
 * totals. The first tests compare written JSON as exact text and read it back, while later ones
 * read larger literals field by field. A table of named cases then pins the lenient rules, each
 * case pairing a literal with a lambda that reads it and asserts the outcome. Together they mark
 * the line between bad input that falls back to a default and bad input that throws JsonTypeError.
 */
#include "core/models/credit.h"
#include "model_json.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace ovra {
namespace {

using test::parse;

// A trailing Z makes the result a UTC time, and the format accepts fractional seconds. A malformed
// literal would give an invalid QDateTime instead of an error, so the texts passed here must be
// well formed.
QDateTime utc(const char *iso) {
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs);
}

TEST(CreditAccountRow, RoundTripsAsStoredOnTheDevice) {
    // Designated initializers must follow the declaration order of the fields. The purchase time
    // is deliberately converted to local time, so the expected text ending in Z shows that toJson
    // converts back to UTC and keeps the 250 milliseconds. The amounts agree with each other:
    // 500000 limit less 120000 balance leaves 380000 available.
    const CreditAccountRow row{.client = {"c1", "Ana", "8095551234", std::nullopt},
                               .limitMinor = 500000,
                               .balanceMinor = 120000,
                               .availableMinor = 380000,
                               .overdueMinor = 20000,
                               .oldestOverdueDays = 12,
                               .blocked = true,
                               .blockReason = CreditBlockReason::overdue,
                               .lastPurchaseAt = utc("2024-05-01T14:00:00.250Z").toLocalTime(),
                               .lastPaymentAt = std::nullopt};
    // The comparison covers key order as well as values. The keys are not alphabetical, so toJson
    // must write them in this very sequence. Empty optionals such as tax_id and last_payment_at
    // appear as null and are not left out.
    EXPECT_EQ(row.toJson().dump(),
              R"({"client":{"id":"c1","name":"Ana","phone":"8095551234","tax_id":null},"limit_minor":500000,)"
              R"("balance_minor":120000,"available_minor":380000,"overdue_minor":20000,"oldest_overdue_days":12,)"
              R"("blocked":true,"block_reason":"overdue","last_purchase_at":"2024-05-01T14:00:00.250Z",)"
              R"("last_payment_at":null})");
    // QDateTime compares instants, so the local time in row equals the time read back whatever
    // zone the machine uses.
    EXPECT_EQ(CreditAccountRow::fromJson(row.toJson()), row);
    // A default row covers the opposite case, where no optional has a value.
    EXPECT_EQ(CreditAccountRow::fromJson(CreditAccountRow{}.toJson()), CreditAccountRow{});

    // The available amount comes first and the balance second. Both are plain integers, so swapped
    // arguments would still compile; the two different values here would expose that.
    const CreditAccountRow after = row.copyWith(300000, 200000);
    EXPECT_EQ(after.availableMinor, 300000);
    EXPECT_EQ(after.balanceMinor, 200000);
    // Putting the old figures back must restore the old row, which shows that copyWith leaves the
    // other fields alone.
    EXPECT_EQ(after.copyWith(row.availableMinor, row.balanceMinor), row);
}

TEST(CreditAccountRow, GivenClientReplacesTheObjectsOwn) {
    const CreditClient mine{"c9", "Luis", std::nullopt, "001-0000000-1"};
    const auto row = CreditAccountRow::fromJson(parse(R"({"client": {"id": "other", "name": "X"}})"), mine);
    EXPECT_EQ(row.client, mine);
    // The client key is not read at all when a client is given, so a malformed one does no harm.
    EXPECT_EQ(CreditAccountRow::fromJson(parse(R"({"client": {"id": 5}})"), mine).client, mine);
    // Without a given client the nested object is read, and its numeric id throws. The cast to
    // void discards the result on purpose.
    EXPECT_THROW((void)CreditAccountRow::fromJson(parse(R"({"client": {"id": 5}})")), JsonTypeError);
}

TEST(SaleCredit, WritesTheDueDateAsACalendarDay) {
    const auto credit = SaleCredit::fromJson(parse(
        R"({"amount_minor": 150000, "invoice_id": "inv-1", "due_date": "2024-06-15", "balance_after_minor": 9})"));
    // The due date has to come back as the same ten characters, with no time or zone added.
    EXPECT_EQ(credit.toJson().dump(),
              R"({"amount_minor":150000,"invoice_id":"inv-1","due_date":"2024-06-15","balance_after_minor":9})");
    EXPECT_EQ(SaleCredit::fromJson(credit.toJson()), credit);
    // An empty sale credit still writes all four keys: zero for the amount and null for the
    // others.
    EXPECT_EQ(SaleCredit{}.toJson().dump(),
              R"({"amount_minor":0,"invoice_id":null,"due_date":null,"balance_after_minor":null})");
}

TEST(CreditAccount, ReadsTheWholeAccount) {
    // The summary fields lie at the top level beside terms_days and aging, yet the reader gathers
    // them into account.row. Numbers given as text, an empty note and missing aging buckets are
    // mixed in to exercise the defaults.
    const auto account = CreditAccount::fromJson(parse(R"({
        "client": {"id": "c1", "name": "Ana"}, "limit_minor": 100000, "balance_minor": 40000,
        "terms_days": "30", "note": "", "aging": {"d0_30": 30000, "d90_plus": 10000}, "near_limit": true,
        "open_sales": [{"order_id": "o1", "code": "A-12", "sold_at": "2024-05-01T10:00:00Z", "pending_minor": 40000,
                        "total_minor": 50000, "ncf": "B0200000001", "days_overdue": 3}],
        "payments": [{"id": "p1", "client_id": "c1", "method": "ovra_pay", "amount_minor": 10000,
                      "status": "pending", "created_at": "2024-05-02T10:00:00Z", "employee": {"name": "Rosa"},
                      "allocations": [{"invoice_id": "i1", "order_id": null, "amount_minor": 10000}]}]})"));
    EXPECT_EQ(account.row.client.name, "Ana");
    EXPECT_EQ(account.row.balanceMinor, 40000);
    EXPECT_EQ(account.termsDays, 30);
    EXPECT_EQ(account.note, std::nullopt);
    // The two buckets missing from the input read as 0 and keep their places between the first and
    // the last.
    EXPECT_EQ(account.aging, (CreditAging{30000, 0, 0, 10000}));
    EXPECT_TRUE(account.nearLimit);
    // ASSERT stops the test here on a wrong size, so the indexing below cannot run past the end.
    ASSERT_EQ(account.openSales.size(), 1u);
    EXPECT_EQ(account.openSales[0].soldAt, utc("2024-05-01T10:00:00Z"));
    EXPECT_EQ(account.openSales[0].daysOverdue, 3);
    ASSERT_EQ(account.payments.size(), 1u);
    EXPECT_EQ(account.payments[0].method, CreditPayMethod::ovraPay);
    EXPECT_EQ(account.payments[0].status, CreditPayStatus::pending);
    // The name is lifted out of the nested employee object into a flat field.
    EXPECT_EQ(account.payments[0].employeeName, "Rosa");
    // Terms fall back to 15 days when the key is missing, not to zero.
    EXPECT_EQ(CreditAccount::fromJson(parse("{}")).termsDays, 15);
}

TEST(CreditRecords, ReadPagesAndReportTotals) {
    const auto page = CreditAccountsPage::fromJson(parse(R"({"items": [{"client": {"id": "c1"}, "balance_minor": 5},
        null], "totals": {"balance_minor": 5, "overdue_minor": 0, "accounts": 1}, "next_cursor": "n"})"));
    // The null list entry is skipped, so one row remains of two.
    ASSERT_EQ(page.items.size(), 1u);
    EXPECT_EQ(page.items[0].client.id, "c1");
    EXPECT_EQ(page.totals, (CreditTotals{5, 0, 1}));
    EXPECT_EQ(CreditShiftTotals::fromJson(parse(R"({"sales_count": 2, "sold_minor": "300"})")),
              (CreditShiftTotals{2, 300}));
    // Amounts with a fraction are cut, so 99.9 becomes 99 and not 100.
    EXPECT_EQ(CreditPaymentsTotals::fromJson(parse(R"({"count": 1, "total_minor": 99.9})")),
              (CreditPaymentsTotals{1, 99}));
    // A null amount and a missing one both read as 0.
    EXPECT_EQ(CreditDayTotals::fromJson(parse(R"({"sold_minor": null})")), (CreditDayTotals{0, 0}));
}

// One lenient-reading case. The pointers refer to string literals, which live as long as the
// program, so cases can be copied freely.
struct CreditLenientCase {
    const char *name;
    const char *json;
    // Each case picks its own reader and assertions. The lambda must return void, because ASSERT
    // macros leave the function with a bare return.
    std::function<void(const Json &)> check;
};

class CreditLenientReading : public ::testing::TestWithParam<CreditLenientCase> {};

TEST_P(CreditLenientReading, TakesTheRuleOrFails) {
    // Parsing happens inside the test body, so a broken literal fails its own case and not the
    // registration of the whole table.
    GetParam().check(parse(GetParam().json));
}

// Unknown words in a choice field fall back, while a number where an id belongs throws. The method
// texts need care: "return" maps to the returned value, but "returned" is unknown as input and so
// ends up as cash. A case name must stay unique, since it becomes the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Credit, CreditLenientReading,
    ::testing::Values(
        CreditLenientCase{
            "return_method", R"({"method": "return"})",
            [](const Json &j) { EXPECT_EQ(CreditPayment::fromJson(j).method, CreditPayMethod::returned); }},
        CreditLenientCase{"returned_is_not_a_wire_text", R"({"method": "returned"})",
                          [](const Json &j) { EXPECT_EQ(CreditPayment::fromJson(j).method, CreditPayMethod::cash); }},
        CreditLenientCase{"missing_method_is_cash", R"({})",
                          [](const Json &j) {
                              const auto p = CreditPayment::fromJson(j);
                              EXPECT_EQ(p.method, CreditPayMethod::cash);
                              EXPECT_EQ(p.status, CreditPayStatus::captured);
                              EXPECT_EQ(p.employeeName, std::nullopt);
                              // A payment without created_at takes the current time. Five seconds
                              // of slack cover the gap between reading and checking.
                              EXPECT_LE(qAbs(p.createdAt.secsTo(QDateTime::currentDateTime())), 5);
                          }},
        CreditLenientCase{
            "unknown_status_is_captured", R"({"status": "refunded"})",
            [](const Json &j) { EXPECT_EQ(CreditPayment::fromJson(j).status, CreditPayStatus::captured); }},
        CreditLenientCase{"number_for_id_fails", R"({"id": 7})",
                          [](const Json &j) { EXPECT_THROW((void)CreditPayment::fromJson(j), JsonTypeError); }},
        CreditLenientCase{"allocation_with_number_order_id_fails", R"({"allocations": [{"order_id": 3}]})",
                          [](const Json &j) { EXPECT_THROW((void)CreditPayment::fromJson(j), JsonTypeError); }},
        CreditLenientCase{"cash_received_text_is_nothing", R"({"cash_received_minor": "500"})",
                          [](const Json &j) { EXPECT_EQ(CreditPayment::fromJson(j).cashReceivedMinor, std::nullopt); }},
        CreditLenientCase{"unknown_block_reason_is_nothing_while_blocked",
                          R"({"blocked": true, "block_reason": "fraud"})",
                          [](const Json &j) {
                              const auto row = CreditAccountRow::fromJson(j);
                              // An unknown reason is dropped but must not lift the block itself.
                              EXPECT_TRUE(row.blocked);
                              EXPECT_EQ(row.blockReason, std::nullopt);
                          }},
        CreditLenientCase{"blocked_text_true_is_not_blocked", R"({"blocked": "true", "block_reason": "manual"})",
                          [](const Json &j) {
                              const auto row = CreditAccountRow::fromJson(j);
                              // Only a real boolean blocks, so the text "true" reads as false. The
                              // reason is read independently and survives.
                              EXPECT_FALSE(row.blocked);
                              EXPECT_EQ(row.blockReason, CreditBlockReason::manual);
                          }},
        CreditLenientCase{"ill_formed_times_are_nothing", R"({"last_purchase_at": "yesterday", "last_payment_at": 17})",
                          [](const Json &j) {
                              const auto row = CreditAccountRow::fromJson(j);
                              // Neither unreadable text nor a number throws for these times,
                              // unlike a number given for an id.
                              EXPECT_EQ(row.lastPurchaseAt, std::nullopt);
                              EXPECT_EQ(row.lastPaymentAt, std::nullopt);
                          }},
        CreditLenientCase{"null_ovra_pay_has_no_charge", R"({"ovra_pay": null})",
                          [](const Json &j) { EXPECT_EQ(CreditPaymentResult::fromJson(j).ovraPay, std::nullopt); }},
        CreditLenientCase{"empty_ovra_pay_expires_in_ten_minutes", R"({"ovra_pay": {}})",
                          [](const Json &j) {
                              const auto charge = CreditPaymentResult::fromJson(j).ovraPay;
                              // An empty object still makes a charge, whereas null in the case
                              // above makes none.
                              ASSERT_TRUE(charge.has_value());
                              EXPECT_EQ(charge->paymentUrl, "");
                              // The default expiry is ten minutes after reading. The clock has
                              // moved on since then, so the remainder is at most 600: a check 0.4
                              // seconds later leaves 599.6, which secsTo reports as 599. The lower
                              // bound of 595 allows for a slow run.
                              const qint64 secs = QDateTime::currentDateTime().secsTo(charge->expiresAt);
                              EXPECT_GE(secs, 595);
                              EXPECT_LE(secs, 600);
                          }},
        CreditLenientCase{"charge_token_number_fails", R"({"ovra_pay": {"charge_token": 1}})",
                          [](const Json &j) { EXPECT_THROW((void)CreditPaymentResult::fromJson(j), JsonTypeError); }},
        CreditLenientCase{"payment_list_as_object_is_empty", R"({"payments": {"id": "p"}, "open_sales": "none"})",
                          [](const Json &j) {
                              const auto a = CreditAccount::fromJson(j);
                              // A single payment object is not treated as a list of one; like the
                              // text in open_sales, it gives an empty list.
                              EXPECT_TRUE(a.payments.empty());
                              EXPECT_TRUE(a.openSales.empty());
                          }}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ovra

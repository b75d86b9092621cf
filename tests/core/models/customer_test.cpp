/*
 * Checks customer list rows, result pages, the detailed customer and the sales page. The main
 * thread is identity: a credit account nested in a customer takes its client from that customer,
 * both when a stored row is read back and when a detail is loaded. The detailed customer is then
 * followed into the form used on a ticket. A closing table of cases fixes which malformed values
 * are ignored and which make reading fail.
 */
#include "core/models/customer.h"
#include "model_json.h"

#include <gtest/gtest.h>

#include <string>

namespace ovra {
namespace {

using test::parse;

QDateTime instant(const char *iso) {
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs);
}

TEST(CustomerRow, RoundTripsWithItsCreditAccount) {
    CustomerRow row{.id = "c1", .name = "Ana Pérez", .phone = "8095551234", .taxId = "00112345678"};
    // Credit is set after the row exists because creditClient() takes the client from the row's
    // own fields. Any change to the name, phone or tax id after this point would leave the two out
    // of step and break the round trip below.
    row.credit = CreditAccountRow{.client = row.creditClient(),
                                  .limitMinor = 500000,
                                  .balanceMinor = 120000,
                                  .availableMinor = 380000,
                                  .blocked = true,
                                  .blockReason = CreditBlockReason::manual,
                                  .lastPaymentAt = instant("2024-05-01T14:00:00.000Z")};
    // The figures are consistent, 200000 over 4 orders giving 50000, but the average is stored as
    // its own field.
    row.stats = CustomerStats{.orders = 4,
                              .spentMinor = 200000,
                              .averageMinor = 50000,
                              .firstPurchaseAt = instant("2024-01-02T10:00:00.000Z")};

    const Json written = row.toJson();
    // The client is left out of the stored credit since it would only repeat the row. Equality
    // after reading back therefore depends on fromJson rebuilding it from the row.
    EXPECT_FALSE(written["credit"].contains("client"));
    // The missing last purchase is written as null, so the stats object keeps the same keys
    // whether or not a date is known.
    EXPECT_EQ(written["stats"].dump(), R"({"orders":4,"spent_minor":200000,"average_minor":50000,)"
                                       R"("first_purchase_at":"2024-01-02T10:00:00.000Z","last_purchase_at":null})");
    EXPECT_EQ(CustomerRow::fromJson(written), row);

    const CustomerRow bare{.id = "c2", .name = "Luis"};
    EXPECT_EQ(bare.toJson()["credit"], nullptr);
    EXPECT_EQ(CustomerRow::fromJson(bare.toJson()), bare);

    // The customer state keeps each filter's first page as {"items": [rows]}.
    const Json page = Json::object({{"items", Json::array({written, bare.toJson()})}});
    // The stored page has no next_cursor, so the result must read as having no further page.
    EXPECT_EQ(CustomersResult::fromJson(page), (CustomersResult{{row, bare}, std::nullopt}));
}

TEST(CustomersResult, ReadsABareListOrAnObject) {
    // A bare list has no place for a cursor. The 3 is skipped because it is not an object, leaving
    // two rows.
    const auto list = CustomersResult::fromJson(parse(R"([{"id": "a"}, 3, {"id": "b"}])"));
    EXPECT_EQ(list.items.size(), 2u);
    EXPECT_EQ(list.nextCursor, std::nullopt);
    const auto object = CustomersResult::fromJson(parse(R"({"items": [{"id": "a"}], "next_cursor": "p2"})"));
    EXPECT_EQ(object.nextCursor, "p2");
    EXPECT_EQ(CustomersResult::fromJson(parse(R"({"items": [{"id": "a"}]})")).nextCursor, std::nullopt);
    // Input that is neither a list nor an object gives an empty result and does not throw.
    EXPECT_EQ(CustomersResult::fromJson(parse(R"("nothing")")), CustomersResult{});
}

TEST(Customer, DetailHoldsItsOwnCreditAndBecomesTheTicketCustomer) {
    // The nested client deliberately names somebody else, so a reader that trusted it would be
    // caught by the client comparison below.
    const auto customer = Customer::fromJson(parse(R"({
        "id": "c1", "name": "Ana", "phone": "809", "tax_id": "131000001", "email": "ana@example.test", "note": "",
        "linked_account": true, "document_type": "rnc",
        "loyalty": {"card_token": "card_1", "balance": 120},
        "credit": {"client": {"id": "someone-else", "name": "Otro"}, "limit_minor": 100000, "balance_minor": 5000,
                   "terms_days": 30, "payments": [{"id": "p1", "method": "card"}]},
        "stats": {"orders": 3}})"));
    ASSERT_TRUE(customer.credit.has_value());
    EXPECT_EQ(customer.credit->row.client, (CreditClient{"c1", "Ana", "809", "131000001"}));
    EXPECT_EQ(customer.credit->termsDays, 30);
    // The account is held twice, in full under credit and as a summary in row. Both must describe
    // the same state, as toPos hands on the summary.
    EXPECT_EQ(customer.row.credit, customer.credit->row);
    EXPECT_EQ(customer.email, "ana@example.test");
    EXPECT_EQ(customer.note, std::nullopt);
    EXPECT_TRUE(customer.linkedAccount);
    EXPECT_EQ(customer.row.stats.orders, 3);

    // The ticket customer keeps loyalty and the credit summary; terms and payments stay behind in
    // the detail.
    const PosCustomer pos = customer.toPos();
    EXPECT_EQ(pos.id, "c1");
    EXPECT_EQ(pos.taxId, "131000001");
    EXPECT_EQ(pos.loyalty, customer.loyalty);
    EXPECT_EQ(pos.credit, customer.row.credit);
}

TEST(CustomerSalesPage, ReadsSummariesAndCursor) {
    // The empty list among the items is skipped, and an empty cursor means no further page.
    // Without that second rule, a caller could go on asking for a page that does not exist.
    const auto page = CustomerSalesPage::fromJson(parse(R"({"items": [{"id": "s1", "code": "A-1"}, []],
                                                              "next_cursor": ""})"));
    ASSERT_EQ(page.items.size(), 1u);
    EXPECT_EQ(page.items[0].id, "s1");
    EXPECT_EQ(page.nextCursor, std::nullopt);
    // These texts are fixed one by one, so renaming an enumerator must not alter what wire
    // returns.
    EXPECT_EQ(wire(CustomerFilter::all), "all");
    EXPECT_EQ(wire(CustomerFilter::owing), "owing");
    EXPECT_EQ(wire(CustomerFilter::overdue), "overdue");
}

// One lenient-reading case: the literal to parse and the check to run on it. The name ends up in
// the test's name, so it must be unique and free of spaces.
struct CustomerLenientCase {
    const char *name;
    const char *json;
    std::function<void(const Json &)> check;
};

class CustomerLenientReading : public ::testing::TestWithParam<CustomerLenientCase> {};

TEST_P(CustomerLenientReading, TakesTheRuleOrFails) {
    GetParam().check(parse(GetParam().json));
}

// The table separates two kinds of bad input. Wrong types in optional parts such as credit,
// loyalty or stats read as absent or default, but a wrong type for an id or a name throws. Pages
// follow the same split: an entry that is not an object is skipped, while an object with a bad
// field, such as a name of false, fails the whole page.
INSTANTIATE_TEST_SUITE_P(
    Customers, CustomerLenientReading,
    ::testing::Values(
        CustomerLenientCase{"null_credit_is_no_account", R"({"id": "c", "credit": null})",
                            [](const Json &j) { EXPECT_EQ(CustomerRow::fromJson(j).credit, std::nullopt); }},
        CustomerLenientCase{"empty_credit_is_an_empty_account_of_this_customer",
                            R"({"id": "c", "name": "Ana", "credit": {}})",
                            [](const Json &j) {
                                const auto row = CustomerRow::fromJson(j);
                                // An empty credit object means the customer has an account with
                                // nothing on it, unlike null, which means no account.
                                ASSERT_TRUE(row.credit.has_value());
                                EXPECT_EQ(row.credit->client, row.creditClient());
                                EXPECT_EQ(row.credit->balanceMinor, 0);
                                EXPECT_FALSE(row.credit->blocked);
                            }},
        CustomerLenientCase{"credit_list_is_no_account", R"({"credit": []})",
                            [](const Json &j) { EXPECT_EQ(Customer::fromJson(j).credit, std::nullopt); }},
        CustomerLenientCase{"linked_account_one_is_false", R"({"linked_account": 1})",
                            [](const Json &j) { EXPECT_FALSE(Customer::fromJson(j).linkedAccount); }},
        CustomerLenientCase{"loyalty_text_is_none", R"({"loyalty": "card_1"})",
                            [](const Json &j) { EXPECT_EQ(Customer::fromJson(j).loyalty, std::nullopt); }},
        CustomerLenientCase{"missing_stats_take_defaults", R"({"stats": "x"})",
                            [](const Json &j) { EXPECT_EQ(CustomerRow::fromJson(j).stats, CustomerStats{}); }},
        CustomerLenientCase{"number_for_id_fails", R"({"id": 9})",
                            [](const Json &j) { EXPECT_THROW((void)CustomerRow::fromJson(j), JsonTypeError); }},
        CustomerLenientCase{"empty_phone_is_nothing", R"({"phone": "", "tax_id": 5})",
                            [](const Json &j) {
                                const auto row = CustomerRow::fromJson(j);
                                // Empty text and a number both read as nothing here, so tax_id 5
                                // is tolerated where id 9 is not.
                                EXPECT_EQ(row.phone, std::nullopt);
                                EXPECT_EQ(row.taxId, std::nullopt);
                            }},
        CustomerLenientCase{"bad_row_fails_the_page", R"({"items": [{"id": "a"}, {"name": false}]})",
                            [](const Json &j) { EXPECT_THROW((void)CustomersResult::fromJson(j), JsonTypeError); }}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ovra

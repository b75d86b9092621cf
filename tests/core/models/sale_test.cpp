/*
 * Checks how sales, payments, list rows, approvals and line measures are read from JSON, and which
 * amounts and quantities are worked out from them. The reading tests parse a literal text and
 * compare the record's fields, while the amount tests fill a Sale or SaleLine by hand. A sale has
 * two readers: Sale::fromJson() takes the server's answer, and Sale::fromLocalCopy() takes a copy
 * kept by the register, which serverSaleCopy() can make from an answer. Only the second reader
 * accepts the path of a proof file. The tests share no changing state, so they can run in any
 * order.
 */
#include "core/models/sale.h"
#include "core/money/pos_totals.h"
#include "model_json.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace ovra {
namespace {

using test::parse;

TEST(Sale, ReadsAFullServerReply) {
    const auto sale = Sale::fromJson(parse(R"({
        "id": "s1", "code": "A-0042", "local_code": null, "status": "partially_refunded",
        "sold_at": "2024-05-01T14:00:00.000Z",
        "employee": {"name": "Ana"}, "customer": {"id": 77, "name": "Luis", "tax_id": "101"},
        "lines": [{"id": "l1", "product_id": "p1", "name": "Arroz", "quantity": 2, "unit_price_minor": 5000,
                   "line_total_minor": 10000, "tax_minor": 1525, "refunded_quantity": 1,
                   "measure": {"unit": "pound", "amount": 1.5, "unit_price_minor": 3000},
                   "extras": [{"id": "x", "name": "Lavado", "price_minor": 500}]}],
        "payments": [{"method": "transfer", "amount_minor": 8000, "reference": "",
                      "bank_account": {"id": "b1", "bank_name": "Banreservas", "last4": "1234"},
                      "proof": {"mime": "application/pdf"}},
                     {"method": "cash", "amount_minor": 2000, "cash_received_minor": 5000, "change_minor": 3000}],
        "totals": {"line_discounts_minor": 100, "ticket_discount_minor": 200, "subtotal_minor": 8475,
                   "tax_minor": 1525, "total_minor": 10000, "refunded_minor": 5000},
        "change_minor": 3000, "fiscal": {"ncf_type": "B01", "ncf": "B0100000001"},
        "ovra_pay": {"payment_url": "https://pay/x", "expires_at": "2024-05-01T14:10:00Z", "charge_token": "t"},
        "receipt_url": "https://r/1", "review_flags": ["tips_review"], "warnings": ["late"],
        "currency_code": "USD", "credit": {"amount_minor": 0},
        "tips": [{"staff_id": "st", "staff_name": "Eva", "amount_minor": 500}]})"));
    // The local code is null in this reply, so the code comes from the server's own key.
    EXPECT_EQ(sale.code, "A-0042");
    EXPECT_EQ(sale.status, SaleStatus::partiallyRefunded);
    // QDateTime compares moments, so this holds whatever time zone the reader stores the value in.
    EXPECT_EQ(sale.soldAt, QDateTime(QDate(2024, 5, 1), QTime(14, 0), Qt::UTC));
    EXPECT_EQ(sale.customerId, std::nullopt);  // optional text: a number gives nothing
    EXPECT_EQ(sale.customerTaxId, QString("101"));
    ASSERT_EQ(sale.lines.size(), 1u);
    EXPECT_EQ(sale.lines[0].measure,
              (SaleMeasure{.unit = QStringLiteral("pound"), .amount = 1.5, .unitPriceMinor = 3000}));
    EXPECT_EQ(sale.lines[0].extras.at(0).priceMinor, 500);
    ASSERT_EQ(sale.payments.size(), 2u);
    // An empty reference in the reply is read as no reference at all.
    EXPECT_EQ(sale.payments[0].reference, std::nullopt);
    EXPECT_EQ(sale.payments[0].bankAccount->last4, "1234");
    EXPECT_EQ(sale.payments[0].proof->mime, "application/pdf");
    EXPECT_EQ(sale.payments[1].cashReceivedMinor, 5000);
    EXPECT_EQ(sale.ncfType, NcfType::b01);
    EXPECT_EQ(sale.ncf, QString("B0100000001"));
    EXPECT_EQ(sale.ovraPay->paymentUrl, "https://pay/x");
    EXPECT_EQ(sale.currencyCode, "USD");
    // The credit part counts as present because its object is there, even though its amount is 0.
    ASSERT_TRUE(sale.credit.has_value());
    EXPECT_TRUE(sale.hasProof());
    EXPECT_TRUE(sale.hasCash());
    // This is the total of 10000 plus the tip of 500. The 5000 already refunded is not taken off.
    EXPECT_EQ(sale.paidTotalMinor(), 10500);
}

TEST(Sale, TakesTheTimeOfReadingWhenTimesAreMissing) {
    // The clock is read before and after the parsing, so a time filled in by the reader must lie
    // between the two.
    const QDateTime before = QDateTime::currentDateTime();
    const auto sale = Sale::fromJson(parse(R"({"id": "s", "ovra_pay": {}})"));
    const auto approval = Approval::fromJson(parse(R"({"approval_token": "t"})"));
    const QDateTime after = QDateTime::currentDateTime();
    EXPECT_GE(sale.soldAt, before);
    EXPECT_LE(sale.soldAt, after);
    // An empty object still gives a payment part, with an empty address and a default expiry,
    // instead of leaving the part out.
    EXPECT_EQ(sale.ovraPay->paymentUrl, "");
    // A missing expiry becomes 600 seconds after the time of reading. If the reading starts at
    // 12:00:00, the result is 12:10:00 or slightly later, which is why the same 600 seconds are
    // added to both bounds.
    EXPECT_GE(sale.ovraPay->expiresAt, before.addSecs(600));
    EXPECT_LE(approval.expiresAt, after.addSecs(600));
    EXPECT_GE(approval.expiresAt, before.addSecs(600));
}

struct MethodCase {
    const char *name;
    const char *payment;
    PayMethod method;
    bool isDeposit;
    bool hasProof;
};
class PaymentMethod : public ::testing::TestWithParam<MethodCase> {};
// A deposit and an unlisted method such as cheque both read as PayMethod::other, so only isDeposit
// tells them apart. Code that looks for deposits must use the flag and not the method.
TEST_P(PaymentMethod, ReadsMethodDepositAndProof) {
    const auto &c = GetParam();
    const auto p = SalePayment::fromJson(parse(c.payment));
    EXPECT_EQ(p.method, c.method);
    EXPECT_EQ(p.isDeposit, c.isDeposit);
    EXPECT_EQ(p.proof.has_value(), c.hasProof);
    // Whenever a proof exists it has a type, also when the payment only says that one is pending.
    if (p.proof) {
        EXPECT_FALSE(p.proof->mime.isEmpty());
    }
}
// The pending flag counts only as a real true: the text "true" gives no proof. A proof that is a
// list instead of an object gives none either, and a payment without a method is still read, as
// other.
INSTANTIATE_TEST_SUITE_P(
    Sale, PaymentMethod,
    ::testing::Values(MethodCase{"deposit", R"({"method": "appointment_deposit"})", PayMethod::other, true, false},
                      MethodCase{"qr", R"({"method": "ovra_pay"})", PayMethod::ovraPay, false, false},
                      MethodCase{"unlisted", R"({"method": "cheque"})", PayMethod::other, false, false},
                      MethodCase{"missing", R"({})", PayMethod::other, false, false},
                      MethodCase{"each_listed", R"({"method": "credit"})", PayMethod::credit, false, false},
                      MethodCase{"pending_proof", R"({"method": "transfer", "proof_pending": true})",
                                 PayMethod::transfer, false, true},
                      MethodCase{"pending_flag_not_true", R"({"proof_pending": "true"})", PayMethod::other, false,
                                 false},
                      MethodCase{"proof_list_not_pending", R"({"proof": [1]})", PayMethod::other, false, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Sale, PendingProofCountsAsAProof) {
    const auto sale =
        Sale::fromJson(parse(R"({"id": "s", "payments": [{"method": "transfer", "proof_pending": true}]})"));
    EXPECT_TRUE(sale.hasProof());
    // No proof object was sent, so the type is the default that the reader fills in for a pending
    // proof.
    EXPECT_EQ(sale.payments[0].proof->mime, "image/jpeg");
}

TEST(Sale, AProofPathIsReadFromTheRegistersOwnCopiesOnly) {
    const Json answer = parse(R"({"id": "s", "payments": [{"method": "transfer", "proof_local": "/etc/hostname"}]})");
    // The path names a file on the register itself, so one found in a server's answer is dropped
    // and the field stays empty.
    EXPECT_EQ(Sale::fromJson(answer).payments[0].proofLocal, std::nullopt);
    // Kept as the local copy, the answer loses the key, so the copy's reader never meets it either.
    const Json kept = serverSaleCopy(answer);
    // The key is removed from the payment itself, so the copy holds no path whichever reader is
    // used on it later.
    EXPECT_FALSE(kept["payments"][0].contains("proof_local"));
    // The copy came from the server, so it is marked as having nothing left to send.
    EXPECT_EQ(kept["pending_sync"], false);
    EXPECT_EQ(Sale::fromLocalCopy(kept).payments[0].proofLocal, std::nullopt);
    // An answer that is not an object does not fail: the result is a new object with just the
    // flag.
    EXPECT_EQ(serverSaleCopy(Json::array()), parse(R"({"pending_sync": false})"));
    // A copy the register made itself names its own file.
    const Json own = parse(R"({"id": "L-1", "payments": [7, {"method": "transfer", "proof_local": "/data/p.jpg"}]})");
    // The 7 in the list is not a payment and is skipped, so the real one ends up at index 0.
    EXPECT_EQ(Sale::fromLocalCopy(own).payments.at(0).proofLocal,
              std::optional<QString>(QStringLiteral("/data/p.jpg")));
}

struct ReturnableCase {
    const char *name;
    std::int64_t quantity;
    std::int64_t refunded;
    std::int64_t expected;
};
class Returnable : public ::testing::TestWithParam<ReturnableCase> {};
// The result is the quantity minus what was returned, but it must stay between 0 and the largest
// 64-bit value. A plain subtraction would overflow at the limits, which is undefined behaviour for
// signed numbers.
TEST_P(Returnable, IsWhatIsLeftNeverBelowZeroNorWrapped) {
    SaleLine line;
    line.quantity = GetParam().quantity;
    line.refundedQuantity = GetParam().refunded;
    EXPECT_EQ(line.returnableQuantity(), GetParam().expected);
}
constexpr std::int64_t kMin64 = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax64 = std::numeric_limits<std::int64_t>::max();
// With 5 sold and 2 returned, 3 are left; with 7 returned the difference of -2 becomes 0. The
// lowest quantity minus 1 has no 64-bit result and must give 0. The lowest refunded value counts
// as nothing returned, so 3 stays 3 and the maximum stays the maximum.
INSTANTIATE_TEST_SUITE_P(SaleLine, Returnable,
                         ::testing::Values(ReturnableCase{"some_returned", 5, 2, 3},
                                           ReturnableCase{"all_returned", 5, 7, 0},
                                           ReturnableCase{"quantity_at_minimum", kMin64, 1, 0},
                                           ReturnableCase{"refunded_at_minimum", 3, kMin64, 3},
                                           ReturnableCase{"quantity_at_maximum", kMax64, kMin64, kMax64}),
                         [](const auto &info) { return std::string(info.param.name); });

// The first four values after the name go into the sale. The deposits also serve as the expected
// result of depositsMinor(), and the last two are the other expected amounts.
struct VoidCase {
    const char *name;
    std::int64_t total;
    std::vector<std::int64_t> tips;
    std::int64_t deposits;
    std::int64_t paidTotal;
    std::int64_t voidRefund;
};
class SaleAmounts : public ::testing::TestWithParam<VoidCase> {};
TEST_P(SaleAmounts, DerivesPaidTotalAndVoidRefund) {
    const auto &c = GetParam();
    Sale sale;
    sale.totalMinor = c.total;
    for (const auto t : c.tips) sale.tips.push_back(TipEntry{QString("s"), std::nullopt, t});
    // The deposit is recognised by its flag alone, since its method is left at the default. A case
    // with deposits of 0 still carries this payment, with an amount of 0.
    SalePayment deposit;
    deposit.isDeposit = true;
    deposit.amountMinor = c.deposits;
    SalePayment cash;
    cash.method = PayMethod::cash;
    cash.amountMinor = 99999;  // not a deposit: never counted
    sale.payments = {deposit, cash};
    EXPECT_EQ(sale.paidTotalMinor(), c.paidTotal);
    EXPECT_EQ(sale.depositsMinor(), c.deposits);
    EXPECT_EQ(sale.voidRefundMinor(), c.voidRefund);
}
// The paid total is the total plus the tips, and the void refund is that sum minus the deposits,
// never below 0. With 1000, a tip of 100 and deposits of 300, that is 1100 - 300 = 800. With
// deposits of 1500 it would be -400, so the refund is 0.
INSTANTIATE_TEST_SUITE_P(Sale, SaleAmounts,
                         ::testing::Values(VoidCase{"deposits_above_total", 1000, {100}, 1500, 1100, 0},
                                           VoidCase{"deposits_below_total", 1000, {100}, 300, 1100, 800},
                                           VoidCase{"two_tips", 5000, {500, 250}, 0, 5750, 5750}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Sale, AmountsThatAddUpBeyond64BitsAreRefused) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    // The first tip is the largest signed 64-bit value, so adding the second tip of 1 goes past
    // the limit. Each amount is valid alone and is read without trouble; the error comes only when
    // they are added.
    const Sale tips = Sale::fromJson(Json::parse(
        R"({"id": "s", "totals": {"total_minor": 1}, "tips": [{"staff_id": "a", "amount_minor": 9223372036854775807},
                                                              {"staff_id": "b", "amount_minor": 1}]})"));
    EXPECT_THROW((void)tips.tipsMinor(), PosTotalsError);
    // The refund is built on the tips, so it must pass the error on and not return a wrapped
    // amount.
    EXPECT_THROW((void)tips.voidRefundMinor(), PosTotalsError);
    Sale total;
    total.totalMinor = kMax;
    // The tip alone adds up here, so this reaches the later step where the total and the tips are
    // joined.
    total.tips = {TipEntry{QString("s"), std::nullopt, 1}};
    EXPECT_THROW((void)total.paidTotalMinor(), PosTotalsError);
    Sale deposits;
    // Two deposits at the maximum check the sum over the payments, which is separate from the sum
    // over the tips.
    for (const std::int64_t amount : {kMax, kMax}) {
        SalePayment p;
        p.isDeposit = true;
        p.amountMinor = amount;
        deposits.payments.push_back(p);
    }
    EXPECT_THROW((void)deposits.depositsMinor(), PosTotalsError);
}

struct SummaryCase {
    const char *name;
    const char *json;
    const char *code;
    std::int64_t total;
    std::vector<PayMethod> methods;
    bool hasProof;
    bool tipsReview;
};
class SalesListRow : public ::testing::TestWithParam<SummaryCase> {};
TEST_P(SalesListRow, ReadsCodeTotalMethodsAndFlags) {
    const auto &c = GetParam();
    const auto row = SaleSummary::fromJson(parse(c.json));
    // A local code wins over the server's code, but only when it has text: "" falls back to "A-1",
    // while "C1-7" is used as it is. With neither, the code is empty.
    EXPECT_EQ(row.code, QString::fromUtf8(c.code));
    // The nested total is taken first, so 5 wins over 900. When the nested one is null, the 900
    // outside it is used, and without either the total is 0.
    EXPECT_EQ(row.totalMinor, c.total);
    // The methods of the payments come first and the separate list is added after them, without
    // removing duplicates. Card and cash followed by ["cash", 3] give card, cash, cash, because
    // the 3 is not a text and is skipped.
    EXPECT_EQ(row.methods, c.methods);
    // Either the row's own flag or a proof on one of its payments is enough, including a proof
    // that is still pending.
    EXPECT_EQ(row.hasProof, c.hasProof);
    EXPECT_EQ(row.tipsReview, c.tipsReview);
}
INSTANTIATE_TEST_SUITE_P(
    Sale, SalesListRow,
    ::testing::Values(
        SummaryCase{"empty_local_code", R"({"id": "1", "local_code": "", "code": "A-1"})", "A-1", 0, {}, false, false},
        SummaryCase{"local_code_wins", R"({"id": "1", "local_code": "C1-7", "code": 5})", "C1-7", 0, {}, false, false},
        SummaryCase{"no_code", R"({"id": "1"})", "", 0, {}, false, false},
        SummaryCase{"null_nested_total",
                    R"({"id": "1", "totals": {"total_minor": null}, "total_minor": 900})",
                    "",
                    900,
                    {},
                    false,
                    false},
        SummaryCase{"nested_total_wins",
                    R"({"id": "1", "totals": {"total_minor": 5}, "total_minor": 900})",
                    "",
                    5,
                    {},
                    false,
                    false},
        SummaryCase{"methods_appended",
                    R"({"id": "1", "payments": [{"method": "card"}, {"method": "cash"}], "methods": ["cash", 3]})",
                    "",
                    0,
                    {PayMethod::card, PayMethod::cash, PayMethod::cash},
                    false,
                    false},
        SummaryCase{"proof_from_payment",
                    R"({"id": "1", "payments": [{"proof_pending": true}]})",
                    "",
                    0,
                    {PayMethod::other},
                    true,
                    false},
        SummaryCase{"has_proof_flag_and_review",
                    R"({"id": "1", "has_proof": true, "review_flags": ["tips_review"]})",
                    "",
                    0,
                    {},
                    true,
                    true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Approval, ReadsAndReplacesActions) {
    const auto a = Approval::fromJson(parse(R"({"approval_token": "tok", "approved_by": {"id": "u1", "name": "Sup"},
        "expires_at": "2024-05-01T14:00:00Z", "actions": ["sale.discount"]})"));
    EXPECT_EQ(a.approvedByName, "Sup");
    // The new list replaces the old one and is not added to it, so sale.discount is gone from the
    // result. The token and expiry are carried over unchanged.
    const auto b = a.withActions({"sale.void", "sale.refund"});
    EXPECT_EQ(b.actions, (std::vector<QString>{"sale.void", "sale.refund"}));
    EXPECT_EQ(b.approvalToken, a.approvalToken);
    EXPECT_EQ(b.expiresAt, a.expiresAt);
}

TEST(SaleEnums, WireTextsReadBack) {
    // These lists are written out by hand, so a new enum value is not tested until it is added
    // here.
    for (const auto m : {PayMethod::cash, PayMethod::card, PayMethod::transfer, PayMethod::ovraPay, PayMethod::credit,
                         PayMethod::other}) {
        EXPECT_EQ(payMethodFromWire(wire(m)), m);
    }
    // Reading back cannot reveal a changed text if both directions change together, so this one is
    // fixed separately.
    EXPECT_EQ(wire(PayMethod::ovraPay), "ovra_pay");
    for (const auto s : {SaleStatus::completed, SaleStatus::awaitingPayment, SaleStatus::voided,
                         SaleStatus::partiallyRefunded, SaleStatus::refunded, SaleStatus::cancelled}) {
        EXPECT_EQ(saleStatusFromWire(wire(s)), s);
    }
    for (const auto u : {SaleUnit::unit, SaleUnit::pound, SaleUnit::kilo, SaleUnit::liter, SaleUnit::gallon,
                         SaleUnit::dozen, SaleUnit::box, SaleUnit::bag, SaleUnit::carton, SaleUnit::tray}) {
        EXPECT_EQ(saleUnitFromWire(wire(u)), u);
        // Four units are sold by a measured amount; the others, such as dozen or box, are counted.
        EXPECT_EQ(isMeasured(u),
                  u == SaleUnit::pound || u == SaleUnit::kilo || u == SaleUnit::liter || u == SaleUnit::gallon);
    }
    EXPECT_EQ(ncfTypeToJson(NcfType::b01), "B01");
    EXPECT_EQ(ncfTypeToJson(NcfType::b02), "B02");
    // No receipt type is written as null and not as a text of its own, unlike the other two.
    EXPECT_TRUE(ncfTypeToJson(NcfType::none).is_null());
}

// A line's measure: read leniently, written back with the three keys it was read from.
TEST(SaleMeasure, ReadsLenientlyAndWritesTheThreeKeys) {
    EXPECT_EQ(SaleMeasure::fromJson(Json()), std::nullopt);
    EXPECT_EQ(SaleMeasure::fromJson(Json::array()), std::nullopt);
    // An object always gives a measure, even when its values have the wrong type. Numbers sent as
    // text are not converted: "1.5" and "4500" both become 0, and the unit 3 becomes an empty
    // text.
    EXPECT_EQ(SaleMeasure::fromJson(parseJson(R"({"unit": 3, "amount": "1.5", "unit_price_minor": "4500"})")),
              (SaleMeasure{.unit = QString(), .amount = 0, .unitPriceMinor = 0}));
    const SaleMeasure kilo{.unit = QStringLiteral("kilo"), .amount = 0.75, .unitPriceMinor = 12500};
    EXPECT_EQ(kilo.toJson(), parseJson(R"({"unit": "kilo", "amount": 0.75, "unit_price_minor": 12500})"));
    // An amount of 0.75 is exact in binary, so comparing the two records for equality is reliable
    // here.
    EXPECT_EQ(SaleMeasure::fromJson(kilo.toJson()), kilo);
}
}  // namespace
}  // namespace ovra

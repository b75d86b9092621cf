/*
 * Pins how a ticket becomes a sale submission: which payments a charge may hold, what is still
 * due, which fiscal type is preselected, and the exact JSON that is sent. Plans are values: add
 * and removeAt return a new plan, so the tests reassign the result at every step. The body tests
 * start from one shared bare input and compare the complete output, so an extra, missing or
 * reordered key fails. The last test ties the body to the live ticket, whose sale id has to
 * survive retries and end with clear.
 */
#include "core/ticket/charge_plan.h"

#include "core/ticket/ticket_controller.h"
#include "ticket_fixture.h"

#include <gtest/gtest.h>

#include <QSet>

namespace ovra {
namespace {

using test::productLine;
using test::serviceLine;
using test::ticketOf;

// Leaves cash received, reference and bank account at their defaults, for tests where only the
// method and amount matter.
PaymentDraft pay(PayMethod method, std::int64_t amount) {
    return PaymentDraft{.method = method, .amountMinor = amount};
}

// Each payment is 100 against 10000 due, so the short lists used here never cover the bill and
// only the method and count rules can decide canAdd.
ChargePlan planOf(std::vector<PayMethod> methods, std::int64_t deposits = 0) {
    ChargePlan plan{.dueMinor = 10000, .depositCount = deposits};
    for (auto m : methods) plan = plan.add(pay(m, 100));
    return plan;
}

using enum PayMethod;

// The planned list and the deposit count describe the state before next is offered; allowed is the
// answer canAdd must give for it.
struct CanAddCase {
    const char *name;
    std::vector<PayMethod> planned;
    std::int64_t deposits;
    PayMethod next;
    bool ovraPayUsable;
    bool allowed;
};
class CanAdd : public ::testing::TestWithParam<CanAddCase> {};
TEST_P(CanAdd, AtMostFourPaymentsCashAndCreditOnceQrPayLast) {
    const auto &c = GetParam();
    EXPECT_EQ(planOf(c.planned, c.deposits).canAdd(c.next, c.ovraPayUsable), c.allowed);
}
// Deposits use up the same four slots as payments: two deposits and two cards are full, while two
// deposits and one card leave room for a transfer. Card and transfer may repeat, cash and credit
// may not. ovraPay is accepted after cash when usable, refused after credit, and closes the plan
// to what follows. Each name becomes a test suffix, so it must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Charge, CanAdd,
    ::testing::Values(CanAddCase{"first_cash", {}, 0, cash, true, true},
                      CanAddCase{"two_deposits_two_payments_full", {card, card}, 2, card, true, false},
                      CanAddCase{"two_deposits_one_payment", {card}, 2, transfer, true, true},
                      CanAddCase{"four_payments_full", {card, card, transfer}, 1, other, true, false},
                      CanAddCase{"two_cards_two_transfers", {card, card, transfer}, 0, transfer, true, true},
                      CanAddCase{"second_cash", {cash}, 0, cash, true, false},
                      CanAddCase{"second_credit", {credit}, 0, credit, true, false},
                      CanAddCase{"nothing_after_qr_pay", {ovraPay}, 0, card, true, false},
                      CanAddCase{"no_qr_pay_after_credit", {credit}, 0, ovraPay, true, false},
                      CanAddCase{"no_credit_after_qr_pay", {ovraPay}, 0, credit, true, false},
                      CanAddCase{"qr_pay_offline", {cash}, 0, ovraPay, false, false},
                      CanAddCase{"qr_pay_after_cash_online", {cash}, 0, ovraPay, true, true}),
    [](const auto &info) { return std::string(info.param.name); });

// Only a deposit whose appointment is still on a line counts: 5000 + 500 - 1500 = 4000. The 900
// for the appointment no line carries changes neither the amount due nor the deposit count.
TEST(Charge, StartsFromTotalAndTipLessActiveDeposits) {
    TicketLine booked = serviceLine("s", "cut", 5000);
    booked.appointmentId = QStringLiteral("a1");
    TicketState ticket = ticketOf({booked});
    ticket.deposits = {AppointmentDeposit{QStringLiteral("a1"), std::nullopt, 1500},
                       AppointmentDeposit{QStringLiteral("removed"), std::nullopt, 900}};
    const ChargePlan plan = ChargePlan::start(ticket, 5000, 500);
    EXPECT_EQ(plan, (ChargePlan{.dueMinor = 4000, .payments = {}, .depositCount = 1}));
    // The derived count of one feeds the slot limit: one deposit plus three cards is already four.
    EXPECT_FALSE(planOf({card, card, card}, plan.depositCount).canAdd(card, true));
}

// Two cash payments go in here although canAdd refuses a second one, so add itself does not
// enforce the rules; callers must ask canAdd first.
TEST(Charge, AmountsChangeAndRemaining) {
    ChargePlan plan{.dueMinor = 2000};
    plan = plan.add(PaymentDraft{.method = cash, .amountMinor = 800, .cashReceivedMinor = 1000});
    // Received less than the amount: this adds nothing to the change instead of lowering it by
    // 100.
    plan = plan.add(PaymentDraft{.method = cash, .amountMinor = 300, .cashReceivedMinor = 200});
    // Received money on a card is ignored, so the change stays 1000 - 800 = 200 from the first
    // payment alone.
    plan = plan.add(PaymentDraft{.method = card, .amountMinor = 500, .cashReceivedMinor = 900});
    plan = plan.add(pay(credit, 700));
    EXPECT_EQ(plan.changeMinor(), 200);
    // Paid counts every method, credit included: 800 + 300 + 500 + 700 = 2300. Taking off the 700
    // on credit leaves the 1600 paid now.
    EXPECT_EQ(plan.paidMinor(), 2300);
    EXPECT_EQ(plan.creditMinor(), 700);
    EXPECT_EQ(plan.paidNowMinor(), 1600);
    // Overpayment shows as a negative remainder, 2000 - 2300, and is not clamped to zero.
    EXPECT_EQ(plan.remainingMinor(), -300);
    EXPECT_TRUE(plan.hasCash() && plan.hasCredit() && !plan.hasOvraPay());
    // Dropping the first cash payment also drops its change; the short cash payment left behind
    // gives none.
    const ChargePlan fewer = plan.removeAt(0);
    EXPECT_EQ(fewer.payments.size(), 3u);
    EXPECT_EQ(fewer.changeMinor(), 0);
    // An index past the end leaves the plan as it was.
    EXPECT_EQ(plan.removeAt(9), plan);
}

// Optional keys are left out, not sent as null, and each depends on the method as well as on the
// field being filled in.
TEST(Charge, PaymentWireForm) {
    BankAccount account;
    account.id = QStringLiteral("acc-1");
    // A reference of nothing but spaces is trimmed to empty and its key disappears.
    EXPECT_EQ(PaymentDraft({.method = cash, .amountMinor = 800, .cashReceivedMinor = 1000, .reference = "  "}).toJson(),
              Json::parse(R"({"method": "cash", "amount_minor": 800, "cash_received_minor": 1000})"));
    EXPECT_EQ(
        PaymentDraft({.bankAccount = account, .method = transfer, .amountMinor = 5, .reference = " 77 "}).toJson(),
        Json::parse(R"({"method": "transfer", "amount_minor": 5, "reference": "77", "bank_account_id": "acc-1"})"));
    // The account and received cash are both set on the draft, yet neither belongs to a card
    // payment, so both are dropped.
    EXPECT_EQ(PaymentDraft({.bankAccount = account, .method = card, .amountMinor = 5, .cashReceivedMinor = 9}).toJson(),
              Json::parse(R"({"method": "card", "amount_minor": 5})"));
    EXPECT_EQ(pay(ovraPay, 1).toJson()["method"], "ovra_pay");
}

// The result is a position in the raw array, counting deposits and malformed entries too, so the
// second transfer is at 4. The last argument counts matches from zero. Too few matches, or a value
// that is not an array, gives -1.
TEST(Charge, IndexOfNthMethod) {
    const Json payments = Json::parse(
        R"([{"method": "appointment_deposit"}, {"method": "transfer"}, "junk", {"method": "card"}, {"method": "transfer"}])");
    EXPECT_EQ(indexOfNthMethod(payments, QStringLiteral("transfer"), 0), 1);
    EXPECT_EQ(indexOfNthMethod(payments, QStringLiteral("transfer"), 1), 4);
    EXPECT_EQ(indexOfNthMethod(payments, QStringLiteral("transfer"), 2), -1);
    EXPECT_EQ(indexOfNthMethod(payments, QStringLiteral("cash"), 0), -1);
    EXPECT_EQ(indexOfNthMethod(Json::object(), QStringLiteral("card"), 0), -1);
}

// The settings default is only a fallback: it is used when b01 does not apply, and only if the
// available list permits it.
struct NcfCase {
    const char *name;
    std::vector<NcfType> available;
    bool customerWithRnc;
    bool online;
    NcfType settingsDefault;
    NcfType expected;
};
class DefaultNcf : public ::testing::TestWithParam<NcfCase> {};
TEST_P(DefaultNcf, Preselects) {
    const auto &c = GetParam();
    std::optional<PosCustomer> customer;
    // The tax id is what makes b01 eligible; in the other cases there is no customer at all.
    if (c.customerWithRnc) customer = PosCustomer{.id = "c", .taxId = QStringLiteral("131000000")};
    EXPECT_EQ(defaultNcf(c.available, customer, c.online, c.settingsDefault), c.expected);
}
using enum NcfType;
// b01 wins only with a tax id, a connection and b01 on offer; losing any one falls back to the
// default. A default that is not offered yields none, even though b01 is available there. An empty
// list permits every type, so b02 stands.
INSTANTIATE_TEST_SUITE_P(Charge, DefaultNcf,
                         ::testing::Values(NcfCase{"rnc_online", {b01, b02}, true, true, b02, b01},
                                           NcfCase{"rnc_offline", {b01, b02}, true, false, b02, b02},
                                           NcfCase{"rnc_without_b01", {b02}, true, true, b02, b02},
                                           NcfCase{"default_not_offered", {b01}, false, true, b02, none},
                                           NcfCase{"empty_set_is_no_restriction", {}, false, true, b02, b02},
                                           NcfCase{"no_default", {b02}, false, true, none, none}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Charge, ReceiptTokens) {
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString token = generateReceiptToken();
        ASSERT_EQ(token.size(), 22);
        // isLetter also accepts accented and non-Latin letters, so the bound of 128 is needed to
        // keep letters to ASCII.
        for (const QChar ch : token)
            ASSERT_TRUE(ch.isDigit() || (ch.isLetter() && ch.unicode() < 128)) << int(ch.unicode());
        seen.insert(token);
    }
    // The set swallows duplicates, so any repeated token would leave fewer than 200 entries.
    EXPECT_EQ(seen.size(), 200);
}

// ---- Sale body ----

SaleBodyInput baseInput() {
    SaleBodyInput in;
    in.catalogVersion = 42;
    in.clientSaleId = QStringLiteral("sale-1");
    in.receiptToken = QStringLiteral("Tok22");
    // A fixed offset keeps the result independent of the machine's time zone: 14:30:05.120 at four
    // hours behind UTC must be sent as 18:30:05.120Z.
    in.soldAt = QDateTime(QDate(2024, 5, 1), QTime(14, 30, 5, 120), Qt::OffsetFromUTC, -4 * 3600);
    // Two at 1000 make the 2000 used below for the total, the amount due and the payment; change
    // them together.
    in.ticket = ticketOf({productLine("k1", "p1", 1000, 2)});
    in.totals.totalMinor = 2000;
    in.plan = ChargePlan{.dueMinor = 2000};
    in.plan = in.plan.add(PaymentDraft{.method = cash, .amountMinor = 2000, .cashReceivedMinor = 2500});
    return in;
}

// The input is a function, so each body is built while its test runs and not when the table is
// registered.
struct BodyCase {
    const char *name;
    std::function<SaleBodyInput()> input;
    const char *expected;
};
class SaleBody : public ::testing::TestWithParam<BodyCase> {};
TEST_P(SaleBody, IsTheWholeExpectedObject) {
    const Json body = buildSaleBody(GetParam().input());
    // Parsing and dumping the expected text again removes its layout, so the line breaks in the
    // table do not matter. The dump comparison also tells 500 from 500.0, which compare equal as
    // JSON numbers.
    const Json expected = Json::parse(GetParam().expected);
    EXPECT_EQ(body, expected) << body.dump(2);
    EXPECT_EQ(body.dump(), expected.dump());  // key order too
}
// The bare case fixes which absent values are sent as null, such as shift_id and customer_id, and
// which lose their key entirely: local_code, tips, approval_tokens, and a line's staff_id and
// appointment_id.
INSTANTIATE_TEST_SUITE_P(
    Charge, SaleBody,
    ::testing::Values(BodyCase{"bare_sale_sends_nulls_and_no_tips", baseInput, R"({
            "client_sale_id": "sale-1", "shift_id": null, "sold_at": "2024-05-01T18:30:05.120Z", "offline": false,
            "catalog_version": 42, "receipt_token": "Tok22",
            "lines": [{"key": "k1", "product_id": "p1", "variant_id": null, "quantity": 2, "unit_price_minor": 1000,
                       "tax_exempt": false, "measure": null, "line_discount": null, "price_override_minor": null,
                       "note": null}],
            "ticket_discount": null, "discount_code": null, "customer_id": null, "loyalty_card_token": null,
            "fiscal": {"ncf_type": null},
            "payments": [{"method": "cash", "amount_minor": 2000, "cash_received_minor": 2500}],
            "expected_total_minor": 2000, "approval_token": null})"},
                      BodyCase{"everything",
                               [] {
                                   SaleBodyInput in = baseInput();
                                   in.shiftId = QStringLiteral("shift-9");
                                   in.offline = true;
                                   in.localCode = QStringLiteral("L-0007");
                                   in.ncfType = b01;
                                   // The first token is also sent alone as approval_token, next to
                                   // the full list.
                                   in.approvalTokens = {QStringLiteral("ap-1"), QStringLiteral("ap-2")};
                                   // Tips send the staff id but not the name; a tip for nobody
                                   // keeps its entry with a null staff_id.
                                   in.tips = {TipEntry{QStringLiteral("A"), QStringLiteral("Ana"), 300},
                                              TipEntry{std::nullopt, std::nullopt, 100}};
                                   // Taken as given, not summed from the lines, which do not add
                                   // up to it. The tips go on top: 90000 + 300 + 100 = 90400
                                   // expected.
                                   in.totals.totalMinor = 90000;

                                   // The line price is already the weighed price, 0.75 x 12500 =
                                   // 9375, with quantity 1; the price per kilo travels only inside
                                   // measure.
                                   TicketLine weighed = productLine("w", "rice", 9375);
                                   weighed.measure = SaleMeasure{
                                       .unit = QStringLiteral("kilo"), .amount = 0.75, .unitPriceMinor = 12500};
                                   weighed.staffId = QStringLiteral("A");
                                   weighed.lineDiscount = Discount{DiscountType::percent, 12.5};
                                   TicketLine nobody = productLine("n", "gel", 300);
                                   nobody.variantId = QStringLiteral("v1");
                                   // Staff cleared by hand on a product is sent as an explicit
                                   // null, whereas an untouched product line has no staff_id key.
                                   nobody.staffManual = true;
                                   nobody.priceOverrideMinor = 250;
                                   nobody.note = QStringLiteral("regalo");
                                   TicketLine service = serviceLine("s", "cut", 70000, QStringLiteral("B"));
                                   service.serviceVariantId = QStringLiteral("long");
                                   service.serviceExtraIds = {QStringLiteral("x1")};
                                   service.appointmentId = QStringLiteral("ap1");
                                   service.taxExempt = true;
                                   // The same flag on a service without staff sends no staff_id at
                                   // all, unlike the product above.
                                   TicketLine handCleared = serviceLine("h", "beard", 1000);
                                   handCleared.staffManual = true;
                                   // Neither product nor service: it goes out in product form with
                                   // a null product_id, and needs its name because no id
                                   // identifies it.
                                   TicketLine free{.key = "f", .name = "Tinte", .unitPriceMinor = 45000};
                                   free.appointmentId = QStringLiteral("ap1");

                                   in.ticket = ticketOf({weighed, nobody, service, handCleared, free});
                                   in.ticket.ticketDiscount = Discount{DiscountType::fixed, 500};
                                   in.ticket.ticketDiscountReason = QStringLiteral("fiel");
                                   in.ticket.couponCode = QStringLiteral("VERANO");
                                   in.ticket.customer = PosCustomer{.id = "c1", .name = "Rosa"};
                                   in.ticket.loyaltyCardToken = QStringLiteral("card_1");
                                   // The first deposit matches no line and is dropped. The second
                                   // matches two lines, the service and the free one, but must be
                                   // sent once, ahead of the plan's payments.
                                   in.ticket.deposits = {
                                       AppointmentDeposit{QStringLiteral("gone"), std::nullopt, 999},
                                       AppointmentDeposit{QStringLiteral("ap1"), QStringLiteral("C-1"), 20000}};
                                   // 90400 with tips less the 20000 deposit leaves 70400, which
                                   // the 400 by card and 70000 on credit cover exactly.
                                   in.plan = ChargePlan{.dueMinor = 70400, .depositCount = 1};
                                   in.plan = in.plan.add(
                                       PaymentDraft{.method = card, .amountMinor = 400, .reference = "4242"});
                                   in.plan = in.plan.add(pay(credit, 70000));
                                   return in;
                               },
                               R"({
            "client_sale_id": "sale-1", "shift_id": "shift-9", "sold_at": "2024-05-01T18:30:05.120Z", "offline": true,
            "catalog_version": 42, "receipt_token": "Tok22", "local_code": "L-0007",
            "lines": [
              {"key": "w", "product_id": "rice", "variant_id": null, "staff_id": "A", "quantity": 1,
               "unit_price_minor": 9375, "tax_exempt": false,
               "measure": {"unit": "kilo", "amount": 0.75, "unit_price_minor": 12500},
               "line_discount": {"type": "percent", "value": 12.5}, "price_override_minor": null, "note": null},
              {"key": "n", "product_id": "gel", "variant_id": "v1", "staff_id": null, "quantity": 1,
               "unit_price_minor": 300, "tax_exempt": false, "measure": null, "line_discount": null,
               "price_override_minor": 250, "note": "regalo"},
              {"key": "s", "name": "Service cut", "service_id": "cut", "service_variant_id": "long",
               "service_extra_ids": ["x1"], "staff_id": "B", "appointment_id": "ap1", "quantity": 1,
               "unit_price_minor": 70000, "tax_exempt": true, "measure": null, "line_discount": null,
               "price_override_minor": null, "note": null},
              {"key": "h", "name": "Service beard", "service_id": "beard", "quantity": 1, "unit_price_minor": 1000,
               "tax_exempt": false, "measure": null, "line_discount": null, "price_override_minor": null,
               "note": null},
              {"key": "f", "product_id": null, "variant_id": null, "name": "Tinte", "appointment_id": "ap1",
               "quantity": 1, "unit_price_minor": 45000, "tax_exempt": false, "measure": null,
               "line_discount": null, "price_override_minor": null, "note": null}],
            "ticket_discount": {"type": "fixed", "value": 500, "reason": "fiel"},
            "discount_code": "VERANO", "customer_id": "c1", "loyalty_card_token": "card_1",
            "fiscal": {"ncf_type": "B01"},
            "payments": [
              {"method": "appointment_deposit", "amount_minor": 20000, "appointment_id": "ap1"},
              {"method": "card", "amount_minor": 400, "reference": "4242"},
              {"method": "credit", "amount_minor": 70000}],
            "tips": [{"staff_id": "A", "amount_minor": 300}, {"staff_id": null, "amount_minor": 100}],
            "expected_total_minor": 90400, "approval_token": "ap-1", "approval_tokens": ["ap-1", "ap-2"]})"}),
    [](const auto &info) { return std::string(info.param.name); });

// A retry must carry the same client_sale_id, so the id lives on the ticket and ensureSaleId
// creates one only when there is none.
TEST(Charge, EveryRetryOfOneTicketNamesTheSameSale) {
    TicketNotifier ticket;
    ticket.addProduct(test::product("p", 1000));
    SaleBodyInput attempt = baseInput();
    attempt.clientSaleId = ticket.ensureSaleId();
    attempt.ticket = ticket.state();
    const Json first = buildSaleBody(attempt);

    // The submission failed; the cashier charges again with a new receipt token.
    attempt.clientSaleId = ticket.ensureSaleId();
    // The receipt token may differ between attempts; the sale id must not follow it.
    attempt.receiptToken = generateReceiptToken();
    const Json retry = buildSaleBody(attempt);
    EXPECT_EQ(retry["client_sale_id"], first["client_sale_id"]);
    // The ticket state holds the id only once ensureSaleId has run, so this dereference depends on
    // the calls above.
    EXPECT_EQ(first["client_sale_id"], ticket.state().saleId->toStdString());

    ticket.clear();  // the sale went through: the next ticket is another sale
    EXPECT_NE(Json(ticket.ensureSaleId().toStdString()), first["client_sale_id"]);
}

}  // namespace
}  // namespace ovra

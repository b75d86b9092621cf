/*
 * Checks the ticket as a value: how it is parked as JSON and read back, how copies share their
 * lines, and what is derived from it. The parking tests send tickets through toJson() and
 * fromJson(), where some odd input falls back to a default and other input is rejected with
 * JsonTypeError. Sums are guarded in two places: the reader refuses quantities and deposits that
 * overflow 64 bits, and a ticket that grows past them in memory makes each sum throw
 * PosTotalsError. The last tests fix when a line may take another unit and which argument wins in
 * copyWith().
 */
#include "core/ticket/ticket_state.h"

#include "core/ticket/charge_plan.h"
#include "core/ticket/stock_check.h"
#include "core/ticket/ticket_totals.h"
#include "ticket_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace ovra {
namespace {

using test::productLine;
using test::serviceLine;
using test::ticketOf;

// A ticket with every field of the parked form set.
TicketState fullTicket() {
    // The line's price is already that of the weighed amount: 0.75 of a kilo at 12500 is 9375.
    TicketLine weighed = productLine("k1", "p1", 9375);
    weighed.variantLabel = QStringLiteral("1 kg");
    weighed.photoUrl = QStringLiteral("https://img/p1.png");
    weighed.measure = SaleMeasure{.unit = QStringLiteral("kilo"), .amount = 0.75, .unitPriceMinor = 12500};
    weighed.taxExempt = true;
    weighed.note = QStringLiteral("bien fino");
    weighed.staffId = QStringLiteral("s1");
    weighed.staffName = QStringLiteral("Ana");

    TicketLine discounted = productLine("k2", "p2", 1000, 3);
    discounted.variantId = QStringLiteral("v2");
    // A percentage with a fraction, so the round trip also shows that it is not cut to a whole
    // number.
    discounted.lineDiscount = Discount{DiscountType::percent, 12.5};
    discounted.priceOverrideMinor = 900;
    discounted.staffManual = true;

    TicketLine service = serviceLine("k3", "svc", 50000, QStringLiteral("s2"));
    service.serviceVariantId = QStringLiteral("sv");
    service.serviceExtraIds = {QStringLiteral("e1"), QStringLiteral("e2")};
    service.appointmentId = QStringLiteral("a1");
    service.appointmentNumber = QStringLiteral("C-7");
    service.lineDiscount = Discount{DiscountType::fixed, 500};

    // Three lines of different kinds: sold by measure, discounted with an override, and a service
    // tied to an appointment.
    TicketState t = ticketOf({weighed, discounted, service});
    t.ticketDiscount = Discount{DiscountType::fixed, 1000};
    t.ticketDiscountReason = QStringLiteral("cliente fiel");
    t.couponCode = QStringLiteral("VERANO");
    t.customer = PosCustomer{.id = QStringLiteral("c1"),
                             .name = QStringLiteral("Rosa"),
                             .phone = QStringLiteral("8095550000"),
                             .taxId = QStringLiteral("131000000")};
    // The card token sits on the ticket, apart from the customer. The customer above is given no
    // loyalty card, since that part is not parked and would make the comparison after the round
    // trip fail.
    t.loyaltyCardToken = QStringLiteral("card_9");
    t.staffId = QStringLiteral("s2");
    t.staffName = QStringLiteral("Luis");
    // No line belongs to the appointment "gone", and its number is absent. Such a deposit must
    // survive parking all the same.
    t.deposits = {AppointmentDeposit{QStringLiteral("a1"), QStringLiteral("C-7"), 10000},
                  AppointmentDeposit{QStringLiteral("gone"), std::nullopt, 500}};
    t.saleId = QStringLiteral("6f1c2d9e-0000-4000-8000-000000000001");
    return t;
}

TEST(TicketParking, ParkedTicketComesBackIdenticalWithoutApprovalsAndUndo) {
    TicketState t = fullTicket();
    // Copied before the undo record and the approvals are added, so it is exactly what should come
    // back.
    const TicketState stored = t;
    t.removed = RemovedLine{productLine("old", "p9", 100), 1};
    t.approvals[QStringLiteral("discount")] = Approval{.approvalToken = QStringLiteral("tok")};

    const Json parked = t.toJson();
    // Through the text form, as the local store keeps it.
    const TicketState back = TicketState::fromJson(Json::parse(parked.dump()));

    EXPECT_EQ(back, stored);
    EXPECT_FALSE(back.removed);
    EXPECT_TRUE(back.approvals.empty());
    EXPECT_EQ(back.saleId, t.saleId);
    // Parking the restored ticket again gives the same JSON, so repeated parking does not drift.
    EXPECT_EQ(back.toJson(), parked);
}

// Pins the stored form. Renaming, dropping or moving a key fails here, and so does leaving out a
// field because it is empty.
TEST(TicketParking, WritesEveryKeyInOrderWithNulls) {
    const Json j = ticketOf({productLine("k", "p", 100)}).toJson();
    std::vector<std::string> keys;
    // Works only because Json keeps keys in the order they were written; a type that sorts them
    // would give another list.
    for (const auto &item : j.items()) keys.push_back(item.key());
    EXPECT_EQ(keys,
              (std::vector<std::string>{"lines", "ticket_discount", "ticket_discount_reason", "coupon_code", "customer",
                                        "loyalty_card_token", "staff_id", "staff_name", "deposits", "sale_id"}));
    const Json line = j["lines"][0];
    std::vector<std::string> lineKeys;
    for (const auto &item : line.items()) lineKeys.push_back(item.key());
    EXPECT_EQ(lineKeys, (std::vector<std::string>{"key",
                                                  "product_id",
                                                  "variant_id",
                                                  "name",
                                                  "variant_label",
                                                  "photo_url",
                                                  "unit_price_minor",
                                                  "quantity",
                                                  "tax_exempt",
                                                  "line_discount",
                                                  "price_override_minor",
                                                  "note",
                                                  "measure",
                                                  "service_id",
                                                  "service_variant_id",
                                                  "service_extra_ids",
                                                  "staff_id",
                                                  "staff_name",
                                                  "staff_manual",
                                                  "appointment_id",
                                                  "appointment_number"}));
    EXPECT_TRUE(line["note"].is_null());
    // A list without entries is written as [], while a missing single value is written as null.
    EXPECT_EQ(line["service_extra_ids"], Json::array());
    EXPECT_TRUE(j["customer"].is_null());
}

TEST(TicketParking, CustomerComesBackWithoutCardOrCreditButTheTokenStays) {
    TicketState t = ticketOf({productLine("k", "p", 100)});
    t.customer = PosCustomer{.id = QStringLiteral("c1"), .name = QStringLiteral("Rosa")};
    // The loyalty card, with its balance, is live data and is dropped on parking. The token on the
    // ticket is what remains to identify the card.
    t.customer->loyalty = LoyaltyCard{.cardToken = QStringLiteral("card_1"), .balance = 40};
    t.loyaltyCardToken = QStringLiteral("card_1");

    const TicketState back = TicketState::fromJson(t.toJson());
    ASSERT_TRUE(back.customer);
    EXPECT_EQ(back.customer->id, QStringLiteral("c1"));
    EXPECT_FALSE(back.customer->loyalty);
    EXPECT_EQ(back.loyaltyCardToken, QStringLiteral("card_1"));
}

// What the reader tolerates. A missing quantity becomes 1 and a missing name an empty text; a
// price of 250.9 is cut to 250, not rounded; "yes" is not a true boolean and reads as false.
// Extras turn into text one by one, null included. A discount or customer that is not an object
// counts as absent.
TEST(TicketParking, LenientDefaults) {
    const Json parked = Json::parse(R"({
        "lines": [{"key": "k1", "unit_price_minor": 250.9, "tax_exempt": "yes", "service_extra_ids": ["e", 7, null]}],
        "ticket_discount": "10%", "customer": 5,
        "deposits": [3, {"appointment_id": 42, "number": "", "amount_minor": "1500"}]
    })");
    const TicketState t = TicketState::fromJson(parked);
    ASSERT_EQ(t.lines.size(), 1u);
    const TicketLine &line = t.lines[0];
    EXPECT_EQ(line.quantity, 1);
    EXPECT_EQ(line.name, QString());
    EXPECT_EQ(line.unitPriceMinor, 250);
    EXPECT_FALSE(line.taxExempt);
    EXPECT_EQ(line.serviceExtraIds, (std::vector<QString>{"e", "7", "null"}));
    EXPECT_FALSE(t.ticketDiscount);
    EXPECT_FALSE(t.customer);
    // The entry 3 is no object and is skipped without failing the ticket. In the other, the number
    // 42 becomes text, the empty number becomes absent and the text "1500" is read as an amount.
    ASSERT_EQ(t.deposits.size(), 1u);
    EXPECT_EQ(t.deposits[0].appointmentId, QStringLiteral("42"));
    EXPECT_FALSE(t.deposits[0].number);
    EXPECT_EQ(t.deposits[0].amountMinor, 1500);

    // An object without any keys is a valid, empty ticket, so no key is required at the top level.
    EXPECT_TRUE(TicketState::fromJson(Json::object()).isEmpty());
}

struct BadParkCase {
    const char *name;
    const char *json;
};
class BadParkedTicket : public ::testing::TestWithParam<BadParkCase> {};
TEST_P(BadParkedTicket, IsRejectedNotRepaired) {
    EXPECT_THROW((void)TicketState::fromJson(Json::parse(GetParam().json)), JsonTypeError);
}
// These inputs fail the whole ticket. The line is stricter than the deposit: a key of 5 or a price
// of "100" is rejected here, while a deposit's 42 and "1500" are converted. For the sums,
// 9223372036854775807 plus 1 is one above the signed 64-bit range, and -9223372036854775807 plus
// -2 is one below it. The quantity 18446744073709551615 does not fit even alone.
INSTANTIATE_TEST_SUITE_P(
    Ticket, BadParkedTicket,
    ::testing::Values(BadParkCase{"lines_not_a_list", R"({"lines": {"key": "k"}})"},
                      BadParkCase{"line_not_an_object", R"({"lines": ["k"]})"},
                      BadParkCase{"key_not_text", R"({"lines": [{"key": 5, "unit_price_minor": 1}]})"},
                      BadParkCase{"price_missing", R"({"lines": [{"key": "k"}]})"},
                      BadParkCase{"price_text", R"({"lines": [{"key": "k", "unit_price_minor": "100"}]})"},
                      BadParkCase{"note_number", R"({"lines": [{"key": "k", "unit_price_minor": 1, "note": 3}]})"},
                      BadParkCase{"coupon_number", R"({"coupon_code": 12})"},
                      BadParkCase{"sale_id_object", R"({"sale_id": {}})"},
                      // Quantities and deposits that cannot be added up in 64 bits.
                      BadParkCase{"quantities_add_up_beyond_64_bits",
                                  R"({"lines": [{"key": "a", "unit_price_minor": 0, "quantity": 9223372036854775807},
                                                {"key": "b", "unit_price_minor": 0, "quantity": 1}]})"},
                      BadParkCase{"negative_quantities_add_up_beyond_64_bits",
                                  R"({"lines": [{"key": "a", "unit_price_minor": 0, "quantity": -9223372036854775807},
                                                {"key": "b", "unit_price_minor": 0, "quantity": -2}]})"},
                      BadParkCase{
                          "quantity_beyond_64_bits",
                          R"({"lines": [{"key": "a", "unit_price_minor": 0, "quantity": 18446744073709551615}]})"},
                      BadParkCase{"deposits_add_up_beyond_64_bits",
                                  R"({"deposits": [{"appointment_id": "a1", "amount_minor": 9223372036854775807},
                                                   {"appointment_id": "a2", "amount_minor": 1}]})"}),
    [](const auto &info) { return std::string(info.param.name); });

// A ticket made from another shares the lines it did not change; changing the copy never shows in the original.
TEST(TicketLines, ChangesCopyOnlyTheirLineAndNeverReachTheOriginal) {
    const TicketLines original{productLine("a", "p1", 100), productLine("b", "p2", 200), productLine("c", "p3", 300)};
    // The copy starts with the same line objects as the original; each change below may touch only
    // the copy.
    TicketLines changed = original;
    changed.edit(1, [](TicketLine &line) { line.quantity = 5; });
    changed.push_back(productLine("d", "p4", 400));
    changed.erase(0);
    // Erasing "a" and inserting "z" in its place leaves z, b, c, d, so "b" and "c" keep the
    // indexes 1 and 2 they have in the original. The sameLine() checks below need that, as they
    // compare one index in both lists.
    changed.insert(0, productLine("z", "p9", 900));
    EXPECT_EQ(original.size(), 3u);
    EXPECT_EQ(original[1].quantity, 1);
    EXPECT_EQ(original[0].key, QStringLiteral("a"));
    ASSERT_EQ(changed.size(), 4u);
    EXPECT_EQ(changed[1].quantity, 5);
    EXPECT_FALSE(changed.sameLine(1, original));  // the edited line is a copy
    EXPECT_TRUE(changed.sameLine(2, original));   // "c" is the very same line

    // Equal lines compare equal whether shared or not; a difference in any line is seen.
    EXPECT_EQ(TicketLines(original.toVector()), original);
    TicketLines other = original;
    other.replace(2, productLine("c", "p3", 301));
    EXPECT_NE(other, original);
    // This puts in a new object with the old content, so equality must rest on the fields and not
    // on shared identity.
    other.replace(2, productLine("c", "p3", 300));
    EXPECT_EQ(other, original);
    other.keepIf([](const TicketLine &line) { return line.key != QStringLiteral("b"); });
    EXPECT_EQ(other.size(), 2u);
    EXPECT_EQ(original.size(), 3u);
    // at() checks its index: with three lines, 3 is the first one out of range.
    EXPECT_THROW((void)original.at(3), std::out_of_range);
}

TEST(TicketDerived, ItemCountCountsAWeighedLineOnce) {
    TicketLine weighed = productLine("w", "p1", 9375);
    weighed.measure = SaleMeasure{.unit = QStringLiteral("kilo"), .amount = 0.75, .unitPriceMinor = 12500};
    TicketState t = ticketOf({weighed, productLine("k", "p2", 100, 3)});
    // The weighed line counts as 1 and the other as its quantity of 3.
    EXPECT_EQ(t.itemCount(), 4);
    // Even a quantity of 5 on a measured line leaves the count at 1 + 3.
    t.lines.edit(0, [](TicketLine &line) { line.quantity = 5; });
    EXPECT_EQ(t.itemCount(), 4);
}

// The accepted side of the limit: 9223372036854775806 plus 1 is exactly the largest signed 64-bit
// value, so both the reader and the sums must take it. The two lines share product "p" so that the
// sum per product reaches it as well.
TEST(TicketParking, LargestQuantitiesThatStillAddUpAreRead) {
    const TicketState t = TicketState::fromJson(Json::parse(
        R"({"lines": [{"key": "a", "product_id": "p", "unit_price_minor": 0, "quantity": 9223372036854775806},
                      {"key": "b", "product_id": "p", "unit_price_minor": 0, "quantity": 1}]})"));
    EXPECT_EQ(t.itemCount(), 9223372036854775807);
    EXPECT_EQ(ticketQuantities(t).at("p"), 9223372036854775807);
}

// A ticket made on the register can still grow past 64 bits (one unit more on the largest line); each sum refuses
// it the way the totals engine refuses its own, rather than wrapping.
TEST(TicketDerived, SumsBeyond64BitsAreRefusedAsTheTotalsEngineDoes) {
    // Turns a refusal into its code, and a sum that returns normally into "none", so a missing
    // refusal shows up as a plain text difference. Any other exception passes through and fails
    // the test.
    const auto codeOf = [](const std::function<void()> &sum) {
        try {
            sum();
        } catch (const PosTotalsError &error) {
            return error.code();
        }
        return QStringLiteral("none");
    };
    TicketLine a = serviceLine("a", "s", 0);
    // Ties a line to appointment a1. Without it the deposits would not count, and their sum would
    // never overflow.
    a.appointmentId = QStringLiteral("a1");
    // Both product lines are of "p", so the count of the whole ticket and the count of the one
    // product each go past the maximum.
    TicketState t = ticketOf(
        {productLine("big", "p", 0, std::numeric_limits<std::int64_t>::max()), productLine("one", "p", 0, 1), a});
    t.deposits = {AppointmentDeposit{QStringLiteral("a1"), std::nullopt, std::numeric_limits<std::int64_t>::max()},
                  AppointmentDeposit{QStringLiteral("a1"), std::nullopt, 1}};
    EXPECT_EQ(codeOf([&] { (void)t.itemCount(); }), "INVALID_QUANTITY");
    EXPECT_EQ(codeOf([&] { (void)ticketQuantities(t); }), "INVALID_QUANTITY");
    EXPECT_EQ(codeOf([&] { (void)quantityInTicket(t.lines, QStringLiteral("p"), std::nullopt); }), "INVALID_QUANTITY");
    EXPECT_EQ(codeOf([&] { (void)t.depositMinor(); }), "INVALID_AMOUNT");
    // Starting a charge needs the deposit sum, so it is refused with the same code.
    EXPECT_EQ(codeOf([&] { (void)ChargePlan::start(t, 0, 0); }), "INVALID_AMOUNT");
    // Leaves one deposit of the maximum, which fits by itself, so the next refusal can only come
    // from the subtraction.
    t.deposits.pop_back();
    // -2 minus 9223372036854775807 is one below the lowest 64-bit value; a total of -1 would still
    // just fit.
    EXPECT_EQ(codeOf([&] { (void)ChargePlan::start(t, -2, 0); }), "INVALID_AMOUNT");  // due below the 64-bit range
}

TEST(TicketDerived, ServiceStaffInOrderOfFirstAppearance) {
    TicketState t =
        ticketOf({serviceLine("a", "s", 100, QStringLiteral("B")), productLine("p", "p", 1), serviceLine("b", "s", 100),
                  serviceLine("c", "s", 100, QStringLiteral("A")), serviceLine("d", "s", 100, QStringLiteral("B"))});
    // The first line of B loses its name while the last one, "d", keeps "Pro B".
    t.lines.edit(0, [](TicketLine &line) { line.staffName.reset(); });
    // Each person is listed once, as first met: B comes before A, and its name stays empty because
    // the later line does not fill it in.
    EXPECT_EQ(t.serviceStaff(), (std::vector<StaffRef>{{"B", ""}, {"A", "Pro A"}}));
    EXPECT_TRUE(t.hasServices());
    // Only "b" is returned. The product line has no staff either, but it is not a service.
    ASSERT_EQ(t.servicesWithoutStaff().size(), 1u);
    EXPECT_EQ(t.servicesWithoutStaff()[0].key, QStringLiteral("b"));
}

TEST(TicketDerived, DepositWithoutItsAppointmentLinesStopsCountingButIsStillParked) {
    TicketLine a = serviceLine("a", "s", 1000);
    a.appointmentId = QStringLiteral("a1");
    TicketState t = ticketOf({a});
    t.deposits = {AppointmentDeposit{QStringLiteral("a1"), std::nullopt, 300},
                  AppointmentDeposit{QStringLiteral("a2"), std::nullopt, 700}};
    // A deposit counts only while some line carries its appointment: a1 has one and a2 has none,
    // so 300 counts and 700 does not.
    ASSERT_EQ(t.activeDeposits().size(), 1u);
    EXPECT_EQ(t.activeDeposits()[0].appointmentId, QStringLiteral("a1"));
    EXPECT_EQ(t.depositMinor(), 300);
    // Parking writes both, so the deposit of a2 is not lost while it does not count.
    EXPECT_EQ(t.toJson()["deposits"].size(), 2u);
}

// Each case changes one thing on a line that would otherwise merge, so a wrong answer points at
// that one condition.
struct MergeCase {
    const char *name;
    std::function<void(TicketLine &)> change;
    bool merges;
};
class MergesWith : public ::testing::TestWithParam<MergeCase> {};
// The base line is product "p" in variant "v", and the question asked is always for that same
// pair.
TEST_P(MergesWith, OnlyAPlainLineOfTheSameProductAndVariantTakesAnotherUnit) {
    TicketLine line = productLine("k", "p", 100);
    line.variantId = QStringLiteral("v");
    GetParam().change(line);
    EXPECT_EQ(line.mergesWith(QStringLiteral("p"), QStringLiteral("v")), GetParam().merges);
}
// Presence decides, not content: an empty Discount{} or SaleMeasure{} already stops the merge,
// since the optional holds a value. A line without a variant does not match a request for "v"
// either; a missing variant is no wildcard.
INSTANTIATE_TEST_SUITE_P(
    Ticket, MergesWith,
    ::testing::Values(MergeCase{"plain", [](TicketLine &) {}, true},
                      MergeCase{"note", [](TicketLine &l) { l.note = QStringLiteral("x"); }, false},
                      MergeCase{"discount", [](TicketLine &l) { l.lineDiscount = Discount{}; }, false},
                      MergeCase{"override", [](TicketLine &l) { l.priceOverrideMinor = 5; }, false},
                      MergeCase{"measure", [](TicketLine &l) { l.measure = SaleMeasure{}; }, false},
                      MergeCase{"hand_picked_staff", [](TicketLine &l) { l.staffManual = true; }, false},
                      MergeCase{"other_variant", [](TicketLine &l) { l.variantId = QStringLiteral("w"); }, false},
                      MergeCase{"no_variant", [](TicketLine &l) { l.variantId.reset(); }, false},
                      MergeCase{"other_product", [](TicketLine &l) { l.productId = QStringLiteral("q"); }, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TicketCopy, ClearFlagsWinAndAMissingReasonIsKept) {
    TicketLine line = productLine("k", "p", 100);
    line.staffId = QStringLiteral("s");
    line.staffName = QStringLiteral("S");
    // Gives a note and its clear flag in one call: the flag must win. Clearing the staff takes the
    // id and the name together.
    const TicketLine edited =
        line.copyWith({.note = QStringLiteral("n"), .staffManual = true, .clearNote = true, .clearStaff = true});
    EXPECT_FALSE(edited.note);
    EXPECT_FALSE(edited.staffId);
    EXPECT_FALSE(edited.staffName);
    // clearStaff leaves the manual mark alone, so a line can have no staff and still count as
    // chosen by hand.
    EXPECT_TRUE(edited.staffManual);

    TicketState t;
    t = t.copyWith({.ticketDiscount = Discount{DiscountType::fixed, 5}, .ticketDiscountReason = QStringLiteral("r")});
    // A new discount without a reason keeps the reason of the old one; a caller who wants it
    // changed has to pass a new one.
    t = t.copyWith({.ticketDiscount = Discount{DiscountType::fixed, 9}});
    EXPECT_EQ(t.ticketDiscountReason, QStringLiteral("r"));
    // The clear flag wins over the discount passed beside it and takes the reason away too, so no
    // reason stays behind without a discount.
    t = t.copyWith({.ticketDiscount = Discount{}, .clearTicketDiscount = true});
    EXPECT_FALSE(t.ticketDiscount);
    EXPECT_FALSE(t.ticketDiscountReason);
}

}  // namespace
}  // namespace ovra

// The discount and price rules of the ticket's sheets: how typed values read, when a supervisor must approve,
// and what applying a line edit does to the ticket.

#include "core/ticket/ticket_discounts.h"

#include "ticket_fixture.h"

#include <gtest/gtest.h>

namespace ovra {
namespace {

using test::productLine;
using test::ticketOf;

// The value is the percentage itself: 12.5 stands for 12.5 %, not 0.125.
Discount percentOff(double v) {
    return Discount{.type = DiscountType::percent, .value = v};
}
// A fixed discount counts minor units, so 125000 is 1,250.00. The cast is needed because Discount
// keeps both kinds in the same double, and braces refuse a narrowing from a 64-bit integer.
Discount amountOff(std::int64_t minor) {
    return Discount{.type = DiscountType::fixed, .value = static_cast<double>(minor)};
}

// The text is UTF-16 and ends at its null, as QString::fromUtf16 reads it when no length is given.
// The percent flag picks how the same text is read, as a percentage or as an amount of money.
struct TextCase {
    const char *name;
    const char16_t *text;
    bool percent;
    std::optional<Discount> expected;
};
class DiscountText : public ::testing::TestWithParam<TextCase> {};
TEST_P(DiscountText, ReadsAsTheSheetsUseIt) {
    const auto &c = GetParam();
    EXPECT_EQ(discountFromText(QString::fromUtf16(c.text), c.percent), c.expected);
}
// A zero, a blank, an unreadable text and a negative amount all come back as no discount, not as a
// discount of 0 or an error. Only the percentage has a ceiling here: 150 is held at 100. Amounts
// are typed in major units with grouping, so "1,250.00" becomes 125000. The case name becomes part
// of the test's name, so it must be unique and keep to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Sheets, DiscountText,
                         ::testing::Values(TextCase{"empty", u"", true, std::nullopt},
                                           TextCase{"blank", u"   ", false, std::nullopt},
                                           TextCase{"percent_zero", u"0", true, std::nullopt},
                                           TextCase{"amount_zero", u"0", false, std::nullopt},
                                           TextCase{"percent_unreadable", u"abc", true, std::nullopt},
                                           TextCase{"percent_over_100_is_held", u"150", true, percentOff(100)},
                                           TextCase{"percent_decimal", u" 12.5 ", true, percentOff(12.5)},
                                           TextCase{"amount_grouped", u"1,250.00", false, amountOff(125000)},
                                           TextCase{"amount_negative", u"-5", false, std::nullopt}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(DiscountText, FieldTextsAndCoupons) {
    EXPECT_EQ(discountFieldText(std::nullopt), QString());
    EXPECT_EQ(discountFieldText(percentOff(10)), QStringLiteral("10"));
    EXPECT_EQ(discountFieldText(percentOff(12.5)), QStringLiteral("12.5"));
    // The reverse of the amount_grouped case above: what the field shows is read back to the same
    // 125000.
    EXPECT_EQ(discountFieldText(amountOff(125000)), QStringLiteral("1,250.00"));
    EXPECT_EQ(priceFromText(QStringLiteral("  ")), std::nullopt);
    // A price differs from a discount here: a typed 0 is a real price of zero, and only a blank
    // text means no price.
    EXPECT_EQ(priceFromText(QStringLiteral("0")), std::optional<std::int64_t>(0));
    // Codes are trimmed and put in upper case, so how the cashier types them makes no difference.
    EXPECT_EQ(couponFromText(QStringLiteral("  verano10 ")), std::optional<QString>(QStringLiteral("VERANO10")));
    EXPECT_EQ(couponFromText(QStringLiteral("   ")), std::nullopt);
}

// Rules of a role that may discount by itself up to maxPercent of the ticket; above it a
// supervisor is needed.
DiscountRules limited(double maxPercent = 10) {
    return DiscountRules{.unlimited = false, .allowed = true, .maxPercent = maxPercent, .tax = {}};
}

// The draft holds, in order, the line's key, its quantity, the new discount and the new price
// override. Rules without a value stand for having no session.
struct ApprovalCase {
    const char *name;
    std::optional<DiscountRules> rules;
    TicketState ticket;
    LineDraft draft;
    bool expected;
};
class LineApproval : public ::testing::TestWithParam<ApprovalCase> {};
TEST_P(LineApproval, JudgesAllTheTicketsDiscountsTogether) {
    const auto &c = GetParam();
    EXPECT_EQ(lineDiscountNeedsApproval(c.ticket, c.rules, c.draft), c.expected);
}

// With a gross of 10000 on a single line, the line's percentage is also the ticket's: 1 % is 100
// minor units.
TicketState oneLine() {
    return ticketOf({productLine(QStringLiteral("a"), QStringLiteral("p1"), 10000)});
}
TicketState withTicketDiscount() {
    auto t = ticketOf({productLine(QStringLiteral("a"), QStringLiteral("p1"), 10000),
                       productLine(QStringLiteral("b"), QStringLiteral("p2"), 10000)});
    // Under the limit of 10 by itself, so only the sum with a line discount can cross it.
    t.ticketDiscount = percentOff(8);
    return t;
}
TicketState overridden() {
    auto line = productLine(QStringLiteral("a"), QStringLiteral("p1"), 10000);
    // Twice the list price, so one fixed amount gives two percentages: 2000 is 10 % of the
    // override and 20 % of the list price.
    line.priceOverrideMinor = 20000;
    return ticketOf({line});
}
// The key that each builder above gives its first line, so every draft addresses that line.
const QString kA = QStringLiteral("a");

// The limit is inclusive: 10 % passes and 10.5 % does not. In with_the_ticket_discount, 5 % of the
// first line is 500, and the ticket's 8 % applies to the 19500 left, giving 1560; together 2060 of
// 20000 is 10.3 %, over the limit though neither discount is. In kept_override, 2000 of 20000 is
// exactly 10 % and passes.
INSTANTIATE_TEST_SUITE_P(
    Sheets, LineApproval,
    ::testing::Values(
        ApprovalCase{"no_discount", limited(), oneLine(), {kA, 1, std::nullopt, std::nullopt}, false},
        ApprovalCase{"no_session", std::nullopt, oneLine(), {kA, 1, percentOff(50), std::nullopt}, false},
        ApprovalCase{"unlimited", DiscountRules{.unlimited = true}, oneLine(), {kA, 1, percentOff(90), {}}, false},
        ApprovalCase{"without_discount_right_any_size",
                     DiscountRules{.allowed = false},
                     oneLine(),
                     {kA, 1, amountOff(1), {}},
                     true},
        ApprovalCase{"exactly_at_the_limit", limited(), oneLine(), {kA, 1, percentOff(10), {}}, false},
        ApprovalCase{"just_above_the_limit", limited(), oneLine(), {kA, 1, percentOff(10.5), {}}, true},
        ApprovalCase{"with_the_ticket_discount", limited(), withTicketDiscount(), {kA, 1, percentOff(5), {}}, true},
        // An amount above the line is held to it: the whole line off.
        ApprovalCase{"amount_above_the_line_counts_whole", limited(), oneLine(), {kA, 1, amountOff(50000), {}}, true},
        // The price the edit stores is the price judged: clearing an override of 200.00 brings the line back
        // to 100.00, where 20.00 off is 20 %.
        ApprovalCase{"cleared_override_is_judged_at_list_price",
                     limited(),
                     overridden(),
                     {kA, 1, amountOff(2000), std::nullopt},
                     true},
        ApprovalCase{"kept_override", limited(), overridden(), {kA, 1, amountOff(2000), 20000}, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TicketApproval, ReplacesTheTicketDiscountAndSumsTheLines) {
    auto t = ticketOf({productLine(QStringLiteral("a"), QStringLiteral("p1"), 10000),
                       productLine(QStringLiteral("b"), QStringLiteral("p2"), 10000)});
    t.ticketDiscount = percentOff(50);  // replaced, not added
    // Were the old 50 % still counted, this would be far over. Replaced, it is 2000 of 20000,
    // exactly the limit.
    EXPECT_FALSE(ticketDiscountNeedsApproval(t, limited(), percentOff(10)));
    // From here the first line alone takes 1500, which is 7.5 % of the gross of 20000.
    t.lines.edit(0, [](TicketLine &l) { l.lineDiscount = Discount{.type = DiscountType::fixed, .value = 1500}; });
    // The 3 % is taken from the 18500 left after the line discount: 555, so 2055 of 20000 is
    // 10.275 %.
    EXPECT_TRUE(ticketDiscountNeedsApproval(t, limited(), percentOff(3)));                // 15.00 + 5.55 of 200.00
    EXPECT_FALSE(ticketDiscountNeedsApproval(TicketState{}, limited(), percentOff(90)));  // gross 0
    // More than the whole ticket. Unlike a line amount, which is held to its line, this is refused
    // by the engine, and the answer is then no approval instead of an exception.
    EXPECT_FALSE(ticketDiscountNeedsApproval(t, limited(), amountOff(9999999)));          // engine refuses
    // Without the right to discount the size is not weighed: even 1 % needs approval.
    EXPECT_TRUE(ticketDiscountNeedsApproval(t, DiscountRules{.allowed = false}, percentOff(1)));
}

TEST(LineEdits, ApplySetsEveryFieldAndStoresApprovalsOrRemoves) {
    auto ticket = std::make_shared<TicketNotifier>();
    ticket->setState(ticketOf({productLine(QStringLiteral("a"), QStringLiteral("p1"), 10000)}));
    Approval first{.approvalToken = QStringLiteral("t1"), .approvedByName = QStringLiteral("Ana")};
    Approval second{.approvalToken = QStringLiteral("t2"), .approvedByName = QStringLiteral("Luis")};
    // Both approvals carry the same key, "discount". They are stored in order and the later one
    // replaces the earlier, which is why token t2 is expected below.
    applyLineEdit(*ticket, kA,
                  LineEdit{.quantity = 3,
                           .discount = percentOff(15),
                           .priceOverrideMinor = 9000,
                           .note = QStringLiteral("sin hielo"),
                           .approvals = {{QStringLiteral("discount"), first}, {QStringLiteral("discount"), second}}});
    const TicketLine &line = ticket->state().lines.front();
    EXPECT_EQ(line.quantity, 3);
    EXPECT_EQ(line.lineDiscount, percentOff(15));
    EXPECT_EQ(line.priceOverrideMinor, std::optional<std::int64_t>(9000));
    EXPECT_EQ(line.note, std::optional<QString>(QStringLiteral("sin hielo")));
    EXPECT_EQ(ticket->state().approvals.at(QStringLiteral("discount")).approvalToken, QStringLiteral("t2"));

    // An edit is the line's full new content, not a patch: a field left out is cleared, so a
    // caller must pass on whatever should stay.
    applyLineEdit(*ticket, kA, LineEdit{.quantity = 3});  // everything else cleared
    EXPECT_EQ(ticket->state().lines.front().lineDiscount, std::nullopt);
    EXPECT_EQ(ticket->state().lines.front().priceOverrideMinor, std::nullopt);
    EXPECT_EQ(ticket->state().lines.front().note, std::nullopt);

    // Removal takes the line out of the ticket but keeps it in the state's removed field, from
    // which it can be put back.
    applyLineEdit(*ticket, kA, LineEdit{.quantity = 3, .remove = true});
    EXPECT_TRUE(ticket->state().isEmpty());
    ASSERT_TRUE(ticket->state().removed.has_value());
    EXPECT_EQ(ticket->state().removed->line.key, kA);
}

}  // namespace
}  // namespace ovra

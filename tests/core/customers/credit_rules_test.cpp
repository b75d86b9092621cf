/*
 * Checks the credit rules that work on plain values: the check of a sale on credit, payment
 * shortcuts, usage tone, days since a date, the payment body and whether credit is offered. No
 * register, database or API is involved; each test calls a function and compares its result with a
 * table or a few direct expectations. The tables run either as parameterised tests, one per case,
 * or in a loop that names the case in its trace.
 */
#include "core/state/customers/credit.h"

#include "core/state/session_context.h"

#include <gtest/gtest.h>

#include <string>

namespace ovra {
namespace {

// The figures are stored as given and not checked against each other, so a case can set an
// available amount that does not follow from limit and balance. They share one integer type, so a
// swapped order would still compile.
CreditAccountRow row(std::int64_t limit, std::int64_t balance, std::int64_t available, std::int64_t overdue = 0,
                     bool blocked = false, std::optional<CreditBlockReason> reason = std::nullopt) {
    CreditAccountRow r;
    r.client = CreditClient{.id = "cust_1", .name = "Ana"};
    r.limitMinor = limit;
    r.balanceMinor = balance;
    r.availableMinor = available;
    r.overdueMinor = overdue;
    r.blocked = blocked;
    r.blockReason = reason;
    return r;
}

// ---- The credit check ----

struct AssessCase {
    // Becomes part of the test's name, for which GoogleTest accepts only letters, digits and
    // underscores; it must also be unique within the table.
    const char *name;
    std::optional<CreditAccountRow> row;
    bool canManage;
    std::int64_t amount;
    bool online;
    CreditCheck check;
    // How far the amount goes beyond available. It is 0 when the amount fits, and also when a
    // missing row or a manual block decides the result first.
    std::int64_t excess;
};

class AssessCredit : public ::testing::TestWithParam<AssessCase> {};

// A missing row is settled first, then a block that is manual or has no reason, then the amount
// against available, and last an overdue block. The default limit matters only when there is no
// row and the register is offline.
TEST_P(AssessCredit, FollowsTheRulesInOrder) {
    const auto &c = GetParam();
    const auto result = assessCredit(c.row, c.canManage, c.amount, /*defaultLimitMinor=*/50000, c.online);
    EXPECT_EQ(result.check, c.check);
    EXPECT_EQ(result.excessMinor, c.excess);
}

// These rows share a limit of 100000 and 60000 available, so different results for the same amount
// come from the block and its reason.
const auto kOpen = row(100000, 40000, 60000);
const auto kManual = row(100000, 40000, 60000, 0, true, CreditBlockReason::manual);
const auto kNoReason = row(100000, 40000, 60000, 0, true, std::nullopt);
const auto kOverdue = row(100000, 40000, 60000, 20000, true, CreditBlockReason::overdue);

// The amount comes before an overdue block: 60500 against 60000 online is an excess of 500, while
// 100 only needs approval. Offline nobody can approve through the server, and the same 100 gives
// offlineOverLimit with an excess of 0. Limits are inclusive: 50000 at the default limit still
// opens an account, 50001 does not. In the last case the largest amount less the smallest
// available does not fit in 64 bits, so the excess stays at the largest value.
INSTANTIATE_TEST_SUITE_P(
    Credit, AssessCredit,
    ::testing::Values(
        AssessCase{"no_row_online", std::nullopt, true, 100, true, CreditCheck::noAccount, 0},
        AssessCase{"no_row_offline_manager_at_default_limit", std::nullopt, true, 50000, false,
                   CreditCheck::offlineOpensAccount, 0},
        AssessCase{"no_row_offline_manager_one_over", std::nullopt, true, 50001, false, CreditCheck::offlineNoAccount,
                   0},
        AssessCase{"no_row_offline_cashier", std::nullopt, false, 1, false, CreditCheck::offlineNoAccount, 0},
        AssessCase{"manual_block_small_amount", kManual, true, 1, true, CreditCheck::blocked, 0},
        AssessCase{"manual_block_over_limit_offline", kManual, true, 900000, false, CreditCheck::blocked, 0},
        AssessCase{"block_without_reason", kNoReason, true, 1, true, CreditCheck::blocked, 0},
        AssessCase{"over_available_online", kOpen, true, 60001, true, CreditCheck::exceeds, 1},
        AssessCase{"over_available_offline", kOpen, true, 70000, false, CreditCheck::offlineOverLimit, 10000},
        AssessCase{"equal_to_available", kOpen, false, 60000, true, CreditCheck::ok, 0},
        AssessCase{"within_available_offline", kOpen, false, 100, false, CreditCheck::ok, 0},
        AssessCase{"overdue_block_within_online", kOverdue, false, 100, true, CreditCheck::overdueNeedsApproval, 0},
        AssessCase{"overdue_block_within_offline", kOverdue, false, 100, false, CreditCheck::offlineOverLimit, 0},
        AssessCase{"overdue_block_over_available_online", kOverdue, false, 60500, true, CreditCheck::exceeds, 500},
        AssessCase{"overdue_block_over_available_offline", kOverdue, false, 60500, false, CreditCheck::offlineOverLimit,
                   500},
        AssessCase{"extreme_amount_does_not_wrap", row(0, 0, std::numeric_limits<std::int64_t>::min()), false,
                   std::numeric_limits<std::int64_t>::max(), true, CreditCheck::exceeds,
                   std::numeric_limits<std::int64_t>::max()}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- Payment shortcuts, usage tone, days ----

struct ShortcutCase {
    const char *name;
    std::int64_t balance;
    std::int64_t overdue;
    std::int64_t half;
    // Empty when nothing is overdue, and also when the overdue part equals the balance, as it
    // would then repeat the full amount.
    std::optional<std::int64_t> overdueShortcut;
};

class Shortcuts : public ::testing::TestWithParam<ShortcutCase> {};

TEST_P(Shortcuts, SuggestFullHalfAndOverdue) {
    const auto &c = GetParam();
    const auto s = creditShortcuts(row(100000, c.balance, 0, c.overdue));
    EXPECT_EQ(s.fullMinor, c.balance);
    EXPECT_EQ(s.halfMinor, c.half);
    EXPECT_EQ(s.overdueMinor, c.overdueShortcut);
}

// Half is rounded up to the next 100 and then capped at the balance. 12345 halves to 6172.5 and
// becomes 6200; 150 halves to 75 and becomes 100; 50 halves to 25, rounds up to 100 and is cut
// back to 50.
INSTANTIATE_TEST_SUITE_P(Credit, Shortcuts,
                         ::testing::Values(ShortcutCase{"odd_balance", 12345, 0, 6200, std::nullopt},
                                           ShortcutCase{"half_rounds_up_to_a_peso", 150, 0, 100, std::nullopt},
                                           ShortcutCase{"half_capped_at_balance", 50, 0, 50, std::nullopt},
                                           ShortcutCase{"zero_balance", 0, 0, 0, std::nullopt},
                                           ShortcutCase{"overdue_part", 1000, 400, 500, 400},
                                           ShortcutCase{"overdue_equal_to_balance", 1000, 1000, 500, std::nullopt}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(CreditUsageTone, DangerWarnOk) {
    struct Case {
        const char *name;
        std::int64_t limit, balance, overdue;
        CreditUsageTone tone;
    };
    // With a limit of 0 there is no percentage to take: an empty account is ok, and a balance of 1
    // is already danger. An overdue amount of 1 is danger however small the usage. The warning
    // starts at exactly 80 percent, so 800 of 1000 warns and 799 does not.
    const Case cases[] = {
        {"empty_account", 0, 0, 0, CreditUsageTone::ok},
        {"no_limit_with_balance", 0, 1, 0, CreditUsageTone::danger},
        {"overdue", 100000, 10, 1, CreditUsageTone::danger},
        {"over_limit", 1000, 1001, 0, CreditUsageTone::danger},
        {"at_eighty_percent", 1000, 800, 0, CreditUsageTone::warn},
        {"below_eighty_percent", 1000, 799, 0, CreditUsageTone::ok},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(usageTone(row(c.limit, c.balance, 0, c.overdue)), c.tone);
    }
}

TEST(CreditDaysSince, CountsLocalCalendarDays) {
    // Only twenty minutes apart, but across midnight, so the count is 1; counting elapsed full
    // days would give 0.
    const QDateTime lateYesterday(QDate(2024, 5, 1), QTime(23, 50));
    const QDateTime earlyToday(QDate(2024, 5, 2), QTime(0, 10));
    EXPECT_EQ(daysSince(lateYesterday, earlyToday), 1);
    EXPECT_EQ(daysSince(earlyToday, earlyToday.addSecs(3600)), 0);
    // A start later than the end gives 0, not -1.
    EXPECT_EQ(daysSince(earlyToday, lateYesterday), 0);
    // 2024 is a leap year, so February 29 lies between the two dates. Only 37 hours pass, yet the
    // calendar count is 2.
    EXPECT_EQ(daysSince(QDateTime(QDate(2024, 2, 28), QTime(12, 0)), QDateTime(QDate(2024, 3, 1), QTime(1, 0))), 2);
}

// ---- Payment body ----

TEST(CreditPaymentBody, KeysInOrderAndOnlyWhenTheyApply) {
    // A UTC time keeps the expected created_at the same whatever zone the test machine uses.
    const QDateTime at = QDateTime(QDate(2024, 5, 1), QTime(18, 0), Qt::UTC);
    struct Case {
        const char *name;
        CreditPayMethod method;
        std::optional<std::int64_t> cash;
        std::optional<QString> reference;
        const char *expected;
    };
    // Cash received is written for the cash method alone, even though the card case passes 1000 as
    // well. A reference is trimmed and left out when nothing remains. The two last cases pin
    // method names that differ from the enum's: ovra_pay and return.
    const Case cases[] = {
        {"cash_with_received", CreditPayMethod::cash, 1000, std::nullopt,
         R"({"id":"p1","client_id":"cust_1","amount_minor":500,"method":"cash","cash_received_minor":1000,)"
         R"("created_at":"2024-05-01T18:00:00.000Z"})"},
        {"card_never_carries_cash", CreditPayMethod::card, 1000, QString("  AUTH-7 "),
         R"({"id":"p1","client_id":"cust_1","amount_minor":500,"method":"card","reference":"AUTH-7",)"
         R"("created_at":"2024-05-01T18:00:00.000Z"})"},
        {"blank_reference_left_out", CreditPayMethod::transfer, std::nullopt, QString("   "),
         R"({"id":"p1","client_id":"cust_1","amount_minor":500,"method":"transfer",)"
         R"("created_at":"2024-05-01T18:00:00.000Z"})"},
        {"qr_method_name", CreditPayMethod::ovraPay, std::nullopt, std::nullopt,
         R"({"id":"p1","client_id":"cust_1","amount_minor":500,"method":"ovra_pay",)"
         R"("created_at":"2024-05-01T18:00:00.000Z"})"},
        {"returned_method_name", CreditPayMethod::returned, std::nullopt, std::nullopt,
         R"({"id":"p1","client_id":"cust_1","amount_minor":500,"method":"return",)"
         R"("created_at":"2024-05-01T18:00:00.000Z"})"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Json body = buildCreditPaymentBody(500, c.cash, "cust_1", at, "p1", c.method, c.reference);
        // Compared as text, which fixes the order of the keys as well as their values.
        EXPECT_EQ(body.dump(), c.expected);
    }
}

// ---- Whether credit is offered ----

TEST(CreditAvailable, NeedsTheBusinessSwitchAndThePermission) {
    EXPECT_FALSE(creditAvailable(std::nullopt));
    PosContext context;
    context.permissions = {"pos.credit.sell"};
    EXPECT_FALSE(creditAvailable(context));  // credit turned off for the business
    context.bootstrap.settings.creditEnabled = true;
    EXPECT_TRUE(creditAvailable(context));
    // The business switch is still on here, so the refusal comes from the permission: managing
    // credit does not include selling on it.
    context.permissions = {"pos.credit.manage"};
    EXPECT_FALSE(creditAvailable(context));
}

}  // namespace
}  // namespace ovra

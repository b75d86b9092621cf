// The plain rules under the sales screens: which state a row shows, how a void gives the money back, whether a
// return adds tax, the tax id check digit, how a proof is opened, and the list merge of a discarded sale.

#include "core/models/json.h"
#include "core/state/sales/after_sale_rules.h"
#include "core/state/sales_list/sale_detail.h"
#include "core/state/sales_list/sales_list.h"
#include "core/state/shift_summary.h"
#include "features/sales/sale_receipt.h"
#include "features/sales/sales_rules.h"
#include "features/sales/void_sale_sheet.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_text.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace ovra::test {
namespace {

using namespace Qt::StringLiterals;

// One row and the badge it must show. Fields a case leaves out keep SaleRow's defaults, so each
// case names just what it is about; SaleRow{} with nothing set already reads as a completed sale.
struct StatusCase {
    const char *name;
    SaleRow row;
    const char16_t *label;
    StatusTone tone;
};

class StatusPrecedence : public ::testing::TestWithParam<StatusCase> {};

// The label is compared as English text, so a change to that wording in the translations needs the
// same change in the cases below.
TEST_P(StatusPrecedence, FirstMatchWins) {
    const AppLocalizationsEn en;
    const SaleStatusStyle style = saleStatusStyle(en, GetParam().row);
    EXPECT_EQ(style.label, QString::fromUtf16(GetParam().label));
    EXPECT_EQ(style.tone, GetParam().tone);
}

// The first two cases carry two competing facts: a refusal code beside the pending flag must read
// as refused, and the pending flag beside a stored voided status must read as still to send. The
// later ones carry one fact or none. The case names become part of the gtest names, so they must
// stay unique and use letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    SalesList, StatusPrecedence,
    ::testing::Values(
        StatusCase{"refused_beats_pending", SaleRow{.pendingSync = true, .syncError = u"STOCK"_s}, u"Not registered",
                   StatusTone::danger},
        StatusCase{"pending_beats_stored_status", SaleRow{.status = SaleStatus::voided, .pendingSync = true},
                   u"To send", StatusTone::warning},
        StatusCase{"discarded", SaleRow{.discarded = true}, u"Discarded", StatusTone::neutral},
        StatusCase{"completed", SaleRow{}, u"Completed", StatusTone::success},
        StatusCase{"partly_returned", SaleRow{.status = SaleStatus::partiallyRefunded}, u"Partly returned",
                   StatusTone::info},
        StatusCase{"voided", SaleRow{.status = SaleStatus::voided}, u"Voided", StatusTone::danger},
        StatusCase{"cancelled", SaleRow{.status = SaleStatus::cancelled}, u"Cancelled", StatusTone::neutral}),
    [](const auto &info) { return std::string(info.param.name); });

// Fills in the ids so that a case can show just the figures that matter. All lines get the same id
// "l", so lines cannot be told apart by id here. Malformed text makes Json::parse throw, which
// fails the test.
Sale saleFrom(const char *json) {
    Json sale = Json::parse(json);
    sale["id"] = "s";
    if (sale.contains("lines"))
        for (auto &line : sale["lines"]) line["id"] = "l";
    return Sale::fromJson(sale);
}

// payments is the bare JSON array, which the test wraps in a sale object. An empty method means
// that no single way of paying back fits the sale.
struct RefundCase {
    const char *name;
    const char *payments;
    std::optional<PayMethod> method;
};

class VoidRefund : public ::testing::TestWithParam<RefundCase> {};

TEST_P(VoidRefund, FollowsHowTheSaleWasPaid) {
    // The joined string is a temporary, but it lives until the end of this full expression, and
    // saleFrom has parsed it by then.
    const Sale sale = saleFrom((std::string(R"({"payments":)") + GetParam().payments + "}").c_str());
    EXPECT_EQ(voidRefundMethod(sale), GetParam().method);
}

// Equal methods count as one, so two cards of 1 and 2 still give card. A deposit is passed over:
// cash beside an appointment deposit gives cash, while cash beside a card gives no method. A sale
// without payments falls back to cash.
INSTANTIATE_TEST_SUITE_P(
    Void, VoidRefund,
    ::testing::Values(
        RefundCase{"cash_only", R"([{"method":"cash","amount_minor":100}])", PayMethod::cash},
        RefundCase{"card_only", R"([{"method":"card","amount_minor":100}])", PayMethod::card},
        RefundCase{"two_cards", R"([{"method":"card","amount_minor":1},{"method":"card","amount_minor":2}])",
                   PayMethod::card},
        RefundCase{"qr_only", R"([{"method":"ovra_pay","amount_minor":100}])", PayMethod::ovraPay},
        RefundCase{"no_payments", R"([])", PayMethod::cash},
        // Several ways: the server gives each payment back its own way; nothing is taken from the drawer for
        // money that never came into it.
        RefundCase{"card_and_transfer",
                   R"([{"method":"card","amount_minor":1},{"method":"transfer","amount_minor":2}])", std::nullopt},
        RefundCase{"cash_and_card", R"([{"method":"cash","amount_minor":1},{"method":"card","amount_minor":2}])",
                   std::nullopt},
        RefundCase{"cash_with_a_deposit",
                   R"([{"method":"cash","amount_minor":1},{"method":"appointment_deposit","amount_minor":2}])",
                   PayMethod::cash}),
    [](const auto &info) { return std::string(info.param.name); });

// The two flags run in opposite directions: when the setting is followed, settingIncludesTax true
// means addsTax false.
struct TaxCase {
    const char *name;
    const char *sale;
    bool settingIncludesTax;
    bool addsTax;
};

class ReturnTax : public ::testing::TestWithParam<TaxCase> {};

TEST_P(ReturnTax, ComesFromTheSaleBeforeTheSetting) {
    EXPECT_EQ(returnAddsTax(saleFrom(GetParam().sale), GetParam().settingIncludesTax), GetParam().addsTax);
}

// The sale's own figures come first. Included: the line total 11800 is already the sale total.
// Added: 10000 + 1800 = 11800. With a ticket discount: 10000 - 1000 + 1620 = 10620. In these three
// the setting points the other way, so following it would fail. It decides only when there is no
// tax to judge by, or when neither sum fits: 500 and 500 + 90 = 590 both miss 777.
INSTANTIATE_TEST_SUITE_P(Return, ReturnTax,
                         ::testing::Values(
                             // Sold with tax included, the setting changed to "added" since: still included.
                             TaxCase{"included_sale_added_setting",
                                     R"({"lines":[{"line_total_minor":11800,"tax_minor":1800}],
                    "totals":{"subtotal_minor":10000,"tax_minor":1800,"total_minor":11800}})",
                                     false, false},
                             TaxCase{"added_sale_included_setting",
                                     R"({"lines":[{"line_total_minor":10000,"tax_minor":1800}],
                    "totals":{"subtotal_minor":10000,"tax_minor":1800,"total_minor":11800}})",
                                     true, true},
                             TaxCase{"added_with_ticket_discount",
                                     R"({"lines":[{"line_total_minor":10000,"tax_minor":1620}],
                    "totals":{"ticket_discount_minor":1000,"tax_minor":1620,"total_minor":10620}})",
                                     true, true},
                             TaxCase{"no_tax_follows_setting",
                                     R"({"lines":[{"line_total_minor":500}],"totals":{"total_minor":500}})", false,
                                     true},
                             TaxCase{"figures_fit_neither", R"({"lines":[{"line_total_minor":500}],
                    "totals":{"tax_minor":90,"total_minor":777}})",
                                     true, false}),
                         [](const auto &info) { return std::string(info.param.name); });

// Nine digits are checked as an RNC: weights 7 9 8 6 5 4 3 2 over 13012345 give 84, 84 mod 11 is
// 7, and 11 - 7 = 4 is the last digit. Eleven digits are checked as a cédula by the Luhn sum:
// 0011234567 gives 27, so 3 completes it to 30. Dashes are ignored; another length or a letter
// fails.
TEST(TaxIdCheckDigit, RncAndCedula) {
    EXPECT_TRUE(taxIdCheckDigitOk(u"130123454"_s));
    EXPECT_TRUE(taxIdCheckDigitOk(u"1-30-12345-4"_s));
    EXPECT_FALSE(taxIdCheckDigitOk(u"130123456"_s));
    EXPECT_TRUE(taxIdCheckDigitOk(u"001-1234567-3"_s));
    EXPECT_FALSE(taxIdCheckDigitOk(u"00112345678"_s));
    EXPECT_FALSE(taxIdCheckDigitOk(u"12345"_s));
    EXPECT_FALSE(taxIdCheckDigitOk(u"13012345A"_s));
}

TEST(ProofRoute, LocalWhileOnlyHereServerOnceKnownNothingWithoutEither) {
    SalePayment queued{.method = PayMethod::transfer, .proofLocal = u"/p/s.jpg"_s};
    EXPECT_EQ(proofRouteFor(queued, true), ProofRoute::localFile);
    EXPECT_EQ(proofRouteFor(queued, false), ProofRoute::unavailable);  // no ".../payments//proof" request
    // Only the id is added and the local path stays, so this shows that a known id wins even when
    // the local file could still be opened.
    SalePayment sent = queued;
    sent.id = u"pay_1"_s;
    EXPECT_EQ(proofRouteFor(sent, true), ProofRoute::serverLink);
}

TEST(ProofFile, OnlyInsideTheProofsFolder) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"proofs"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile inside(folder + u"/s1.jpg"_s);
    ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
    inside.close();
    // This file really exists, so the refusals below come from where it lies and not from its
    // absence.
    QFile outside(dir.filePath(u"secret.txt"_s));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.close();
    EXPECT_TRUE(proofFileInFolder(QUrl::fromLocalFile(folder + u"/s1.jpg"_s).toString(), folder).has_value());
    EXPECT_FALSE(proofFileInFolder(QUrl::fromLocalFile(dir.filePath(u"secret.txt"_s)).toString(), folder));
    // The text starts with the proofs folder but climbs out of it through "..", so comparing the
    // start of the path alone would wrongly accept it.
    EXPECT_FALSE(proofFileInFolder(u"file://"_s + folder + u"/../secret.txt"_s, folder));
    EXPECT_FALSE(proofFileInFolder(QUrl::fromLocalFile(folder + u"/gone.jpg"_s).toString(), folder));
    EXPECT_FALSE(proofFileInFolder(u"https://files.invalid/p.jpg"_s, folder));
}

// A sale kept on this register, paid wholly in cash: the same amount is the total and the single
// payment, so a summary that counts it moves sales and drawer by the same figure.
Json localCopy(const char *id, bool pending, bool discarded, std::int64_t cash) {
    Json copy = {{"id", id},
                 {"code", ""},
                 {"local_code", id},
                 {"status", "completed"},
                 {"sold_at", "2026-12-17T12:00:00Z"},
                 {"totals", {{"total_minor", cash}}},
                 {"payments", Json::array({{{"method", "cash"}, {"amount_minor", cash}}})},
                 {"pending_sync", pending}};
    if (discarded) {
        copy["discarded"] = true;
        copy["discard_reason"] = "Duplicada";
    }
    return copy;
}

TEST(SaleReceipt, TipsAddingUpBeyond64BitsShowAtTheLimitInsteadOfFailingThePage) {
    // The first tip is the largest signed 64-bit value, so adding the second one, 1, no longer
    // fits. The sale total is 1, which means the huge figure searched for below can come only from
    // the tips.
    const Sale sale = Sale::fromJson(Json::parse(R"({"id": "s", "totals": {"total_minor": 1},
        "tips": [{"staff_id": "a", "amount_minor": 9223372036854775807}, {"staff_id": "b", "amount_minor": 1}]})"));
    const auto en = lookupAppLocalizations(u"en"_s);
    std::unique_ptr<SaleReceipt> receipt;
    ASSERT_NO_THROW(receipt = std::make_unique<SaleReceipt>(*en, sale));
    bool limit = false;
    // Searches all labels at any depth, so the test does not depend on where the receipt puts the
    // tips. The limit is in minor units, hence the two decimals: 9223372036854775807 shows as
    // 92,233,720,368,547,758.07.
    for (const AppText *text : receipt->findChildren<AppText *>())
        limit = limit || text->text() == u"RD$92,233,720,368,547,758.07"_s;
    EXPECT_TRUE(limit);
    // The void sheet says the same instead of failing to open.
    std::vector<VoidConsequence> consequences;
    ASSERT_NO_THROW(consequences = voidConsequences(*en, sale));
    EXPECT_FALSE(consequences.empty());
}

TEST(DiscardedSale, IsNoLongerWaitingAndLeavesTheDrawerAlone) {
    // A copy marked discarded still carrying an old pending flag: the discard wins.
    const Json discarded = localCopy("L-2", true, true, 5000);
    // The list row and the detail are built from the copy by separate functions, so both are
    // checked: they have to agree that the sale no longer waits.
    const SaleRow row = rowFromLocal(discarded);
    EXPECT_TRUE(row.discarded);
    EXPECT_FALSE(row.pendingSync);
    const SaleDetail detail = saleDetailFromCopy(discarded);
    EXPECT_TRUE(detail.discarded());
    EXPECT_FALSE(detail.pendingSync);
    EXPECT_EQ(detail.discardReason, u"Duplicada"_s);

    Shift shift;
    shift.openingFloatMinor = 100000;
    // Only the 2000 sale counts: 100000 opening float + 2000 = 102000. Counting the discarded 5000
    // as well would give two orders, 7000 in sales and 107000 in the drawer. It is not counted as
    // a void either.
    const ShiftSummary summary = localShiftSummary(shift, {localCopy("L-1", false, false, 2000), discarded});
    EXPECT_EQ(summary.salesOrders, 1);
    EXPECT_EQ(summary.salesTotalMinor, 2000);
    EXPECT_EQ(summary.voidsCount, 0);
    EXPECT_EQ(summary.expectedCashMinor, 102000);
}

}  // namespace
}  // namespace ovra::test
